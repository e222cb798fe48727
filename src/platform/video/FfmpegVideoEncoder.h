#pragma once

#include "core/ReplacingFile.h"
#include "platform/video/VideoEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

class FfmpegLibrary;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// H.264 (libx264 when FFmpeg has it, else its other H.264 encoder) in yuv420p and AAC,
// muxed into MP4 at a constant frame rate.
class FfmpegVideoEncoder : public VideoEncoder {
public:
    FfmpegVideoEncoder() = default;
    ~FfmpegVideoEncoder() override;
    FfmpegVideoEncoder(const FfmpegVideoEncoder&) = delete;
    FfmpegVideoEncoder& operator=(const FfmpegVideoEncoder&) = delete;

    bool open(const std::string& path, const VideoFormat& format) override;
    bool writeFrame(const uint8_t* rgba) override;
    bool writeAudio(const float* left, const float* right, size_t frames) override;
    bool finish() override;
    void abandon() override;
    const std::string& error() const override { return error_; }

private:
    bool openVideo();
    bool openAudio();
    bool encodeAudioFrame(size_t samples);
    // Sends a frame (null: the end) and writes every packet the encoder has ready.
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    bool fail(const std::string& what, int code = 0);
    // A write that failed: the file's own reason where it has one.
    bool failWriting(int code);
    void close();
    // FFmpeg writes through these into file_.
    static int writePacket(void* opaque, uint8_t* data, int size);
    static int64_t seekPacket(void* opaque, int64_t offset, int whence);

    std::string path_;
    ReplacingFile file_;
    VideoFormat format_;
    const FfmpegLibrary* ff_ = nullptr; // loaded by the first open()
    AVFormatContext* output_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int64_t videoPts_ = 0;
    int64_t audioPts_ = 0;
    // Sound waiting for a whole encoder frame.
    std::vector<float> pendingLeft_;
    std::vector<float> pendingRight_;
    bool failed_ = false;
    std::string error_;
};
