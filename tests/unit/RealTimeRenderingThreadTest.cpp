/*
 * Checks the thread that paces frame requests by putting a counter in place of the window's redraw
 * hook, so that each request shows as a higher count. The tests drive the thread through its start
 * and stop calls or by posting to its message queue, then poll the counter, since the requests
 * arrive while the test itself goes on.
 */
#include "render/RealTimeRenderingThread.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "support/AppTest.h"
#include "ui/WindowHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

std::atomic<int> invalidations{0};
void countInvalidation() {
    ++invalidations;
}

// Waits (without asserting on the time taken) until the count reaches n.
bool waitForInvalidations(int n, double limitSeconds = 60.0) {
    // The limit only keeps a dead thread from hanging the test; the count may already be past n on
    // return.
    double start = clockSeconds();
    while (invalidations < n) {
        if (clockSeconds() - start > limitSeconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class RealTimeRenderingThreadTest : public AppTest {
protected:
    void SetUp() override {
        // The counter is a global shared by the tests, so it is cleared before a test body starts
        // the thread.
        invalidations = 0;
        hooks.view.redraw = countInvalidation;
    }
};

TEST_F(RealTimeRenderingThreadTest, PacesFramesOnlyWhileRunning) {
    ASSERT_TRUE(realTimeRenderingThread.start());
    realTimeRenderingThread.stopRendering();
    EXPECT_FALSE(realTimeRenderingThread.running);

    realTimeRenderingThread.startRendering();
    EXPECT_TRUE(realTimeRenderingThread.running);
    ASSERT_TRUE(waitForInvalidations(5));
    EXPECT_TRUE(realTimeRenderingThread.frameRequested);

    realTimeRenderingThread.stopRendering();
    EXPECT_FALSE(realTimeRenderingThread.running);
    // Once the stop message is taken no further request comes. A loaded machine may take
    // long to get the thread there, so wait until it has taken the message.
    for (double end = clockSeconds() + 60.0;
         realTimeRenderingThread.messageQueue.pending() > 0 && clockSeconds() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(realTimeRenderingThread.messageQueue.pending(), 0u);
    // Read only once the queue is empty, as a request made before the stop was taken would still
    // raise it.
    int after = invalidations;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(invalidations, after);
}

TEST_F(RealTimeRenderingThreadTest, MessagesPostedBeforeStartAreHonoured) {
    realTimeRenderingThread.startRendering();
    ASSERT_TRUE(realTimeRenderingThread.start());
    EXPECT_TRUE(waitForInvalidations(2));
}

TEST_F(RealTimeRenderingThreadTest, UnknownCodeIsLoggedAndIgnored) {
    ASSERT_TRUE(realTimeRenderingThread.start());
    realTimeRenderingThread.messageQueue.post(std::make_unique<ThreadMessage>(7));
    realTimeRenderingThread.startRendering();
    // The unknown code was queued ahead of the start message, so a first request means it has been
    // handled and its log line can be looked for without another wait.
    ASSERT_TRUE(waitForInvalidations(1));
    bool logged = false;
    for (const std::string& line : kivLog.copyLines())
        if (line.rfind("RealTimeRenderingThread::Run(), msg 7", 0) == 0) logged = true;
    EXPECT_TRUE(logged);
}

TEST_F(RealTimeRenderingThreadTest, ResetJoinsThePacingThread) {
    ASSERT_TRUE(realTimeRenderingThread.start());
    realTimeRenderingThread.startRendering();
    ASSERT_TRUE(waitForInvalidations(1));
    realTimeRenderingThread.reset();
    EXPECT_FALSE(realTimeRenderingThread.isRunning());
    EXPECT_FALSE(realTimeRenderingThread.running);
    // No wait for the queue is needed here: a joined thread can't count any more.
    int after = invalidations;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(invalidations, after);
}

} // namespace
