#include "app/Clock.h"
#include "app/DiagnosticWindow.h"
#include "app/SemaphoreQueueThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records the codes it receives until stopped.
class RecordingThread : public SemaphoreQueueThread {
public:
    ~RecordingThread() override { stop(); }
    std::vector<int> codes() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

protected:
    void Run() override {
        while (!stopRequested())
            if (std::unique_ptr<ThreadMessage> message = messageQueue.wait(1000)) {
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back(message->code);
            }
    }

private:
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
    EXPECT_GE(waited, 0.0095);
    EXPECT_LT(waited, 2.0); // it times out rather than hangs
}

TEST(SemaphoreQueueTest, APostWakesAWaitAtOnceAndMessagesComeInOrder) {
    SemaphoreQueue queue;
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.post(std::make_unique<ThreadMessage>(1));
        queue.post(std::make_unique<ThreadMessage>(2));
    });
    double start = clockSeconds();
    std::unique_ptr<ThreadMessage> first = queue.wait(10000);
    EXPECT_LT(elapsedSince(start), 5.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->code, 1);
    std::unique_ptr<ThreadMessage> second = queue.wait(10000);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->code, 2);
    sender.join();
}

TEST(SemaphoreQueueTest, RefusesNullAndMessagesBeyondTheLimit) {
    diagnosticWindow.reset();
    SemaphoreQueue queue;
    EXPECT_FALSE(queue.post(nullptr));
    for (size_t i = 0; i < SemaphoreQueue::MAX_PENDING; ++i)
        ASSERT_TRUE(queue.post(std::make_unique<ThreadMessage>(int(i))));
    EXPECT_FALSE(queue.post(std::make_unique<ThreadMessage>(-1)));
    EXPECT_EQ(queue.pending(), SemaphoreQueue::MAX_PENDING);
    EXPECT_EQ(queue.wait(0)->code, 0);
    diagnosticWindow.reset();
}

TEST(ThreadTest, MessagesPostedBeforeStartArriveInPostingOrder) {
    RecordingThread thread;
    for (int code : {3, 1, 2})
        thread.messageQueue.post(std::make_unique<ThreadMessage>(code));
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isStarted());
    for (int i = 0; i < 500 && thread.codes().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(thread.codes(), (std::vector<int>{3, 1, 2}));
}

TEST(ThreadTest, StopEndsAWaitingThreadWithoutWaitingOutItsTimeout) {
    RecordingThread thread;
    ASSERT_TRUE(thread.start());
    EXPECT_FALSE(thread.start()); // already running
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double start = clockSeconds();
    EXPECT_TRUE(thread.stop());
    EXPECT_LT(elapsedSince(start), 0.9); // the idle wait is 1000 ms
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
        ASSERT_GE(now, previous);
        previous = now;
    }
    double start = clockSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(clockSeconds() - start, 0.0195);
    EXPECT_NEAR(clockMicroseconds() * 1e-6, clockSeconds(), 0.01);
}

} // namespace
