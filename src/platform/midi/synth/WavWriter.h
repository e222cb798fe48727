#pragma once

#include "core/ReplacingFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Writes interleaved stereo float samples as a 16-bit PCM WAV file while they are made,
// so memory does not grow with the length. The file is written beside the target and
// renamed over it by finish(), so a failed render leaves the old file alone.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, int sampleRate); // false, logged
    bool write(const float* stereo, size_t frames);     // false once a write failed
    bool finish();                                      // false, logged

    uint64_t frames() const { return frames_; }

private:
    std::string path_;
    ReplacingFile file_; // an unfinished file is removed with the writer
    uint64_t frames_ = 0;
    int sampleRate_ = 0;
    bool failed_ = false;
};
