#pragma once

#include <cstdint>

// How a song's file ticks become seconds: set by the reader, changed by the tempo events
// as the times are derived, and kept by the store until the next load sets them again.
struct TimeBase {
    int32_t timeDivisionMethod = 0; // 2: ticks per quarter note, 1: frames
    double ticksPerQuarter = 0.0;
    double secondsPerQuarter = 0.0;
    double secondsPerTick = 0.0;
};
