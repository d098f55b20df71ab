#include "support/standin_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/russian_locale.h"

namespace orgvizor::testing {

namespace {

// Starts `program` with `arguments`, its standard streams those of the tests, and returns its
// process id (-1 when it could not be started). Not QProcess: Qt 6.4 starts children on the
// parent's memory (a vfork-like clone), which leaves ThreadSanitizer's view of the starting
// thread as in a forked child (its locks no longer seen, false races reported in the window's
// run tests). A plain fork and exec it follows. The server ends with the thread that started
// it, so that a test that crashes leaves no server behind that holds the test runner's pipes.
pid_t StartServer(const QString& program, const QStringList& arguments) {
    // These strings own the bytes that argv points to, so all are added before a pointer is taken:
    // growth of the vector could move them. It is all built before the fork, since the child may
    // not allocate.
    std::vector<std::string> words{program.toStdString()};
    for (const QString& argument : arguments) {
        words.push_back(argument.toStdString());
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended before prctl took effect, its death signal will never come, so the
        // child leaves by itself.
        if (getppid() != parent) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        // Reached only when execv failed. The caller still gets a valid process id and learns of
        // the failure by the child's early end.
        _exit(127);
    }
    return child;
}

// Waits up to `ms` for the child to end; true once it has ended and been reaped.
bool WaitForChild(pid_t child, int ms) {
    // The time is counted in sleeps, not by a clock. With ms = 25 the child is checked at 0, 10,
    // 20 and 30; with ms = 0 it is checked once, without sleeping.
    for (int waited = 0;; waited += 10) {
        const pid_t done = waitpid(child, nullptr, WNOHANG);
        // ECHILD means that there is no such child left to wait for, as after an earlier reaping,
        // and counts as ended.
        if (done == child || (done < 0 && errno == ECHILD)) {
            return true;
        }
        if (waited >= ms) {
            return false;
        }
        QThread::msleep(10);
    }
}

}  // namespace

StandIn::StandIn(const QJsonObject& data) {
    const QString dataFile = dir_.filePath("data.json");
    WriteTestFile(dataFile, QJsonDocument(data).toJson());
    Start(dataFile);
}

StandIn::StandIn(const QString& dataFile) {
    Start(dataFile);
}

void StandIn::Start(const QString& dataFile) {
    const QString portFile = dir_.filePath("ports");
    pid_ = StartServer(
        QStringLiteral(ORGVIZOR_BINARY_DIR "/tools/orgvizor-standin"),
        {"--data", dataFile, "--cert", ORGVIZOR_TEST_CERTS "/server.pem", "--key",
         ORGVIZOR_TEST_CERTS "/server-key.pem", "--port-file", portFile, "--log",
         dir_.filePath("requests.jsonl"), "--arrivals", dir_.filePath("arrivals.jsonl")});
    QElapsedTimer timer;
    timer.start();
    // Checking the child in each round ends the wait early when the service fails at once, instead
    // of after 15 seconds.
    while (pid_ > 0 && timer.elapsed() < 15000 && !WaitForChild(pid_, 0)) {
        QFile ports(portFile);
        if (ports.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> numbers = ports.readAll().trimmed().split(' ');
            // A file that is still empty or holds one number is read again in the next round.
            if (numbers.size() == 2) {
                port_ = numbers[0].toInt();
                sitePort_ = numbers[1].toInt();
                return;
            }
        }
        QThread::msleep(20);
    }
    ADD_FAILURE() << "the stand-in service did not start";
}

StandIn::~StandIn() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    // SIGTERM lets the service end in its own way; SIGKILL follows after about 5 seconds. Both
    // waits also reap the child, so no zombie stays behind.
    if (!WaitForChild(pid_, 5000)) {
        kill(pid_, SIGKILL);
        WaitForChild(pid_, 2000);
    }
}

QByteArray StandIn::RequestLogBytes() const {
    return ReadTestFile(dir_.filePath("requests.jsonl"));
}

QList<LoggedRequest> StandIn::Requests() const {
    QList<LoggedRequest> requests;
    const QByteArray log = RequestLogBytes();
    for (const QByteArray& line : log.split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        // A line that is not a JSON object gives an empty one, hence an entry of empty strings and
        // zeros. Missing fields get the same defaults.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        LoggedRequest r;
        r.recvMs = o.value("recv_ms").toInteger();
        r.doneMs = o.value("done_ms").toInteger();
        r.http = o.value("http").toString();
        r.path = o.value("path").toString();
        r.method = o.value("method").toString();
        r.attempt = o.value("attempt").toInt();
        r.fault = o.value("fault").toString();
        r.body = o.value("body").toString();
        r.host = o.value("host").toString();
        r.server = o.value("server").toString();
        r.status = o.value("status").toInt();
        for (const QJsonValue& m : o.value("mismatches").toArray()) {
            r.mismatches.append(m.toString());
        }
        requests.append(r);
    }
    return requests;
}

QList<ArrivedRequest> StandIn::Arrivals() const {
    QList<ArrivedRequest> arrivals;
    QFile file(dir_.filePath("arrivals.jsonl"));
    if (!file.open(QIODevice::ReadOnly)) {
        return arrivals;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString target = o.value("path").toString();
        // The values are matched to the fields of ArrivedRequest by position. The query is cut
        // off: "/a?b=1" becomes "/a".
        arrivals.append({o.value("recv_ms").toInteger(), o.value("server").toString(),
                         o.value("http").toString(), target.section('?', 0, 0),
                         o.value("called").toString()});
    }
    return arrivals;
}

QList<LoggedRequest> StandIn::RequestsAfterSlowAnswer(const QString& lastFault) const {
    QList<LoggedRequest> requests = Requests();
    // Polls for about 10 seconds until the newest entry has the expected fault. When time runs out
    // the list is returned as it is, so the caller must check it.
    for (int waited = 0; waited < 10000; waited += 100) {
        if (!requests.isEmpty() && requests.last().fault == lastFault) {
            break;
        }
        QThread::msleep(100);
        requests = Requests();
    }
    return requests;
}

// Tells whether the log's order differs from the order of receipt: times 100, 300, 200 give true,
// since 300 is later than the last entry's 200. An empty list gives false, and last() is not
// called.
bool StandIn::AnyReceivedAfterLast(const QList<LoggedRequest>& requests) {
    return std::any_of(requests.begin(), requests.end(),
                       [&](const LoggedRequest& r) { return r.recvMs > requests.last().recvMs; });
}

QStringList StandIn::Mismatches() const {
    QStringList all;
    for (const LoggedRequest& r : Requests()) {
        all.append(r.mismatches);
    }
    return all;
}

int StandIn::Count(const QString& method) const {
    int count = 0;
    for (const LoggedRequest& r : Requests()) {
        // The path counts only for entries without a method, so a request that has both is found
        // by its method alone.
        count += (r.method == method || (r.method.isEmpty() && r.path == method)) ? 1 : 0;
    }
    return count;
}

QStringList CliResult::LogMessages() const {
    QStringList messages;
    for (const QString& line : out.split('\n')) {
        messages.append(MessageOf(line));
    }
    // Output that ends in a newline leaves an empty piece after the split. Just that one is
    // dropped; blank lines before it stay.
    if (!messages.isEmpty() && messages.back().isEmpty()) {
        messages.removeLast();
    }
    return messages;
}

QString CliResult::LastLine() const {
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

QString MessageOf(const QString& logLine) {
    static const QRegularExpression stamp(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
    const QRegularExpressionMatch match = stamp.match(logLine);
    // The stamp is 19 characters long; the rest is kept with its leading space, if any.
    return match.hasMatch() ? logLine.mid(match.capturedLength()) : logLine;
}

QProcessEnvironment ProgramEnvironment(const StandIn& service) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORGVIZOR_APP_HOST", service.Host());
    env.insert("ORGVIZOR_AUTH_HOST", service.Host());
    env.insert("ORGVIZOR_SITE_HOST", "sbis.ru");
    env.insert("ORGVIZOR_CA_FILE", ORGVIZOR_TEST_CERTS "/ca.pem");
    SetRussianLocale(env);
    return env;
}

CliResult RunCli(const WorkFolder& folder, const QString& mode, const StandIn& service,
                 const std::function<void(QProcess&)>& whileRunning) {
    CliOptions options;
    options.whileRunning = whileRunning;
    return RunCli(folder, mode, service, options);
}

CliResult RunCli(const WorkFolder& folder, const QString& mode, const StandIn& service,
                 const CliOptions& options) {
    return RunCliWith({"--dir", folder.path(), "--mode", mode}, service, options);
}

CliResult RunCliWith(const QStringList& arguments, const StandIn& service,
                     const CliOptions& options) {
    QProcess cli;
    cli.setProcessEnvironment(ProgramEnvironment(service));
    // Runs after the environment is set, so the hook can still change it.
    if (options.beforeStart) {
        options.beforeStart(cli);
    }
    cli.start(QStringLiteral(ORGVIZOR_BINARY_DIR "/src/app/orgvizor-cli"), arguments);
    CliResult result;
    if (!cli.waitForStarted(10000)) {
        ADD_FAILURE() << "orgvizor-cli did not start";
        return result;
    }
    // The hook blocks this function, and timeoutMs is counted only from its return.
    if (options.whileRunning) {
        options.whileRunning(cli);
    }
    // (A process that `whileRunning` saw end is finished already: waiting again would fail.)
    if (cli.state() != QProcess::NotRunning && !cli.waitForFinished(options.timeoutMs)) {
        ADD_FAILURE() << "orgvizor-cli did not finish; its last output:\n"
                      << QString::fromUtf8(cli.readAllStandardOutput()).right(2000).toStdString();
        cli.kill();
        cli.waitForFinished();
    }
    // A crash, or the kill above, gives -1 instead of an exit code.
    result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    result.out = QString::fromUtf8(cli.readAllStandardOutput());
    result.err = QString::fromUtf8(cli.readAllStandardError());
    return result;
}

}  // namespace orgvizor::testing
