/*
 * Drains the queue until stopped; the destructor stops the thread while messageQueue still exists.
 */
#include "core/SemaphoreQueueThread.h"

SemaphoreQueueThread::~SemaphoreQueueThread() {
    stop();
}

void SemaphoreQueueThread::Run() {
    while (!stopRequested())
        messageQueue.wait(1000);
}

void SemaphoreQueueThread::reset() {
    Thread::reset();
    messageQueue.clear();
}
