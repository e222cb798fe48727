#pragma once

#include "core/ReplacingFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Writes interleaved stereo float samples as a 16-bit PCM WAV file while they are made,
// so memory does not grow with the length. The file replaces the target only once
// finish() has it complete (ReplacingFile), so a failed render leaves the old file alone.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, int sampleRate); // false, logged
    bool write(const float* stereo, size_t frames);     // false once a write failed
    bool finish();                                      // false, logged

    uint64_t frames() const { return frames_; }
    // Why the file could not be written.
    const WriteResult& result() const { return file_.result(); }

private:
    std::string path_;
    ReplacingFile file_; // an unfinished file is dropped with the writer
    uint64_t frames_ = 0;
    int sampleRate_ = 0;
};
