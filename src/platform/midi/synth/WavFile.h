#pragma once

#include <string>
#include <vector>

// Writes interleaved stereo float samples as a 16-bit PCM WAV file (beside the target
// first, then renamed over it).
class WavFile {
public:
    static bool write(const std::string& path, const std::vector<float>& stereo, int sampleRate);
    // Root mean square of the samples, 0 for none.
    static double rms(const std::vector<float>& samples);
};
