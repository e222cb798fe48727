/*
 * Draws the sounding notes as spokes on a rose that turns with the estimated tonality. Each frame
 * gathers the notes, estimates from them, hands angle and weight to the state held by reference
 * and lets it smooth them; spokes, discs, ring and key name then follow that one state. The notes,
 * their contributions and the selected marks share indexes, so the note list must stay unchanged
 * from the estimate to the last disc.
 */
#include "render/displays/Compass.h"

#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"
#include "render/displays/PitchNames.h"
#include "render/displays/TonalityState.h"
#include "song/KivData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void Compass::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const GlPoint base = aspectScale(frame.clientWidth, frame.clientHeight);
    // The longest spoke (of the song's lowest pitch) with the largest disc fits inside
    // the window, and inside the ring of names when they are shown: the rose shrinks
    // where it would not.
    const bool labels = DisplayLabels::shown(frame);
    const double halfSide = std::min(frame.clientWidth, frame.clientHeight) * 0.5;
    // The cap keeps the spoke's part of reach from going below zero.
    const int lowest = std::min<int>(frame.song.getLowestPitch(), 127);
    // In units of half the shorter side: the spoke's length plus the radius of a disc of weight
    // 127. For lowest pitch 21 that is 0.835 + 0.113 = 0.947.
    const double reach = (127.0 - lowest) / 127.0 + std::sqrt(127.0) * 0.01;
    double fit = 1.0;
    if (halfSide > 0 && reach > 0) {
        const double room = labels ? DisplayLabels::ringRoom(frame) : 2.0;
        // With halfSide 300, lowest pitch 0 and no labels: 298 / (1.113 * 300) gives a fit of
        // about 0.89. The floor of 0.1 keeps the scale positive when the names need more room than
        // there is.
        fit = std::clamp((halfSide - room) / (reach * halfSide), 0.1, 1.0);
    }
    const GlPoint scale{base.x * fit, base.y * fit};

    notes_.clear();
    collectSounding(notes_, frame.scope, frame.now);
    tonality_.estimate(notes_, frame.colors);
    // Angle and weight go in before smoothTonality, which works towards this frame's estimate.
    state_.tonalityAngle = tonality_.angle();
    state_.tonalityWeight = tonality_.strength();
    state_.smoothTonality(frame.frameInterval);

    canvas.setLineSmooth(true);
    canvas.setBlending(true);
    const auto tipOf = [&](const Tonality::Contribution& c) {
        const GlPoint r = state_.rotateToTonality(c.x, c.y);
        return GlPoint{r.x * scale.x, r.y * scale.y};
    };
    const auto& contributions = tonality_.contributions();
    marks_.select(notes_);
    canvas.setColor(frame.palette.white);
    for (uint32_t i : marks_.spokes())
        canvas.line(GlPoint{0.0, 0.0}, tipOf(contributions[i]));
    // Discs come after the spokes, so that they lie over the line ends.
    for (uint32_t i : marks_.discs()) {
        const Tonality::Contribution& c = contributions[i];
        const double radius = std::sqrt(c.weight) * 0.01;
        drawCircle(canvas, CircleMode::Filled, tipOf(c),
                   GlPoint{scale.x * radius, scale.y * radius},
                   frame.colors.offHarmonicColor(static_cast<int>(c.htclass)));
    }
    if (!labels) return;
    // Index h lies at the screen angle -h steps - shownAngle (from the x axis,
    // anticlockwise); the ring takes angles clockwise from the top.
    const double step = std::numbers::pi / 6.0;
    const double shown = state_.shownAngle;
    // The radius is that of the longest spoke with its disc, in pixels, so the names stand just
    // outside the rose. The angle is pi/2 minus the screen angle, which turns anticlockwise from
    // the x axis into clockwise from the top.
    DisplayLabels::pitchClassRing(frame, {0.0, 0.0}, std::min(reach * fit, 1.0) * halfSide,
                                  [&](int h) { return std::numbers::pi / 2.0 + h * step + shown; });
    keyName(frame, state_, keyName_);
    DisplayLabels::caption(frame, DisplayLabels::Corner::TopLeft, keyName_);
}

// Reads the smoothed angle, not the raw estimate, so the name agrees with the rose as drawn.
void Compass::keyName(const FrameContext& frame, const TonalityState& state, std::string& name) {
    PitchNames::keyOfCentre(Tonality::centreOf(state.shownAngle), frame.colors.tonic(), name);
}
