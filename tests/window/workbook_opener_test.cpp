// The window's workbook opener: the run asks from its own thread, the window's thread shows.

#include "window/workbook_opener.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

// What one call from a run's thread gave, once the window's thread has handled it.
struct RunThreadCall {
    bool answer = true;
    bool shownOnTheWindowsThread = false;
};

RunThreadCall OpenFromAnotherThread(bool desktopOpens) {
    App();
    RunThreadCall call;
    QThread* const windowsThread = QThread::currentThread();
    WindowWorkbookOpener opener([&](const QString& path) {
        EXPECT_EQ(path, "/f/data1.xlsx");
        call.shownOnTheWindowsThread = QThread::currentThread() == windowsThread;
        return desktopOpens;
    });
    std::atomic<bool> done{false};
    std::thread run([&] {
        call.answer = opener.Open("/f/data1.xlsx");
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    run.join();
    return call;
}

TEST(WindowWorkbookOpener, TheRunGetsTheAnswerOfTheWindowsThread) {
    const RunThreadCall opened = OpenFromAnotherThread(true);
    EXPECT_TRUE(opened.answer);
    EXPECT_TRUE(opened.shownOnTheWindowsThread);
    const RunThreadCall failed = OpenFromAnotherThread(false);
    EXPECT_FALSE(failed.answer);
    EXPECT_TRUE(failed.shownOnTheWindowsThread);
}

TEST(WindowWorkbookOpener, OnTheWindowsThreadItShowsAtOnce) {
    App();
    QStringList shown;
    WindowWorkbookOpener opener([&](const QString& path) {
        shown.append(path);
        return false;
    });
    EXPECT_FALSE(opener.Open("/f/data2.xlsx"));
    EXPECT_EQ(shown, QStringList{"/f/data2.xlsx"});
}

// A window being destroyed waits for its run, which must not wait for the window in turn.
TEST(WindowWorkbookOpener, AbandoningReleasesTheRunAndShowsNothing) {
    App();
    bool shown = false;
    std::optional<bool> answer;
    {
        WindowWorkbookOpener waiting([&](const QString&) { return shown = true; });
        std::thread run([&] { answer = waiting.Open("/f/data3.xlsx"); });
        // This thread handles no event meanwhile, as a window in its destructor does not.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        waiting.Abandon();
        run.join();
        EXPECT_FALSE(waiting.Open("/f/data4.xlsx"));  // nor later calls
    }  // the window goes first, and the request it was sent with it
    QCoreApplication::processEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(shown);
}

// A stand-in for the desktop's xdg-mime, alone on PATH for as long as it lives: it records its
// arguments and runs `script`.
class FakeXdgMime {
  public:
    explicit FakeXdgMime(const QByteArray& script) : previousPath_(qgetenv("PATH")) {
        if (!script.isNull()) {
            QFile program(dir_.filePath("xdg-mime"));
            EXPECT_TRUE(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\necho \"$@\" > \"${0%/*}/asked\"\n" + script);
            program.close();
            program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
    ~FakeXdgMime() { qputenv("PATH", previousPath_); }
    FakeXdgMime(const FakeXdgMime&) = delete;
    FakeXdgMime& operator=(const FakeXdgMime&) = delete;

    QByteArray Asked() const {
        QFile asked(dir_.filePath("asked"));
        return asked.open(QIODevice::ReadOnly) ? asked.readAll().trimmed() : QByteArray();
    }

  private:
    QTemporaryDir dir_;
    QByteArray previousPath_;
};

TEST(DesktopProgram, TheDesktopsDatabaseSaysWhetherAProgramTakesWorkbooks) {
    const struct {
        const char* what;
        QByteArray script;  // null: no xdg-mime on the desktop
        bool hasProgram;
    } cases[] = {
        {"a default program", "echo libreoffice-calc.desktop\n", true},
        {"none", "exit 0\n", false},
        {"only blanks", "echo\n", false},
        {"no answer: Qt's answer stands", "exit 5\n", true},
        {"no xdg-mime: Qt's answer stands", QByteArray(), true},
    };
    for (const auto& c : cases) {
        const FakeXdgMime desktop(c.script);
        EXPECT_EQ(DesktopHasProgramFor("/f/data1.xlsx"), c.hasProgram) << c.what;
        if (!c.script.isNull()) {
            EXPECT_EQ(
                desktop.Asked(),
                "query default application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")
                << c.what;
        }
    }
}

// The window's own way of showing a workbook asks the desktop's database first.
TEST(DesktopProgram, AWorkbookNoProgramTakesIsNotOpened) {
    App();
    const FakeXdgMime desktop("exit 0\n");
    EXPECT_FALSE(OpenWithDesktop("/f/data1.xlsx"));
    EXPECT_FALSE(desktop.Asked().isEmpty());
}

}  // namespace
}  // namespace orgvizor::testing
