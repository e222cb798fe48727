#pragma once

#include "platform/gl/MarkBatch.h"

#include <cstdint>
#include <vector>

// Where many lines pile up, those of one colour that join the same two pixels look as one:
// keepNewest drops every line that a later line of its colour, between the same pixels,
// draws over, and keeps the rest in their order. The table lives from frame to frame.
class DistinctLines {
public:
    // Lines in normalised units over a viewport of width x height pixels.
    void keepNewest(std::vector<MarkBatch::Segment>& lines, int width, int height);

private:
    struct Slot {
        uint64_t ends = 0; // both ends' pixels, the lower one first
        uint32_t color = 0;
        uint32_t stamp = 0; // the call that filled the slot; other calls' slots are free
    };
    std::vector<Slot> slots_;
    uint32_t call_ = 0;
};
