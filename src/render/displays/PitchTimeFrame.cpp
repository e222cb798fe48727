/*
 * Places pitch and time in display coordinates: set stores one frame's range and margins, then map
 * turns each note into a point from those stored values alone. A frame must therefore call set,
 * and see it succeed, before it maps anything.
 */
#include "render/displays/PitchTimeFrame.h"

#include "render/ScopeManager.h"
#include "render/displays/FrameContext.h"
#include "song/KivData.h"

#include <cmath>

bool PitchTimeFrame::set(const FrameContext& frame, double left, double right, double top,
                         double bottom, double a, double b) {
    if (frame.isLive()) {
        maxPitch = frame.scope.maxPitch();
        minPitch = frame.scope.minPitch();
    } else {
        maxPitch = frame.song.getHighestPitch();
        minPitch = frame.song.getLowestPitch();
    }
    top_ = maxPitch;
    bottom_ = minPitch;
    if (top_ <= bottom_) {
        // One pitch (or none): keep it in the middle instead of dividing by nothing.
        top_ = bottom_ + 1;
        --bottom_;
    }
    tA = a;
    tB = b;
    xLeft = -1.0 + left;
    xRight = 1.0 - right;
    yTop = 1.0 - top;
    yBottom = -1.0 + bottom;
    if (!(b > a) || !std::isfinite(a) || !std::isfinite(b)) {
        tLeftEdge = tRightEdge = a;
        return false;
    }
    // Extends the axis past both margins to the display edges, which map takes as -1 and 1. With
    // margins of 0.2, a = 0 and b = 8, the edges fall at times -1 and 9.
    tLeftEdge = mapLinear(xLeft, -1.0, xRight, tA, tB);
    tRightEdge = mapLinear(xLeft, 1.0, xRight, tA, tB);
    return true;
}

GlPoint PitchTimeFrame::map(int pitch, double time) const {
    const double x =
        tRightEdge > tLeftEdge ? mapLinear(tLeftEdge, time, tRightEdge, -1.0, 1.0) : 0.0;
    const double y = yBottom + (yTop - yBottom) * static_cast<double>(pitch - bottom_) /
                                   static_cast<double>(top_ - bottom_);
    return {x, y};
}
