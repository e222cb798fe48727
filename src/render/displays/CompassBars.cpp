/*
 * Draws the notes of the scope as bars ending at the present, then a compass spoke with a disc for
 * each sounding note. The sounding notes first update the tonality state shared with other
 * displays; the pitch and time frame then places the bars, and the same frame gives the spokes
 * their starting points.
 */
#include "render/displays/CompassBars.h"

#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/FrameContext.h"
#include "render/displays/TonalityState.h"
#include "song/KivEvent.h"

#include <algorithm>
#include <cmath>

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
    // Done before the early return below, so the shared smoothing moves on even in a frame that
    // draws nothing.
    state_.smoothTonality(frame.frameInterval);

    // Without time between the scope start and now nothing has a place.
    if (!pitchTimeFrame_.set(frame, 0.1, 0.2, 0.1, 0.3, S, now)) return;
    // The height of one semitone row, taken from two neighbouring pitches.
    const double rowStep = pitchTimeFrame_.map(65, now).y - pitchTimeFrame_.map(64, now).y;
    // Half of the added height goes on each side of the row: with a note height of 3 and a row of
    // 0.02, extra is 0.02 and the bar is 0.06 high. Heights below 1 are drawn as 1.
    double extra = (frame.view.noteHeight() - 1.0) * rowStep * 0.5;
    if (!(extra > 0.0)) extra = 0.0;

    for (const KivEvent* e : frame.scope.notes()) {
        // Without its partner event a note has no end to draw to, and one that starts at now or
        // later has no width yet.
        if (!e->isNoteOn() || !e->other || !(e->time < now)) continue;
        // Bars are cut to the visible stretch: with S = 4 and now = 6, a note from 2 to 9 is drawn
        // from 4 to 6.
        const GlPoint p0 = pitchTimeFrame_.map(e->pitch, std::max(e->time, S));
        const GlPoint p1 = pitchTimeFrame_.map(e->pitch, std::min(e->other->time, now));
        canvas.fillRect(GlRect{p0.x, p0.y + extra, p1.x, p0.y - rowStep - extra},
                        frame.colors.colorRef(e, ScopeManager::isSoundingAt(e, now)));
    }

    canvas.setSmoothLines(2.0);
    const auto& contributions = tonality_.contributions();
    const auto tipOf = [&](const GlPoint& base, const Tonality::Contribution& c) {
        const GlPoint r = state_.rotateToTonality(c.x, c.y);
        return GlPoint{base.x + r.x * 0.5 * scale.x, base.y + r.y * 0.5 * scale.y};
    };
    // Contribution i is taken to belong to notes_[i], so notes_ must stay as it was when estimate
    // read it.
    for (size_t i = 0; i < contributions.size(); ++i) {
        const GlPoint base = pitchTimeFrame_.map(notes_[i].pitch, now);
        canvas.lineColor(base, tipOf(base, contributions[i]),
                         frame.colors.offHarmonicColor(static_cast<int>(contributions[i].htclass)));
    }
    // Discs come after all the spokes, so that a neighbouring spoke does not cross them.
    for (size_t i = 0; i < contributions.size(); ++i) {
        const GlPoint base = pitchTimeFrame_.map(notes_[i].pitch, now);
        const double radius = std::sqrt(notes_[i].weight) * 0.005;
        drawCircle(canvas, CircleMode::Filled, tipOf(base, contributions[i]),
                   GlPoint{scale.x * radius, scale.y * radius},
                   frame.colors.offHarmonicColor(static_cast<int>(contributions[i].htclass)));
    }
}
