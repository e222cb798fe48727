#include "render/displays/PartLines.h"

#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/FrameContext.h"
#include "song/KivEvent.h"

void PartLines::paintNotes(const FrameContext& frame, const Layout& layout) {
    GraphicsContext& canvas = frame.graphics;
    canvas.setBlending(true);
    for (const KivEvent* e : frame.scope.notes()) {
        if (!e->isNoteOn() || !e->other) continue;
        const double x0 = layout.x(e->time);
        const double r = layout.radius(layout.x(e->other->time) - x0);
        const GlPoint centre{x0, layout.rowCentre(e)};
        const GlPoint radius{layout.scale.x * r, layout.scale.y * r};
        if (!isFinite(centre) || !isFinite(radius)) continue;
        const bool on = ScopeManager::isSoundingAt(e, layout.now);
        drawCircle(canvas, CircleMode::Filled, centre, radius, frame.colors.colorRef(e, on), ALPHA);
    }
}
