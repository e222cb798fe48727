#pragma once

#include "render/displays/Display.h"

// The pitch-class wheel (display type 1): twelve sectors, one per harmonic index, the tonic
// at the top and each further fifth 30 degrees clockwise; each sector is split into rings,
// one per decay band of the note history (the quickest innermost), lit in the index's
// colour as brightly as that band's level.
class PitchWheel : public Display {
public:
    void paint(const FrameContext& frame) override;
};
