#include "render/displays/PartWedges.h"

#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/displays/FrameContext.h"
#include "song/KivEvent.h"

#include <array>

void PartWedges::paintNotes(const FrameContext& frame, const Layout& layout) {
    GraphicsContext& canvas = frame.graphics;
    canvas.setBlending(true);
    const double now = layout.now;
    // The wedge's base stands on the now line: the middle of the scope, except while
    // "playview" plays through it.
    const double xNow = layout.x(now);
    for (const KivEvent* e : frame.scope.notes()) {
        if (!e->isNoteOn() || !ScopeManager::isSoundingAt(e, now)) continue;
        const KivEvent* next = nextInPart(e);
        const double s = e->time;
        const double f = plannedEnd(frame, e, now);
        const double n = next ? next->time : f;
        const double x0 = layout.x(s);
        const double xN = layout.x(n);
        const double y0 = layout.rowCentre(e);
        const double yN = next ? layout.rowCentre(next) : y0;
        const double r = layout.radius(xN - x0);
        // Sounding: s < now < f. A next note of the same moment (a chord in the part)
        // leaves no time to travel towards it: the wedge starts on the note's own row.
        const double halfWidth = mapLinear(s, now, f, r, 0.0);
        const double y = n > s ? mapLinear(s, now, n, y0, yN) : y0;
        const std::array<GlPoint, 3> wedge{GlPoint{xNow, y + halfWidth},
                                           GlPoint{xNow, y - halfWidth}, GlPoint{xN, yN}};
        if (!isFinite(wedge[0]) || !isFinite(wedge[1]) || !isFinite(wedge[2])) continue;
        canvas.fillPolygon(wedge, frame.colors.colorRef(e, true), ALPHA);
    }
}
