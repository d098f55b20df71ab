#include "window/thread_mailbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace orgvizor {

namespace {

const QEvent::Type kCallWaits = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

ThreadMailbox::~ThreadMailbox() {
    // The events of calls not yet run go with this object; so do the calls.
    QCoreApplication::removePostedEvents(this, kCallWaits);
}

void ThreadMailbox::Post(std::function<void()> call) {
    auto* const event = new QEvent(kCallWaits);
    // Posted under the lock, so that the calls wait in the order of their events.
    const std::lock_guard lock(mutex_);
    waiting_.push_back({event, std::move(call)});
    QCoreApplication::postEvent(this, event);
}

bool ThreadMailbox::event(QEvent* event) {
    std::function<void()> call;
    {
        const std::lock_guard lock(mutex_);
        // Events come in the order they were posted, so a call's is the first that waits.
        if (!waiting_.empty() && waiting_.front().event == event) {
            call = std::move(waiting_.front().call);
            waiting_.pop_front();
        }
    }
    if (!call) {
        return QObject::event(event);
    }
    call();
    return true;
}

}  // namespace orgvizor
