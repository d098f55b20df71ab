// The mailbox that hands calls from other threads over to the thread that made it.

#include "window/thread_mailbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

TEST(ThreadMailbox, RunsEachCallOnItsThreadInTheOrderOfPosting) {
    App();
    ThreadMailbox mailbox;
    QThread* const home = QThread::currentThread();
    std::vector<int> ran;
    bool allAtHome = true;
    constexpr int kCalls = 200;
    std::thread poster([&] {
        for (int i = 0; i < kCalls; ++i) {
            mailbox.Post([&, i] {
                allAtHome = allAtHome && QThread::currentThread() == home;
                ran.push_back(i);
            });
        }
    });
    poster.join();
    EXPECT_TRUE(ran.empty());  // nothing runs before the thread handles its events
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == kCalls; }, 10000));
    EXPECT_TRUE(allAtHome);
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_EQ(ran[i], i);
    }
}

TEST(ThreadMailbox, CallsStillWaitingGoUnrunWithIt) {
    App();
    bool ran = false;
    auto carried = std::make_shared<int>(1);
    {
        ThreadMailbox mailbox;
        std::thread poster([&] { mailbox.Post([&ran, carried] { ran = true; }); });
        poster.join();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(carried.use_count(), 1);  // the waiting call, and what it held, are gone
}

}  // namespace
}  // namespace orgvizor::testing
