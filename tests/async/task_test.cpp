/*
 * Tests the coroutine Task type with spawn, sleep, background and ScopedTask, driven by the
 * virtual event loop from AsyncTest. loop.advanceSeconds moves time forward without waiting in
 * real time. spawn returns a handle whose cancel ends the task and destroys its frame. A
 * FrameProbe local reports when a frame's locals are destroyed, and a notReached flag shows
 * whether code after an await ever ran. A second part checks that Observable notifies only on real
 * changes and that a subscription stops when its returned object goes out of scope.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "async/background.h"
#include "async/sleep.h"
#include "async/spawn.h"
#include "support/async_test.h"

namespace velbrin {
namespace {

using namespace std::chrono_literals;
using async::Task;

// Adds nothing of its own; loop and run come from AsyncTest.
class TaskTest : public testing::AsyncTest {};

// Sets a flag when the frame that owns it is destroyed.
struct FrameProbe {
    // The pointed-to flag must outlive the probe. The destructor sets it whether the frame ends by
    // cancellation or by finishing.
    bool* destroyed;
    ~FrameProbe() { *destroyed = true; }
};

// Never returns, so only cancel ends it. Each wake records the monotonic clock in seconds.
Task<void> pollEveryTwoSeconds(std::vector<double>* wakes) {
    for (;;) {
        co_await async::sleep(2);
        wakes->push_back(async::toSeconds(async::monoNow().time_since_epoch()));
    }
}

TEST_F(TaskTest, SleepLoopWakesAtExactVirtualInstantsWithoutRealTime) {
    std::vector<double> wakes;
    auto started = std::chrono::steady_clock::now();
    auto handle = async::spawn(pollEveryTwoSeconds(&wakes));
    // 305 virtual seconds give wakes at 2, 4, … 304, which is 152 wakes. The next wake, at 306, is
    // never reached.
    loop.advanceSeconds(305);
    handle.cancel();
    // The real time spent must stay under a second, which shows the sleeps are virtual.
    auto real = std::chrono::steady_clock::now() - started;

    ASSERT_EQ(wakes.size(), 152u);
    for (std::size_t i = 0; i < wakes.size(); ++i) EXPECT_DOUBLE_EQ(wakes[i], 2.0 * (i + 1));
    EXPECT_LT(real, 1s);
    // No timer is left pending, so cancelling also removed the sleep's timer.
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

Task<void> parkInSleep(bool* destroyed, bool* notReached) {
    FrameProbe probe{destroyed};
    co_await async::sleep(10);
    *notReached = true;
}

Task<int> innerSleep(bool* destroyed, bool* notReached) {
    FrameProbe probe{destroyed};
    co_await async::sleep(10);
    *notReached = true;
    co_return 1;
}

// The outer frame awaits the inner one. Cancelling the single spawned handle must destroy both
// frames and run neither continuation.
Task<void> outerAwaiting(bool* innerDestroyed, bool* outerDestroyed, bool* notReached) {
    FrameProbe probe{outerDestroyed};
    (void)co_await innerSleep(innerDestroyed, notReached);
    *notReached = true;
}

TEST_F(TaskTest, CancellingAParkedTaskEndsItAndDestroysItsFrame) {
    bool destroyed = false, notReached = false;
    auto handle = async::spawn(parkInSleep(&destroyed, &notReached));
    // After 1 s the task is parked in its 10 s sleep. Advancing a further 60 s would finish that
    // sleep if the cancel had not taken effect.
    loop.advanceSeconds(1);
    handle.cancel();
    loop.advanceSeconds(60);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(notReached);
    EXPECT_TRUE(handle.done());
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(TaskTest, NestedAwaitsAreCancelledTogether) {
    bool inner = false, outer = false, notReached = false;
    auto handle = async::spawn(outerAwaiting(&inner, &outer, &notReached));
    loop.advanceSeconds(1);
    handle.cancel();
    loop.advanceSeconds(60);
    EXPECT_TRUE(inner);
    EXPECT_TRUE(outer);
    EXPECT_FALSE(notReached);
}

Task<void> cancelSelfThenSleep(async::TaskHandle* self, bool* destroyed, bool* notReached) {
    FrameProbe probe{destroyed};
    co_await async::sleep(1);
    self->cancel();  // still running: ends at the next suspension
    co_await async::sleep(1);
    *notReached = true;
}

TEST_F(TaskTest, ATaskCancellingItselfEndsAtItsNextSuspension) {
    bool destroyed = false, notReached = false;
    async::TaskHandle handle;
    // handle is declared before the spawn, so the pointer passed in is valid. The body reads it
    // only after its first sleep, by which point the assignment has happened.
    handle = async::spawn(cancelSelfThenSleep(&handle, &destroyed, &notReached));
    loop.advanceSeconds(10);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(notReached);
}

TEST_F(TaskTest, CancelBeforeStartNeverRuns) {
    bool destroyed = false, notReached = false;
    auto handle = async::spawn(parkInSleep(&destroyed, &notReached));
    // Cancelled before the loop ever ran the task. The body never starts, yet the handle still
    // reports done.
    handle.cancel();
    loop.advanceSeconds(20);
    EXPECT_TRUE(handle.done());
    EXPECT_FALSE(destroyed) << "the body never started, so its locals never existed";
    EXPECT_FALSE(notReached);
}

// Throws after one sleep. catchChildError's try block receives the exception at its co_await.
Task<int> failAfterSleep() {
    co_await async::sleep(1);
    throw std::runtime_error("boom");
}

Task<std::string> catchChildError() {
    try {
        (void)co_await failAfterSleep();
    } catch (const std::runtime_error& e) {
        co_return std::string("caught ") + e.what();
    }
    co_return "not thrown";
}

TEST_F(TaskTest, ExceptionsPropagateToTheAwaiter) {
    // run drives the loop until the task finishes and returns its result.
    EXPECT_EQ(run(catchChildError()), "caught boom");
}

Task<void> failInTheBackground() {
    co_await async::sleep(1);
    throw std::runtime_error("a poll broke");
}

// The first spawn's handle is discarded, yet the task still runs. Its exception reaches only
// stderr, and the poller keeps waking: 10 s gives wakes at 2, 4, 6, 8 and 10, so 5 in all.
TEST_F(TaskTest, ASpawnedTaskThatThrowsIsLoggedAndTheLoopGoesOn) {
    std::vector<double> wakes;
    ::testing::internal::CaptureStderr();
    async::spawn(failInTheBackground());
    async::ScopedTask polling = async::spawn(pollEveryTwoSeconds(&wakes));
    loop.advanceSeconds(10);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("a poll broke"), std::string::npos) << err;
    EXPECT_EQ(wakes.size(), 5u);
}

// The lambda runs on another thread and returns 40. The coroutine resumes with that value and adds
// 2, giving 42.
Task<int> sumInBackground(std::thread::id* worker) {
    int v = co_await async::background([worker] {
        *worker = std::this_thread::get_id();
        return 40;
    });
    co_return v + 2;
}

TEST_F(TaskTest, BackgroundRunsOffTheMainThreadAndResumesOnIt) {
    std::thread::id worker;
    EXPECT_EQ(run(sumInBackground(&worker)), 42);
    EXPECT_NE(worker, std::this_thread::get_id());
}

Task<void> awaitSlowBackground(bool* notReached, bool* destroyed) {
    FrameProbe probe{destroyed};
    co_await async::background([] { std::this_thread::sleep_for(50ms); });
    *notReached = true;
}

TEST_F(TaskTest, CancelledWhileInBackgroundDropsTheResult) {
    bool notReached = false, destroyed = false;
    auto handle = async::spawn(awaitSlowBackground(&notReached, &destroyed));
    // runPosted starts the task, which then waits on a worker that is busy for 50 ms of real time.
    loop.runPosted();  // started; the worker is still busy
    handle.cancel();
    // Cancelling destroys the frame at once, even though the worker has not finished.
    EXPECT_TRUE(destroyed);
    // The worker's result is posted back after the cancel and is dropped, so the line after the
    // await never runs.
    loop.runUntilIdle();  // the worker finishes and posts back into the loop
    EXPECT_FALSE(notReached);
}

TEST_F(TaskTest, ScopedTaskCancelsWhenReplaced) {
    bool d1 = false, n1 = false, d2 = false, n2 = false;
    async::ScopedTask scoped = async::spawn(parkInSleep(&d1, &n1));
    loop.advanceSeconds(1);
    // Assigning a new handle cancels the first task, so d1 is true and n1 false. The second task
    // then completes its 10 s sleep within the 20 s and sets n2.
    scoped = async::spawn(parkInSleep(&d2, &n2));
    loop.advanceSeconds(20);
    EXPECT_TRUE(d1);
    EXPECT_FALSE(n1);
    EXPECT_TRUE(n2);
}

TEST_F(TaskTest, WallClockFollowsVirtualTimeAndSleepJumps) {
    auto start = async::now();
    loop.advanceSeconds(90);
    EXPECT_EQ(async::now() - start, std::chrono::seconds(90));
    // jumpWall moves only the wall clock. now() shows both the 90 s advance and the 3 h jump.
    loop.jumpWall(std::chrono::hours(3));
    EXPECT_EQ(async::now() - start, std::chrono::seconds(90) + std::chrono::hours(3));
}

}  // namespace
}  // namespace velbrin

#include "async/observable.h"

namespace velbrin {
namespace {

// setValue goes through Observable::set, which notifies subscribers only when the value changes.
class Counter : public async::Observable {
public:
    void setValue(int v) { set(value_, v); }

private:
    int value_ = 0;
};

// The writes are 0, 1, 1 and 2. Writing 0 and repeating 1 change nothing, so calls is 2. After sub
// leaves scope, writing 3 still changes the value but calls nobody. revision counts the three
// changes 1, 2 and 3, including the one made with no subscriber.
TEST(Observable, EqualWritesNotifyNobodyAndSubscriptionsEnd) {
    Counter c;
    int calls = 0;
    {
        auto sub = c.subscribe([&] { ++calls; });
        c.setValue(0);
        c.setValue(1);
        c.setValue(1);
        c.setValue(2);
    }
    c.setValue(3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(c.revision(), 3u);
}

}  // namespace
}  // namespace velbrin
