#include "render/displays/PartDisplay.h"

#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/FrameContext.h"
#include "render/displays/PartNames.h"
#include "render/displays/PianoRoll.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"

#include <algorithm>
#include <cmath>

double PartDisplay::Layout::rowCentre(const KivEvent* e) const {
    // pitchTop is the pitch of the topmost row, whose centre lies half a row below y = 1; a pitch
    // one lower lies 1.5 rows below.
    return 1.0 - (pitchTop - e->pitch) * rowHeight - rowHeight * 0.5;
}

GlPoint PartDisplay::Layout::point(const KivEvent* e) const {
    return {x(e->time), rowCentre(e)};
}

// The square root keeps long notes from swamping the view, and the half row gives even the
// shortest a visible disc: an extent of 0.25 with rows of 0.1 gives (0.5 + 0.05) * 0.2 = 0.11.
double PartDisplay::Layout::radius(double extent) const {
    // An extent below 0 comes only from a note that ends before it starts.
    return (std::sqrt(std::max(extent, 0.0)) + rowHeight * 0.5) * DISC_FACTOR;
}

const KivEvent* PartDisplay::nextInPart(const KivEvent* e) const {
    auto found =
        std::lower_bound(next_.begin(), next_.end(), e,
                         [](const auto& link, const KivEvent* key) { return link.first < key; });
    return found != next_.end() && found->first == e ? found->second : nullptr;
}

bool PartDisplay::Layout::disc(const KivEvent* e, GlPoint& centre, GlPoint& scaledRadius,
                               double& r) const {
    const double x0 = x(e->time);
    // Reads e->other unchecked: the caller must have made sure that the note has its end.
    r = radius(x(e->other->time) - x0);
    centre = {x0, rowCentre(e)};
    scaledRadius = {scale.x * r, scale.y * r};
    return isFinite(centre) && isFinite(scaledRadius);
}

bool PartDisplay::isFinite(GlPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double PartDisplay::plannedEnd(const FrameContext& frame, const KivEvent* e, double now) {
    return frame.song.isHeld(e) ? now + (now - e->time) : e->other->time;
}

void PartDisplay::paint(const FrameContext& frame) {
    const ScopeManager& scope = frame.scope;
    Layout layout;
    layout.scale = aspectScale(frame.clientWidth, frame.clientHeight);
    const double H = 2.0 - frame.keyboardHeightFraction;
    const double W = 2.0;
    layout.pitchTop = scope.maxPitch() + 1.0;
    const double pitchBottom = scope.minPitch() - 1.0;
    const double rows = layout.pitchTop - pitchBottom + 1.0;
    layout.start = scope.scopeStartTime();
    layout.end = scope.scopeEndTime();
    layout.xPerSecond = W / (layout.end - layout.start);
    layout.mid = (layout.start + layout.end) * 0.5;
    layout.now = frame.now;

    // A song without notes has no pitch range (highest below lowest), and a scope without
    // width no time axis: there is nothing to place, only the now line.
    const bool placeable = rows > 0 && layout.end > layout.start &&
                           std::isfinite(layout.xPerSecond) && std::isfinite(layout.mid);
    if (placeable) {
        layout.rowHeight = H / rows;
        // The discs of long notes on the top and bottom rows are taller than the empty
        // row beside them: the rows draw together by what they would reach past the
        // edge (pitchTop moves up by that, so every row's formula holds).
        const double margin = discOverflow(frame, layout);
        const double topPitch = layout.pitchTop;
        if (margin > 0.0) {
            layout.rowHeight = (H - 2.0 * margin) / rows;
            layout.pitchTop = topPitch + margin / layout.rowHeight;
        }
        frame.extents.pitchTop = topPitch;
        frame.extents.yTop = (margin + layout.rowHeight * 0.5) * 0.5;
        frame.extents.pitchBottom = pitchBottom;
        frame.extents.yBottom = (H - margin - layout.rowHeight * 0.5) * 0.5;
    }
    if (frame.view.showNowLine())
        PianoRoll::drawNowLine(frame, layout.now, frame.keyboardHeightFraction);
    if (!placeable) return;
    PianoRoll::drawStartLines(frame, layout.now, layout.start, layout.mid, layout.xPerSecond,
                              layout.pitchTop, layout.rowHeight);
    drawLines(frame, layout);
    paintNotes(frame, layout);
    PianoRoll::drawLabels(frame, layout.start, layout.end, layout.pitchTop, layout.rowHeight, true);
}

double PartDisplay::discOverflow(const FrameContext& frame, const Layout& layout) const {
    const double H = 2.0 - frame.keyboardHeightFraction;
    const double edge = frame.clientHeight > 0 ? 4.0 / frame.clientHeight : 0.0;
    double over = 0.0;
    for (const KivEvent* e : frame.scope.notes()) {
        if (!e->isNoteOn() || !e->other) continue;
        const double r =
            layout.radius(layout.x(e->other->time) - layout.x(e->time)) * layout.scale.y;
        const double y = layout.rowCentre(e);
        if (!std::isfinite(r) || !std::isfinite(y)) continue;
        over = std::max({over, y + r + edge - 1.0, 1.0 - H - (y - r - edge)});
    }
    // Never more than a quarter of the height each way.
    return std::min(over, H * 0.25);
}

void PartDisplay::drawLines(const FrameContext& frame, const Layout& layout) {
    GraphicsContext& canvas = frame.graphics;
    // Smoothed lines blend their edges: set here, not left over from the last frame's notes.
    canvas.setBlending(true);
    canvas.setLineSmooth(true);
    canvas.setLineWidth(lineWidth_);

    const size_t parts = frame.parts.size();
    previous_.assign(parts, nullptr);
    if (joins_.size() < parts) joins_.resize(parts);
    for (size_t p = 0; p < parts; ++p)
        joins_[p].clear();
    next_.clear();
    lines_.clear();

    for (const KivEvent* e : frame.scope.notes()) {
        if (!e->isNoteOn() || e->part < 0 || static_cast<size_t>(e->part) >= parts) continue;
        const KivEvent*& q = previous_[static_cast<size_t>(e->part)];
        // Drums are no melody: their notes keep their marks, joined to nothing (and with
        // no next note to glide or point to).
        if (q && !PartNames::isPercussion(frame.parts, static_cast<size_t>(e->part))) {
            // The rest from q's end to e's start; overlapping notes give a negative rest.
            const bool joined =
                !breakAtRests_ || (q->other && e->time - q->other->time < REST_THRESHOLD);
            if (joined) joins_[static_cast<size_t>(e->part)].emplace_back(q, e);
            next_.emplace_back(q, e);
        }
        q = e;
    }
    std::sort(next_.begin(), next_.end());

    for (size_t p = 0; p < parts; ++p)
        for (const auto& [q, e] : joins_[p]) {
            const GlPoint a = layout.point(q);
            const GlPoint b = layout.point(e);
            if (isFinite(a) && isFinite(b))
                lines_.push_back(
                    GraphicsContext::lineSegment(a, b, frame.colors.colorRef(e, false)));
        }
    // Dense parts join the same rows again and again: where their lines pile up, one is
    // drawn for each pair of pixels and colour.
    distinct_.keepNewest(lines_, frame.clientWidth, frame.clientHeight);
    canvas.drawLines(lines_);
}
