/*
 * Draws the speed, when it is not 100 percent, and the active loop as labels at the top right,
 * then marks the visible part of the loop as a bar along the top edge. It keeps no state between
 * calls.
 */
#include "render/TransportLabel.h"

#include "platform/Messages.h"
#include "render/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int labelWidth = 90;
constexpr int labelHeight = 36;
constexpr int barHeight = 4;

} // namespace

void TransportLabel::draw(GraphicsContext& canvas, int width, int speedPercent,
                          const PlayLoop& loop, double scopeStart, double scopeEnd,
                          std::uint32_t color) {
    char text[64];
    int right = width;
    if (speedPercent != 100) {
        // Two lines: the label breaks at its first space.
        std::snprintf(text, sizeof text, "Speed %d%%", speedPercent);
        canvas.drawLabel(Rect{right - labelWidth, 0, right, labelHeight}, text, color);
        // The loop label moves left of the speed label: at width 800 it spans 530 to 710, or 620
        // to 800 when no speed is shown.
        right -= labelWidth;
    }
    if (!loop.active()) return;
    // Whole hundredths, so no locale can put a comma into the seconds.
    const long from = std::lround(loop.start * 100.0), to = std::lround(loop.end * 100.0);
    std::snprintf(text, sizeof text, "Loop %ld.%02ld-%ld.%02ld", from / 100, from % 100, to / 100,
                  to % 100);
    canvas.drawLabel(Rect{right - 2 * labelWidth, 0, right, labelHeight}, text, color);

    const double span = scopeEnd - scopeStart;
    // Rejects an empty or NaN span before the division below, and a loop that at most touches the
    // edge of the view.
    if (!(span > 0.0) || loop.end <= scopeStart || loop.start >= scopeEnd) return;
    // For a view from 10 to 20 at width 800, a loop from 5 to 15 gives a bar from 0 to 400, its
    // start clamped to the left edge.
    const auto x = [&](double t) {
        return static_cast<int32_t>(
            std::lround(std::clamp((t - scopeStart) / span, 0.0, 1.0) * width));
    };
    canvas.fillPixelRect(Rect{x(loop.start), 0, x(loop.end), barHeight}, color);
}
