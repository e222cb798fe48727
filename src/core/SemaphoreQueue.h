#pragma once

#include "core/ThreadMessage.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// A first-in, first-out queue of messages that its owning thread can sleep on until
// a message arrives or a time-out passes.
class SemaphoreQueue {
public:
    static constexpr size_t MAX_PENDING = 1000;

    // Appends a message and wakes the waiter; false (and logged) for a null message
    // or when MAX_PENDING are already waiting. Any thread.
    bool post(std::unique_ptr<ThreadMessage> message);

    // The oldest message, or null after timeoutMs milliseconds without one, or at
    // once after wake(). Owning thread only.
    std::unique_ptr<ThreadMessage> wait(int timeoutMs);
    // The same with a deadline on the steady clock, so that a run of waits keeps its
    // pace however late each one was woken. Owning thread only.
    std::unique_ptr<ThreadMessage> waitUntil(std::chrono::steady_clock::time_point deadline);

    // Makes the current wait, or the next one, return null at once; any thread.
    void wake();

    size_t pending() const; // any thread
    void clear();           // drops every message and a pending wake

private:
    mutable std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<std::unique_ptr<ThreadMessage>> messages_;
    bool woken_ = false;
};
