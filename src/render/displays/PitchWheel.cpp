/*
 * Paints the wheel from the centre outwards, sector by sector: first the filled rings, whose
 * lightness comes from the note history, then the grey edges over them. The radius is settled
 * first, because the sectors and the ring of names both depend on it. Nothing is kept between
 * frames.
 */
#include "render/displays/PitchWheel.h"

#include "core/Hsl.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/NoteHistory.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadius = 0.9;
// 15 degrees to either side of a sector's axis, so twelve sectors close the circle.
constexpr double kHalfSector = std::numbers::pi / 12.0;

} // namespace

void PitchWheel::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const GlPoint scale = aspectScale(frame.clientWidth, frame.clientHeight);
    // The names go round the outside: the wheel shrinks where they would not fit.
    const bool labels = DisplayLabels::shown(frame);
    const double halfSide = std::min(frame.clientWidth, frame.clientHeight) * 0.5;
    double radius = kRadius;
    if (labels && halfSide > 0)
        radius = std::min(kRadius, (halfSide - DisplayLabels::ringRoom(frame)) / halfSide);
    // Keeps the wheel visible when the names need nearly all the room, or more than there is,
    // which would make the radius zero or negative.
    radius = std::max(radius, 0.1);
    auto at = [&](double angle, double r) {
        // Sine for x and cosine for y put angle 0 at the top and let angles grow clockwise.
        return GlPoint{std::sin(angle) * r * radius * scale.x,
                       std::cos(angle) * r * radius * scale.y};
    };
    // Without bands (a history never configured) the sectors stay dark: only the edges.
    const int bands = frame.history.bandCount();
    const double ringWidth = bands > 0 ? 1.0 / bands : 0.0;

    for (int k = 0; k < NoteHistory::INDEXES; ++k) {
        const double theta = k * 2.0 * std::numbers::pi / NoteHistory::INDEXES;
        const double right = theta + kHalfSector;
        const double left = theta - kHalfSector;
        Hsl color = frame.colors.offHarmonicHsl(k);
        for (int band = 0; band < bands; ++band) {
            const double r0 = band * ringWidth;
            const double r1 = r0 + ringWidth;
            color.setL(frame.history.level(band, k));
            canvas.fillQuad(at(right, r0), at(left, r0), at(left, r1), at(right, r1),
                            frame.palette.shade(color));
        }
        canvas.setLineSmooth(true);
        canvas.setColor(frame.palette.grey);
        // One radial edge is enough: a sector's left edge is its neighbour's right.
        canvas.line(GlPoint{0.0, 0.0}, at(right, 1.0));
        canvas.line(at(right, 1.0), at(left, 1.0));
    }
    if (labels)
        DisplayLabels::pitchClassRing(frame, {0.0, 0.0}, radius * halfSide, [](int k) {
            return k * 2.0 * std::numbers::pi / NoteHistory::INDEXES;
        });
}
