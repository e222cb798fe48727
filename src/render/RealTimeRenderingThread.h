#pragma once

#include "core/SemaphoreQueueThread.h"

#include <atomic>

struct ViewHooks;

// The pacing thread: while music plays it asks the main window for a frame every 10 ms,
// on deadlines of the steady clock; all drawing happens on the window thread. Idle, it
// only wakes once a second.
class RealTimeRenderingThread : public SemaphoreQueueThread {
public:
    static constexpr int codeStop = 0;
    static constexpr int codeRun = 1;
    static constexpr int pacingTimeoutMs = 10;
    static constexpr int idleTimeoutMs = 1000;

    explicit RealTimeRenderingThread(ViewHooks& calls) : hooks_(calls) {}
    ~RealTimeRenderingThread() override;

    // Pace frames / go idle. Any thread (the mode changes run on the window thread and on
    // the MIDI input thread).
    void startRendering(); // any thread
    void stopRendering();  // any thread

    // Back to the constructed state: the thread is stopped and joined, the flags cleared.
    void reset();

    // Set by the thread when it has asked for a frame; cleared by the paint that draws it.
    // A lost or doubled request only costs or adds one frame, so no lock.
    std::atomic<bool> frameRequested{false};
    // True between startRendering and stopRendering.
    std::atomic<bool> running{false};

protected:
    void Run() override;

private:
    ViewHooks& hooks_;
};
