/*
 * Passes messages from posting threads to one sleeping receiver through a deque and a wake flag,
 * both guarded by one mutex. post and wake change that state under the lock and signal after
 * releasing it. The waiter tests the state itself, not the signal, so a post or wake that comes
 * before the wait still counts.
 */
#include "core/SemaphoreQueue.h"

#include "core/Log.h"

#include <chrono>

bool SemaphoreQueue::post(std::unique_ptr<ThreadMessage> message) {
    if (!message) {
        dprintf("ERROR: SemaphoreQueue::post() null message");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (messages_.size() < MAX_PENDING) {
            messages_.push_back(std::move(message));
            message = nullptr;
        }
    }
    // A message still held here was not moved into the queue, so the queue was full; it is
    // destroyed, not kept for later.
    if (message) {
        dprintf("ERROR: SemaphoreQueue::post() %zu messages already waiting", MAX_PENDING);
        return false;
    }
    signal_.notify_one();
    return true;
}

std::unique_ptr<ThreadMessage> SemaphoreQueue::wait(int timeoutMs) {
    return waitUntil(std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
}

std::unique_ptr<ThreadMessage>
SemaphoreQueue::waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    bool ready =
        signal_.wait_until(lock, deadline, [this] { return woken_ || !messages_.empty(); });
    if (!ready) return nullptr;
    // A wake goes before waiting messages, which stay queued for the next call. Clearing the flag
    // makes one wake end one wait.
    if (woken_) {
        woken_ = false;
        return nullptr;
    }
    std::unique_ptr<ThreadMessage> message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

void SemaphoreQueue::wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    signal_.notify_all();
}

size_t SemaphoreQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
}

void SemaphoreQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
    woken_ = false;
}
