/*
 * Moves a fixed set of frames round a circle: from free_ to the producer, through queued_ to the
 * encoding loop in run, and back to free_. mutex_ covers both queues and the flags but is released
 * while a frame is filled or encoded. One condition variable serves both sides, so each change
 * wakes all waiters and each wait tests its own condition.
 */
#include "render/EncodingThread.h"

#include "platform/video/VideoEncoder.h"

EncodingThread::EncodingThread(VideoEncoder& encoder, size_t pictureBytes, int frames)
    : encoder_(encoder) {
    for (int i = 0; i < frames; ++i) {
        frames_.push_back(std::make_unique<Frame>());
        frames_.back()->rgba.resize(pictureBytes);
        free_.push_back(frames_.back().get());
    }
    // Started last, because run uses the queues and flags at once.
    thread_ = std::thread([this] { run(); });
}

EncodingThread::~EncodingThread() {
    stop();
}

EncodingThread::Frame* EncodingThread::acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || !free_.empty(); });
    if (failed_) return nullptr;
    Frame* frame = free_.front();
    free_.pop_front();
    return frame;
}

void EncodingThread::submit(Frame* frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(frame);
    }
    changed_.notify_all();
}

bool EncodingThread::finish() {
    end(true);
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_;
}

void EncodingThread::stop() {
    end(false);
}

void EncodingThread::end(bool drain) {
    // A second call finds the thread already joined and returns, so the destructor may follow
    // finish or stop.
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        (drain ? draining_ : stopping_) = true;
    }
    changed_.notify_all();
    thread_.join();
}

void EncodingThread::run() {
    for (;;) {
        Frame* frame = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || draining_ || !queued_.empty(); });
            // stopping_ leaves queued frames unencoded, while draining_ ends the loop only once
            // the queue is empty.
            if (stopping_ || (queued_.empty() && draining_)) return;
            frame = queued_.front();
            queued_.pop_front();
        }
        const bool written =
            encoder_.writeFrame(frame->rgba.data()) &&
            encoder_.writeAudio(frame->left.data(), frame->right.data(), frame->left.size());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(frame);
            if (!written) failed_ = true;
        }
        changed_.notify_all();
        if (!written) return;
    }
}
