#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "harvest/workbook_conversion.h"
#include "window/thread_mailbox.h"

namespace orgvizor {

// Shows workbooks from the window's thread (the one that makes the opener), where the desktop's
// services are asked, and tells the run, on its own thread, whether that worked, so that the run
// can log it.
class WindowWorkbookOpener : public WorkbookOpener {
  public:
    using Show = std::function<bool(const QString& workbookPath)>;

    // `show`: none, the desktop's default handler for the file.
    explicit WindowWorkbookOpener(Show show);

    // From the window's thread: shows at once. From any other: waits for the window's thread.
    bool Open(const QString& workbookPath) override;
    bool Wanted() const override { return !declined_; }

    // The window closes once the run ends (the user asked to leave): the run's workbook is made
    // but not shown. From any thread.
    void Decline() { declined_ = true; }

    // The window is going away and shows nothing more: a call waiting for it, and every later
    // one, return false. From the window's thread, before it waits for the run to end.
    void Abandon();

  private:
    Show show_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<bool> shown_;  // the window thread's answer to the call under way
    bool abandoned_ = false;
    std::atomic<bool> declined_{false};
    // Last, so that it goes first and takes the showing not yet done with it.
    ThreadMailbox mailbox_;
};

// Opens the file with the desktop's default program for its type; false when none could.
bool OpenWithDesktop(const QString& path);

// Whether the desktop names a default program for the file's type. Qt hands a file to xdg-open
// without waiting for it, so it cannot tell a desktop without such a program; xdg-mime is asked
// first. True when there is no xdg-mime to ask, or it gives no answer: Qt's answer stands then.
bool DesktopHasProgramFor(const QString& path);

}  // namespace orgvizor
