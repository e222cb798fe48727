/*
 * Builds a short text from the playback speed and loop, and paints the loop's share of the visible
 * time as a thin bar. Both work from their arguments alone and keep no state.
 */
#include "render/TransportStatus.h"

#include "platform/Messages.h"
#include "render/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int barHeight = 4;

} // namespace

std::string TransportStatus::text(int speedPercent, const PlayLoop& loop) {
    std::string text;
    char part[64];
    if (speedPercent != 100) {
        std::snprintf(part, sizeof part, "Speed %d%%", speedPercent);
        text = part;
    }
    if (loop.active()) {
        // Whole hundredths, so no locale can put a comma into the seconds.
        const long from = std::lround(loop.start * 100.0), to = std::lround(loop.end * 100.0);
        std::snprintf(part, sizeof part, "Loop %ld.%02ld-%ld.%02ld", from / 100, from % 100,
                      to / 100, to % 100);
        if (!text.empty()) text += "  ";
        text += part;
    }
    return text;
}

void TransportStatus::drawLoopBar(GraphicsContext& canvas, int width, const PlayLoop& loop,
                                  double scopeStart, double scopeEnd, std::uint32_t color) {
    const double span = scopeEnd - scopeStart;
    // Written as !(span > 0.0) so that a NaN span is refused too, and x never divides by zero.
    if (!loop.active() || !(span > 0.0) || loop.end <= scopeStart || loop.start >= scopeEnd) return;
    // With 10 to 20 s in view and a width of 800, a loop from 8 to 15 s runs from 0 to 400: the
    // part before the view is clamped to its edge.
    const auto x = [&](double t) {
        return static_cast<int32_t>(
            std::lround(std::clamp((t - scopeStart) / span, 0.0, 1.0) * width));
    };
    canvas.fillPixelRect(Rect{x(loop.start), 0, x(loop.end), barHeight}, color);
}
