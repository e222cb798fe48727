#pragma once

#include "render/GraphicsContext.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

struct FrameContext;

// The names, numbers and legends the displays draw over their pictures, all in the
// context's label font and in the palette's light grey (which contrasts with any
// background). Each is drawn only while the view settings show labels.
class DisplayLabels {
public:
    struct Entry {
        COLORREF color;
        std::string text;
        // Drawn as this unit-size outline, filled from its first point, instead of a square.
        const std::vector<GlPoint>* shape = nullptr;
    };
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

    static bool shown(const FrameContext& frame);
    static COLORREF textColor(const FrameContext& frame);
    // The gap kept between labels and the window's edge, in pixels.
    static constexpr int EDGE_GAP = 4;

    // The interval colours of the interval lines, by what the interval is.
    static const std::vector<Entry>& intervalEntries();
    // The parts that have notes, in their "on" colours, under their names.
    static std::vector<Entry> partEntries(const FrameContext& frame);
    // The same into a list kept from frame to frame, which then allocates only when it
    // grows.
    static void partEntries(const FrameContext& frame, std::vector<Entry>& entries);

    // A column of colour swatches with their names in a corner, `inset` (normalised units)
    // in from its two edges; returns the box it took.
    static GlRect legend(const FrameContext& frame, Corner corner, std::span<const Entry> entries,
                         GlPoint inset = {});
    // The same laid out in rows, each centred on x, the first with its top at `top`;
    // entries go on to the next row below when a row is as wide as the window.
    static GlRect legendRow(const FrameContext& frame, double x, double top,
                            std::span<const Entry> entries);
    // One line of text in a corner; returns its box.
    static GlRect caption(const FrameContext& frame, Corner corner, const std::string& text,
                          GlPoint inset = {});

    // The name of each C from low to high at the left edge (x = left), beside the
    // centre of its row (rowCentre gives a pitch's y). Octaves are skipped where rows are
    // too close for the names to stand apart.
    static void octaveNames(const FrameContext& frame, int low, int high,
                            const std::function<double(int)>& rowCentre, double left = -1.0);
    // Song times along the top (their tops at y = top) for a time axis that runs from
    // tLeft at x = -1 to tRight at x = 1, at a step that keeps them apart; from x0 on.
    // A song with bars is measured in bars.
    static void timeMarks(const FrameContext& frame, double tLeft, double tRight, double top = 1.0,
                          double x0 = -1.0);
    // The same as bar numbers (from 1) at the starts of the song's bars, thinned to every
    // 2nd, 4th, 8th ... bar where they would crowd.
    static void barNumbers(const FrameContext& frame, double tLeft, double tRight, double top = 1.0,
                           double x0 = -1.0);
    // The twelve pitch-class names around a circle of radius radiusPx (pixels) about
    // centre, harmonic index k's just outside it at angle angleOf(k) (radians clockwise
    // from the top), its box touching the circle gap pixels out.
    static void pitchClassRing(const FrameContext& frame, GlPoint centre, double radiusPx,
                               const std::function<double(int)>& angleOf, int gapPx = EDGE_GAP);
    // The room, in pixels, the ring's names take beyond the circle (gap, widest name, gap
    // to the window's edge).
    static double ringRoom(const FrameContext& frame);
    // The names of the pitch classes ring at their harmonic indexes, as the tonic spells
    // them.
    static std::string harmonicName(const FrameContext& frame, int harmonicIndex);

    // One gap in normalised units, across and up.
    static GlPoint gap(const FrameContext& frame);
};
