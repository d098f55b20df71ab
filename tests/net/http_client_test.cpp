#include "net/http_client.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>

#include <chrono>
#include <thread>

#include "net/cookie_bounds.h"
#include "support/local_servers.h"
#include "support/tls_client_fixture.h"
#include "support/transport_failures.h"

namespace orgvizor {
namespace {

using testing::RawHttpServer;
using testing::TlsClientTest;
using testing::TransportFailureOf;

TEST(HttpClient, BlanksInTheAddressAreSentAsPercentTwenty) {
    RawHttpServer raw;
    HttpClient http;
    http.Get(QStringLiteral("http://127.0.0.1:%1/price list/a b.html").arg(raw.port()));
    const auto requests = raw.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("GET /price%20list/a%20b.html HTTP/1.1\r\n"))
        << requests[0];
}

TEST_F(TlsClientTest, BodiesAreDecodedByTheirDeclaredCharset) {
    EXPECT_EQ(http_.Get(Url("/cp1251")).body, "Привет");
    EXPECT_EQ(http_.Get(Url("/plain")).body, "Привет");
}

TEST_F(TlsClientTest, ErrorStatusesCarryTheStatusLine) {
    try {
        http_.Get(Url("/busy"));
        FAIL() << "no error";
    } catch (const HttpStatusError& e) {
        EXPECT_EQ(e.status(), 429);
        EXPECT_EQ(e.text(), "HTTP/1.1 429 Too Many Requests");
    }
    EXPECT_EQ(http_.LastStatus(), 429);
}

TEST_F(TlsClientTest, OnlyHttpAndHttpsAreFetchedOrFollowed) {
    // Every address below that names a host names this server: a client that fetched one would
    // connect to it.
    RawHttpServer listener;
    const QString at = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    const QString refused[] = {
        "file:///etc/passwd",    "ftp://" + at + "/x",   "gopher://" + at + "/1x",
        "dict://" + at + "/d:x", "telnet://" + at + "/", "ldap://" + at + "/o=x",
        "tftp://" + at + "/x",   "smb://" + at + "/x/y", "scp://" + at + "/x",
        "imap://" + at + "/",    "mqtt://" + at + "/x",  "data:text/plain,secret",
    };
    // libcurl knows no data scheme: asked for such an address directly, it finds it malformed.
    const auto directly = [](const QString& address) {
        return address.startsWith(u"data:") ? TransportFailure::BadAddress
                                            : TransportFailure::RefusedScheme;
    };
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(TransportFailureOf([&] { http_.Get(address); }), directly(address));
        const QString redirect = "/redirect?to=" + QUrl::toPercentEncoding(address);
        EXPECT_EQ(TransportFailureOf([&] { http_.Get(Url(redirect.toUtf8().constData())); }),
                  TransportFailure::RefusedScheme);
        EXPECT_EQ(http_.LastStatus(), 302);  // the redirect itself did arrive
    }
    EXPECT_EQ(listener.Connections(), 0);
    // The same listener is reached over http: the addresses above were refused for their scheme.
    EXPECT_EQ(http_.Get(Url(("/redirect?to=http://" + at + "/").toUtf8().constData())).body, "ok");
    EXPECT_EQ(listener.Requests().size(), 1u);
}

TEST_F(TlsClientTest, UnknownAuthorityIsRefused) {
    HttpClient systemRoots;
    EXPECT_EQ(TransportFailureOf([&] { systemRoots.Get(Url("/plain")); }),
              TransportFailure::TlsRefused);
}

TEST_F(TlsClientTest, CookiesStayWithTheirHost) {
    http_.Get(Url("/set"));
    EXPECT_EQ(http_.Get(Url("/echo")).body, "sid=secret");
    EXPECT_EQ(http_.Get(Url("/echo", "127.0.0.1")).body, "");
    EXPECT_EQ(http_.CookieLines(), QStringList{"sid=secret; Path=/; Domain=localhost"});

    HttpClient restored;
    restored.Configure({.caFile = testing::TestCaFile()});
    EXPECT_FALSE(restored.RestoreCookie("junk line", QStringLiteral("localhost:1")));
    EXPECT_FALSE(restored.RestoreCookie("x=1; Domain=example.com", QStringLiteral("localhost:1")));
    EXPECT_TRUE(restored.RestoreCookie("sid=again; Path=/", QStringLiteral("localhost:1")));
    EXPECT_EQ(restored.Get(Url("/echo")).body, "sid=again");
    EXPECT_EQ(restored.Get(Url("/echo", "127.0.0.1")).body, "");
}

// A host that sets fifty cookies of new names with every answer: the store keeps within its
// bounds by dropping the oldest, so the session cookie, set first, is still sent in every
// request, and what the store holds (cookies.txt) stays bounded.
TEST_F(TlsClientTest, ACrowdOfNewCookiesNeverPushesOutTheSessionCookie) {
    http_.Configure({.caFile = testing::TestCaFile(), .sessionCookie = "sid"});
    http_.Get(Url("/set"));
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        http_.Get(Url("/crowd?n=%1").arg(n));
        const QStringList sent = http_.Get(Url("/echo")).body.split("; ");
        EXPECT_TRUE(sent.contains("sid=secret"));
        EXPECT_TRUE(sent.contains("crowd" + QString::number(n) + "_50=" + QString(60, 'v')));
    }
    const QStringList saved = http_.CookieLines();
    EXPECT_LE(saved.size(), kMaxStoredCookies);
    EXPECT_EQ(saved.filter(QRegularExpression("^sid=secret;")).size(), 1);
    EXPECT_TRUE(saved.filter(QRegularExpression("^crowd1_")).isEmpty());  // the oldest went first
    EXPECT_TRUE(saved.last().startsWith("crowd8_50="));
}

// What failed is told by the error's kind; its text is libcurl's wording and goes to the log.
TEST_F(TlsClientTest, AnAddressOrHostThatCannotBeReachedHasItsKind) {
    QString closedPort;
    {
        RawHttpServer closed;
        closedPort = QString::number(closed.port());
    }  // its port is closed now
    EXPECT_EQ(TransportFailureOf([&] { http_.Get(QStringLiteral("http://")); }),
              TransportFailure::BadAddress);
    EXPECT_EQ(TransportFailureOf([&] { http_.Get(QStringLiteral("http://nowhere.invalid/")); }),
              TransportFailure::HostNotFound);
    EXPECT_EQ(TransportFailureOf([&] { http_.Get("http://127.0.0.1:" + closedPort + "/"); }),
              TransportFailure::ConnectFailed);
}

TEST_F(TlsClientTest, ARequestCutOffByALimitHasItsKind) {
    EXPECT_EQ(TransportFailureOf([&] { http_.Get(Url("/loop")); }),
              TransportFailure::TooManyRedirects);
    HttpClient quick({.caFile = testing::TestCaFile(), .totalTimeoutMs = 300});
    EXPECT_EQ(TransportFailureOf([&] { quick.Get(Url("/slow")); }), TransportFailure::TimedOut);
    HttpClient small({.caFile = testing::TestCaFile(), .maxBodyBytes = 3});
    EXPECT_EQ(TransportFailureOf([&] { small.Get(Url("/plain")); }),
              TransportFailure::BodyTooLarge);
}

TEST_F(TlsClientTest, ATransferEndedByTheAbortCheckHasItsKind) {
    http_.SetAbortCheck([] { return true; });
    EXPECT_EQ(TransportFailureOf([&] { http_.Get(Url("/slow")); }), TransportFailure::Aborted);
    http_.SetAbortCheck({});
    EXPECT_EQ(http_.Get(Url("/plain")).body, "Привет");
}

// Waits until the server has ended `count` connections, so that it has recorded what they sent.
bool WaitForConnections(RawHttpServer& server, int count) {
    for (int waited = 0; waited < 10000; waited += 10) {
        if (server.Connections() >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(HttpClientTls, RefusesServersItCannotTrustBeforeSendingAnything) {
    const struct {
        const char* certificate;
        bool trusted;
    } cases[] = {
        {"server", true},  // the test CA's certificate for localhost: the request arrives
        {"unknown-ca", false},
        {"wrong-host", false},
        {"expired", false},
    };
    const QByteArray body = "{\"login\":\"who\",\"password\":\"never-sent\"}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate);
        RawHttpServer server(testing::TestCertificate(c.certificate));
        HttpClient http({.caFile = testing::TestCaFile()});
        const QString url = QStringLiteral("https://localhost:%1/auth/").arg(server.port());
        if (c.trusted) {
            EXPECT_EQ(http.Post(url, body, {}).body, "ok");
        } else {
            EXPECT_EQ(TransportFailureOf([&] { http.Post(url, body, {}); }),
                      TransportFailure::TlsRefused);
        }
        // The client did reach the server; only a trusted one got any bytes after the handshake.
        // (A handshake may complete before the client checks the host name, which libcurl does
        // afterwards: what counts is that not one byte of the request follows.)
        ASSERT_TRUE(WaitForConnections(server, 1));
        std::string received;
        for (const std::string& request : server.Requests()) {
            received += request;
        }
        if (c.trusted) {
            EXPECT_TRUE(received.ends_with(body.toStdString())) << received;
        } else {
            EXPECT_EQ(received, "");
        }
    }
}

}  // namespace
}  // namespace orgvizor
