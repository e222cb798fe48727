/*
 * Builds a complete WAV image in memory, a 44-byte header followed by the converted samples, and
 * writes it in one go to a temporary file that then takes the target's name. The put helpers
 * append least significant byte first, as RIFF requires on any machine. rms() is independent of
 * the writing.
 */
#include "platform/midi/synth/WavFile.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back((v >> (8 * i)) & 0xFF);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

bool WavFile::write(const std::string& path, const std::vector<float>& stereo, int sampleRate) {
    // Two bytes per sample, counted in 64 bits so that the limit check sees the true size before
    // it is narrowed to 32 bits.
    const uint64_t dataBytes = static_cast<uint64_t>(stereo.size()) * 2;
    if (dataBytes > 0xFFFFFF00u) {
        dprintf("ERROR: WavFile::write() %s: too long for a WAV file", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    // RIFF counts what follows this field: the 44 header bytes less the first 8, plus the data.
    put32(bytes, static_cast<uint32_t>(36 + dataBytes));
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 16);
    put16(bytes, 1); // PCM
    put16(bytes, 2);
    put32(bytes, sampleRate);
    // Bytes per second, at 4 bytes per stereo frame: 44100 gives 176400.
    put32(bytes, sampleRate * 4);
    put16(bytes, 4);
    put16(bytes, 16);
    putTag(bytes, "data");
    put32(bytes, static_cast<uint32_t>(dataBytes));
    for (float s : stereo) {
        // NaN and infinity become silence, as lround has no defined result for them. The clamp
        // keeps the product within -32767 to 32767, so the cast cannot wrap.
        float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        put16(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        dprintf("ERROR: WavFile::write() cannot write %s", temp.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) ok = false;
    std::error_code ec;
    // Renamed only after a successful close, so a failed write leaves an existing target
    // untouched.
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        dprintf("ERROR: WavFile::write() failed writing %s", path.c_str());
        return false;
    }
    return true;
}

double WavFile::rms(const std::vector<float>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / samples.size());
}
