#pragma once

#include "render/displays/Display.h"

// The interval display (display type 2): the twelve harmonic indexes on a circle (tonic at
// the top, fifths clockwise), a marker at each that is white while a note of it sounds,
// and a chord between every two sounding indexes in the colour of their interval.
class Intervals : public Display {
public:
    void paint(const FrameContext& frame) override;
};
