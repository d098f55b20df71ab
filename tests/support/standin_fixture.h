#pragma once

// Runs the stand-in directory service and the headless program as real processes, and reads
// what they leave behind.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <sys/types.h>

#include "support/test_files.h"
#include "support/work_folder.h"

namespace orgvizor::testing {

// One request as the stand-in logged it.
struct LoggedRequest {
    qint64 recvMs = 0;
    qint64 doneMs = 0;
    QString http;
    QString path;
    QString method;
    int attempt = 0;
    QString fault;
    QStringList mismatches;
    QString body;
    QString host;    // the Host header
    QString server;  // "service" or "site"
    int status = 0;
};

// One request as the stand-in's arrivals log has it, logged as soon as it was read.
struct ArrivedRequest {
    qint64 recvMs = 0;  // std::chrono::steady_clock, in milliseconds
    QString server;     // "service" or "site"
    QString http;
    QString path;    // without its query
    QString called;  // the x-calledmethod header of a call
};

class StandIn {
  public:
    // Starts the service with this data; fails the current test when it does not come up.
    explicit StandIn(const QJsonObject& data);
    // Serves a data file as it is written, its members in the file's order.
    explicit StandIn(const QString& dataFile);
    ~StandIn();

    QString Host() const { return QStringLiteral("localhost:%1").arg(port_); }
    int sitePort() const { return sitePort_; }
    QList<LoggedRequest> Requests() const;
    QByteArray RequestLogBytes() const;  // the request log as it is now (JSON Lines)
    QStringList Mismatches() const;
    int Count(const QString& method) const;
    // Every request read so far, those whose answers are still delayed included.
    QList<ArrivedRequest> Arrivals() const;
    // The requests, once the last one logged has the fault named: a slow answer to a transfer
    // that a stop ended is logged when the service has answered it (waits up to 10 s).
    QList<LoggedRequest> RequestsAfterSlowAnswer(const QString& lastFault) const;
    // Whether any request was received after the last one logged.
    static bool AnyReceivedAfterLast(const QList<LoggedRequest>& requests);

  private:
    void Start(const QString& dataFile);

    QTemporaryDir dir_;
    pid_t pid_ = -1;  // the server, until reaped
    int port_ = 0;
    int sitePort_ = 0;
};

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList LogMessages() const;  // stdout lines without their date and time
    QString LastLine() const;         // the last line on standard error: how the run ended
};

struct CliOptions {
    std::function<void(QProcess&)> beforeStart;   // may set limits for the child, say
    std::function<void(QProcess&)> whileRunning;  // may act on the process once it has started
    int timeoutMs = 180000;
};

// The environment in which the programs talk to the stand-in, in the Russian locale.
QProcessEnvironment ProgramEnvironment(const StandIn& service);

// Runs orgvizor-cli in `folder` against the stand-in. `whileRunning` may act on the process
// (send it a signal, say) once it has started. The exit code is -1 when the process crashed
// or was killed.
CliResult RunCli(const WorkFolder& folder, const QString& mode, const StandIn& service,
                 const std::function<void(QProcess&)>& whileRunning = {});
CliResult RunCli(const WorkFolder& folder, const QString& mode, const StandIn& service,
                 const CliOptions& options);
// The same with these arguments.
CliResult RunCliWith(const QStringList& arguments, const StandIn& service,
                     const CliOptions& options = {});

// The message part of a log line ("dd.MM.yyyy hh:mm:ss: text" gives ": text").
QString MessageOf(const QString& logLine);

}  // namespace orgvizor::testing
