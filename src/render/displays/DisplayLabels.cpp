/*
 * Measures, places and draws the text laid over the displays: legends, captions, octave names,
 * time or bar marks and rings of pitch names. Positions run from -1 to 1 with y upwards, so a
 * whole window side is 2 units; pixel gaps and text sizes are brought into those units before
 * anything is placed. The drawing methods do not ask whether labels are shown: that is for the
 * caller to test first. Legends and captions return the box they took, top before bottom, so that
 * other things can be set beside them.
 */
#include "render/displays/DisplayLabels.h"

#include "render/ColorManager.h"
#include "render/ViewManager.h"
#include "render/displays/FrameContext.h"
#include "render/displays/IntervalColor.h"
#include "render/displays/PartNames.h"
#include "render/displays/PitchNames.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

using Align = GraphicsContext::Align;

// The swatch is a square this fraction of the line height, and as far from its name.
constexpr double kSwatch = 0.7;

bool isTop(DisplayLabels::Corner c) {
    return c == DisplayLabels::Corner::TopLeft || c == DisplayLabels::Corner::TopRight;
}

bool isLeft(DisplayLabels::Corner c) {
    return c == DisplayLabels::Corner::TopLeft || c == DisplayLabels::Corner::BottomLeft;
}

// m:ss, or m:ss.s for a step below a second.
std::string songTime(double t, bool tenths) {
    // The sign is taken off first and written in front, since the whole minutes of -0.5 would be 0
    // and lose it. -75 gives "-1:15", and 65.5 with tenths gives "1:05.5".
    const bool negative = t < 0;
    const double a = std::fabs(t);
    const int minutes = static_cast<int>(a / 60.0);
    const double seconds = a - minutes * 60.0;
    char text[32];
    if (tenths)
        std::snprintf(text, sizeof text, "%s%d:%04.1f", negative ? "-" : "", minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%s%d:%02d", negative ? "-" : "", minutes,
                      static_cast<int>(std::lround(seconds)) % 60);
    return text;
}

// Shape points are offsets from the centre in units of half, so a shape within the unit circle
// fills the same box as the plain rectangle. Fewer than three points enclose no area, and the
// rectangle is drawn instead.
void swatch(GraphicsContext& canvas, const DisplayLabels::Entry& e, GlPoint centre, GlPoint half) {
    if (!e.shape || e.shape->size() < 3) {
        canvas.fillRect(
            GlRect{centre.x - half.x, centre.y + half.y, centre.x + half.x, centre.y - half.y},
            e.color);
        return;
    }
    // On the stack: a legend of shapes is drawn every frame.
    std::array<GlPoint, 256> room;
    std::vector<GlPoint> more; // for a shape of more points than that
    const size_t n = e.shape->size();
    if (n > room.size()) more.resize(n);
    // The span only refers to room or more: both must outlive the fillFan call, and more must not
    // be resized after this.
    const std::span<GlPoint> points(n > room.size() ? more.data() : room.data(), n);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {centre.x + (*e.shape)[i].x * half.x, centre.y + (*e.shape)[i].y * half.y};
    canvas.fillFan(points, e.color);
}

} // namespace

bool DisplayLabels::shown(const FrameContext& frame) {
    return frame.view.showLabels();
}

COLORREF DisplayLabels::textColor(const FrameContext& frame) {
    return frame.palette.lightGrey;
}

GlPoint DisplayLabels::gap(const FrameContext& frame) {
    return frame.graphics.pixelSizeToGl(Size{EDGE_GAP, EDGE_GAP});
}

const std::vector<DisplayLabels::Entry>& DisplayLabels::intervalEntries() {
    // By fifths between the two notes: 1 a fifth or fourth, 2 a second or seventh, 3 a
    // third or sixth, 5 a semitone (or major seventh), 6 the tritone.
    const auto color = [](int fifths) { return intervalColor(0, fifths).value_or(0); };
    // Built at the first call and returned by reference ever after, so the colours are fixed from
    // then on.
    static const std::vector<Entry> entries = {{color(1), "fifth, fourth"},
                                               {color(2), "second, seventh"},
                                               {color(3), "third, sixth"},
                                               {color(5), "semitone"},
                                               {color(6), "tritone"}};
    return entries;
}

// Allocates a new list at each call; to label every frame, keep a list and use the overload that
// fills it.
std::vector<DisplayLabels::Entry> DisplayLabels::partEntries(const FrameContext& frame) {
    std::vector<Entry> entries;
    partEntries(frame, entries);
    return entries;
}

// Overwrites the entries already there, adds more as needed and cuts off the rest at the end:
// three parts written into a list of five reuse three entries and drop two.
void DisplayLabels::partEntries(const FrameContext& frame, std::vector<Entry>& entries) {
    size_t count = 0;
    for (size_t p = 0; p < frame.parts.size(); ++p) {
        if (frame.parts.getPart(p).noteOn == 0) continue;
        if (count == entries.size()) entries.emplace_back();
        Entry& e = entries[count++];
        // The colour goes by the part's own index, not by its place in the list, so parts left out
        // do not shift the colours of those after them.
        e.color = frame.colors.onPartColor(static_cast<int>(p));
        // Assigned into the kept string, whose room is used again.
        e.text.assign(PartNames::name(frame.parts, p));
        // A reused entry may still point to a shape from an earlier use.
        e.shape = nullptr;
    }
    entries.resize(count);
}

GlRect DisplayLabels::legend(const FrameContext& frame, Corner corner,
                             std::span<const Entry> entries, GlPoint inset) {
    GraphicsContext& canvas = frame.graphics;
    if (entries.empty()) return {};
    const GlPoint g = gap(frame);
    // A capital and a letter with a descender stand for the line height, so the lines are evenly
    // spaced whatever the entries' texts.
    const GlPoint line = canvas.labelSize("Ag");
    // The height is a fraction of the window's height, so it is rescaled to give as many pixels
    // across. In a window of 800 by 400 with line.y 0.1, the swatch is 0.07 high and 0.035 wide:
    // 14 pixels both ways.
    const double swatchX = line.y * kSwatch * canvas.viewportHeight() / canvas.viewportWidth();
    const double swatchY = line.y * kSwatch;
    double width = 0.0;
    for (const Entry& e : entries)
        width = std::max(width, canvas.labelSize(e.text).x);
    // One swatch width for the swatch and one for the space before the name.
    width += swatchX * 2.0;
    // As many lines as fit in the window's height, the last telling how many more.
    const int room = std::max(1, static_cast<int>((2.0 - 2.0 * g.y - inset.y) / line.y));
    // When not all fit, one line is given up for the count. With room for 19 lines, 30 entries
    // show 18 and "+12 more"; with room for one line, just the count is shown.
    const size_t shownCount = entries.size() <= static_cast<size_t>(room)
                                  ? entries.size()
                                  : static_cast<size_t>(room - 1);
    const size_t lines = shownCount + (shownCount < entries.size() ? 1 : 0);
    const double height = line.y * static_cast<double>(lines);
    const double left = isLeft(corner) ? -1.0 + g.x + inset.x : 1.0 - g.x - inset.x - width;
    // Lines are laid downwards from top, so in a bottom corner top depends on the height, and the
    // number of lines has to be settled before this.
    const double top = isTop(corner) ? 1.0 - g.y - inset.y : -1.0 + g.y + inset.y + height;
    const COLORREF text = textColor(frame);
    for (size_t i = 0; i < shownCount; ++i) {
        const double y = top - line.y * static_cast<double>(i);
        const double mid = y - line.y * 0.5;
        swatch(canvas, entries[i], {left + swatchX * 0.5, mid}, {swatchX * 0.5, swatchY * 0.5});
        canvas.drawLabelText({left + swatchX * 2.0, y}, entries[i].text, text);
    }
    if (shownCount < entries.size()) {
        std::string more = "+";
        more += std::to_string(entries.size() - shownCount);
        more += " more";
        canvas.drawLabelText({left, top - line.y * static_cast<double>(shownCount)}, more, text);
    }
    return {left, top, left + width, top - height};
}

// Here x is the middle of the row, not its left edge: every line of entries is centred on it, and
// top is the upper edge of the first.
GlRect DisplayLabels::legendRow(const FrameContext& frame, double x, double top,
                                std::span<const Entry> entries) {
    GraphicsContext& canvas = frame.graphics;
    if (entries.empty()) return {};
    const GlPoint line = canvas.labelSize("Ag");
    const double swatchX = line.y * kSwatch * canvas.viewportHeight() / canvas.viewportWidth();
    const double swatchY = line.y * kSwatch;
    const double spacing = swatchX * 2.0;
    const double room = 2.0 - 4.0 * gap(frame).x;
    const auto widthOf = [&](const Entry& e) { return swatchX * 2.0 + canvas.labelSize(e.text).x; };
    // Entries fill a line as far as the window's width allows, then the next line below.
    const COLORREF text = textColor(frame);
    double y = top;
    // Starts with no width at x and is widened by each line, so it ends as wide as the widest.
    GlRect box{x, top, x, top};
    for (size_t first = 0; first < entries.size();) {
        // The first entry of a line is taken without a test: one wider than the window still gets
        // its own line, and the outer loop moves on each time.
        double width = widthOf(entries[first]);
        size_t end = first + 1;
        // With room 1.9, spacing 0.1 and entries 0.6 wide, two make 1.3 and a third would make
        // 2.0, so each line takes two.
        while (end < entries.size() && width + spacing + widthOf(entries[end]) <= room)
            width += spacing + widthOf(entries[end++]);
        double left = x - width * 0.5;
        box.x0 = std::min(box.x0, left);
        box.x1 = std::max(box.x1, left + width);
        const double mid = y - line.y * 0.5;
        for (size_t i = first; i < end; ++i) {
            swatch(canvas, entries[i], {left + swatchX * 0.5, mid}, {swatchX * 0.5, swatchY * 0.5});
            canvas.drawLabelText({left + swatchX * 2.0, y}, entries[i].text, text);
            left += widthOf(entries[i]) + spacing;
        }
        y -= line.y;
        first = end;
    }
    // y has already stepped below the last line, so it is the lower edge.
    box.y1 = y;
    return box;
}

GlRect DisplayLabels::caption(const FrameContext& frame, Corner corner, const std::string& text,
                              GlPoint inset) {
    GraphicsContext& canvas = frame.graphics;
    const GlPoint g = gap(frame);
    const GlPoint size = canvas.labelSize(text);
    const double left = isLeft(corner) ? -1.0 + g.x + inset.x : 1.0 - g.x - inset.x - size.x;
    // The text hangs down from top, so in a bottom corner its own height is added to keep it above
    // the gap and the inset.
    const double top = isTop(corner) ? 1.0 - g.y - inset.y : -1.0 + g.y + inset.y + size.y;
    canvas.drawLabelText({left, top}, text, textColor(frame));
    return {left, top, left + size.x, top - size.y};
}

void DisplayLabels::octaveNames(const FrameContext& frame, int low, int high,
                                const std::function<double(int)>& rowCentre, double left) {
    GraphicsContext& canvas = frame.graphics;
    const double lineHeight = canvas.labelSize("C4").y;
    // One octave is measured and taken for all, so rowCentre has to space its rows evenly. The
    // absolute value lets rows run either way.
    const double octave = std::fabs(rowCentre(72) - rowCentre(60));
    // Every octave when the names fit between them, else every second or fourth.
    int every = 1;
    // With octaves 0.05 apart and a line height of 0.08, names need 0.096: one octave is too
    // little, two give 0.10, so every second C is named. Doubling ends at 8 whether or not the
    // names fit.
    while (every < 8 && octave * every < lineHeight * 1.2)
        every *= 2;
    const GlPoint g = gap(frame);
    const int tonic = frame.colors.tonic();
    // Rounds low up to the next C: 21 gives 24, and 24 stays 24.
    for (int c = (std::max(low, 0) + 11) / 12 * 12; c <= high && c < 128; c += 12) {
        // Tested on the octave's number, not counted from low, so the same Cs keep their names
        // when the range shifts.
        if ((c / 12) % every != 0) continue;
        const double y = rowCentre(c);
        // A name that would reach past the top or bottom edge is left out.
        if (y + lineHeight * 0.5 > 1.0 - g.y || y - lineHeight * 0.5 < -1.0 + g.y) continue;
        canvas.drawLabelText({left + g.x, y}, PitchNames::pitch(c, tonic), textColor(frame),
                             Align::Start, Align::Centre);
    }
}

void DisplayLabels::timeMarks(const FrameContext& frame, double tLeft, double tRight, double top,
                              double x0) {
    GraphicsContext& canvas = frame.graphics;
    // Written as a negated comparison so that a NaN also ends here; infinite times would give no
    // usable step.
    if (!(tRight > tLeft) || !std::isfinite(tLeft) || !std::isfinite(tRight)) return;
    // A song with bar starts is marked in bars, and seconds serve only where it has none.
    if (!frame.song.barStarts().empty()) {
        barNumbers(frame, tLeft, tRight, top, x0);
        return;
    }
    // Seconds per unit of x: a window of 20 s across its 2 units gives 10.
    const double perUnit = (tRight - tLeft) / 2.0;
    // Marks at least this far apart: a label's width and as much again.
    const double minApart = canvas.labelSize("00:00.0").x * 1.6 * perUnit;
    static constexpr double steps[] = {0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600};
    // The longest step stands when no listed one is wide enough. With 10 s per unit and a label
    // 0.1 wide, minApart is 1.6 s and the step becomes 2 s.
    double step = steps[std::size(steps) - 1];
    for (double s : steps)
        if (s >= minApart) {
            step = s;
            break;
        }
    const bool tenths = step < 1.0;
    const GlPoint g = gap(frame);
    // Counted in whole steps; a window holds a few dozen at most.
    const auto first = static_cast<long long>(std::ceil(tLeft / step));
    // Marks fall on multiples of the step, not at offsets from the left edge, so they travel with
    // the music: from 7.3 s in steps of 2 the first is at 8 s. Multiplying k afresh keeps rounding
    // errors from adding up, and the limit of 200 bounds the loop.
    for (long long k = first; k * step <= tRight && k - first < 200; ++k) {
        const double t = static_cast<double>(k) * step;
        const double x = -1.0 + (t - tLeft) / perUnit;
        const std::string text = songTime(t, tenths);
        const double half = canvas.labelSize(text).x * 0.5;
        // Whole labels only, clear of the edges.
        if (x - half < std::max(-1.0 + g.x, x0) || x + half > 1.0 - g.x) continue;
        canvas.drawLabelText({x, top - g.y}, text, textColor(frame), Align::Centre, Align::Start);
    }
}

void DisplayLabels::barNumbers(const FrameContext& frame, double tLeft, double tRight, double top,
                               double x0) {
    GraphicsContext& canvas = frame.graphics;
    const std::vector<double>& bars = frame.song.barStarts();
    const double perUnit = (tRight - tLeft) / 2.0;
    const auto xOf = [&](size_t bar) { return -1.0 + (bars[bar] - tLeft) / perUnit; };
    // The searches need the bar starts in ascending order. begin is the first bar at or after
    // tLeft and end is one past the last at or before tRight, both counted from 0.
    const auto begin = size_t(std::lower_bound(bars.begin(), bars.end(), tLeft) - bars.begin());
    const auto end = size_t(std::upper_bound(bars.begin(), bars.end(), tRight) - bars.begin());
    if (begin >= end) return;
    // Numbers at least this far apart: the widest one's width and half as much again.
    const double minApart = canvas.labelSize(std::to_string(end)).x * 1.5;
    // Every step-th bar (1, 1 + step, ...), step a power of two: the smallest that keeps
    // every two numbers drawn apart. Starting from what the window's width allows keeps
    // the search short however many bars are in view.
    // (Without a font the numbers have no width: then every bar fits.)
    const auto fits =
        static_cast<size_t>(std::clamp(2.0 / minApart, 1.0, static_cast<double>(bars.size())));
    size_t step = 1;
    // With 400 bars in view and room for 20 numbers the quotient is 20, so the search starts from
    // 32 instead of 1.
    while (step < (end - begin) / fits)
        step *= 2;
    // Rounds begin up to a multiple of s, so the choice of bars hangs on the song and not on the
    // window: for begin 5 and s 4 it is index 8, shown as 9, in the series 1, 5, 9.
    const auto firstOf = [&](size_t s) { return (begin + s - 1) / s * s; };
    const auto apart = [&](size_t s) {
        // Each neighbouring pair is measured, because bars can differ in length and an average
        // could let two numbers collide. With a single number in view there is no pair, and the
        // step passes.
        for (size_t bar = firstOf(s); bar + s < end; bar += s)
            if (xOf(bar + s) - xOf(bar) < minApart) return false;
        return true;
    };
    while (step < bars.size() && !apart(step))
        step *= 2;
    const GlPoint g = gap(frame);
    for (size_t bar = firstOf(step); bar < end; bar += step) {
        const double x = xOf(bar);
        const std::string text = std::to_string(bar + 1);
        const double half = canvas.labelSize(text).x * 0.5;
        // Whole labels only, clear of the edges.
        if (x - half < std::max(-1.0 + g.x, x0) || x + half > 1.0 - g.x) continue;
        canvas.drawLabelText({x, top - g.y}, text, textColor(frame), Align::Centre, Align::Start);
    }
}

// The tonic is used twice: to find which pitch class stands at the index, and then to spell it.
std::string DisplayLabels::harmonicName(const FrameContext& frame, int harmonicIndex) {
    const int tonic = frame.colors.tonic();
    return PitchNames::pitchClass(PitchNames::pitchClassOfHarmonic(harmonicIndex, tonic), tonic);
}

double DisplayLabels::ringRoom(const FrameContext& frame) {
    // In pixels. All twelve names are measured because the ring turns and any of them may come to
    // the side where its width counts; the height of a line is the least it can be.
    int widest = frame.graphics.labelExtent("C").cy;
    for (int k = 0; k < 12; ++k)
        widest = std::max(widest, frame.graphics.labelExtent(harmonicName(frame, k)).cx);
    return 2.0 * EDGE_GAP + widest;
}

void DisplayLabels::pitchClassRing(const FrameContext& frame, GlPoint centre, double radiusPx,
                                   const std::function<double(int)>& angleOf, int gapPx) {
    GraphicsContext& canvas = frame.graphics;
    const double w = canvas.viewportWidth(), h = canvas.viewportHeight();
    for (int k = 0; k < 12; ++k) {
        const std::string name = harmonicName(frame, k);
        const Size e = canvas.labelExtent(name);
        const double a = angleOf(k);
        // The angle runs clockwise from the top, so the sine gives x and the cosine y.
        const double s = std::sin(a), c = std::cos(a);
        // Far enough out that the box, not only its centre, clears the circle.
        const double d = radiusPx + gapPx + std::fabs(s) * e.cx * 0.5 + std::fabs(c) * e.cy * 0.5;
        // d is in pixels and is converted separately for each axis, which keeps the ring round in
        // a window of any proportions.
        canvas.drawLabelText({centre.x + s * d * 2.0 / w, centre.y + c * d * 2.0 / h}, name,
                             textColor(frame), Align::Centre, Align::Centre);
    }
}
