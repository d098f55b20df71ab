// The texts of transport failures from what the transport told: what cannot be made on
// loopback (no network) and what only Schannel, on Windows, says.

#include "net/transport_failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#ifdef _WIN32
#include <winsock2.h>
#endif

namespace orgvizor {
namespace {

// No network cannot be made on loopback: the connect's own error number says it.
TEST(TransportFailureText, AConnectWithNoWayToTheNetworkSaysSo) {
#ifdef _WIN32
    const long errors[] = {WSAENETUNREACH, WSAENETDOWN, WSAEHOSTUNREACH};
#else
    const long errors[] = {ENETUNREACH, ENETDOWN, EHOSTUNREACH};
#endif
    for (const long error : errors) {
        EXPECT_EQ(TransportFailureText({.kind = TransportFailure::ConnectFailed,
                                        .host = "sbis.ru",
                                        .detail = "Failed to connect",
                                        .osError = error}),
                  "Нет связи с сетью: к серверу sbis.ru нет пути. Проверьте, подключён ли "
                  "компьютер к сети и к интернету (Failed to connect)");
    }
}

// Schannel (Windows) tells what was wrong with a certificate by its text alone.
TEST(TransportFailureText, SchannelsCertificateTextsHaveTheirSentences) {
    const struct {
        const char* detail;
        const char* start;
    } cases[] = {
        {"schannel: CertGetCertificateChain trust error CERT_TRUST_IS_NOT_TIME_VALID",
         "Сертификат сервера sbis.ru просрочен"},
        {"schannel: CertGetCertificateChain trust error CERT_TRUST_IS_UNTRUSTED_ROOT",
         "Сертификат сервера sbis.ru выдан неизвестным центром"},
        {"schannel: SEC_E_UNTRUSTED_ROOT (0x80090325) - The certificate chain was issued by an "
         "authority that is not trusted.",
         "Сертификат сервера sbis.ru выдан неизвестным центром"},
        {"schannel: CertGetNameString() failed to match connection hostname (sbis.ru) against "
         "server certificate names",
         "Сертификат сервера sbis.ru выдан другому серверу"},
        {"schannel: next InitializeSecurityContext failed: SEC_E_ILLEGAL_MESSAGE",
         "Не удалось установить защищённое соединение с сервером sbis.ru."},
    };
    for (const auto& c : cases) {
        const QString text = TransportFailureText(
            {.kind = TransportFailure::TlsRefused, .host = "sbis.ru", .detail = c.detail});
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.start))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" (") + c.detail + ")")) << text.toStdString();
    }
}

// Failures without a sentence of their own keep libcurl's text as it stands.
TEST(TransportFailureText, OtherFailuresKeepTheTransportsText) {
    for (const TransportFailure kind :
         {TransportFailure::BadAddress, TransportFailure::RefusedScheme,
          TransportFailure::TooManyRedirects, TransportFailure::Other}) {
        EXPECT_EQ(TransportFailureText({.kind = kind, .host = "a", .detail = "as said"}),
                  "as said");
    }
}

TEST(TransportFailureText, ARefusedConnectIsNoLackOfNetwork) {
#ifdef _WIN32
    const long refused = WSAECONNREFUSED;
#else
    const long refused = ECONNREFUSED;
#endif
    EXPECT_TRUE(TransportFailureText({.kind = TransportFailure::ConnectFailed,
                                      .host = "sbis.ru",
                                      .detail = "Failed to connect",
                                      .osError = refused})
                    .startsWith("Сервер sbis.ru не принимает соединения."));
}

}  // namespace
}  // namespace orgvizor
