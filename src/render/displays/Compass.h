#pragma once

#include "render/displays/CompassMarks.h"
#include "render/displays/Display.h"
#include "render/displays/Tonality.h"

#include <string>
#include <vector>

class TonalityState;

// The tonality compass (display type 6): every sounding note a white spoke from the
// centre at its harmonic index, longer the lower it is, tipped with a disc in its
// harmonic colour; the rose turned so that the smoothed estimate points straight down.
class Compass : public Display {
public:
    explicit Compass(TonalityState& state) : state_(state) {}
    void paint(const FrameContext& frame) override;
    // The keys whose scale the smoothed estimate points at, as the labels name them.
    static void keyName(const FrameContext& frame, const TonalityState& state, std::string& name);

private:
    TonalityState& state_;
    Tonality tonality_;
    CompassMarks marks_;
    std::string keyName_;             // kept to spare an allocation per frame
    std::vector<SoundingNote> notes_; // kept to spare an allocation per frame
};
