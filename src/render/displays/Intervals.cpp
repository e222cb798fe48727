/*
 * Draws one frame from the sounding counts of the note history, keeping no state between frames.
 * The grey circle goes first, then the chords, then the markers, so that each layer covers the
 * ends of the one below it.
 */
#include "render/displays/Intervals.h"

#include "render/GraphicsContext.h"
#include "render/NoteHistory.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/FrameContext.h"
#include "render/displays/IntervalColor.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadius = 0.9;
constexpr double kMarker = 0.05; // the diamond's half-size, in radius and in radians

} // namespace

void Intervals::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const NoteHistory& history = frame.history;
    const GlPoint scale = aspectScale(frame.clientWidth, frame.clientHeight);
    // Sine gives x and cosine y, so angle 0 is the top and angles grow clockwise: index 3 of
    // twelve lies at pi/2, the rightmost point.
    auto at = [&](double angle, double r) {
        return GlPoint{std::sin(angle) * r * scale.x, std::cos(angle) * r * scale.y};
    };
    auto angleOf = [](int k) { return k * 2.0 * std::numbers::pi / NoteHistory::INDEXES; };

    // The circle's line width stays set for the chords.
    canvas.ellipse(GlPoint{0.0, 0.0}, kRadius * scale.x, 3.0, 360, frame.palette.grey);

    for (int a = 0; a < NoteHistory::INDEXES; ++a) {
        if (history.soundingCount(a) == 0) continue;
        // Starting after a visits each pair once and never joins an index to itself.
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
        // The side corners move along the circle by 0.05 radians, about 0.045 at radius 0.9, close
        // to the 0.05 of the other two.
        canvas.fillQuad(at(theta, kRadius + kMarker), at(theta + kMarker, kRadius),
                        at(theta, kRadius - kMarker), at(theta - kMarker, kRadius), color);
    }
}
