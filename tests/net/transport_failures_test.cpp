// The lines of transport failures, each made for real on loopback, read as the user reads them.

#include "net/transport_failure_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "support/local_servers.h"
#include "support/thrown_error.h"
#include "support/transport_failures.h"

namespace orgvizor {
namespace {

using testing::RawHttpServer;
using testing::SilentListener;
using testing::ThrownErrorText;
using testing::TransportFailureOf;

const QString kUntrusted = QStringLiteral(
    "Сертификат сервера localhost выдан неизвестным центром сертификации, доверять ему нельзя. "
    "Так бывает, когда защищённые соединения проверяет антивирус или межсетевой экран офиса: "
    "его корневой сертификат нужно установить в систему");

// Each failure's text: the sentence, then libcurl's own text in parentheses.
TEST(TransportFailureText, EachFailureSaysWhatHappenedAndWhatToCheck) {
    const int unused = testing::UnusedLoopbackPort();
    SilentListener silent;
    RawHttpServer unknownCa(testing::TestCertificate("unknown-ca"));
    RawHttpServer expired(testing::TestCertificate("expired"));
    RawHttpServer wrongHost(testing::TestCertificate("wrong-host"));
    const auto https = [](const RawHttpServer& server) {
        return QStringLiteral("https://localhost:%1/").arg(server.port());
    };
    const struct {
        const char* what;
        QString url;
        HttpClientSettings settings;
        TransportFailure kind;
        QString sentence;
        const char* libcurl;  // a pattern of libcurl's text
    } cases[] = {
        {"connection refused", QStringLiteral("http://127.0.0.1:%1/").arg(unused),
         HttpClientSettings{}, TransportFailure::ConnectFailed,
         "Сервер 127.0.0.1 не принимает соединения. Проверьте, не закрывает ли доступ межсетевой "
         "экран или антивирус и не нужен ли прокси (поле «Прокси»)",
         R"(Failed to connect to 127\.0\.0\.1 port \d+ after \d+ ms: Couldn't connect to server)"},
        {"name not found", "http://nowhere.invalid/", HttpClientSettings{},
         TransportFailure::HostNotFound,
         "Не найден сервер nowhere.invalid: его имя не удалось перевести в адрес. Проверьте "
         "подключение к интернету и адрес; в сети офиса может понадобиться прокси (поле "
         "«Прокси»)",
         R"(Could not resolve host: nowhere\.invalid)"},
        {"time-out", QStringLiteral("http://127.0.0.1:%1/").arg(silent.port()),
         HttpClientSettings{.caFile = {}, .totalTimeoutMs = 300}, TransportFailure::TimedOut,
         "Сервер 127.0.0.1 не ответил вовремя. Проверьте подключение к интернету; если сеть "
         "работает, сервер перегружен — сбор можно повторить позже",
         R"(Operation timed out after \d+ milliseconds with 0 bytes received)"},
        {"unknown authority", https(unknownCa), HttpClientSettings{.caFile = testing::TestCaFile()},
         TransportFailure::TlsRefused, kUntrusted, R"(SSL certificate problem: .*)"},
        {"the system's roots", https(unknownCa), HttpClientSettings{}, TransportFailure::TlsRefused,
         kUntrusted, R"(SSL certificate problem: .*)"},
        {"expired", https(expired), HttpClientSettings{.caFile = testing::TestCaFile()},
         TransportFailure::TlsRefused,
         "Сертификат сервера localhost просрочен или ещё не действует. Проверьте дату и время на "
         "компьютере",
         R"(SSL certificate problem: certificate has expired)"},
        {"another host's", https(wrongHost), HttpClientSettings{.caFile = testing::TestCaFile()},
         TransportFailure::TlsRefused,
         "Сертификат сервера localhost выдан другому серверу: соединение могли перехватить. "
         "Проверьте адрес и настройки прокси",
         R"(SSL: no alternative certificate subject name matches target host name 'localhost')"},
        {"proxy not reached", https(unknownCa),
         HttpClientSettings{.caFile = {},
                            .proxy = QStringLiteral("http://u:pw@127.0.0.1:%1").arg(unused)},
         TransportFailure::ProxyRefused,
         QStringLiteral("Прокси http://u:***@127.0.0.1:%1 недоступен: проверьте его адрес и порт "
                        "в поле «Прокси»")
             .arg(unused),
         R"(Failed to connect to 127\.0\.0\.1 port \d+ after \d+ ms: Couldn't connect to server)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpClient http(c.settings);
        EXPECT_EQ(TransportFailureOf([&] { http.Get(c.url); }), c.kind);
        const QRegularExpression line(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(c.sentence) + " \\(" +
                                                QString::fromLatin1(c.libcurl) + "\\)"));
        const QString text = ThrownErrorText([&] { http.Get(c.url); });
        EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
    }
}

}  // namespace
}  // namespace orgvizor
