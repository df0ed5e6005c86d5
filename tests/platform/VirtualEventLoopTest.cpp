/*
 * Checks the virtual event loop that tests run on. Its clock moves only through advance and pause.
 * Timers fire at multiples of their interval in time order, and the loop also covers posted tasks,
 * wait hooks, exit and a calendar clock. Each test builds its own loop, starts timers or posts
 * tasks, moves the clock and compares what ran against the expected result. Recorder ties a log to
 * one loop, so each entry reads "name@ms" with the loop's elapsed milliseconds, and both order and
 * timing show in one string comparison.
 */
#include "platform/fake/VirtualEventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kolt {
namespace {

struct Recorder {
    std::vector<std::string> log;
    // Must be set before note or noting is called; it is dereferenced without a check.
    VirtualEventLoop* loop = nullptr;
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(loop->elapsedMs()));
    }
    // A running timer that notes its name each time it fires.
    std::unique_ptr<Timer> noting(const std::string& name, int interval) {
        auto t = loop->createTimer();
        t->setInterval(interval);
        // The handler captures this Recorder, so the Recorder must outlive the timer; the tests
        // declare it before their timers, so it is destroyed after them.
        t->setHandler([this, name] { note(name); });
        t->start();
        return t;
    }
};

TEST(VirtualEventLoopTest, FiresDueTimersInTimeOrder) {
    VirtualEventLoop loop;
    Recorder r{{}, &loop};
    auto a = r.noting("a", 300);
    auto b = r.noting("b", 200);
    loop.advance(650);
    // a every 300 and b every 200 over 650 ms give b200, a300, b400, a600 and b600. At 600 both
    // are due, and a, started first, is logged first.
    EXPECT_EQ(r.log, (std::vector<std::string>{"b@200", "a@300", "b@400", "a@600", "b@600"}));
    EXPECT_EQ(loop.elapsedMs(), 650);
}

TEST(VirtualEventLoopTest, StoppedAndZeroIntervalTimersDoNotFire) {
    VirtualEventLoop loop;
    int fired = 0;
    auto zero = loop.createTimer();
    zero->setHandler([&] { ++fired; });
    zero->start();  // interval 0, as the window system's timers: never fires
    auto oneShot = loop.createTimer();
    oneShot->setInterval(100);
    oneShot->setHandler([&] {
        ++fired;
        // Stopping inside the handler makes it fire once in 1000 ms instead of ten times.
        oneShot->stop();
    });
    oneShot->start();
    loop.advance(1000);
    EXPECT_EQ(fired, 1);
    // A zero-interval timer stays active although it never fires.
    EXPECT_TRUE(zero->isActive());
    EXPECT_FALSE(oneShot->isActive());
}

TEST(VirtualEventLoopTest, StartRestartsTheCountdown) {
    VirtualEventLoop loop;
    Recorder r{{}, &loop};
    auto t = loop.createTimer();
    t->setInterval(1000);
    t->setHandler([&] { r.note("t"); });
    t->start();
    loop.advance(800);
    // Restarting at 800 moves the next firing to 800 + 1000 = 1800 rather than 1000; the clock
    // ends at 2300, before the next one at 2800.
    t->start();
    loop.advance(1500);
    EXPECT_EQ(r.log, std::vector<std::string>{"t@1800"});
}

TEST(VirtualEventLoopTest, APauseMovesTheClockAndOverdueTimersFireOnceAfterIt) {
    VirtualEventLoop loop;
    Recorder r{{}, &loop};
    auto t = loop.createTimer();
    t->setInterval(100);
    t->setHandler([&] { r.note("t"); });
    t->start();
    loop.pause(350);  // a blocked thread: nothing runs
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(loop.pausedMs(), 350);
    // Three intervals passed during the pause, yet the timer fires once, at 350, and counts its
    // next firing from there (450).
    loop.processEvents();
    EXPECT_EQ(r.log, std::vector<std::string>{"t@350"});
    loop.advance(100);
    EXPECT_EQ(r.log, (std::vector<std::string>{"t@350", "t@450"}));
}

TEST(VirtualEventLoopTest, AHandlerThatLetsEventsRunIsNotEnteredAgain) {
    VirtualEventLoop loop;
    int depth = 0;
    int maxDepth = 0;
    int other = 0;
    auto slow = loop.createTimer();
    auto fast = loop.createTimer();
    slow->setInterval(100);
    fast->setInterval(10);
    fast->setHandler([&] { ++other; });
    slow->setHandler([&] {
        maxDepth = std::max(maxDepth, ++depth);
        loop.advance(250);  // lets other events run, as a long action does
        --depth;
    });
    slow->start();
    fast->start();
    loop.advance(100);
    // The nested advance passes slow's due times 200 and 300, but slow is never entered a second
    // time.
    EXPECT_EQ(maxDepth, 1);
    // fast keeps firing inside the nested advance: 250 / 10 gives about 25 times.
    EXPECT_GT(other, 20);
}

TEST(VirtualEventLoopTest, PostedTasksRunInOrder) {
    VirtualEventLoop loop;
    std::string order;
    loop.post([&] {
        order += "1";
        // A task posted from a task runs in the same processEvents, after the tasks already
        // queued, so the order is "123".
        loop.post([&] { order += "3"; });
    });
    loop.post([&] { order += "2"; });
    loop.processEvents();
    EXPECT_EQ(order, "123");
}

TEST(VirtualEventLoopTest, NothingRunsAfterTheProgramEnds) {
    VirtualEventLoop loop;
    int fired = 0;
    bool cleaned = false;
    auto t = loop.createTimer();
    t->setInterval(100);
    t->setHandler([&] {
        ++fired;
        loop.exitNow(3);
    });
    t->start();
    loop.addExitCleanup([&] { cleaned = true; });
    loop.post([&] { ++fired; });
    // The post runs here. At 100 the timer calls exitNow(3), which runs the cleanup, and nothing
    // fires after it, so fired is 2 rather than 11.
    loop.advance(50);  // the post runs
    loop.advance(1000);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(loop.exited());
    EXPECT_EQ(loop.exitStatus(), 3);
    EXPECT_TRUE(cleaned);
}

TEST(VirtualEventLoopTest, WaitHooksRunWhereARealLoopWouldWait) {
    VirtualEventLoop loop;
    Recorder r{{}, &loop};
    auto a = r.noting("a", 100);
    auto b = r.noting("b", 100);
    auto hook = loop.createWaitHook([&] { r.note("wait"); });
    loop.post([&] { r.note("posted"); });
    // The hook runs after the post at 0 and after the timers due together at 100; nothing is due
    // between 100 and 150.
    loop.advance(150);
    // Timers due together run without a wait between them.
    EXPECT_EQ(r.log,
              (std::vector<std::string>{"posted@0", "wait@0", "a@100", "b@100", "wait@100"}));
    r.log.clear();
    loop.processEvents();
    // With nothing due, processEvents still counts as one wait, so the hook runs once.
    EXPECT_EQ(r.log, (std::vector<std::string>{"wait@150"}));
    r.log.clear();
    auto second = loop.createWaitHook([&] {
        r.note("second");
        hook.reset();  // a hook may end another one
    });
    loop.processEvents();
    loop.processEvents();
    // Hooks run in creation order. On the first pass, second resets hook after hook has run; on
    // the second pass only second is left.
    EXPECT_EQ(r.log, (std::vector<std::string>{"wait@150", "second@150", "second@150"}));
    r.log.clear();
    second.reset();
    loop.exitNow(0);
    loop.advance(1000);
    EXPECT_TRUE(r.log.empty());
}

TEST(VirtualEventLoopTest, TheClockCrossesMidnightAndMonthEnds) {
    // Starts at 23:59:58.500 on 28 February 2024. One second later it is 23:59:59.500, the next
    // step crosses midnight into the 29th, and a further day reaches 1 March.
    VirtualEventLoop loop({2024, 2, 28, 23, 59, 58, 500});
    loop.advance(1000);
    auto t = loop.localNow();
    EXPECT_EQ(t.day, 28);
    EXPECT_EQ(t.second, 59);
    EXPECT_EQ(t.millisecond, 500);
    loop.advance(1000);
    t = loop.localNow();
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);  // a leap year
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    loop.advance(24LL * 3600 * 1000);
    t = loop.localNow();
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 1);
}

TEST(VirtualEventLoopTest, ATimerDeletedByItsOwnHandlerIsSafe) {
    VirtualEventLoop loop;
    auto t = loop.createTimer();
    int fired = 0;
    t->setInterval(10);
    t->setHandler([&] {
        ++fired;
        // The handler destroys its own timer while it runs; the timer fires once and is never
        // touched again.
        t.reset();
    });
    t->start();
    loop.advance(100);
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace kolt
