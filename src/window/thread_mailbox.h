#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class QEvent;

namespace orgvizor {

// Runs calls posted from any thread on the thread that made it, one posted event per call, in
// the order they were posted; calls still waiting when it is destroyed are dropped unrun.
//
// A call waits in a list of ours, under a lock of ours, beside the address of its event, and the
// event is known by that address alone: its own memory is only ever touched by Qt. So whatever
// crosses between threads here crosses under that lock, which ThreadSanitizer sees, and not only
// under the lock of Qt's event queue, which it cannot see in a Qt built without it. Every
// hand-over to the window's thread goes through one (docs/threads.md).
class ThreadMailbox : public QObject {
  public:
    ThreadMailbox() = default;
    ThreadMailbox(const ThreadMailbox&) = delete;
    ThreadMailbox& operator=(const ThreadMailbox&) = delete;
    ~ThreadMailbox() override;

    // From any thread.
    void Post(std::function<void()> call);

  protected:
    bool event(QEvent* event) override;

  private:
    struct WaitingCall {
        const QEvent* event;  // compared, never read
        std::function<void()> call;
    };

    std::mutex mutex_;
    std::deque<WaitingCall> waiting_;
};

}  // namespace orgvizor
