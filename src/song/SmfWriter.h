#pragma once

#include "core/WriteResult.h"

#include <string>

class KivData;

// Writes the song in the store as a Standard MIDI File of format 1: a first track with
// the tempo, then one track for each channel that has events, holding its notes and
// channel messages. Times are kept to TICKS_PER_SECOND; the first moment of the song (or
// 0, whichever is earlier) is the file's start. The file replaces the old one only once
// it is complete (ReplacingFile).
class SmfWriter {
public:
    static constexpr int TICKS_PER_QUARTER = 960;
    static constexpr int USECS_PER_QUARTER = 500000; // 120 beats a minute
    static constexpr int TICKS_PER_SECOND = TICKS_PER_QUARTER * 1000000 / USECS_PER_QUARTER;

    // The whole file's bytes for the song in the store.
    static std::string bytes(const KivData& song);
    // Writes the song to fileName; the result names the file written, or says (and the
    // log says) why nothing was written.
    static WriteResult save(const KivData& song, const std::string& fileName);
};
