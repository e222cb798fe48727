#pragma once

#include "render/GraphicsContext.h"

// The tonal direction the tonality displays turn their pictures by, smoothed from frame
// to frame: the direction measured this frame, the one drawn, and the step between them
// smoothed into a turning speed. Shared by the tonality staff and the two compasses, and
// kept for the life of the program (never reset), so switching between them is smooth.
class TonalityState {
public:
    // One frame of dt seconds after tonalityAngle and tonalityWeight were set: the drawn
    // direction follows the measured one the short way round with a lag of about a
    // second, more slowly the weaker the estimate.
    void smoothTonality(double dt);
    // (x, y) turned so that the drawn direction points straight down.
    GlPoint rotateToTonality(double x, double y) const;

    double tonalityAngle = 0.0;
    double shownAngle = 0.0;
    double angleStep = 0.0;
    double angleVelocity = 0.0;
    double tonalityWeight = 1.0;
};
