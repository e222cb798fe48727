#include "render/displays/CompassBars.h"

#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "render/displays/Compass.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"
#include "render/displays/TonalityState.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMinRoseRadius = 24.0; // pixels
constexpr double kMaxMargin = 0.5;

} // namespace

void CompassBars::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const GlPoint scale = aspectScale(frame.clientWidth, frame.clientHeight);
    const double now = frame.now;
    const double S = frame.scope.scopeStartTime();

    notes_.clear();
    collectSounding(notes_, frame.scope, now);
    tonality_.estimate(notes_, frame.colors);
    state_.tonalityAngle = tonality_.angle();
    state_.tonalityWeight = tonality_.strength();
    state_.smoothTonality(frame.frameInterval);

    // Without time between the scope start and now nothing has a place.
    if (!pitchTimeFrame_.set(frame, 0.1, 0.2, 0.1, 0.3, S, now)) return;
    // The margins grow where the spokes of the highest and lowest pitches, turned any
    // way, would reach past them; the spokes shorten only if that is not enough.
    {
        const double disc = std::sqrt(127.0) * 0.005;
        const double edgeX = frame.clientWidth > 0 ? 4.0 / frame.clientWidth : 0.0;
        const double edgeY = frame.clientHeight > 0 ? 4.0 / frame.clientHeight : 0.0;
        const auto reach = [](int p) { return p < 127 ? (127.0 - p) / 127.0 * 0.5 : 0.0; };
        const double top = reach(pitchTimeFrame_.maxPitch) * scale.y + disc * scale.y + edgeY;
        const double low = reach(pitchTimeFrame_.minPitch);
        const double bottom = low * scale.y + disc * scale.y + edgeY;
        const double right = low * scale.x + disc * scale.x + edgeX;
        const double topMargin = std::clamp(top, 0.1, kMaxMargin);
        // The lowest pitch's bar lies a row below it: the bottom margin holds that row
        // too, however few pitches the rows are shared by.
        const int span = pitchTimeFrame_.maxPitch - pitchTimeFrame_.minPitch;
        const double range = span > 0 ? span : 2; // one pitch is widened a step each way
        const double yTop = 1.0 - topMargin;
        const double lowest = (-1.0 + edgeY + yTop / range) / (1.0 + 1.0 / range);
        const double bottomMargin = std::clamp(std::max(bottom, lowest + 1.0), 0.3, kMaxMargin);
        pitchTimeFrame_.set(frame, 0.1, std::clamp(right, 0.2, kMaxMargin), topMargin, bottomMargin,
                            S, now);
    }
    const double spoke = spokeLength(frame);
    const double rowStep = pitchTimeFrame_.map(65, now).y - pitchTimeFrame_.map(64, now).y;
    double extra = (frame.view.noteHeight() - 1.0) * rowStep * 0.5;
    if (!(extra > 0.0)) extra = 0.0;

    const ScopeManager::List& notes = frame.scope.notes();
    const auto played = [now](const KivEvent* e) {
        return e->isNoteOn() && e->other && e->time < now;
    };
    if (extra > 0.0) {
        // Taller bars reach into the rows beside them: every bar is drawn whole, in order.
        for (const KivEvent* e : notes) {
            if (!played(e)) continue;
            const GlPoint p0 = pitchTimeFrame_.map(e->pitch, std::max(e->time, S));
            const GlPoint p1 = pitchTimeFrame_.map(e->pitch, std::min(e->other->time, now));
            canvas.fillRect(GlRect{p0.x, p0.y + extra, p1.x, p0.y - rowStep - extra},
                            frame.colors.colorRef(e, ScopeManager::isSoundingAt(e, now)));
        }
    } else {
        // Bars keep to their rows: as in the piano roll, the pieces no later bar covers,
        // as pixel columns of one image.
        const int top = pitchTimeFrame_.maxPitch;
        image_.begin(canvas.viewportWidth(), top - pitchTimeFrame_.minPitch + 1);
        for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
            const KivEvent* e = *it;
            if (!played(e)) continue;
            const double x0 = pitchTimeFrame_.map(e->pitch, std::max(e->time, S)).x;
            const double x1 = pitchTimeFrame_.map(e->pitch, std::min(e->other->time, now)).x;
            image_.addBehind(top - e->pitch, x0, x1,
                             frame.colors.colorRef(e, ScopeManager::isSoundingAt(e, now)));
        }
        image_.draw(canvas, pitchTimeFrame_.map(top, now).y, rowStep);
    }

    canvas.setSmoothLines(2.0);
    const auto& contributions = tonality_.contributions();
    const auto tipOf = [&](const GlPoint& base, const Tonality::Contribution& c) {
        const GlPoint r = state_.rotateToTonality(c.x, c.y);
        return GlPoint{base.x + r.x * spoke * scale.x, base.y + r.y * spoke * scale.y};
    };
    marks_.select(notes_);
    for (uint32_t i : marks_.spokes()) {
        const GlPoint base = pitchTimeFrame_.map(notes_[i].pitch, now);
        canvas.lineColor(base, tipOf(base, contributions[i]),
                         frame.colors.offHarmonicColor(static_cast<int>(contributions[i].htclass)));
    }
    for (uint32_t i : marks_.discs()) {
        const GlPoint base = pitchTimeFrame_.map(notes_[i].pitch, now);
        const double radius = std::sqrt(notes_[i].weight) * 0.005;
        drawCircle(canvas, CircleMode::Filled, tipOf(base, contributions[i]),
                   GlPoint{scale.x * radius, scale.y * radius},
                   frame.colors.offHarmonicColor(static_cast<int>(contributions[i].htclass)));
    }
    drawLabels(frame);
}

double CompassBars::spokeLength(const FrameContext& frame) const {
    // Half the compass's size, unless a spoke of some pitch in view could then reach
    // past an edge, turned whichever way: the spokes of all shorten together to fit.
    const GlPoint scale = aspectScale(frame.clientWidth, frame.clientHeight);
    const double disc = std::sqrt(127.0) * 0.005;
    const double edgeX = frame.clientWidth > 0 ? 4.0 / frame.clientWidth : 0.0;
    const double edgeY = frame.clientHeight > 0 ? 4.0 / frame.clientHeight : 0.0;
    const double x = pitchTimeFrame_.map(0, frame.now).x;
    double length = 0.5;
    for (int p = pitchTimeFrame_.minPitch; p <= pitchTimeFrame_.maxPitch; ++p) {
        const double reach = p < 127 ? (127.0 - p) / 127.0 : 0.0;
        if (reach <= 0.0) continue;
        const double y = pitchTimeFrame_.map(p, frame.now).y;
        const double roomX = (1.0 - edgeX - x) / scale.x - disc;
        const double roomUp = (1.0 - edgeY - y) / scale.y - disc;
        const double roomDown = (y + 1.0 - edgeY) / scale.y - disc;
        length = std::min(length, std::min({roomX, roomUp, roomDown}) / reach);
    }
    return std::max(length, 0.0);
}

void CompassBars::drawLabels(const FrameContext& frame) {
    // Without notes there is nothing to estimate or to name.
    if (!DisplayLabels::shown(frame) || frame.song.getHighestPitch() < frame.song.getLowestPitch())
        return;
    Compass::keyName(frame, state_, keyName_);
    DisplayLabels::caption(frame, DisplayLabels::Corner::TopLeft, keyName_);
    // The compass's names, turned as its spokes are, in the free band under the bars:
    // the name at the bottom is the one the estimate points at. Left out where the band
    // is too low for twelve names to stand apart.
    const double ring = DisplayLabels::ringRoom(frame);
    const double band = (pitchTimeFrame_.yBottom + 1.0) * 0.5 * frame.clientHeight;
    const double radius = band * 0.5 - ring * 0.5;
    if (radius < kMinRoseRadius) return;
    const double offset = radius + ring * 0.5;
    const GlPoint centre{-1.0 + offset * 2.0 / frame.clientWidth,
                         -1.0 + offset * 2.0 / frame.clientHeight};
    const double step = std::numbers::pi / 6.0;
    const double shown = state_.shownAngle;
    DisplayLabels::pitchClassRing(
        frame, centre, radius - ring * 0.5 + DisplayLabels::EDGE_GAP,
        [&](int h) { return std::numbers::pi / 2.0 + h * step + shown; }, 0);
}
