#include "directory_client/service_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <thread>

#include "support/fake_clock.h"
#include "support/local_servers.h"

namespace orgvizor {
namespace {

using testing::FakeClock;
using testing::TlsServer;

class FixedInterval : public LiveSettings {
  public:
    int IntervalSeconds() const override { return interval; }
    int ScanPagesLimit() const override { return 10; }
    int interval = 0;
};

// A TLS stand-in whose answers follow a script of statuses, one per request.
class ServiceCallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.server().Post("/service/", [this](const httplib::Request&, httplib::Response& res) {
            const size_t n = requests_++;
            if (onRequest_) {
                onRequest_(n);
            }
            const int status = n < statuses_.size() ? statuses_[n] : 200;
            res.status = status;
            const std::string answer = n < bodies_.size() && !bodies_[n].empty()
                                           ? bodies_[n]
                                           : "answer " + std::to_string(n);
            res.set_content(status == 200 ? answer : "failed", "text/plain");
        });
        server_.Start();
        http_.Configure({.caFile = testing::TestCaFile()});
        hosts_.app = hosts_.auth = server_.Host();
    }

    ServiceCaller Caller() {
        env_ = std::make_unique<RunEnvironment>(RunEnvironment{
            http_, clock_, flags_, live_, [this](const QString& m) { log_.append(m); }, hosts_});
        return ServiceCaller(*env_);
    }

    int Slept() const { return std::accumulate(clock_.sleeps.begin(), clock_.sleeps.end(), 0); }

    std::function<void(size_t n)> onRequest_;  // runs on the server before it answers
    std::vector<int> statuses_;
    std::vector<std::string> bodies_;  // answers of status 200 other than "answer N"
    std::atomic<size_t> requests_{0};
    HttpClient http_;
    FakeClock clock_;
    RunFlags flags_;
    FixedInterval live_;
    ServiceHosts hosts_;
    QStringList log_;
    std::unique_ptr<RunEnvironment> env_;
    // Last, so that it stops its threads, which use the members above, before they go.
    TlsServer server_;
};

TEST_F(ServiceCallTest, TwoFailuresThenSuccess) {
    statuses_ = {500, 500};
    ServiceCaller caller = Caller();
    QString decoded;
    EXPECT_TRUE(caller.Call(": Загружаем", "{}", methods::kCardRead,
                            [&](const ServiceAnswer& answer) { decoded = answer.Text(); }));
    EXPECT_EQ(decoded, "answer 2");
    const QString error = ": HTTP/1.1 500 Internal Server Error";
    EXPECT_EQ(log_, (QStringList{": Загружаем", error, ": Загружаем", error, ": Загружаем"}));
    EXPECT_EQ(clock_.sleeps, (std::vector<int>{1000, 1000}));
}

TEST_F(ServiceCallTest, OverloadPausesTenSecondsAndDecodeErrorsRetry) {
    statuses_ = {429};
    ServiceCaller caller = Caller();
    int decodes = 0;
    EXPECT_TRUE(caller.Call(": x", "{}", methods::kCardRead, [&](const ServiceAnswer&) {
        if (++decodes == 1) {
            throw std::runtime_error("bad answer");
        }
    }));
    EXPECT_EQ(clock_.sleeps, (std::vector<int>{10000, 1000}));
    EXPECT_EQ(log_, (QStringList{": x", ": HTTP/1.1 429 Too Many Requests", ": x", ": bad answer",
                                 ": x"}));
    EXPECT_EQ(requests_, 3u);
}

TEST_F(ServiceCallTest, AFatalErrorWhileDecodingEndsTheCallAtOnce) {
    ServiceCaller caller = Caller();
    EXPECT_THROW(caller.Call(": x", "{}", methods::kCardRead,
                             [](const ServiceAnswer&) { throw FatalError("disk full"); }),
                 FatalError);
    EXPECT_EQ(requests_, 1u);
    EXPECT_EQ(log_, QStringList{": x"});
}

// An answer nested deeper than any answer of the service (a search row whose name is a list
// 100,000 levels deep) is a failed attempt, never decoded: what decodes goes down it recursively.
TEST_F(ServiceCallTest, AnAnswerNestedTooDeepIsAFailedAttempt) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    bodies_ = {R"({"result":{"d":[[)" + deep + "]]}}"};
    ServiceCaller caller = Caller();
    QString decoded;
    EXPECT_TRUE(caller.Call(": Получаем", "{}", methods::kCardRead,
                            [&](const ServiceAnswer& answer) { decoded = answer.Text(); }));
    EXPECT_EQ(decoded, "answer 1");
    EXPECT_EQ(log_, (QStringList{": Получаем", ": Ответ сервиса вложен глубже 512 уровней",
                                 ": Получаем"}));
    EXPECT_EQ(requests_, 2u);
}

// What each kind of answer that is no whole JSON comes to: one cut off on its way (in a string,
// a number, a word, an array or object, also after a number beyond a double) is a failed
// attempt, asked again; one wrong before its end, or no JSON at all, is an answer, for its
// decoder to judge.
TEST_F(ServiceCallTest, AnAnswerCutOffIsAFailedAttemptAndOneWrongBeforeItsEndIsAnAnswer) {
    const QStringList cutOff{": x", ": Ответ сервиса оборван", ": x"};
    const QStringList answered{": x"};
    const struct {
        std::string body;
        QStringList log;
    } cases[] = {
        {R"({"result":{"d":[[1,"ООО «Ром)", cutOff},
        {R"({"result":{"d":[[1,"x\)", cutOff},
        {R"({"result":{"d":[["\uD83D)", cutOff},
        {R"({"result":{"d":[[152.)", cutOff},
        {R"({"result":{"d":[[tr)", cutOff},
        {R"({"result":{"d":[[1],)", cutOff},
        {R"({"result":{"d")", cutOff},
        {R"({"result":{"n":1e999,"d":[[1)", cutOff},
        {R"({"result":{"n":-1e400,"d":[[1)", cutOff},
        {R"({"result":{}}"more)", cutOff},
        {R"({"result":{}}x)", answered},
        {R"({"result":{}}[)", answered},
        {R"({"result" 1,"d":[)", answered},
        {R"({"result":{"d":["\x",[)", answered},
        {R"({"result":{"d":["\uDC00",[)", answered},
        {"{\"result\":{\"d\":[\"\xC3(\",[1", cutOff},  // bad UTF-8, replaced in the text
        {R"({"result":{"n":1e999 ,"d":[[1 2)", answered},
        {"<html><body>[502]", answered},
        {"Internal error", answered},
        {" ", answered},
    };
    for (const auto& c : cases) {
        requests_ = 0;
        bodies_ = {c.body};
        log_.clear();
        ServiceCaller caller = Caller();
        QByteArray decoded;
        EXPECT_TRUE(caller.Call(": x", "{}", methods::kCardRead, [&](const ServiceAnswer& answer) {
            decoded = answer.Text().toUtf8();
        })) << c.body;
        EXPECT_EQ(log_, c.log) << c.body;
        const bool failed = c.log.size() > 1;
        EXPECT_EQ(decoded.toStdString(), failed ? "answer 1" : c.body);
        EXPECT_EQ(requests_, failed ? 2u : 1u) << c.body;
    }
}

// A service answer beyond 64 MiB is cut off there as a failed attempt (a hostile or broken
// service cannot take the machine's memory), and the client serves the next attempt as ever.
TEST_F(ServiceCallTest, AnAnswerBeyondTheLimitIsAFailedAttemptAndTheClientGoesOn) {
    bodies_ = {std::string(size_t(kMaxServiceAnswerBytes) + 1, ' ')};
    ServiceHosts hosts = hosts_;
    hosts.caFile = testing::TestCaFile();
    http_.Configure(ServiceHttpSettings(hosts));
    ServiceCaller caller = Caller();
    QString decoded;
    EXPECT_TRUE(caller.Call(": b", "{}", methods::kCardRead,
                            [&](const ServiceAnswer& answer) { decoded = answer.Text(); }));
    EXPECT_EQ(decoded, "answer 1");
    EXPECT_EQ(log_, (QStringList{": b", ": Ответ длиннее 67108864 байт, чтение прервано", ": b"}));
}

TEST_F(ServiceCallTest, GivesUpAfterTwentyOneAttempts) {
    statuses_.assign(30, 503);
    ServiceCaller caller = Caller();
    bool decoded = false;
    EXPECT_FALSE(caller.Call(": y", "{}", methods::kCardRead,
                             [&](const ServiceAnswer&) { decoded = true; }));
    EXPECT_FALSE(decoded);
    EXPECT_EQ(requests_, 21u);
    EXPECT_EQ(log_.count(": y"), 21);
    EXPECT_EQ(log_.size(), 42);
}

TEST_F(ServiceCallTest, PacingCountsFromTheEndOfTheLastRequest) {
    live_.interval = 3;
    ServiceCaller caller = Caller();
    auto noop = [](const ServiceAnswer&) {};
    caller.Call(": a", "{}", methods::kCardRead, noop);
    EXPECT_EQ(Slept(), 0);  // the first request of a run is not held back
    clock_.now += 1000;     // a second passes while the answer is worked on
    caller.Call(": b", "{}", methods::kCardRead, noop);
    EXPECT_EQ(clock_.sleeps, std::vector<int>{2000});  // one wait, which a stop ends at once

    live_.interval = 0;  // a change applies to the next request
    clock_.sleeps.clear();
    caller.Call(": c", "{}", methods::kCardRead, noop);
    EXPECT_EQ(Slept(), 0);
}

// A stop during the pacing wait ends the call there: the request would be of no use.
TEST_F(ServiceCallTest, AStopDuringThePacingWaitSendsNothing) {
    live_.interval = 5;
    ServiceCaller caller = Caller();
    caller.MarkRequestEnd();
    clock_.onSleep = [this](uint32_t) { flags_.RequestStop(); };
    bool decoded = false;
    EXPECT_THROW(
        caller.Call(": z", "{}", methods::kCardRead, [&](const ServiceAnswer&) { decoded = true; }),
        RunStopped);
    EXPECT_EQ(requests_, 0u);
    EXPECT_FALSE(decoded);
    EXPECT_EQ(clock_.sleeps, std::vector<int>{5000});
    EXPECT_EQ(log_, QStringList{": z"});
}

// A stop during the pause after a failed attempt ends the call without another attempt.
TEST_F(ServiceCallTest, AStopDuringThePauseAfterAFailureSendsNothingMore) {
    statuses_ = {429};
    ServiceCaller caller = Caller();
    clock_.onSleep = [this](uint32_t) { flags_.RequestStop(); };
    EXPECT_THROW(caller.Call(": o", "{}", methods::kCardRead, [](const ServiceAnswer&) {}),
                 RunStopped);
    EXPECT_EQ(requests_, 1u);
    EXPECT_EQ(clock_.sleeps, std::vector<int>{10000});
}

// A stop while an answer is on its way ends the transfer without waiting for the answer (a
// service that drips its answer would otherwise hold the run for as long as it likes).
TEST_F(ServiceCallTest, StopDuringARequestEndsTheTransfer) {
    // Shared with the server's thread, which may still be answering when the test ends.
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    const auto release = std::make_shared<std::atomic<bool>>(false);
    onRequest_ = [this, answered, release](size_t) {
        flags_.RequestStop();  // the stop comes while the request is under way
        for (int i = 0; i < 600 && !*release; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        *answered = true;
    };
    ServiceCaller caller = Caller();
    bool decoded = false;
    EXPECT_THROW(
        caller.Call(": s", "{}", methods::kCardRead, [&](const ServiceAnswer&) { decoded = true; }),
        RunStopped);
    EXPECT_FALSE(*answered);  // the call ended before the service answered
    *release = true;
    while (!*answered) {  // the server's thread is done with the fixture's flags
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(decoded);
    EXPECT_EQ(log_, QStringList{": s"});
    EXPECT_TRUE(clock_.sleeps.empty());
}

TEST_F(ServiceCallTest, PauseHoldsTheAnswerUntilResumed) {
    flags_.pauseRequested = true;
    ServiceCaller caller = Caller();
    clock_.onSleep = [this](uint32_t) {
        if (clock_.sleeps.size() == 3) {
            flags_.pauseRequested = false;
        }
    };
    bool decoded = false;
    EXPECT_TRUE(caller.Call(": p", "{}", methods::kCardRead,
                            [&](const ServiceAnswer&) { decoded = true; }));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(clock_.sleeps, (std::vector<int>{100, 100, 100}));
}

}  // namespace
}  // namespace orgvizor
