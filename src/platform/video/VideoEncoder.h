#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What a video file holds: picture size, a constant frame rate, and stereo sound.
struct VideoFormat {
    int width = 1280;
    int height = 720;
    int framesPerSecond = 60;
    int sampleRate = 44100;
};

// Writes one video file: pictures and sound as they are made, so memory does not grow
// with the length. The file is written under a temporary name beside the target and put
// in place by finish(); anything else (a failure, a cancel, destruction) removes it, so
// a partial file is never left behind. One thread at a time.
class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;

    // False, with error(), when the file or a codec cannot be had.
    virtual bool open(const std::string& path, const VideoFormat& format) = 0;
    // One picture: width x height RGBA pixels, bottom row first (as OpenGL reads them).
    virtual bool writeFrame(const uint8_t* rgba) = 0;
    // Sound following what was written before: left and right channels of frames samples.
    virtual bool writeAudio(const float* left, const float* right, size_t frames) = 0;
    // Drains the encoders, completes the file and renames it over the target.
    virtual bool finish() = 0;
    // Removes what was written; the target is left as it was.
    virtual void abandon() = 0;

    // Why the last call failed, in words for the user.
    virtual const std::string& error() const = 0;
};

// H.264 (yuv420p) and AAC in MP4, through FFmpeg's libraries.
std::unique_ptr<VideoEncoder> makeVideoEncoder();
