#pragma once

#include <cstddef>
#include <string>

class PartManager;

// What the legends call a part: its track's name, else the General MIDI instrument its
// first program change chooses (drums on MIDI channel 10), else "Part N" (numbered
// from 1).
class PartNames {
public:
    // The channel (counted from 0) General MIDI keeps for percussion.
    static constexpr unsigned PERCUSSION_CHANNEL = 9;

    static std::string name(const PartManager& parts, size_t part);
    // The same, but a part that chooses no program is named after the one it plays,
    // General MIDI's program 0.
    static std::string heardName(const PartManager& parts, size_t part);
    // Whether the part plays on the percussion channel.
    static bool isPercussion(const PartManager& parts, size_t part);
    // The General MIDI level 1 name of program 0..127; empty for another number.
    static const char* instrument(int program);
};
