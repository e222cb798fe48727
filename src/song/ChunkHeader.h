#pragma once

#include <cstdint>

// The head of one chunk of a MIDI file; format, trackCount and division are read
// for a header chunk only.
struct ChunkHeader {
    static constexpr uint32_t MTHD = 0x4D546864; // "MThd"
    static constexpr uint32_t MTRK = 0x4D54726B; // "MTrk"

    uint32_t length = 0;
    uint32_t type = 0;
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
};
