#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VideoEncoder;

// Feeds a video encoder from a thread of its own, so that the frames are drawn while
// earlier ones are encoded. The producer takes a free frame, fills in its pixels and the
// sound that follows them, and submits it; frames are encoded in the order submitted.
// Only a few frames exist, reused in turn, so memory does not grow with the video's
// length: a producer ahead of the encoder waits for one to come back.
//
// The encoder belongs to this thread from construction until finish or stop returns.
class EncodingThread {
public:
    struct Frame {
        std::vector<uint8_t> rgba; // width x height RGBA, bottom row first
        std::vector<float> left;
        std::vector<float> right;
    };

    // Two frames keep both threads busy: one is filled while the other is encoded, and
    // the encoder holds frames of its own to ride out an uneven pace.
    EncodingThread(VideoEncoder& encoder, size_t pictureBytes, int frames = 2);
    ~EncodingThread(); // stops
    EncodingThread(const EncodingThread&) = delete;
    EncodingThread& operator=(const EncodingThread&) = delete;

    // A free frame, its pixels sized; waits while every frame is in use. Null once the
    // encoder has failed. Producer thread.
    Frame* acquire();
    // Queues a frame from acquire for encoding. Producer thread.
    void submit(Frame* frame);
    // Waits until every submitted frame is encoded and ends the thread; false when the
    // encoder failed (its error() says why). Producer thread.
    bool finish();
    // Ends the thread without encoding what is still queued. Producer thread.
    void stop();

private:
    void run(); // encoding thread
    void end(bool drain);

    VideoEncoder& encoder_;
    std::vector<std::unique_ptr<Frame>> frames_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame*> free_;   // guarded by mutex_
    std::deque<Frame*> queued_; // guarded by mutex_
    bool draining_ = false;     // guarded by mutex_: encode what is queued, then end
    bool stopping_ = false;     // guarded by mutex_: end at once
    bool failed_ = false;       // guarded by mutex_
    std::thread thread_;
};
