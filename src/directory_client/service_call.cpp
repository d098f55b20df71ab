/*
 * Sends requests to the service and hands each usable answer to a decoder. A ServiceMethod
 * constant describes a remote method, and from it come the URL and the headers of the request.
 * ServiceCaller::Call waits for the set interval, posts, checks the answer for transfer defects
 * and then decodes it, trying again after a failure up to kMaxAttempts times. Stop requests are
 * checked around each wait and transfer and leave Call as RunStopped rather than as a failed
 * attempt.
 */
#include "directory_client/service_call.h"

#include <cmath>

#include "common/error.h"
#include "directory_client/record.h"

namespace orgvizor {
namespace methods {
const ServiceMethod kAuthenticate{.name = QStringLiteral("SAP.Authenticate"),
                                  .protocol = 6,
                                  .path = ServicePath::Auth,
                                  .calledMethod = QStringLiteral("SAP.Authenticate")};
// spacedRequestedWith selects the spelling of the x-requested-with header that has a blank after
// the colon; see MethodHeaders.
const ServiceMethod kListCompany{.name = QStringLiteral("Contractor.ListCompany"),
                                 .protocol = 7,
                                 .path = ServicePath::Service,
                                 .calledMethod = QStringLiteral("Contractor.ListCompany"),
                                 .spacedRequestedWith = true};
const ServiceMethod kAddresseeList{.name = QStringLiteral("ContractorAddressee.List"),
                                   .protocol = 7,
                                   .path = ServicePath::Service,
                                   .calledMethod = QStringLiteral("ContractorAddressee.List"),
                                   .spacedRequestedWith = true};
const ServiceMethod kCardRead{.name = QStringLiteral("ContractorCard.Read"),
                              .protocol = 6,
                              .path = ServicePath::Service,
                              .calledMethod = QStringLiteral("ContractorCard.Read")};
// The two names differ on purpose in the code: the Cyrillic one is sent in Base64, while
// calledMethod goes into its header as plain text and is kept in Latin letters.
const ServiceMethod kContacts{
    .name = QStringLiteral("Контрагент.GetGroupedPersonalisedContacts"),
    .protocol = 6,
    .path = ServicePath::Service,
    .calledMethod = QStringLiteral("Kontragent.GetGroupedPersonalisedContacts")};
const ServiceMethod kExtraActivities{
    .name = QStringLiteral("Контрагент.ВидДеятельностиСписок"),
    .protocol = 6,
    .path = ServicePath::Service,
    .calledMethod = QStringLiteral("Kontragent.VidDeyatelnostiSpisok")};
const ServiceMethod kLicences{.name = QStringLiteral("Лицензия.GroupedSamplesList"),
                              .protocol = 6,
                              .path = ServicePath::Service,
                              .calledMethod = QStringLiteral("Litsenziya.GroupedSamplesList")};
const ServiceMethod kSroMemberships{.name = QStringLiteral("MemberView.List"),
                                    .protocol = 6,
                                    .path = ServicePath::Service,
                                    .calledMethod = QStringLiteral("MemberView.List")};
const ServiceMethod kCourtCases{
    .name = QStringLiteral("CourtProcess.ContractorCourtCaseList"),
    .protocol = 6,
    .path = ServicePath::FacadeService,
    .calledMethod = QStringLiteral("CourtProcess.ContractorCourtCaseList")};
const ServiceMethod kFleet{
    .name = QStringLiteral("ContractorTransport.GetListGroupedByType"),
    .protocol = 6,
    .path = ServicePath::FacadeService,
    .calledMethod = QStringLiteral("ContractorTransport.GetListGroupedByType")};
}  // namespace methods

namespace {

constexpr int kPauseAfterFailureMs = 1000;
constexpr int kPauseAfterOverloadMs = 10000;
constexpr long kTooManyRequests = 429;
constexpr long kUnauthorized = 401;

}  // namespace

QString PathText(ServicePath path) {
    switch (path) {
        case ServicePath::FacadeService:
            return QStringLiteral("/facade-spp/service/");
        case ServicePath::Auth:
            return QStringLiteral("/auth/service/?x_version=24.2113-93.1");
        case ServicePath::Service:
            break;
    }
    return QStringLiteral("/service/");
}

QList<QByteArray> MethodHeaders(const ServiceMethod& method) {
    // Base64 turns a name in any script into ASCII that a header line can carry: SAP.Authenticate
    // becomes U0FQLkF1dGhlbnRpY2F0ZQ==.
    return {method.spacedRequestedWith ? QByteArray("x-requested-with: XMLHttpRequest")
                                       : QByteArray("x-requested-with:XMLHttpRequest"),
            "x-originalmethodname: " + method.name.toUtf8().toBase64(),
            "x-calledmethod: " + method.calledMethod.toUtf8(),
            "Content-Type: application/json; charset=UTF-8"};
}

const QList<QByteArray>& ServiceCaller::HeadersOf(const ServiceMethod& method) {
    for (const auto& [known, lines] : headers_) {
        // Methods are told apart by address, not by content, so callers must pass long-lived
        // objects such as the constants above. A temporary could leave its address to a different
        // method, which would then get the wrong headers.
        if (known == &method) {
            return lines;
        }
    }
    headers_.emplace_back(&method, MethodHeaders(method));
    return headers_.back().second;
}

QString ServiceCaller::UrlOf(const ServiceMethod& method) const {
    const QString path = PathText(method.path);
    return method.path == ServicePath::Auth ? env_.hosts.AuthUrl(path) : env_.hosts.AppUrl(path);
}

HttpClientSettings ServiceHttpSettings(const ServiceHosts& hosts) {
    HttpClientSettings settings;
    settings.caFile = hosts.caFile;
    settings.maxBodyBytes = kMaxServiceAnswerBytes;
    settings.totalTimeoutMs = kMaxServiceRequestMs;
    settings.redirectsToHttpsOnly = true;
    settings.sessionCookie = QString::fromLatin1(kSessionCookieName);
    return settings;
}

void ServiceCaller::WaitForInterval() {
    const double seconds = env_.live.IntervalSeconds();
    // The interval is rounded to whole seconds before it becomes milliseconds: 1.4 gives 1000, 1.5
    // gives 2000, and a negative setting gives 0, which means no wait.
    const uint32_t interval = static_cast<uint32_t>(std::lround(std::max(0.0, seconds))) * 1000u;
    for (;;) {
        // Unsigned 32-bit arithmetic keeps the difference right when the tick count wraps: from
        // 0xFFFFFF00 to 0x00000100 it is 512. The loop measures again after each sleep, so a sleep
        // that ends early does not shorten the interval.
        const auto passed = static_cast<uint32_t>(env_.clock.TickCount() - lastCallTick_);
        if (passed >= interval || env_.flags.Stopping()) {
            return;
        }
        env_.clock.SleepUnlessStopped(static_cast<int>(interval - passed), env_.flags);
    }
}

QString ServiceCaller::PostOnce(const QString& url, const QString& body,
                                const ServiceMethod& method) {
    // A single post without the interval, retries or defect check of Call; whatever Post throws
    // goes straight to the caller.
    return env_.http.Post(url, body.toUtf8(), HeadersOf(method)).body;
}

// Returns true once decode has returned normally. An exception derived from std::exception that
// decode throws counts as a failed attempt, unless it is one of the two handled separately, so
// decode may run several times and must cope with leftovers of an earlier, incomplete run.
bool ServiceCaller::Call(const QString& logMessage, const QString& body,
                         const ServiceMethod& method,
                         const std::function<void(const ServiceAnswer& answer)>& decode) {
    const QString url = UrlOf(method);
    const QByteArray bytes = body.toUtf8();
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        env_.log(logMessage);
        if (env_.flags.Stopping()) {
            throw RunStopped{};
        }
        WaitForInterval();
        if (env_.flags.Stopping()) {
            throw RunStopped{};  // the request would be of no use
        }
        try {
            HttpRawAnswer raw;
            try {
                // A stop that comes while the answer is on its way ends the transfer.
                raw = env_.http.PostRaw(url, bytes, HeadersOf(method));
            } catch (...) {
                // The end is marked for a failed transfer as well as for an answered one.
                MarkRequestEnd();
                throw;
            }
            MarkRequestEnd();
            if (env_.flags.Stopping()) {
                throw RunStopped{};
            }
            WaitWhilePaused(env_.flags, env_.clock);
            // The bytes are moved into the answer before its JSON is asked for, as ServiceAnswer
            // requires. Defect then parses them, and decode reuses that result.
            const ServiceAnswer answer(std::move(raw.body), std::move(raw.charset));
            switch (answer.Defect()) {
                case AnswerDefect::CutOff:
                    // Half an answer says nothing about the data: ask again, as for a lost
                    // connection. (An answer that is no JSON at all is the decoder's to judge.)
                    throw Error(QStringLiteral("Ответ сервиса оборван"));
                case AnswerDefect::TooDeep:
                    throw Error(QStringLiteral("Ответ сервиса вложен глубже %1 уровней")
                                    .arg(kMaxJsonDepth));
                case AnswerDefect::None:
                    break;
            }
            decode(answer);
            return true;
        } catch (const FatalError&) {
            // Handlers are tried in order, so the special cases must stand before std::exception,
            // which would otherwise take those derived from it and retry them.
            throw;
        } catch (const HttpAborted&) {
            throw RunStopped{};
        } catch (const std::exception& e) {
            ++failedAttempts_;
            env_.http.CloseConnection();
            env_.log(QStringLiteral(": ") + ErrorText(e));
            const auto* status = dynamic_cast<const HttpStatusError*>(&e);
            if (status != nullptr && status->status() == kUnauthorized && renew_) {
                // renew_ is emptied before the call, so a sign-in is renewed once and a later 401
                // is treated as an ordinary failure. An exception from renew leaves Call, because
                // the neighbouring handlers do not cover code inside a handler. The continue skips
                // the pause but still uses up an attempt.
                const std::function<void()> renew = std::move(renew_);
                renew_ = nullptr;
                renew();  // its failure ends the run, as the first sign-in's does
                continue;
            }
            const bool overloaded = status != nullptr && status->status() == kTooManyRequests;
            // Status 429 waits 10 seconds, other failures 1 second; a stop can end either pause,
            // and the next round then throws RunStopped.
            env_.clock.SleepUnlessStopped(overloaded ? kPauseAfterOverloadMs : kPauseAfterFailureMs,
                                          env_.flags);
        }
    }
    // Every attempt failed and was logged; the caller learns of it only through this result.
    return false;
}

}  // namespace orgvizor
