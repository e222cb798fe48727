#pragma once

#include "render/displays/PartDisplay.h"

// The part trajectory (display type 11): each part a line through all its notes, and
// every sounding note a translucent wedge from the now line to the start of the part's
// next note, its base narrowing as the note runs out.
class PartWedges : public PartDisplay {
public:
    static constexpr double LINE_WIDTH = 1.5;
    static constexpr double ALPHA = 0.6;

    PartWedges() : PartDisplay(LINE_WIDTH, false) {}

protected:
    void paintNotes(const FrameContext& frame, const Layout& layout) override;
};
