#include "render/displays/PianoRoll.h"

#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"

#include <algorithm>
#include <utility>
#include <vector>

void PianoRoll::paint(const FrameContext& frame) {
    const ScopeManager& scope = frame.scope;
    GraphicsContext& canvas = frame.graphics;
    DisplayExtents& displayExtents = frame.extents;
    const double kh = frame.keyboardHeightFraction;
    const double S = scope.scopeStartTime();
    const double E = scope.scopeEndTime();
    const double now = frame.now;

    if (frame.view.showNowLine()) drawNowLine(frame, now, kh);

    // One empty row above and one below the pitch range. A song without notes has an
    // empty range (highest below lowest): no rows, nothing to draw in them.
    const double A = 2.0 - kh;
    const double pitchTop = scope.maxPitch() + 1.0;
    const double pitchBottom = scope.minPitch() - 1.0;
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
    double extra = (frame.view.noteHeight() - 1.0) * rowH * 0.5;
    if (!(extra > 0)) extra = 0;

    // A scope without width (notes in the store before the scope was set) has no time
    // axis to place anything on.
    if (!(span > 0)) return;
    const double xScale = 2.0 / span;
    drawStartLines(frame, now, S, mid, xScale, pitchTop, rowH);

    GlRect hoverRect;
    bool hoverDrawn = false;
    auto barOf = [&](const KivEvent* note) {
        const double x0 = (std::max(note->time, S) - mid) * xScale;
        const double x1 = (std::min(note->other->time, E) - mid) * xScale;
        const double rowTop = 1.0 - (pitchTop - note->pitch) * rowH;
        return GlRect{x0, rowTop + extra, x1, rowTop - rowH - extra};
    };
    const ScopeManager::List& notes = scope.notes();
    if (extra > 0) {
        // Taller bars reach into the rows beside them: every bar is drawn whole, in order.
        for (const KivEvent* note : notes) {
            if (!note->other) continue;
            const GlRect bar = barOf(note);
            canvas.fillRect(bar,
                            frame.colors.colorRef(note, ScopeManager::isSoundingAt(note, now)));
            if (note == frame.hover.note) {
                hoverRect = bar;
                hoverDrawn = true;
            }
        }
    } else {
        // Bars keep to their rows, and a later bar of a row covers an earlier one: walking
        // back from the last, only the pieces no later bar covers are kept, as whole
        // pixel columns of one image. In a dense song most pieces are narrower than a
        // pixel, and the rasteriser's time would go with the bars, not with the pixels.
        const int first = static_cast<int>(pitchTop);
        image_.begin(canvas.viewportWidth(), static_cast<int>(rows));
        // The notes and their ends lie all over the store: they are asked for ahead of
        // use, the note some steps before its end, so that the walk does not wait on
        // memory at every note.
        constexpr int kNoteAhead = 16;
        constexpr int kEndAhead = 8;
        auto noteAhead = notes.rbegin();
        auto endAhead = notes.rbegin();
        for (int i = 0; i < kNoteAhead && noteAhead != notes.rend(); ++i, ++noteAhead)
            if (i == kEndAhead) endAhead = noteAhead;
        for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
            if (noteAhead != notes.rend()) __builtin_prefetch(*noteAhead++);
            if (endAhead != notes.rend()) __builtin_prefetch((*endAhead++)->other);
            const KivEvent* note = *it;
            if (!note->other) continue;
            const GlRect bar = barOf(note);
            if (note == frame.hover.note) {
                hoverRect = bar;
                hoverDrawn = true;
            }
            image_.addBehind(first - note->pitch, bar.x0, bar.x1,
                             frame.colors.colorRef(note, ScopeManager::isSoundingAt(note, now)));
        }
        image_.draw(canvas, 1.0, rowH);
    }

    // The outline marks the note under the pointer only while the user can act on it.
    if (hoverDrawn && frame.hover.distance == 0.0 && frame.mode == ModeManager::COMMAND) {
        canvas.setLineSmooth(true);
        canvas.setLineWidth(1.0);
        canvas.frameRect(hoverRect, frame.palette.white);
    }
    drawLabels(frame, S, E, pitchTop, rowH,
               frame.view.coloringMode() == ViewManager::ColoringMode::BY_PART, &partEntries_);
}

void PianoRoll::drawLabels(const FrameContext& frame, double S, double E, double pitchTop,
                           double rowH, bool parts, std::vector<DisplayLabels::Entry>* kept) {
    if (!DisplayLabels::shown(frame)) return;
    const auto rowCentre = [&](int p) { return 1.0 - (pitchTop - p) * rowH - rowH * 0.5; };
    DisplayLabels::octaveNames(frame, frame.scope.minPitch(), frame.scope.maxPitch(), rowCentre);
    // Live play records on the wall clock: its times would only run along the top while
    // nothing is played.
    if (!frame.isLive()) DisplayLabels::timeMarks(frame, S, E);
    if (parts) {
        std::vector<DisplayLabels::Entry> local;
        std::vector<DisplayLabels::Entry>& entries = kept ? *kept : local;
        DisplayLabels::partEntries(frame, entries);
        // Below the row of times.
        const double line = frame.graphics.labelSize("0").y;
        DisplayLabels::legend(frame, DisplayLabels::Corner::TopRight, entries, {0.0, line});
    }
}

void PianoRoll::drawNowLine(const FrameContext& frame, double now, double kh) {
    GraphicsContext& canvas = frame.graphics;
    const double S = frame.scope.scopeStartTime();
    const double E = frame.scope.scopeEndTime();
    double x = 0.0;
    if (frame.song.size() > 0 && E > S) x = mapLinear(S, now, E, -1.0, 1.0);
    canvas.setColor(frame.palette.grey);
    const ModeManager::Mode mode = frame.mode;
    // In the modes that show the keyboard strip the line stops at its top.
    const double bottom =
        (mode == ModeManager::COMMAND || mode == ModeManager::LIVEPLAYPAUSE) ? kh - 1.0 : -1.0;
    canvas.line(GlPoint{x, bottom}, GlPoint{x, 1.0});
}

void PianoRoll::drawStartLines(const FrameContext& frame, double now, double S, double mid,
                               double xScale, double pitchTop, double rowH) {
    GraphicsContext& canvas = frame.graphics;
    using Lines = ViewManager::StartLines;
    const Lines lines = frame.view.startLines();
    if (lines == Lines::NONE) return;
    canvas.setSmoothLines(1.5);
    const COLORREF foreground = frame.colors.foregroundColor();

    if (lines == Lines::LOCAL) {
        // Local: each note start of a part, but the part's last in view, gets a stroke
        // spanning it and its neighbours in the part. One pass keeps, per part, the
        // previous note and the one before it. Local to the call: a video export draws
        // on its own thread while the window paints.
        std::vector<std::pair<const KivEvent*, const KivEvent*>> previous(frame.parts.size(),
                                                                          {nullptr, nullptr});
        for (const KivEvent* n : frame.scope.notes()) {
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
            canvas.lineColor(GlPoint{x, 1.0 - (pitchTop - low) * rowH},
                             GlPoint{x, 1.0 - (pitchTop - high) * rowH}, foreground);
            a = b;
            b = n;
        }
        return;
    }
    if (lines == Lines::GLOBAL) {
        // Global: a full-height line at every note start, bright while the note sounds.
        for (const KivEvent* n : frame.scope.notes()) {
            if (!n->isNoteOn() || !(n->time > S)) continue;
            const double x = (n->time - mid) * xScale;
            canvas.lineColor(GlPoint{x, -1.0}, GlPoint{x, 1.0},
                             ScopeManager::isSoundingAt(n, now) ? foreground : frame.palette.grey);
        }
    }
}
