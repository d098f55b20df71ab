// The window program as a process: what a signal from outside (a logout, a shutdown, kill) does
// to a run under way.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

#include "common/folder_lock.h"
#include "support/standin_fixture.h"
#include "window/front_call.h"

namespace orgvizor::testing {
namespace {

QJsonObject WithSlowCards(int delayMs) {
    QJsonObject data = ReadJsonFile(SourcePath("tests/app/data/service.json"));
    data["faults"] = QJsonArray{QJsonObject{{"method", "ContractorCard.Read"},
                                            {"kind", "slow"},
                                            {"body_contains", ""},  // every card
                                            {"delay_ms", delayMs}}};
    return data;
}

// SIGTERM, SIGHUP and SIGINT end a run of the window as its close button does: the run stops
// and its end blocks write the log and the workbook, the close saves the selections and the
// taxpayer numbers, and the program ends with 128 and the signal's number.
TEST(WindowProcess, AStopSignalEndsTheRunAsTheCloseButtonDoes) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        StandIn service(WithSlowCards(1500));
        WorkFolder folder;
        folder.CopyFrom(SourcePath("tests/app/data/folder"));
        QFile::remove(folder.File("selection1.txt"));
        QFile::remove(folder.File("inns.txt"));
        // A copy of the program in a folder without the lists works in ORGVIZOR_DIR.
        QTemporaryDir programFolder;
        const QString program = programFolder.filePath("orgvizor");
        ASSERT_TRUE(QFile::copy(ORGVIZOR_BINARY_DIR "/src/app/orgvizor", program));
        QProcess window;
        QProcessEnvironment env = ProgramEnvironment(service);
        env.insert("ORGVIZOR_DIR", folder.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        window.setProcessEnvironment(env);
        // Presses "СТАРТ" at once; the picture would be taken after the run.
        window.start(program, {"--screenshot", programFolder.filePath("shot.png"), "--after-run"});
        ASSERT_TRUE(window.waitForStarted(10000));
        // Once the first card has been answered, the second is under way.
        for (int waited = 0; service.Count("ContractorCard.Read") < 1 && waited < 60000;
             waited += 50) {
            QThread::msleep(50);
        }
        ASSERT_GE(service.Count("ContractorCard.Read"), 1);
        QThread::msleep(300);
        ::kill(static_cast<pid_t>(window.processId()), signal);
        ASSERT_TRUE(window.waitForFinished(60000));
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(window.exitCode(), 128 + signal);
        const QStringList logs = folder.Matching("log-*.txt");
        ASSERT_EQ(logs.size(), 1);
        const QString log = QString::fromUtf8(ReadTestFile(folder.File(logs[0])));
        EXPECT_TRUE(log.contains(": Останавливаем работу")) << log.right(800).toStdString();
        EXPECT_TRUE(log.contains(": Работа завершена, лог записан в ")) << log.toStdString();
        const QStringList table =
            QString::fromUtf8(ReadTestFile(folder.TablePath())).split("\r\n", Qt::SkipEmptyParts);
        EXPECT_GE(table.size(), 2);  // the header and the companies written before
        EXPECT_EQ(folder.Matching("data*.xlsx").size(), 1);
        EXPECT_TRUE(QFile::exists(folder.File("selection1.txt")));
        EXPECT_TRUE(QFile::exists(folder.File("inns.txt")));
        EXPECT_FALSE(QFile::exists(folder.File("orgvizor.lock")));
    }
}

QProcessEnvironment OffscreenEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("ORGVIZOR_DIR");
    return env;
}

// The program of the build tree, whose folder holds the reference lists.
const QString kProgram = QStringLiteral(ORGVIZOR_BINARY_DIR "/src/app/orgvizor");

// `orgvizor --dir FOLDER` and `orgvizor FOLDER` work in FOLDER: it gets the lists it lacks
// (a portable program's own), and its lock while the window works there.
TEST(WindowProcess, TheFolderNamedOnTheCommandLineIsWorkedIn) {
    struct Case {
        const char* name;
        bool option;
    };
    for (const Case c : {Case{"--dir FOLDER", true}, Case{"FOLDER", false}}) {
        SCOPED_TRACE(c.name);
        WorkFolder folder(QStringLiteral("Клиент Альфа"));
        folder.Write("inns.txt", "7700000001\r\n");
        QStringList args{"--screenshot", folder.File("shot.png")};
        args << (c.option ? QStringList{"--dir", folder.path()} : QStringList{folder.path()});
        QProcess window;
        window.setProcessEnvironment(OffscreenEnvironment());
        window.start(kProgram, args);
        ASSERT_TRUE(window.waitForFinished(60000));
        EXPECT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();
        EXPECT_TRUE(folder.Exists("shot.png"));
        for (const char* list : {"cities.txt", "categories.txt", "okved.txt"}) {
            EXPECT_EQ(folder.Read(list), ReadTestFile(SourcePath(QStringLiteral("data/") + list)))
                << list;
        }
        EXPECT_EQ(folder.Read("inns.txt"), "7700000001\r\n");
        EXPECT_FALSE(folder.Exists("orgvizor.lock"));
    }
}

// A second start on a folder a window works in calls that window to the front and ends, with
// nothing said; the first window goes on, holding the folder.
TEST(WindowProcess, ASecondStartOnTheFolderCallsTheFirstWindowForward) {
    WorkFolder folder;
    QProcess first;
    first.setProcessEnvironment(OffscreenEnvironment());
    first.start(kProgram, {"--dir", folder.path()});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString callFile = FrontCallFile(folder.path());
    for (int waited = 0; !QFile::exists(callFile) && waited < 30000; waited += 50) {
        QThread::msleep(50);
    }
    ASSERT_TRUE(QFile::exists(callFile));
    ASSERT_TRUE(folder.Exists("orgvizor.lock"));

    QProcess second;
    second.setProcessEnvironment(OffscreenEnvironment());
    second.start(kProgram, {folder.path()});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(ReadTestFile(callFile).startsWith("came "));
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 128 + SIGTERM);
    EXPECT_FALSE(QFile::exists(callFile));
    EXPECT_FALSE(folder.Exists("orgvizor.lock"));
}

// Starts a copy of the window program working in `folder` (through ORGVIZOR_DIR), against the
// stand-in; with a screenshot to take unless `config` (XDG_CONFIG_HOME) is given, so that the
// user's own window settings stay untouched.
void StartWindowIn(QProcess& window, const WorkFolder& folder, const StandIn& service,
                   const QTemporaryDir& programFolder, QStringList more = {},
                   const QString& config = {}) {
    const QString program = programFolder.filePath("orgvizor");
    ASSERT_TRUE(QFile::copy(ORGVIZOR_BINARY_DIR "/src/app/orgvizor", program));
    QProcessEnvironment env = ProgramEnvironment(service);
    env.insert("ORGVIZOR_DIR", folder.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (config.isEmpty()) {
        more = QStringList{"--screenshot", programFolder.filePath("shot.png")} + more;
    } else {
        env.insert("XDG_CONFIG_HOME", config);
    }
    window.setProcessEnvironment(env);
    window.start(program, more);
    ASSERT_TRUE(window.waitForStarted(10000));
}

// Sends SIGTERM `times` times, 300 ms apart, and waits up to `ms` for the program's end; a
// program still running then is killed.
bool EndsAtSigterm(QProcess& window, int ms, int times = 1) {
    for (int i = 0; i < times; ++i) {
        if (i > 0) {
            QThread::msleep(300);
        }
        ::kill(static_cast<pid_t>(window.processId()), SIGTERM);
    }
    const bool ended = window.waitForFinished(ms);
    if (!ended) {
        window.kill();
        window.waitForFinished(5000);
    }
    return ended;
}

// A stop signal while a message box of the start waits for a click ends the box and the
// program, as it would end the window: no click is needed.
TEST(WindowProcess, AStopSignalEndsAStartUpBox) {
    struct BoxCase {
        const char* box;
        std::function<std::unique_ptr<FolderLock>(const WorkFolder&)> prepare;
    };
    const BoxCase cases[] = {
        {"an unreadable settings.ini",
         [](const WorkFolder& folder) {
             QFile::remove(folder.File("settings.ini"));
             QDir().mkdir(folder.File("settings.ini"));
             return std::unique_ptr<FolderLock>();
         }},
        {"the folder in use by another program",
         [](const WorkFolder& folder) {
             QString refusal;
             return FolderLock::Take(folder.path(), &refusal);
         }},
    };
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.box);
        WorkFolder folder;
        folder.CopyFrom(SourcePath("tests/app/data/folder"));
        const std::unique_ptr<FolderLock> held = c.prepare(folder);
        QTemporaryDir programFolder;
        QProcess window;
        StartWindowIn(window, folder, service, programFolder);
        QThread::msleep(1500);  // the box is up by then (a signal before it would end it too)
        ASSERT_EQ(window.state(), QProcess::Running) << window.readAllStandardError().toStdString();
        ASSERT_TRUE(EndsAtSigterm(window, 15000)) << "the box waited for a click";
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(window.exitCode(), 128 + SIGTERM);
        EXPECT_FALSE(QFile::exists(programFolder.filePath("shot.png")));
    }
}

// At a signal's close the files that cannot be written are named in the log, not asked about:
// the program ends, and a second signal changes nothing.
TEST(WindowProcess, AStopSignalsCloseNamesTheFilesNotSavedInTheLog) {
    StandIn service(WithSlowCards(1500));
    WorkFolder folder;
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    QFile::remove(folder.File("inns.txt"));
    QTemporaryDir programFolder;
    QProcess window;
    StartWindowIn(window, folder, service, programFolder, {"--after-run"});
    for (int waited = 0; service.Count("ContractorCard.Read") < 1 && waited < 60000; waited += 50) {
        QThread::msleep(50);
    }
    ASSERT_GE(service.Count("ContractorCard.Read"), 1);
    // A folder under the selection's name: it cannot be replaced.
    QFile::remove(folder.File("selection1.txt"));
    ASSERT_TRUE(QDir().mkdir(folder.File("selection1.txt")));
    ASSERT_TRUE(EndsAtSigterm(window, 60000, 2))
        << "the close asked about the files it could not save";
    EXPECT_EQ(window.exitCode(), 128 + SIGTERM);
    const QStringList logs = folder.Matching("log-*.txt");
    ASSERT_EQ(logs.size(), 1);
    const QStringList log =
        QString::fromUtf8(ReadTestFile(folder.File(logs[0]))).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(log.filter(": Останавливаем работу").size(), 1);
    EXPECT_EQ(log.filter(QDir::toNativeSeparators(folder.File("selection1.txt"))).size(), 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.last().contains(": Работа завершена, лог записан в "));
    EXPECT_TRUE(QFile::exists(folder.File("inns.txt")));  // the others are saved
}

// A named pipe as the window's state file (window.ini among the user's Qt settings) holds the
// start up no more than any other file: the window shows, and a stop signal ends it.
TEST(WindowProcess, ANamedPipeAsTheWindowsStateFileDoesNotHoldTheStart) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    WorkFolder folder;
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath("orgvizor"));
    const QString state = config.filePath("orgvizor/window.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(state).constData(), 0600), 0);
    QTemporaryDir programFolder;
    QProcess window;
    // No screenshot: the state file is read and written.
    StartWindowIn(window, folder, service, programFolder, {}, config.path());
    QThread::msleep(1500);
    ASSERT_EQ(window.state(), QProcess::Running) << window.readAllStandardError().toStdString();
    ASSERT_TRUE(EndsAtSigterm(window, 15000)) << "the start waited on the pipe";
    EXPECT_EQ(window.exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(QFileInfo(state).isFile() == false);            // the pipe is left as it was
    EXPECT_TRUE(QFile::exists(folder.File("selection1.txt")));  // the close saved the files
}

// --version answers and ends, with no window (and no display) needed.
TEST(WindowProcess, VersionPrintsAndEnds) {
    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    window.setProcessEnvironment(env);
    window.start(ORGVIZOR_BINARY_DIR "/src/app/orgvizor", {"--version"});
    ASSERT_TRUE(window.waitForFinished(20000));
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(window.readAllStandardOutput())
                    .contains(QRegularExpression("^orgvizor \\d+\\.\\d+\\n$")));
    if (window.state() != QProcess::NotRunning) {
        window.kill();
    }
}

}  // namespace
}  // namespace orgvizor::testing
