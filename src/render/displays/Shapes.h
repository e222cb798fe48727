#pragma once

#include "render/GraphicsContext.h"
#include "render/displays/Display.h"
#include "render/displays/DisplayLabels.h"
#include "render/displays/PitchTimeFrame.h"

#include <vector>

// The shapes display (type 4): every note of the scope begun by now is a small shape,
// time running from the scope start at the left to now at the right, pitch upwards. The
// shape tells the note's part (or, with fewer than two parts with notes, its harmonic
// index); it grows and brightens towards now, filled while it sounds. The shapes are
// drawn as marks (MarkBatch) in one call.
class Shapes : public Display {
public:
    // The kinds of shape there are; with more parts than this they repeat.
    static constexpr int SHAPE_TABLE_SIZE = 12;

    void paint(const FrameContext& frame) override;

    void clearShapes();
    // The number of shape kinds built, 0 before the first frame.
    int shapeCount() const { return static_cast<int>(shapesSounding_.size()); }

private:
    // Builds entry k of the shape table in both forms; false for an index beyond it.
    static bool buildShape(int k, std::vector<GlPoint>& sounding, std::vector<GlPoint>& quiet);
    void buildShapes(int count);
    void drawLegend(const FrameContext& frame, int partModes);

    // Unit-size outlines by shape kind: as filled (a fan around the first point) and as
    // a line loop. Always the same length.
    std::vector<std::vector<GlPoint>> shapesSounding_;
    std::vector<std::vector<GlPoint>> shapesQuiet_;
    PitchTimeFrame pitchTimeFrame_;
    std::vector<MarkBatch::Mark> marks_;       // kept to spare an allocation per frame
    std::vector<DisplayLabels::Entry> legend_; // and the legend's
};
