/*
 * Drives QtEventLoop on the test thread: its timers, posted calls, pauses, clock and wait hooks,
 * with waitFor letting events run until a condition holds. The timer tests show three things: a
 * stopped or zero-interval timer stays silent, a handler that runs events itself is not entered
 * again, and a handler may destroy its own timer. A pause blocks without running anything queued.
 * A wait hook is called while the loop blocks, and only until it is reset.
 */
#include "platform/qt/QtEventLoop.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "support/QtWait.h"

namespace kolt {
namespace {

using test::waitFor;

TEST(QtEventLoopTest, TimersFireUntilStoppedAndAZeroIntervalNeverFires) {
    QtEventLoop loop;
    auto t = loop.createTimer();
    // Left at its zero interval: it counts as active once started, yet is expected never to fire.
    auto zero = loop.createTimer();
    int fired = 0;
    int zeroFired = 0;
    t->setInterval(5);
    t->setHandler([&] {
        // Stops itself from inside its own handler on the third run.
        if (++fired == 3) t->stop();
    });
    zero->setHandler([&] { ++zeroFired; });
    zero->start();
    t->start();
    ASSERT_TRUE(waitFor([&] { return fired == 3; }));
    EXPECT_FALSE(t->isActive());
    EXPECT_TRUE(zero->isActive());
    // Stopped and zero-interval timers stay quiet while the loop runs on.
    auto marker = loop.createTimer();
    int markerFired = 0;
    // Two runs of a 30 ms timer mean the loop went on for about 60 ms or more, time enough for the
    // others to have fired had they been live.
    marker->setInterval(30);
    marker->setHandler([&] { ++markerFired; });
    marker->start();
    ASSERT_TRUE(waitFor([&] { return markerFired >= 2; }));
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(zeroFired, 0);
}

TEST(QtEventLoopTest, AHandlerThatLetsEventsRunIsNotEnteredAgain) {
    QtEventLoop loop;
    auto t = loop.createTimer();
    int depth = 0;
    int maxDepth = 0;
    int calls = 0;
    t->setInterval(1);
    t->setHandler([&] {
        maxDepth = std::max(maxDepth, ++depth);
        ++calls;
        // Twenty rounds of processEvents with 1 ms sleeps keep the handler busy well past its 1 ms
        // interval, so the timer falls due while the handler is still on the stack.
        for (int i = 0; i < 20; ++i) {
            loop.processEvents();
            QThread::msleep(1);
        }
        --depth;
    });
    t->start();
    ASSERT_TRUE(waitFor([&] { return calls >= 3; }));
    t->stop();
    // A depth of 1 shows the due timer waited until the handler returned; three or more calls show
    // it did fire again afterwards.
    EXPECT_EQ(maxDepth, 1);
}

TEST(QtEventLoopTest, AHandlerMayEndItsOwnTimer) {
    QtEventLoop loop;
    auto t = loop.createTimer();
    int fired = 0;
    t->setInterval(1);
    t->setHandler([&] {
        ++fired;
        // Destroys the timer while its own handler is running.
        t.reset();
    });
    t->start();
    ASSERT_TRUE(waitFor([&] { return !t; }));
    // Gives any leftover firing a chance to show before the count is checked.
    loop.pause(5);
    loop.processEvents();
    EXPECT_EQ(fired, 1);
}

TEST(QtEventLoopTest, PostedCallsRunInOrderOnTheLoop) {
    QtEventLoop loop;
    std::string order;
    loop.post([&] { order += "a"; });
    loop.post([&] { order += "b"; });
    // Posting does not run the call at once; the loop runs it later.
    EXPECT_EQ(order, "");
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, "ab");
}

TEST(QtEventLoopTest, ThePauseBlocksAndTheClockMoves) {
    QtEventLoop loop;
    bool ran = false;
    loop.post([&] { ran = true; });
    const auto before = loop.elapsedMs();
    loop.pause(20);
    EXPECT_FALSE(ran);  // nothing runs during a pause
    // The loop's clock counts the time spent paused.
    EXPECT_GE(loop.elapsedMs() - before, 20);
    const LocalDateTime now = loop.localNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.hour, 23);
    // The call posted before the pause runs only now.
    loop.processEvents();
    EXPECT_TRUE(ran);
}

// Runs the loop as the program does, blocking while nothing is due, for a
// stretch of time.
void runBlocking(int milliseconds) {
    QEventLoop inner;
    QTimer::singleShot(milliseconds, &inner, &QEventLoop::quit);
    inner.exec();
}

TEST(QtEventLoopTest, AWaitHookFollowsWhatRanUntilItIsGone) {
    QtEventLoop loop;
    int waits = 0;
    bool sawThePostedCall = false;
    bool posted = false;
    auto hook = loop.createWaitHook([&] {
        ++waits;
        // Notes whether the posted call had already run by some wait, so the hook is seen to come
        // after what ran.
        sawThePostedCall = sawThePostedCall || posted;
    });
    loop.post([&] { posted = true; });
    runBlocking(30);
    EXPECT_TRUE(sawThePostedCall);
    // Once the hook is gone, a further blocking stretch adds no calls.
    hook.reset();
    const int before = waits;
    runBlocking(30);
    EXPECT_EQ(waits, before);
}

}  // namespace
}  // namespace kolt
