/*
 * Gathers a translucent disc for each note in view that layout.disc() can place, and hands them to
 * the canvas in one drawMarks call.
 */
#include "render/displays/PartLines.h"

#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/FrameContext.h"
#include "song/KivEvent.h"

void PartLines::paintNotes(const FrameContext& frame, const Layout& layout) {
    GraphicsContext& canvas = frame.graphics;
    canvas.setBlending(true);
    discs_.clear();
    for (const KivEvent* e : frame.scope.notes()) {
        // A note without its other event has no length to size a disc by.
        if (!e->isNoteOn() || !e->other) continue;
        GlPoint centre, radius;
        double r = 0.0;
        if (!layout.disc(e, centre, radius, r)) continue;
        const bool on = ScopeManager::isSoundingAt(e, layout.now);
        discs_.push_back(GraphicsContext::mark(DISC, false, centre, radius,
                                               frame.colors.colorRef(e, on), ALPHA));
    }
    canvas.drawMarks(discs_);
}
