#pragma once

#include "render/displays/KeyEstimate.h"

#include <cstdint>
#include <string>
#include <vector>

struct FrameContext;

// The name of the chord sounding at the frame's moment, one line in the bottom right
// corner (above the keyboard strip) of every display while labels are shown and notes
// are in view. Named as orvanel-tool chords names it: the notes sounding from that moment
// on, spelled in the key around the moment the chord began (so the spelling holds while
// the chord does).
class ChordLabel {
public:
    void paint(const FrameContext& frame);
    std::string nameAt(const FrameContext& frame);

private:
    KeyEstimate key_;
    std::vector<uint8_t> pitches_; // kept to spare an allocation per frame
};
