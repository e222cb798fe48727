#pragma once

#include "render/displays/PartDisplay.h"

#include <vector>

// The part sequence (display type 9): each part a line through its notes, broken at
// rests of 0.8 s or more, every note a translucent disc at its start, larger for longer
// notes.
class PartLines : public PartDisplay {
public:
    static constexpr double LINE_WIDTH = 2.0;
    static constexpr double ALPHA = 0.5;

    PartLines() : PartDisplay(LINE_WIDTH, true) {}

protected:
    void paintNotes(const FrameContext& frame, const Layout& layout) override;

private:
    std::vector<MarkBatch::Mark> discs_; // kept to spare an allocation per frame
};
