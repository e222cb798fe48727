#pragma once

#include "core/MidiConstants.h"
#include "render/displays/Display.h"
#include "render/displays/VisibleSpans.h"

#include <array>

// The piano roll (display type 0): a bar per note in view, time left to right with now in
// the middle, one row per semitone, bars in their "on" colour while they sound.
class PianoRoll : public Display {
public:
    void paint(const FrameContext& frame) override;

    // The now line and the note-start lines, shared with the part displays.
    static void drawNowLine(const FrameContext& frame, double now, double kh);
    static void drawStartLines(const FrameContext& frame, double now, double S, double mid,
                               double xScale, double pitchTop, double rowH);

private:
    std::array<VisibleSpans, KEYS> rows_; // one per pitch, kept to spare allocations
};
