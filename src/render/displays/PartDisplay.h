#pragma once

#include "render/GraphicsContext.h"
#include "render/displays/Display.h"
#include "render/displays/DistinctLines.h"

#include <utility>
#include <vector>

struct KivEvent;

// What the part displays (sequence, motion, trajectory) share: the notes in view laid out
// as on the piano roll, and each part drawn as a line through its successive notes. The
// line pass links every note-on to the part's following one in view (nextInPart), which
// the note passes of the motion and trajectory displays follow; the links are the
// display's own, made afresh each frame.
class PartDisplay : public Display {
public:
    static constexpr double REST_THRESHOLD = 0.8; // seconds; a longer rest breaks a line
    static constexpr double DISC_FACTOR = 0.2;
    // A note's disc: the circle of 30 points every display draws.
    static constexpr MarkBatch::Shape DISC{30, false};

    void paint(const FrameContext& frame) final;

    // The note-on of e's part that followed e in the last frame's view, or null.
    const KivEvent* nextInPart(const KivEvent* e) const;

protected:
    // The mapping of one frame: now in the middle of the scope, one row per pitch.
    struct Layout {
        GlPoint scale; // multiplies radii only, so that discs stay round
        double pitchTop = 0.0;
        double rowHeight = 0.0;
        double start = 0.0;
        double end = 0.0;
        double mid = 0.0;
        double xPerSecond = 0.0;
        double now = 0.0;

        double x(double t) const { return (t - mid) * xPerSecond; }
        double rowCentre(const KivEvent* e) const;
        GlPoint point(const KivEvent* e) const;
        // The disc radius of a note spanning `extent` display units, before the scale.
        double radius(double extent) const;
        // The disc of note-on e at its start, its radius scaled; false when either is not
        // finite (nothing to draw).
        bool disc(const KivEvent* e, GlPoint& centre, GlPoint& scaledRadius, double& r) const;
    };

    PartDisplay(double lineWidth, bool breakAtRests)
        : lineWidth_(lineWidth), breakAtRests_(breakAtRests) {}

    virtual void paintNotes(const FrameContext& frame, const Layout& layout) = 0;

    static bool isFinite(GlPoint p);
    // The end of note-on e that the motion and trajectory plan with at now: a key still
    // held in live play has no end yet, so its note counts as half played.
    static double plannedEnd(const FrameContext& frame, const KivEvent* e, double now);

private:
    // How far, in display units, a disc of the notes in view would reach past the top
    // or the bottom edge (with a few pixels to spare), with the rows as laid out.
    double discOverflow(const FrameContext& frame, const Layout& layout) const;
    void drawLines(const FrameContext& frame, const Layout& layout);

    double lineWidth_;
    bool breakAtRests_;
    // One walk of the scope serves every part; the joins are then drawn part by part,
    // in the order a walk per part would draw them.
    std::vector<const KivEvent*> previous_;
    std::vector<std::vector<std::pair<const KivEvent*, const KivEvent*>>> joins_;
    // (note-on, the next of its part) for this frame, sorted by the first for lookup.
    std::vector<std::pair<const KivEvent*, const KivEvent*>> next_;
    std::vector<MarkBatch::Segment> lines_; // kept to spare an allocation per frame
    DistinctLines distinct_;
};
