/*
 * Turns float samples into 16-bit PCM behind a 44-byte header, converting through a small buffer
 * on the stack. The sizes are unknown until the end, so open() writes a header with zero data
 * bytes, write() appends and counts frames, and finish() goes back to write the true header before
 * it commits the file.
 */
#include "platform/midi/synth/WavWriter.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kMaxDataBytes = 0xFFFFFF00u; // what a RIFF size field can say

void put16(uint8_t* out, uint16_t v) {
    out[0] = v & 0xFF;
    out[1] = v >> 8;
}

void put32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = (v >> (8 * i)) & 0xFF;
}

void header(uint8_t (&h)[44], int sampleRate, uint32_t dataBytes) {
    std::copy_n("RIFF", 4, h);
    // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36 header bytes plus the data.
    put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 2);
    put32(h + 24, sampleRate);
    put32(h + 28, sampleRate * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    put32(h + 40, dataBytes);
}

} // namespace

bool WavWriter::open(const std::string& path, int sampleRate) {
    path_ = path;
    frames_ = 0;
    sampleRate_ = sampleRate;
    uint8_t h[44];
    header(h, sampleRate, 0);
    if (!file_.open(path) || !file_.write(h, sizeof h)) {
        dprintf("ERROR: WavWriter: %s", file_.result().sentence().c_str());
        return false;
    }
    return true;
}

bool WavWriter::write(const float* stereo, size_t frames) {
    if (!file_.isOpen()) return false;
    // A stereo frame takes 4 bytes, so 1073741760 frames fit, over six hours at 44100 Hz; a longer
    // render gives up the file.
    if ((frames_ + frames) * 4 > kMaxDataBytes) {
        dprintf("ERROR: WavWriter %s: too long for a WAV file", path_.c_str());
        file_.abandon();
        return false;
    }
    uint8_t bytes[16384];
    size_t samples = frames * 2;
    for (size_t done = 0; done < samples;) {
        size_t n = std::min(samples - done, sizeof bytes / 2);
        for (size_t i = 0; i < n; ++i) {
            float s = stereo[done + i];
            // NaN and infinities become silence; clamping first keeps the rounded value within
            // -32767 to 32767, so 1.5 is stored as 32767.
            float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
            put16(bytes + 2 * i,
                  static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
        }
        if (!file_.write(bytes, 2 * n)) return false;
        done += n;
    }
    frames_ += frames;
    return true;
}

bool WavWriter::finish() {
    if (!file_.isOpen()) {
        if (!file_.result().ok())
            dprintf("ERROR: WavWriter: %s", file_.result().sentence().c_str());
        return false;
    }
    uint8_t h[44];
    header(h, sampleRate_, static_cast<uint32_t>(frames_ * 4));
    if (!file_.seek(0) || !file_.write(h, sizeof h) || !file_.commit()) {
        dprintf("ERROR: WavWriter: %s", file_.result().sentence().c_str());
        return false;
    }
    return true;
}
