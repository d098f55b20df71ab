#include "net/transport_failure_text.h"

#include <QStringList>
#include <initializer_list>

#include "platform/network_errors.h"

namespace orgvizor {
namespace {

enum class CertificateProblem { Untrusted, Expired, OtherHost, Unknown };

bool ContainsAny(const QString& text, std::initializer_list<const char*> markers) {
    for (const char* marker : markers) {
        if (text.contains(QLatin1String(marker), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// OpenSSL's verify results (X509_V_ERR_*) of a certificate out of its dates, and of one whose
// issuer is not trusted.
constexpr long kCertificateNotYetValid = 9;
constexpr long kCertificateExpired = 10;
constexpr long kUntrustedResults[] = {2, 18, 19, 20, 21, 27};

// What was wrong with the certificate: OpenSSL says it by its verify result, Schannel and the
// host name check by their texts only.
CertificateProblem ProblemOf(const TransportFacts& facts) {
    const long check = facts.certificateCheck;
    if (check == kCertificateExpired || check == kCertificateNotYetValid ||
        ContainsAny(facts.detail, {"expired", "not yet valid", "NOT_TIME_VALID", "CERT_EXPIRED"})) {
        return CertificateProblem::Expired;
    }
    if (ContainsAny(facts.detail,
                    {"subject name", "host name", "hostname", "WRONG_PRINCIPAL", "CN_NO_MATCH"})) {
        return CertificateProblem::OtherHost;
    }
    for (const long result : kUntrustedResults) {
        if (check == result) {
            return CertificateProblem::Untrusted;
        }
    }
    if (ContainsAny(facts.detail, {"issuer", "self-signed", "self signed", "UNTRUSTED_ROOT",
                                   "PARTIAL_CHAIN", "unknown ca", "untrusted"})) {
        return CertificateProblem::Untrusted;
    }
    return CertificateProblem::Unknown;
}

QString CertificateSentence(const TransportFacts& facts) {
    switch (ProblemOf(facts)) {
        case CertificateProblem::Untrusted:
            return QStringLiteral(
                "Сертификат сервера %1 выдан неизвестным центром сертификации, доверять ему "
                "нельзя. Так бывает, когда защищённые соединения проверяет антивирус или "
                "межсетевой экран офиса: его корневой сертификат нужно установить в систему");
        case CertificateProblem::Expired:
            return QStringLiteral(
                "Сертификат сервера %1 просрочен или ещё не действует. Проверьте дату и время "
                "на компьютере");
        case CertificateProblem::OtherHost:
            return QStringLiteral(
                "Сертификат сервера %1 выдан другому серверу: соединение могли перехватить. "
                "Проверьте адрес и настройки прокси");
        case CertificateProblem::Unknown:
            break;
    }
    return QStringLiteral(
        "Не удалось установить защищённое соединение с сервером %1. Проверьте дату и время на "
        "компьютере и не мешают ли соединению антивирус или межсетевой экран");
}

// The sentence of the failure, with %1 for the host; empty for a failure without one.
QString Sentence(const TransportFacts& facts) {
    switch (facts.kind) {
        case TransportFailure::HostNotFound:
            return QStringLiteral(
                "Не найден сервер %1: его имя не удалось перевести в адрес. Проверьте "
                "подключение к интернету и адрес; в сети офиса может понадобиться прокси "
                "(поле «Прокси»)");
        case TransportFailure::ConnectFailed:
            if (IsNoNetworkError(facts.osError)) {
                return QStringLiteral(
                    "Нет связи с сетью: к серверу %1 нет пути. Проверьте, подключён ли компьютер "
                    "к сети и к интернету");
            }
            return QStringLiteral(
                "Сервер %1 не принимает соединения. Проверьте, не закрывает ли доступ "
                "межсетевой экран или антивирус и не нужен ли прокси (поле «Прокси»)");
        case TransportFailure::TimedOut:
            return QStringLiteral(
                "Сервер %1 не ответил вовремя. Проверьте подключение к интернету; если сеть "
                "работает, сервер перегружен — сбор можно повторить позже");
        case TransportFailure::TlsRefused:
            return CertificateSentence(facts);
        case TransportFailure::BadAddress:
        case TransportFailure::RefusedScheme:
        case TransportFailure::TooManyRedirects:
        case TransportFailure::ProxyRefused:
        case TransportFailure::BodyTooLarge:
        case TransportFailure::Aborted:
        case TransportFailure::Other:
            break;
    }
    return {};
}

}  // namespace

QString TransportFailureText(const TransportFacts& facts) {
    const QString sentence = Sentence(facts);
    if (sentence.isEmpty()) {
        return facts.detail;
    }
    return sentence.arg(facts.host) + QStringLiteral(" (") + facts.detail + QLatin1Char(')');
}

}  // namespace orgvizor
