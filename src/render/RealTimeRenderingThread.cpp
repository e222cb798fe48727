#include "render/RealTimeRenderingThread.h"

#include "core/Hook.h"
#include "core/Log.h"
#include "render/ViewHooks.h"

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
    int timeout = idleTimeoutMs;
    bool pacing = false;
    while (!stopRequested()) {
        std::unique_ptr<ThreadMessage> message = messageQueue.wait(timeout);
        if (stopRequested()) break;
        if (message) {
            switch (message->code) {
            case codeStop:
                pacing = false;
                timeout = idleTimeoutMs;
                break;
            case codeRun:
                pacing = true;
                timeout = pacingTimeoutMs;
                break;
            default:
                dprintf("RealTimeRenderingThread::Run(), msg %d", message->code);
                break;
            }
        } else if (pacing) {
            // The flag goes up before the request, so a paint that runs at once sees it.
            frameRequested = true;
            upcall(hooks_.redraw);
        }
    }
}
