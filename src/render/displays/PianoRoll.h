#pragma once

#include "render/displays/BarImage.h"
#include "render/displays/Display.h"
#include "render/displays/DisplayLabels.h"

#include <vector>

// The piano roll (display type 0): a bar per note in view, time left to right with now in
// the middle, one row per semitone, bars in their "on" colour while they sound.
class PianoRoll : public Display {
public:
    void paint(const FrameContext& frame) override;

    // The now line and the note-start lines, shared with the part displays.
    static void drawNowLine(const FrameContext& frame, double now, double kh);
    static void drawStartLines(const FrameContext& frame, double now, double S, double mid,
                               double xScale, double pitchTop, double rowH);
    // The labels of the piano-roll layout (S at the left edge, E at the right, pitchTop's
    // row at the top): each C's name beside its row, the song times along the top and,
    // with parts, the legend of part colours at the top right (its entries in `kept`, when
    // given, so that a frame allocates nothing for them).
    static void drawLabels(const FrameContext& frame, double S, double E, double pitchTop,
                           double rowH, bool parts,
                           std::vector<DisplayLabels::Entry>* kept = nullptr);

private:
    BarImage image_; // kept from frame to frame, to spare allocations
    std::vector<DisplayLabels::Entry> partEntries_;
};
