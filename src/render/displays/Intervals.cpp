/*
 * Draws one frame in layers, since later shapes cover earlier ones: the ring outline, the chords,
 * the diamonds, then the names and legend. A single shrink factor, worked out first in pixels,
 * goes into the scale through which all the ring's points pass, so its parts stay aligned. Nothing
 * is kept between frames; the sounding counts are read afresh.
 */
#include "render/displays/Intervals.h"

#include "render/GraphicsContext.h"
#include "render/NoteHistory.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"
#include "render/displays/IntervalColor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadius = 0.9;
constexpr double kMarker = 0.05; // the diamond's half-size, in radius and in radians

} // namespace

void Intervals::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const NoteHistory& history = frame.history;
    const GlPoint base = aspectScale(frame.clientWidth, frame.clientHeight);
    // The circle and its markers shrink where the names around them would not fit, and
    // keep a pixel from the edge without them.
    const bool labels = DisplayLabels::shown(frame);
    const double halfSide = std::min(frame.clientWidth, frame.clientHeight) * 0.5;
    const double outer = kRadius + kMarker;
    double fit = 1.0;
    // Skips the division when the window has no area.
    if (halfSide > 0) {
        const double room = labels ? DisplayLabels::ringRoom(frame) : 2.0;
        // Brings the outer marker tips to halfSide - room pixels from the centre: with 400 and 60,
        // fit is 340 / 380, about 0.895. The floor of 0.1 stops the ring from turning inside out
        // when room exceeds halfSide.
        fit = std::clamp((halfSide - room) / (outer * halfSide), 0.1, 1.0);
    }
    const GlPoint scale{base.x * fit, base.y * fit};
    auto at = [&](double angle, double r) {
        // Sine for x and cosine for y put angle 0 at the top and run clockwise.
        return GlPoint{std::sin(angle) * r * scale.x, std::cos(angle) * r * scale.y};
    };
    auto angleOf = [](int k) { return k * 2.0 * std::numbers::pi / NoteHistory::INDEXES; };

    // The circle's line width stays set for the chords.
    canvas.ellipse(GlPoint{0.0, 0.0}, kRadius * scale.x, 3.0, 360, frame.palette.grey);

    for (int a = 0; a < NoteHistory::INDEXES; ++a) {
        if (history.soundingCount(a) == 0) continue;
        // Starting past a visits each pair once.
        for (int b = a + 1; b < NoteHistory::INDEXES; ++b) {
            if (history.soundingCount(b) == 0) continue;
            if (auto color = intervalColor(a, b))
                canvas.lineColor(at(angleOf(a), kRadius), at(angleOf(b), kRadius), *color);
        }
    }

    // Over the chords.
    for (int k = 0; k < NoteHistory::INDEXES; ++k) {
        const double theta = angleOf(k);
        const COLORREF color =
            history.soundingCount(k) > 0 ? frame.palette.white : frame.palette.grey;
        canvas.fillQuad(at(theta, kRadius + kMarker), at(theta + kMarker, kRadius),
                        at(theta, kRadius - kMarker), at(theta - kMarker, kRadius), color);
    }
    if (!labels) return;
    // The radius is in pixels here, out to the marker tips.
    DisplayLabels::pitchClassRing(frame, {0.0, 0.0}, outer * fit * halfSide, angleOf);
    const auto& legend = DisplayLabels::intervalEntries();
    DisplayLabels::legend(frame, DisplayLabels::Corner::BottomLeft, legend);
}
