#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A short video file read back whole through FFmpeg's libraries: what its streams are,
// every picture as 0x00BBGGRR pixels with its time, and the sound mixed to mono.
struct DecodedVideo {
    struct Picture {
        double time = 0.0;
        std::vector<uint32_t> pixels;
    };

    bool ok = false;
    std::string error;
    std::string videoCodec;
    std::string audioCodec;
    std::string pixelFormat;
    int width = 0;
    int height = 0;
    double framesPerSecond = 0.0; // the stream's average rate
    double duration = 0.0;        // of the file, seconds
    int sampleRate = 0;
    std::vector<Picture> pictures;
    std::vector<float> sound;
    double soundStart = 0.0; // time of sound[0]

    static DecodedVideo read(const std::string& path);

    uint32_t at(const Picture& p, int x, int y) const {
        return p.pixels[static_cast<size_t>(y) * width + x];
    }
    // The picture shown at time t.
    const Picture* pictureAt(double t) const;
};
