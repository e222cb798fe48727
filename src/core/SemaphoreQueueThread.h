#pragma once

#include "core/SemaphoreQueue.h"
#include "core/Thread.h"

// A thread with a message queue, so that it can sleep until a message arrives or a
// time-out passes.
class SemaphoreQueueThread : public Thread {
public:
    ~SemaphoreQueueThread() override;

    SemaphoreQueue messageQueue;

    // Stops the thread and empties its queue.
    void reset();

protected:
    // The default body: receives and drops messages until stopped.
    void Run() override;
    void wake() override { messageQueue.wake(); } // any thread
};
