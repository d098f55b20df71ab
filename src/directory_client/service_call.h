#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "common/run_end.h"
#include "common/run_flags.h"
#include "common/tick_clock.h"
#include "directory_client/service_answer.h"
#include "directory_client/service_hosts.h"
#include "net/abort_on_stop.h"
#include "net/http_client.h"

namespace orgvizor {

enum class ServicePath { Service, FacadeService, Auth };

// A method of the service with the values its requests carry.
struct ServiceMethod {
    QString name;  // "method" of the body, and the source of "x-originalmethodname"
    int protocol;
    ServicePath path;
    QString calledMethod;              // "x-calledmethod": the name with Cyrillic transliterated
    bool spacedRequestedWith = false;  // the two searches write "x-requested-with: ..."
};

namespace methods {
extern const ServiceMethod kAuthenticate;
extern const ServiceMethod kListCompany;
extern const ServiceMethod kAddresseeList;
extern const ServiceMethod kCardRead;
extern const ServiceMethod kContacts;
extern const ServiceMethod kExtraActivities;
extern const ServiceMethod kLicences;
extern const ServiceMethod kSroMemberships;
extern const ServiceMethod kCourtCases;
extern const ServiceMethod kFleet;
}  // namespace methods

QString PathText(ServicePath path);

// The header lines of a method call, in the order they are sent.
QList<QByteArray> MethodHeaders(const ServiceMethod& method);

// The longest service answer read (far beyond any real one, which is kilobytes): a longer one
// fails its attempt instead of taking the machine's memory.
inline constexpr qint64 kMaxServiceAnswerBytes = qint64(64) << 20;
// The longest a service request may take in all, however its answer trickles in.
inline constexpr int kMaxServiceRequestMs = 120000;

// The cookie in which the service keeps the signed-in session.
inline constexpr char kSessionCookieName[] = "sid";

// The HTTP client's settings for the directory service: answers up to kMaxServiceAnswerBytes,
// requests up to kMaxServiceRequestMs, redirects to https addresses only, since every request
// may carry the session or the password, and the session cookie kept before all others.
HttpClientSettings ServiceHttpSettings(const ServiceHosts& hosts);

// What a run's service calls share: the HTTP client, time, the flags, the live settings, the
// log and the hosts.
struct RunEnvironment {
    HttpClient& http;
    TickClock& clock;
    RunFlags& flags;
    const LiveSettings& live;
    std::function<void(const QString& message)> log;
    ServiceHosts hosts;
};

// Makes the service calls of one run: pacing, stop and pause checks, retries. While it lives,
// a stop of the run ends the client's transfer under way at once and lets no request leave
// (the sign-in's included); the transfer ends with HttpAborted.
class ServiceCaller {
  public:
    static constexpr int kMaxAttempts = 21;

    explicit ServiceCaller(RunEnvironment& env)
        : env_(env),
          abortOnStop_(env.http, env.flags, [&flags = env.flags] { return flags.Stopping(); }) {}

    // One method call with up to 21 attempts. `decode` reads the answer within the attempt;
    // an error it throws fails the attempt. Returns true on success, false when every
    // attempt failed. Throws RunStopped when a stop request ends the run.
    bool Call(const QString& logMessage, const QString& body, const ServiceMethod& method,
              const std::function<void(const ServiceAnswer& answer)>& decode);

    // What Call does, once in the caller's life, when the service answers HTTP 401 (the session
    // it took is gone): sign in anew, then go on with the attempts. Without it, or after it, a
    // 401 is a failed attempt like any other.
    void SetSessionRenewal(std::function<void()> renew) { renew_ = std::move(renew); }

    // Posts without pacing or retry (the sign-in); errors reach the caller (HttpAborted for a
    // stop).
    QString PostOnce(const QString& url, const QString& body, const ServiceMethod& method);

    // Records the end of a request for pacing.
    void MarkRequestEnd() { lastCallTick_ = env_.clock.TickCount(); }

    RunEnvironment& env() { return env_; }

    // The attempts of Call that failed so far (each one logged with its error).
    int failedAttempts() const { return failedAttempts_; }

  private:
    void WaitForInterval();
    QString UrlOf(const ServiceMethod& method) const;
    // MethodHeaders, made once per method for the caller's life.
    const QList<QByteArray>& HeadersOf(const ServiceMethod& method);

    RunEnvironment& env_;
    AbortOnStop abortOnStop_;
    uint32_t lastCallTick_ = 0;  // 0 when a run starts
    int failedAttempts_ = 0;
    std::function<void()> renew_;  // emptied once used
    std::vector<std::pair<const ServiceMethod*, QList<QByteArray>>> headers_;
};

}  // namespace orgvizor
