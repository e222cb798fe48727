#pragma once

#include "render/displays/Display.h"
#include "render/displays/PitchTimeFrame.h"

#include <vector>

struct KivEvent;

// The interval and pitch display (display type 3): each note that began between the scope
// start and now is a diamond placed by start time and pitch, brighter the more recent,
// filled while it sounds and outlined after; every two notes sounding now are joined from
// start to start in the colour of their interval.
class IntervalPitch : public Display {
public:
    void paint(const FrameContext& frame) override;

private:
    void drawLabels(const FrameContext& frame);

    PitchTimeFrame frame_;
    std::vector<const KivEvent*> sounding_; // kept to spare an allocation per frame
};
