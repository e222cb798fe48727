/*
 * Draws notes that have started within the scope as shapes placed by pitch and time, larger and
 * brighter the closer their start is to now. paint() settles how many kinds of shape are in use,
 * rebuilds the point lists when that number changes, draws the collected marks in one call and
 * then adds the legend. The marks take their form straight from shapeTable, while the legend
 * points into the lists, so buildShapes() has to come before drawLegend().
 */
#include "render/displays/Shapes.h"

#include "core/Hsl.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "render/displays/DisplayGeometry.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/FrameContext.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"

#include <algorithm>

namespace {

constexpr double MARGIN = 0.2;
// The size of a note starting right now, before aspect scaling; half of MARGIN.
constexpr double MAX_SIZE = 0.1;
constexpr double QUIET_BRIGHTNESS = 0.5;
constexpr double OUTLINE_WIDTH = 1.0;
constexpr int CIRCLE_POINTS = 30;
constexpr int STAR_SEGMENTS = 15;

// A regular polygon of this many corners, or a star of this many points.
struct ShapeKind {
    bool star;
    int n;
};

// The order decides which kinds appear: with three parts only the first three rows are used, the
// circle, the triangle and the three-pointed star.
constexpr ShapeKind shapeTable[Shapes::SHAPE_TABLE_SIZE] = {
    {false, CIRCLE_POINTS},
    {false, 3},
    {true, 3},
    {false, 4},
    {true, 4},
    {false, 5},
    {true, 5},
    {false, 6},
    {true, 6},
    {false, 7},
    {true, 7},
    {true, 8},
};

} // namespace

void Shapes::clearShapes() {
    shapesSounding_.clear();
    shapesQuiet_.clear();
}

bool Shapes::buildShape(int k, std::vector<GlPoint>& sounding, std::vector<GlPoint>& quiet) {
    if (k < 0 || k >= SHAPE_TABLE_SIZE) return false;
    const ShapeKind kind = shapeTable[k];
    if (kind.star) {
        starPolygon(sounding, kind.n, STAR_SEGMENTS, false);
        starPolygon(quiet, kind.n, STAR_SEGMENTS, true);
    } else {
        regularPolygon(sounding, 1.0, kind.n);
        quiet = sounding;
    }
    return true;
}

// Both lists grow together, so one index fits both; a count beyond the table ends at its last row.
void Shapes::buildShapes(int count) {
    clearShapes();
    for (int k = 0; k < count; ++k) {
        std::vector<GlPoint> sounding;
        std::vector<GlPoint> quiet;
        if (!buildShape(k, sounding, quiet)) break;
        shapesSounding_.push_back(std::move(sounding));
        shapesQuiet_.push_back(std::move(quiet));
    }
}

void Shapes::paint(const FrameContext& frame) {
    GraphicsContext& canvas = frame.graphics;
    const double start = frame.scope.scopeStartTime();
    const double now = frame.now;
    // Before the scope start has passed there is no time axis to grow the shapes along.
    if (!pitchTimeFrame_.set(frame, MARGIN, MARGIN, MARGIN, MARGIN, start, now)) return;
    const GlPoint scale = aspectScale(frame.clientWidth, frame.clientHeight);

    const int partModes = std::clamp(frame.parts.countPartsWithNotes(), 1, SHAPE_TABLE_SIZE);
    // With fewer than two parts the shape has no parts to tell apart, so it shows the harmonic
    // index instead and the whole table is needed.
    const int kinds = partModes >= 2 ? partModes : SHAPE_TABLE_SIZE;
    if (kinds != shapeCount()) buildShapes(kinds);

    marks_.clear();
    bool outlined = false;
    for (const KivEvent* e : frame.scope.notes()) {
        if (!e->isNoteOn() || !(start <= e->time && e->time <= now)) continue;
        // A note starting exactly now still counts as quiet, and so does one without an end event.
        const bool sounding = e->time < now && e->other && now <= e->other->time;
        // Parts beyond the number of kinds wrap round: with three kinds, part 4 takes shape 1.
        // drawLegend() uses the same remainder and must agree. Part -1 stays negative here and is
        // skipped below.
        const int k = partModes >= 2 ? e->part % partModes : frame.colors.harmonicIndex(e->pitch);
        // A note without a part (or a bad index) has no shape.
        if (k < 0 || k >= shapeCount()) continue;
        const GlPoint p = pitchTimeFrame_.map(e->pitch, e->time);
        // The note's place between scope start and now. With start 0, now 10 and a note at 4, f is
        // 0.4: size 0.04, lightness 0.4 while sounding and 0.2 when quiet.
        const double f = mapLinear(start, e->time, now, 0.0, 1.0);
        Hsl color = frame.colors.hsl(e, sounding);
        color.setL(sounding ? f : f * QUIET_BRIGHTNESS);

        const double size = f * MAX_SIZE;
        const ShapeKind kind = shapeTable[k];
        const MarkBatch::Shape shape{static_cast<uint8_t>(kind.n), kind.star};
        marks_.push_back(GraphicsContext::mark(
            shape, !sounding, p, {size * scale.x, size * scale.y}, frame.palette.shade(color)));
        outlined = outlined || !sounding;
    }
    // The line settings must be in place before drawMarks, and matter only if some mark is an
    // outline.
    if (outlined) {
        canvas.setLineSmooth(true);
        canvas.setLineWidth(OUTLINE_WIDTH);
    }
    canvas.drawMarks(marks_);
    drawLegend(frame, partModes);
}

void Shapes::drawLegend(const FrameContext& frame, int partModes) {
    if (!DisplayLabels::shown(frame)) return;
    // Each part with notes (or each pitch class) beside its shape, in its colour where the
    // notes are coloured by it; in the top margin, which no shape reaches.
    const bool byPart = frame.view.coloringMode() == ViewManager::ColoringMode::BY_PART;
    std::vector<DisplayLabels::Entry>& entries = legend_;
    if (partModes < 2) {
        // Shapes by harmonic index: each pitch class's name under its shape.
        entries.clear();
        for (int k = 0; k < shapeCount(); ++k)
            entries.push_back({byPart ? frame.palette.lightGrey : frame.colors.onHarmonicColor(k),
                               DisplayLabels::harmonicName(frame, k), &shapesSounding_[k]});
    } else {
        DisplayLabels::partEntries(frame, entries);
        // Moves on only for parts with notes, which relies on partEntries giving one entry for
        // each of them, in part order.
        size_t i = 0;
        for (size_t p = 0; p < frame.parts.size(); ++p) {
            if (frame.parts.getPart(p).noteOn == 0) continue;
            DisplayLabels::Entry& e = entries[i++];
            e.shape = &shapesSounding_[p % static_cast<size_t>(partModes)];
            if (!byPart) e.color = frame.palette.lightGrey;
        }
    }
    DisplayLabels::legendRow(frame, 0.0, 1.0 - DisplayLabels::gap(frame).y, entries);
}
