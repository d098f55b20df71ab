// The window program as a process: what a signal from outside (a logout, a shutdown, kill) does
// to a run under way.

#include <signal.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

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
