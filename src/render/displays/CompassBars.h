#pragma once

#include "render/displays/BarImage.h"
#include "render/displays/CompassMarks.h"
#include "render/displays/Display.h"
#include "render/displays/PitchTimeFrame.h"
#include "render/displays/Tonality.h"

#include <string>
#include <vector>

class TonalityState;

// The tonality compass with bars (display type 7): a piano roll of the notes up to now,
// which is at the right, and from the present end of every sounding note's bar a spoke
// of the compass in its harmonic colour.
class CompassBars : public Display {
public:
    explicit CompassBars(TonalityState& state) : state_(state) {}
    void paint(const FrameContext& frame) override;

private:
    // The spoke length in compass units (half the compass's, or less to keep clear of
    // the edges).
    double spokeLength(const FrameContext& frame) const;
    void drawLabels(const FrameContext& frame);

    TonalityState& state_;
    Tonality tonality_;
    CompassMarks marks_;
    std::string keyName_; // kept to spare an allocation per frame
    BarImage image_;      // kept from frame to frame, to spare allocations
    PitchTimeFrame pitchTimeFrame_;
    std::vector<SoundingNote> notes_; // kept to spare an allocation per frame
};
