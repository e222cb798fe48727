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
#include <cmath>
#include <cstddef>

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

    canvas.setSmoothLines(LINE_WIDTH);
    mergePoints(frame);
    chooseLines(frame);
    // The kept rows run from the newest point back: drawn the other way, so that the
    // lines of newer notes lie over those of older ones.
    segments_.clear();
    for (size_t row = rowEnds_.size(); row-- > 0;) {
        const size_t begin = row == 0 ? 0 : rowEnds_[row - 1];
        for (size_t k = begin; k < rowEnds_[row]; ++k)
            segments_.push_back(
                GraphicsContext::lineSegment(lines_[k].a, lines_[k].b, lines_[k].color));
    }
    canvas.drawLines(segments_);

    // Over the lines.
    marks_.clear();
    for (const KivEvent* note : scope.notes()) {
        const double t = note->time;
        if (!(t < now)) break;
        if (!note->other || t < S) continue;
        const GlPoint p = frame_.map(note->pitch, t);
        const COLORREF color = frame.palette.greyLevel(mapLinear(S, t, now, 0.0, 1.0));
        constexpr MarkBatch::Shape kDiamond{4, false};
        marks_.push_back(
            GraphicsContext::mark(kDiamond, !(note->other->time > now), p, {halfX, halfY}, color));
    }
    canvas.drawMarks(marks_);
    drawLabels(frame);
}

void IntervalPitch::mergePoints(const FrameContext& frame) {
    // Notes of one pitch that start in one pixel column are one point: its place is the
    // latest note's. The list runs in start order, so a column's notes come together.
    points_.clear();
    const double columns = 0.5 * frame.clientWidth;
    long column = 0;
    size_t columnStart = 0;
    for (const KivEvent* note : sounding_) {
        const GlPoint p = frame_.map(note->pitch, note->time);
        const long x = std::lround((p.x + 1.0) * columns);
        if (points_.empty() || x != column) {
            column = x;
            columnStart = points_.size();
        }
        auto same =
            std::find_if(points_.begin() + static_cast<std::ptrdiff_t>(columnStart), points_.end(),
                         [&](const Point& q) { return q.pitch == note->pitch; });
        if (same != points_.end())
            same->at = p;
        else
            points_.push_back({p, note->pitch, frame.colors.harmonicIndex(note->pitch)});
    }
}

void IntervalPitch::chooseLines(const FrameContext& frame) {
    // From the newest point back, each point's lines to the newer ones, while their pixels
    // stay within what the box around the points can show a few times over: where the
    // notes sounding now crowd into a narrow band of time, the whole window's area would
    // let their lines cover that band many times over. A box smaller than a quarter of the
    // window counts as that quarter, so that the few lines of a chord, all in one column,
    // are never taken for a crowd.
    lines_.clear();
    rowEnds_.clear();
    if (points_.empty()) return;
    const double halfWidth = 0.5 * frame.clientWidth, halfHeight = 0.5 * frame.clientHeight;
    GlPoint low = points_.front().at, high = low;
    for (const Point& p : points_) {
        low = {std::min(low.x, p.at.x), std::min(low.y, p.at.y)};
        high = {std::max(high.x, p.at.x), std::max(high.y, p.at.y)};
    }
    const double window = static_cast<double>(frame.clientWidth) * frame.clientHeight;
    const double box = ((high.x - low.x) * halfWidth + LINE_WIDTH + 1.0) *
                       ((high.y - low.y) * halfHeight + LINE_WIDTH + 1.0);
    const double budget = FILL_BUDGET * std::clamp(box, MIN_BOX * window, window);
    double area = 0.0;
    for (size_t i = points_.size(); i-- > 0;) {
        const Point& a = points_[i];
        const size_t rowBegin = lines_.size();
        double rowArea = 0.0;
        for (size_t j = i + 1; j < points_.size(); ++j) {
            const Point& b = points_[j];
            const auto color = intervalColor(a.harmonic, b.harmonic);
            if (!color) continue;
            const double length =
                std::hypot((b.at.x - a.at.x) * halfWidth, (b.at.y - a.at.y) * halfHeight);
            rowArea += (length + 1.0) * (LINE_WIDTH + 1.0);
            lines_.push_back({a.at, b.at, *color});
        }
        if (area + rowArea > budget) {
            lines_.resize(rowBegin);
            break;
        }
        area += rowArea;
        rowEnds_.push_back(lines_.size());
    }
    // The number of lines kept wavers from frame to frame by a row or two: room for
    // twice as many once they come near the end of what there is spares growing on every
    // new high.
    if (4 * lines_.capacity() < 5 * lines_.size()) {
        lines_.reserve(2 * lines_.size());
        segments_.reserve(2 * lines_.size());
    }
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
