// The HTTP client through a real proxy on loopback (tinyproxy), with and without a password.

#include <gtest/gtest.h>

#include "net/http_client.h"
#include "support/local_servers.h"
#include "support/thrown_error.h"
#include "support/tiny_proxy.h"
#include "support/tls_client_fixture.h"
#include "support/transport_failures.h"

namespace orgvizor {
namespace {

using testing::RawHttpServer;
using testing::TinyProxy;
using testing::TlsClientTest;
using testing::TransportFailureOf;

// Sets environment variables for the scope, and restores them after it.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, QByteArray>> values) {
        for (const auto& [name, value] : values) {
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const Saved& s : saved_) {
            s.wasSet ? qputenv(s.name, s.value) : qunsetenv(s.name);
        }
    }

  private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

TEST_F(TlsClientTest, EveryRequestGoesThroughTheProxyOfTheSetting) {
    const struct {
        const char* what;
        const char* user;
        const char* password;
    } cases[] = {{"no password", "", ""}, {"basic authentication", "office", "s3cret.pw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TinyProxy proxy(c.user, c.password);
        RawHttpServer plain;
        HttpClient http(
            {.caFile = testing::TestCaFile(), .proxy = proxy.Address(c.user, c.password)});
        EXPECT_EQ(http.Get(Url("/plain")).body, "Привет");
        http.CloseConnection();
        EXPECT_EQ(http.Get(Url("/cp1251")).body, "Привет");
        const QString plainUrl = QStringLiteral("http://127.0.0.1:%1/page").arg(plain.port());
        EXPECT_EQ(http.Get(plainUrl).body, "ok");
        const QString tunnel = QStringLiteral("CONNECT localhost:%1 HTTP/1.1").arg(server_.port());
        EXPECT_EQ(proxy.Requests(), (QStringList{tunnel, tunnel, "GET " + plainUrl + " HTTP/1.1"}));
    }
}

TEST_F(TlsClientTest, TheSystemsProxyIsTheEnvironmentsWithItsExceptions) {
    TinyProxy proxy;
    const QByteArray address = proxy.Address().toUtf8();
    const QString tunnel = QStringLiteral("CONNECT localhost:%1 HTTP/1.1").arg(server_.port());
    {
        ScopedEnvironment env{{"https_proxy", address}, {"no_proxy", ""}};
        HttpClient none({.caFile = testing::TestCaFile()});
        EXPECT_EQ(none.Get(Url("/plain")).body, "Привет");
        EXPECT_EQ(proxy.Requests(), QStringList());  // no setting: the variables do not count

        HttpClient system({.caFile = testing::TestCaFile(), .proxy = "system"});
        EXPECT_EQ(system.Get(Url("/plain")).body, "Привет");
        EXPECT_EQ(proxy.Requests(), QStringList{tunnel});
    }
    {
        ScopedEnvironment env{{"https_proxy", address}, {"no_proxy", "example.org, localhost"}};
        HttpClient system({.caFile = testing::TestCaFile(), .proxy = "SYSTEM"});
        EXPECT_EQ(system.Get(Url("/plain")).body, "Привет");
        EXPECT_EQ(system.Get(Url("/plain", "127.0.0.1")).body, "Привет");
        EXPECT_EQ(
            proxy.Requests(),
            (QStringList{tunnel,
                         QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(server_.port())}));
    }
}

// A proxy that refuses says which one, with its password masked, and the request never reaches
// the server straight.
TEST_F(TlsClientTest, ARefusingProxyIsNamedWithItsPasswordMasked) {
    TinyProxy guarded("office", "right-pw");
    const int closed = testing::UnusedLoopbackPort();
    const struct {
        QString proxy;
        QString message;
    } cases[] = {
        {guarded.Address("office", "wrong-pw"),
         QStringLiteral("Прокси http://office:***@127.0.0.1:%1 отказал в доступе (ответ 401): "
                        "проверьте имя и пароль в поле «Прокси» (CONNECT tunnel failed, "
                        "response 401)")
             .arg(guarded.port())},
        {guarded.Address(),
         QStringLiteral("Прокси http://127.0.0.1:%1 отказал в доступе (ответ 407): "
                        "проверьте имя и пароль в поле «Прокси» (CONNECT tunnel failed, "
                        "response 407)")
             .arg(guarded.port())},
        {QStringLiteral("http://office:wrong-pw@127.0.0.1:%1").arg(closed),
         QStringLiteral("Прокси http://office:***@127.0.0.1:%1 недоступен: проверьте его адрес и "
                        "порт в поле «Прокси» (Failed to connect to 127.0.0.1 port %1 after ")
             .arg(closed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy.toStdString());
        HttpClient http({.caFile = testing::TestCaFile(), .proxy = c.proxy});
        EXPECT_EQ(TransportFailureOf([&] { http.Get(Url("/plain")); }),
                  TransportFailure::ProxyRefused);
        const QString text = testing::ThrownErrorText([&] { http.Get(Url("/plain")); });
        EXPECT_TRUE(text.startsWith(c.message)) << text.toStdString();
        EXPECT_FALSE(text.contains("wrong-pw")) << text.toStdString();
    }
}

}  // namespace
}  // namespace orgvizor
