#pragma once

#include "render/GraphicsContext.h"

#include <cstdint>

struct FrameContext;

// The pitch-and-time placement several displays share: two reference times tA and tB
// drawn at xLeft and xRight, the highest pitch at yTop and the lowest at yBottom. Set
// afresh by every frame that uses it.
class PitchTimeFrame {
public:
    // Margins in normalised units. The pitch range is the scope's in live play, else the
    // song's; one that collapses to a single pitch is widened by one step each way. False
    // (map gives nothing usable) when tB is not later than tA.
    bool set(const FrameContext& frame, double left, double right, double top, double bottom,
             double tA, double tB);
    GlPoint map(int pitch, double time) const;

    uint8_t maxPitch = 0;
    uint8_t minPitch = 0;
    double xLeft = 0.0;
    double xRight = 0.0;
    double tLeftEdge = 0.0;
    double tRightEdge = 0.0;
    double tA = 0.0;
    double tB = 0.0;
    double yTop = 0.0;
    double yBottom = 0.0;

private:
    int top_ = 1; // the pitch range as mapped (maybe widened)
    int bottom_ = 0;
};
