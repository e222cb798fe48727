#include "render/displays/PartBalls.h"

#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/FrameContext.h"
#include "song/KivEvent.h"

void PartBalls::paintNotes(const FrameContext& frame, const Layout& layout) {
    GraphicsContext& canvas = frame.graphics;
    canvas.setBlending(true);
    const double now = layout.now;
    // The now line: the middle of the scope, except while "playview" plays through it.
    const double xNow = layout.x(now);
    rings_.clear();
    discs_.clear();
    for (const KivEvent* e : frame.scope.notes()) {
        if (!e->isNoteOn() || !e->other) continue;
        GlPoint centre, radius;
        double r = 0.0;
        if (!layout.disc(e, centre, radius, r)) continue;
        const bool on = ScopeManager::isSoundingAt(e, now);
        const COLORREF color = frame.colors.colorRef(e, on);
        if (e->time < now)
            rings_.push_back(GraphicsContext::mark(DISC, true, centre, radius, color, ALPHA));
        else
            discs_.push_back(GraphicsContext::mark(DISC, false, centre, radius, color, ALPHA));
        if (!on) continue;

        // A sounding note ends strictly after it starts, so neither map divides by zero.
        const double end = plannedEnd(frame, e, now);
        double y = centre.y;
        if (const KivEvent* next = nextInPart(e))
            y = mapLinear(e->time, now, end, centre.y, layout.rowCentre(next));
        const double rBall = mapLinear(e->time, now, end, r, 0.0);
        const GlPoint ball{xNow, y};
        const GlPoint ballRadius{layout.scale.x * rBall, layout.scale.y * rBall};
        if (isFinite(ball) && isFinite(ballRadius))
            discs_.push_back(GraphicsContext::mark(DISC, false, ball, ballRadius, color, ALPHA));
    }
    // The rings lie behind the now line and the discs ahead of it; the balls on it are
    // drawn over the rings of their notes, in their order among the discs. Apart, the
    // discs take the fast way (MarkBatch).
    canvas.drawMarks(rings_);
    canvas.drawMarks(discs_);
}
