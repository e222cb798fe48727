#include "render/RealTimeRenderingThread.h"

#include "core/Hook.h"
#include "core/Log.h"
#include "render/ViewHooks.h"

#include <chrono>
#include <memory>

RealTimeRenderingThread::~RealTimeRenderingThread() {
    // Run reads the flags and the queue, so it must end while they still exist.
    stop();
}

void RealTimeRenderingThread::startRendering() {
    messageQueue.post(std::make_unique<ThreadMessage>(codeRun));
    running = true;
}

void RealTimeRenderingThread::stopRendering() {
    messageQueue.post(std::make_unique<ThreadMessage>(codeStop));
    running = false;
}

void RealTimeRenderingThread::reset() {
    SemaphoreQueueThread::reset();
    frameRequested = false;
    running = false;
}

void RealTimeRenderingThread::Run() {
    using Clock = std::chrono::steady_clock;
    constexpr auto period = std::chrono::milliseconds(pacingTimeoutMs);
    bool pacing = false;
    // The next request is due at a fixed step after the one before, not a wait after
    // it: a late wake-up (a busy machine) then costs no frames over the second.
    Clock::time_point due;
    while (!stopRequested()) {
        std::unique_ptr<ThreadMessage> message =
            pacing ? messageQueue.waitUntil(due) : messageQueue.wait(idleTimeoutMs);
        if (stopRequested()) break;
        if (message) {
            switch (message->code) {
            case codeStop:
                pacing = false;
                break;
            case codeRun:
                if (!pacing) due = Clock::now() + period;
                pacing = true;
                break;
            default:
                dprintf("RealTimeRenderingThread::Run(), msg %d", message->code);
                break;
            }
        } else if (pacing) {
            // The flag goes up before the request, so a paint that runs at once sees it.
            frameRequested = true;
            upcall(hooks_.redraw);
            due += period;
            // Woken later than a whole step (a stalled machine): one request stands for
            // the steps missed, and the pace starts again from now.
            const Clock::time_point now = Clock::now();
            if (due <= now) due = now + period;
        }
    }
}
