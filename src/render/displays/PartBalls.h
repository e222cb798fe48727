#pragma once

#include "render/displays/PartDisplay.h"

#include <vector>

// The part motion (display type 10): each part a line through its notes, broken at rests
// of 0.8 s or more; notes to come are discs, notes begun are rings, and every sounding
// note sends a ball along the now line that glides from its row towards the row of the
// part's next note and shrinks to nothing as the note ends.
class PartBalls : public PartDisplay {
public:
    static constexpr double LINE_WIDTH = 1.5;
    static constexpr double ALPHA = 0.5;

    PartBalls() : PartDisplay(LINE_WIDTH, true) {}

protected:
    void paintNotes(const FrameContext& frame, const Layout& layout) override;

private:
    // Kept to spare an allocation per frame.
    std::vector<MarkBatch::Mark> rings_;
    std::vector<MarkBatch::Mark> discs_; // and balls
};
