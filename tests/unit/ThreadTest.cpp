/*
 * Checks a message queue with timed waits, the thread classes that read from one, and the clock
 * used to time them. The queue tests call wait and post directly, while the thread tests mostly go
 * through a small subclass that moves message codes from its queue into a vector, shared with the
 * test thread under a mutex. Lower time bounds sit close to the waits asked for, but upper ones
 * are as loose as 300 s, so that a slow machine does not fail a test that only has to tell waking
 * from hanging.
 */
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SemaphoreQueueThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records the codes it receives until stopped.
class RecordingThread : public SemaphoreQueueThread {
public:
    explicit RecordingThread(int waitMs = 1000) : waitMs_(waitMs) {}
    // Stops here rather than in a base destructor, because Run() uses waitMs_, the mutex and the
    // vector, and these are gone before any base destructor begins.
    ~RecordingThread() override { stop(); }
    std::vector<int> codes() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

protected:
    void Run() override {
        // A wait that times out gives null and merely leads to another look at stopRequested().
        // The lock is taken only after the wait, so codes() is never held up for the length of
        // one.
        while (!stopRequested())
            if (std::unique_ptr<ThreadMessage> message = messageQueue.wait(waitMs_)) {
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back(message->code);
            }
    }

private:
    int waitMs_;
    std::mutex mutex;
    std::vector<int> received;
};

double elapsedSince(double start) {
    return clockSeconds() - start;
}

TEST(SemaphoreQueueTest, WaitTimesOutWithNothingPosted) {
    SemaphoreQueue queue;
    double start = clockSeconds();
    EXPECT_EQ(queue.wait(10), nullptr);
    double waited = elapsedSince(start);
    // Half a millisecond less than the 10 ms asked for, as slack between the wait's timing and the
    // clock read here.
    EXPECT_GE(waited, 0.0095);
    EXPECT_LT(waited, 300.0); // it times out rather than hangs
}

TEST(SemaphoreQueueTest, ADeadlineIsWaitedForAndOnePassedStillHandsOverTheQueue) {
    SemaphoreQueue queue;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.waitUntil(start + std::chrono::milliseconds(10)), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));

    queue.post(std::make_unique<ThreadMessage>(4));
    // The deadline went by at least 10 ms ago, so this call has no time left to wait and must
    // still hand over what is queued.
    std::unique_ptr<ThreadMessage> queued = queue.waitUntil(start);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->code, 4);
    EXPECT_EQ(queue.waitUntil(start), nullptr);
}

TEST(SemaphoreQueueTest, APostWakesAWaitAtOnceAndMessagesComeInOrder) {
    SemaphoreQueue queue;
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.post(std::make_unique<ThreadMessage>(1));
        queue.post(std::make_unique<ThreadMessage>(2));
    });
    double start = clockSeconds();
    std::unique_ptr<ThreadMessage> first = queue.wait(3600 * 1000);
    EXPECT_LT(elapsedSince(start), 300.0) << "woken by the post, not by the hour's timeout";
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->code, 1);
    // The first post may wake the wait before the second is made, so this one needs a timeout of
    // its own.
    std::unique_ptr<ThreadMessage> second = queue.wait(10000);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->code, 2);
    sender.join();
}

TEST(SemaphoreQueueTest, RefusesNullAndMessagesBeyondTheLimit) {
    SemaphoreQueue queue;
    EXPECT_FALSE(queue.post(nullptr));
    // Codes run from 0 upwards, so reading 0 at the end shows that the refused message did not
    // push out the oldest.
    for (size_t i = 0; i < SemaphoreQueue::MAX_PENDING; ++i)
        ASSERT_TRUE(queue.post(std::make_unique<ThreadMessage>(int(i))));
    EXPECT_FALSE(queue.post(std::make_unique<ThreadMessage>(-1)));
    EXPECT_EQ(queue.pending(), SemaphoreQueue::MAX_PENDING);
    EXPECT_EQ(queue.wait(0)->code, 0);
}

TEST(ThreadTest, MessagesPostedBeforeStartArriveInPostingOrder) {
    RecordingThread thread;
    for (int code : {3, 1, 2})
        thread.messageQueue.post(std::make_unique<ThreadMessage>(code));
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isStarted());
    // Delivery happens on the other thread, so this polls; after 60 s it gives up and the
    // comparison below fails instead of hanging.
    for (double end = clockSeconds() + 60.0; thread.codes().size() < 3 && clockSeconds() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(thread.codes(), (std::vector<int>{3, 1, 2}));
}

TEST(ThreadTest, StopEndsAWaitingThreadWithoutWaitingOutItsTimeout) {
    // An hour's wait: a stop that waited it out would end far beyond this test's
    // bound, however slow the machine, while a woken one is back in well under it.
    RecordingThread thread(3600 * 1000);
    ASSERT_TRUE(thread.start());
    EXPECT_FALSE(thread.start()); // already running
    // Gives the thread time to enter its long wait, so that stop() has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double start = clockSeconds();
    EXPECT_TRUE(thread.stop());
    EXPECT_LT(elapsedSince(start), 300.0);
    EXPECT_FALSE(thread.isRunning());

    // It can be started again, and its destructor leaves no joinable thread.
    ASSERT_TRUE(thread.start());
    thread.messageQueue.post(std::make_unique<ThreadMessage>(7));
}

TEST(ThreadTest, TheDefaultBodiesRunAndStop) {
    {
        SemaphoreQueueThread idle;
        ASSERT_TRUE(idle.start());
        idle.messageQueue.post(std::make_unique<ThreadMessage>(1));
    } // destroyed while running
    Thread empty;
    ASSERT_TRUE(empty.start());
    EXPECT_TRUE(empty.stop());
    EXPECT_TRUE(empty.stop()); // nothing left to stop
}

TEST(ClockTest, ReadingsNeverDecreaseAndFollowTheWallClock) {
    double previous = clockSeconds();
    for (int i = 0; i < 100000; ++i) {
        double now = clockSeconds();
        // An ASSERT, so that one step backwards ends the loop instead of reporting many times.
        ASSERT_GE(now, previous);
        previous = now;
    }
    double start = clockSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(clockSeconds() - start, 0.0195);
    // Both read one clock: bracketed, so a preemption between the calls cannot fail it.
    double before = clockSeconds();
    double micro = clockMicroseconds() * 1e-6;
    double after = clockSeconds();
    EXPECT_GE(micro, before - 1e-6);
    EXPECT_LE(micro, after + 1e-6);
}

} // namespace
