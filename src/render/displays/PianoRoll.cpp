// The piano roll (display type 0): a bar per note in view, time left to right with now in
// the middle, one row per semitone, bars in their "on" colour while they sound.

#include "ui/MainWindow.h"

#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>
#include <vector>

void MainWindow::paintPianoRoll() {
    const double kh = keyboardHeightFraction;
    const double S = scopeManager.scopeStartTime();
    const double E = scopeManager.scopeEndTime();
    const double now = midiRun.currentTime();

    if (viewManager.showNowLine()) drawNowLine(now, kh);

    // One empty row above and one below the pitch range. A song without notes has an
    // empty range (highest below lowest): no rows, nothing to draw in them.
    const double A = 2.0 - kh;
    const double pitchTop = scopeManager.maxPitch() + 1.0;
    const double pitchBottom = scopeManager.minPitch() - 1.0;
    const double rows = pitchTop - pitchBottom + 1.0;
    if (!(rows > 0)) return;
    const double rowH = A / rows;

    const double span = E - S;
    const double mid = (S + E) * 0.5;

    displayExtents.pitchTop = pitchTop;
    displayExtents.yTop = rowH * 0.25;
    displayExtents.pitchBottom = pitchBottom;
    displayExtents.yBottom = (A - rowH * 0.5) * 0.5;

    // A note height below one row (only a song file can set it) is drawn as one row.
    double extra = (viewManager.noteHeight() - 1.0) * rowH * 0.5;
    if (!(extra > 0)) extra = 0;

    // A scope without width (notes in the store before the scope was set) has no time
    // axis to place anything on.
    if (!(span > 0)) return;
    const double xScale = 2.0 / span;
    drawStartLines(now, S, mid, xScale, pitchTop, rowH);

    GlRect hoverRect;
    bool hoverDrawn = false;
    for (KivEvent* note : scopeManager.notes()) {
        if (!note->other) continue;
        const double x0 = (std::max(note->time, S) - mid) * xScale;
        const double x1 = (std::min(note->other->time, E) - mid) * xScale;
        const double rowTop = 1.0 - (pitchTop - note->pitch) * rowH;
        const GlRect bar{x0, rowTop + extra, x1, rowTop - rowH - extra};
        graphics.fillRect(bar, colorManager.colorRef(note, ScopeManager::isSoundingAt(note, now)));
        if (note == hover.note) {
            hoverRect = bar;
            hoverDrawn = true;
        }
    }

    // The outline marks the note under the pointer only while the user can act on it.
    if (hoverDrawn && hover.distance == 0.0 && modeManager.get() == 0) {
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(1.0f);
        graphics.frameRect(hoverRect, colorWhite);
    }
}

void MainWindow::drawNowLine(double now, double kh) {
    const double S = scopeManager.scopeStartTime();
    const double E = scopeManager.scopeEndTime();
    double x = 0.0;
    if (kivData.size() > 0 && E > S) x = mapLinear(S, now, E, -1.0, 1.0);
    graphics.setColor(colorGrey);
    const int mode = modeManager.get();
    // In the modes that show the keyboard strip the line stops at its top.
    const double bottom = (mode == 0 || mode == 9) ? kh - 1.0 : -1.0;
    graphics.line(GlPoint{x, bottom}, GlPoint{x, 1.0});
}

void MainWindow::drawStartLines(double now, double S, double mid, double xScale, double pitchTop,
                                double rowH) {
    const int lines = viewManager.startLines();
    if (lines == 0) return;
    graphics.setSmoothLines(1.5);
    const COLORREF foreground = colorManager.foregroundColor();

    if (lines == 1) {
        // Local: each note start of a part, but the part's last in view, gets a stroke
        // spanning it and its neighbours in the part. One pass keeps, per part, the
        // previous note and the one before it.
        static std::vector<std::pair<KivEvent*, KivEvent*>> previous; // window thread
        previous.assign(partManager.size(), {nullptr, nullptr});
        for (KivEvent* n : scopeManager.notes()) {
            if (!n->isNoteOn() || !(n->time > S)) continue;
            if (n->part < 0 || static_cast<size_t>(n->part) >= previous.size()) continue;
            auto& [a, b] = previous[static_cast<size_t>(n->part)];
            if (!b) {
                a = b = n;
                continue;
            }
            const int low = std::min({int(a->pitch), int(b->pitch), int(n->pitch)}) - 2;
            const int high = std::max({int(a->pitch), int(b->pitch), int(n->pitch)}) + 2;
            const double x = (b->time - mid) * xScale;
            graphics.lineColor(GlPoint{x, 1.0 - (pitchTop - low) * rowH},
                               GlPoint{x, 1.0 - (pitchTop - high) * rowH}, foreground);
            a = b;
            b = n;
        }
        return;
    }
    if (lines == 2) {
        // Global: a full-height line at every note start, bright while the note sounds.
        for (KivEvent* n : scopeManager.notes()) {
            if (!n->isNoteOn() || !(n->time > S)) continue;
            const double x = (n->time - mid) * xScale;
            graphics.lineColor(GlPoint{x, -1.0}, GlPoint{x, 1.0},
                               ScopeManager::isSoundingAt(n, now) ? foreground : colorGrey);
        }
    }
}
