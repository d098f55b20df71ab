// A stop of orgvizor-cli (SIGINT, as the stop button) in each state a run may be in: no request
// leaves after it, and the run ends through its end blocks. The states are the cases of
// data/stop_cases.json, which bench/stop_latency_bench.py times.

#include <signal.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QThread>
#include <algorithm>
#include <chrono>

#include "support/standin_fixture.h"

namespace orgvizor::testing {
namespace {

qint64 SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The run counts as being in the state once markCount arrivals fit mark; the stop follows afterMs
// milliseconds later. With session set, the run starts with a saved cookies.txt.
struct StopCase {
    QString state;
    QJsonObject data;  // the stand-in's, with the case's faults
    QByteArray settings;
    QByteArray inns;
    bool session = false;
    QJsonObject mark;
    int markCount = 1;
    int afterMs = 500;
};

StopCase ReadCase(const QJsonObject& c, const QJsonObject& base, const QJsonObject& data) {
    StopCase stop;
    stop.state = c.value("state").toString();
    stop.data = data;
    stop.data["faults"] = c.value("faults").toArray();
    QJsonObject settings = base;
    const QJsonObject own = c.value("settings").toObject();
    // The case's own settings replace base ones of the same key and add the rest, so a case needs
    // to list only what differs.
    for (auto it = own.begin(); it != own.end(); ++it) {
        settings[it.key()] = it.value();
    }
    stop.settings = "[Settings]\r\n";
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        // Values have to be JSON strings: toString() gives an empty text for a number, which would
        // leave the key with nothing after the equals sign.
        stop.settings += it.key().toUtf8() + '=' + it.value().toString().toUtf8() + "\r\n";
    }
    const QJsonArray companies = data.value("companies").toArray();
    // One company unless the case says otherwise. A count beyond the data's companies would add
    // blank lines, as a missing element reads as empty text.
    for (int i = 0; i < c.value("companies").toInt(1); ++i) {
        stop.inns += companies[i].toObject()["row"].toObject()["ИНН"].toString().toUtf8() + "\r\n";
    }
    stop.session = c.value("session").toBool();
    stop.mark = c.value("mark").toObject();
    // The count sits inside mark beside the keys to match on; Matches does not look at it.
    stop.markCount = stop.mark.value("count").toInt(1);
    stop.afterMs = c.value("after_ms").toInt(500);
    return stop;
}

std::vector<StopCase> StopCases() {
    const QJsonObject file = ReadJsonFile(SourcePath("tests/app/data/stop_cases.json"));
    const QJsonObject data = ReadJsonFile(SourcePath("tests/app/data/stop.json"));
    std::vector<StopCase> cases;
    for (const QJsonValue c : file.value("cases").toArray()) {
        cases.push_back(ReadCase(c.toObject(), file.value("base_settings").toObject(), data));
    }
    return cases;
}

// A key that mark leaves out fits any request: with only "path" given, server and called may be
// anything, and an empty mark fits every arrival.
bool Matches(const ArrivedRequest& r, const QJsonObject& mark) {
    return (!mark.contains("server") || r.server == mark["server"].toString()) &&
           (!mark.contains("path") || r.path == mark["path"].toString()) &&
           (!mark.contains("called") || r.called == mark["called"].toString());
}

int MarkedArrivals(const StandIn& service, const QJsonObject& mark) {
    const QList<ArrivedRequest> arrivals = service.Arrivals();
    return static_cast<int>(
        std::count_if(arrivals.begin(), arrivals.end(),
                      [&](const ArrivedRequest& r) { return Matches(r, mark); }));
}

TEST(StopRun, NoRequestLeavesAfterAStopAndTheRunEnds) {
    const std::vector<StopCase> cases = StopCases();
    // Guards against a case file that is missing entries, with which the loop below would pass
    // having checked little or nothing.
    ASSERT_GE(cases.size(), 12u);
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        StandIn service(c.data);
        WorkFolder folder;
        folder.CopyFrom(SourcePath("tests/app/data/folder"));
        folder.Write("settings.ini", c.settings);
        folder.Write("inns.txt", c.inns);
        if (c.session) {
            folder.Write("cookies.txt", "sid=stop-session; Path=/\r\n");
        }
        // Stays -1 when the run ends before the signal, which the assertion after the run tells
        // from a real time.
        qint64 stoppedAt = -1;
        const CliResult run = RunCli(folder, "inn", service, [&](QProcess& cli) {
            // waitForFinished(10) is both the pause between two counts and the way out if the
            // program ends without reaching the mark.
            while (MarkedArrivals(service, c.mark) < c.markCount && !cli.waitForFinished(10)) {
            }
            if (cli.state() != QProcess::Running) {
                return;
            }
            QThread::msleep(static_cast<unsigned long>(c.afterMs));
            // Taken before the signal is sent, so a request received in a later millisecond fails
            // the case, while one in the same millisecond passes.
            stoppedAt = SteadyMilliseconds();
            ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        });
        ASSERT_GE(stoppedAt, 0) << "the run ended before its state came";
        // 128 + 2 = 130, the shell's convention for an end by SIGINT. A failed assertion here
        // leaves the whole test, so later cases do not run.
        ASSERT_EQ(run.exitCode, 128 + SIGINT) << run.err.toStdString();
        EXPECT_TRUE(run.LastLine().startsWith("Остановлено: ")) << run.err.toStdString();
        // Whatever the program sent has been read by now: it has ended.
        QThread::msleep(300);
        for (const ArrivedRequest& r : service.Arrivals()) {
            EXPECT_LE(r.recvMs, stoppedAt)
                << "a request after the stop: " << r.http.toStdString() << " "
                << r.path.toStdString() << " " << r.called.toStdString();
        }
        const QStringList log = run.LogMessages();
        EXPECT_EQ(log.count(": Останавливаем работу"), 1);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.last().startsWith(": Работа завершена, лог записан в "))
            << log.join('\n').toStdString();
        // An ended transfer is no error to report.
        EXPECT_TRUE(log.filter("прерван").isEmpty()) << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter("Ошибка").isEmpty()) << log.join('\n').toStdString();
    }
}

}  // namespace
}  // namespace orgvizor::testing
