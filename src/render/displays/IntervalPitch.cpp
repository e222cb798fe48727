#include "render/displays/IntervalPitch.h"

#include "core/Hsl.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/ScopeManager.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"
#include "render/displays/IntervalColor.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include <algorithm>

namespace {

constexpr double kMaxHalfHeight = 0.2;

} // namespace

void IntervalPitch::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const ScopeManager& scope = frame.scope;

    // One row per pitch of the song; a song without notes has none.
    const int rows = int(frame.song.getHighestPitch()) - int(frame.song.getLowestPitch()) + 1;
    if (rows <= 0) return;
    const double cell = 2.0 / rows;
    // Half-diagonals that make the diamond square on the screen.
    const GlPoint scale = aspectScale(frame.clientWidth, frame.clientHeight);
    // A song of few pitches has tall diamonds: they shrink to a fifth of the height, and
    // the top and bottom margins grow to hold them, so none is cut by the edge.
    const double shrink = std::min(1.0, kMaxHalfHeight / (scale.y * cell));
    const double halfX = scale.x * cell * shrink;
    const double halfY = scale.y * cell * shrink;
    const double edge = frame.clientHeight > 0 ? 4.0 / frame.clientHeight : 0.0;
    const double margin = std::max(0.1, halfY + edge);
    // The newest diamonds stand at the right margin's edge: it grows to hold them.
    const double rightMargin =
        std::max(0.1, halfX + (frame.clientWidth > 0 ? 4.0 / frame.clientWidth : 0.0));

    const double S = scope.scopeStartTime();
    const double now = frame.now;
    // Now not after the scope start (the first frame of a play view): no time axis.
    if (!frame_.set(frame, halfX, rightMargin, margin, margin, S, now)) return;

    // The scope list runs in start order: nothing after now is drawn.
    sounding_.clear();
    for (const KivEvent* note : scope.notes()) {
        if (!(note->time < now)) break;
        if (note->other && note->other->time >= now) sounding_.push_back(note);
    }

    canvas.setSmoothLines(2.0);
    const ColorManager& colors = frame.colors;
    for (size_t i = 0; i < sounding_.size(); ++i) {
        const KivEvent* a = sounding_[i];
        const GlPoint pa = frame_.map(a->pitch, a->time);
        const int ha = colors.harmonicIndex(a->pitch);
        for (size_t j = i + 1; j < sounding_.size(); ++j) {
            const KivEvent* b = sounding_[j];
            if (auto color = intervalColor(ha, colors.harmonicIndex(b->pitch)))
                canvas.lineColor(pa, frame_.map(b->pitch, b->time), *color);
        }
    }

    // Over the lines.
    for (const KivEvent* note : scope.notes()) {
        const double t = note->time;
        if (!(t < now)) break;
        if (!note->other || t < S) continue;
        const GlPoint p = frame_.map(note->pitch, t);
        const COLORREF color = frame.palette.greyLevel(mapLinear(S, t, now, 0.0, 1.0));
        const GlPoint top{p.x, p.y + halfY}, right{p.x + halfX, p.y};
        const GlPoint bottom{p.x, p.y - halfY}, left{p.x - halfX, p.y};
        if (note->other->time > now)
            canvas.fillQuad(top, right, bottom, left, color);
        else
            canvas.frameQuad(top, right, bottom, left, color);
    }
    drawLabels(frame);
}

void IntervalPitch::drawLabels(const FrameContext& frame) {
    if (!DisplayLabels::shown(frame)) return;
    GraphicsContext& canvas = frame.graphics;
    const auto rowCentre = [&](int p) { return frame_.map(p, frame_.tA).y; };
    DisplayLabels::octaveNames(frame, frame_.minPitch, frame_.maxPitch, rowCentre);
    DisplayLabels::timeMarks(frame, frame_.tLeftEdge, frame_.tRightEdge);
    // Right of the octave names, below the times.
    const GlPoint inset{canvas.labelSize("C\u266F8").x, canvas.labelSize("0").y};
    DisplayLabels::legend(frame, DisplayLabels::Corner::TopLeft, DisplayLabels::intervalEntries(),
                          inset);
}
