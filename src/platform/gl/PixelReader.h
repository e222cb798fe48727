#pragma once

#include <cstdint>

// Reads finished frames back through two pixel buffer objects, so that reading frame n
// back is queued while the pixels of frame n - 1 are taken: where the driver copies in
// the background, the copy overlaps the next frame's drawing. The buffers belong to the
// context current when start is first called; every call runs on that context's thread.
class PixelReader {
public:
    // The buffers are not deleted here: release() does that with the context current,
    // or they end with their context.
    PixelReader() = default;
    ~PixelReader() = default;
    PixelReader(const PixelReader&) = delete;
    PixelReader& operator=(const PixelReader&) = delete;

    // Queues reading the current framebuffer (RGBA bytes, bottom row first); false when
    // both buffers hold reads not yet taken, a queued read has another size, or OpenGL
    // refused.
    bool start(int width, int height);
    // Copies the oldest queued read into rgba (width * height * 4 bytes); false when none
    // is queued or its buffer cannot be mapped.
    bool take(uint8_t* rgba);
    int queued() const { return queued_; }
    // Deletes the buffers; the context must be current.
    void release();

private:
    static constexpr int kBuffers = 2;
    unsigned buffers_[kBuffers] = {};
    long sizes_[kBuffers] = {}; // bytes of each buffer's storage
    bool made_ = false;
    int width_ = 0;
    int height_ = 0;
    int oldest_ = 0;
    int queued_ = 0;
};
