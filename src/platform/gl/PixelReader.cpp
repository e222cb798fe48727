/*
 * Runs a ring of two pixel buffers: start queues a read behind those waiting, take empties the
 * oldest. A caller that starts each frame and then takes the one before always leaves a slot free.
 */
#include "platform/gl/PixelReader.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

bool PixelReader::start(int width, int height) {
    if (queued_ == kBuffers || width <= 0 || height <= 0) return false;
    // Every queued read is taken at the one size they were read at.
    if (queued_ > 0 && (width != width_ || height != height_)) return false;
    const auto bytes = static_cast<GLsizeiptr>(width) * height * 4;
    if (!made_) {
        glGenBuffers(kBuffers, buffers_);
        made_ = true;
    }
    // An error a painter left would otherwise be taken for this read's.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The first free slot follows the queued ones: with oldest_ 1 and queued_ 1 it is (1 + 1) % 2
    // = 0.
    const int next = (oldest_ + queued_) % kBuffers;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next]);
    if (sizes_[next] != bytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        sizes_[next] = bytes;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer is an offset of 0 into it.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return false;
    width_ = width;
    height_ = height;
    ++queued_;
    return true;
}

bool PixelReader::take(uint8_t* rgba) {
    if (queued_ == 0) return false;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[oldest_]);
    const void* pixels = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    if (pixels) {
        std::memcpy(rgba, pixels, static_cast<size_t>(width_) * height_ * 4);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The slot is given up even when mapping failed, so one bad read cannot block the queue.
    oldest_ = (oldest_ + 1) % kBuffers;
    --queued_;
    return pixels != nullptr;
}

void PixelReader::release() {
    if (made_) glDeleteBuffers(kBuffers, buffers_);
    made_ = false;
    // Zero sizes make the next start allocate storage for its new buffers.
    sizes_[0] = sizes_[1] = 0;
    queued_ = 0;
    oldest_ = 0;
}
