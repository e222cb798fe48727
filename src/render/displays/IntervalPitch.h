#pragma once

#include "platform/gl/MarkBatch.h"
#include "render/displays/Display.h"
#include "render/displays/PitchTimeFrame.h"

#include <vector>

struct KivEvent;

// The interval and pitch display (display type 3): each note that began between the scope
// start and now is a diamond placed by start time and pitch, brighter the more recent,
// filled while it sounds and outlined after; every two notes sounding now are joined from
// start to start in the colour of their interval. Where the lines would cover the box
// around those notes several times over, only those of the newest notes are drawn.
class IntervalPitch : public Display {
public:
    static constexpr double LINE_WIDTH = 2.0;
    // The pixels of line drawn at most, in boxes full of the box around the points...
    static constexpr double FILL_BUDGET = 3.0;
    // ...which counts as at least this share of the window.
    static constexpr double MIN_BOX = 0.25;

    void paint(const FrameContext& frame) override;

private:
    struct Point {
        GlPoint at;
        int pitch;
        int harmonic;
    };
    struct Line {
        GlPoint a, b;
        COLORREF color;
    };

    // The sounding notes as points, those of one pitch in one pixel column merged.
    void mergePoints(const FrameContext& frame);
    // The lines between the points, row by row from the newest point back, within the
    // budget.
    void chooseLines(const FrameContext& frame);
    void drawLabels(const FrameContext& frame);

    PitchTimeFrame frame_;
    // Kept to spare an allocation per frame.
    std::vector<const KivEvent*> sounding_;
    std::vector<MarkBatch::Mark> marks_;
    std::vector<Point> points_;
    std::vector<Line> lines_;
    std::vector<size_t> rowEnds_; // of each point's lines in lines_, newest point first
    std::vector<MarkBatch::Segment> segments_; // the kept lines in the order drawn
};
