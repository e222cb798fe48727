/*
 * Draws the compass from the notes sounding now: they yield a tonality estimate, the shared state
 * smooths it, and the smoothed state then turns each note's contribution into place on the screen.
 */
#include "render/displays/Compass.h"

#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/FrameContext.h"
#include "render/displays/TonalityState.h"

#include <cmath>

void Compass::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const GlPoint scale = aspectScale(frame.clientWidth, frame.clientHeight);

    notes_.clear();
    collectSounding(notes_, frame.scope, frame.now);
    tonality_.estimate(notes_, frame.colors);
    state_.tonalityAngle = tonality_.angle();
    state_.tonalityWeight = tonality_.strength();
    // Smoothing works on the angle and weight just stored and must come before tipOf, which
    // rotates by the state.
    state_.smoothTonality(frame.frameInterval);

    canvas.setLineSmooth(true);
    canvas.setBlending(true);
    const auto tipOf = [&](const Tonality::Contribution& c) {
        const GlPoint r = state_.rotateToTonality(c.x, c.y);
        return GlPoint{r.x * scale.x, r.y * scale.y};
    };
    canvas.setColor(frame.palette.white);
    for (const Tonality::Contribution& c : tonality_.contributions())
        canvas.line(GlPoint{0.0, 0.0}, tipOf(c));
    // A second pass, so that no spoke is drawn across a disc.
    for (const Tonality::Contribution& c : tonality_.contributions()) {
        // The square root makes a disc's area proportional to the weight: weight 4 gives radius
        // 0.02, twice that of weight 1.
        const double radius = std::sqrt(c.weight) * 0.01;
        drawCircle(canvas, CircleMode::Filled, tipOf(c),
                   GlPoint{scale.x * radius, scale.y * radius},
                   frame.colors.offHarmonicColor(static_cast<int>(c.htclass)));
    }
}
