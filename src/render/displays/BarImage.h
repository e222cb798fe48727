#pragma once

#include "render/displays/VisibleSpans.h"

#include <cstdint>
#include <vector>

class GraphicsContext;

using COLORREF = std::uint32_t;

// Bars that keep to rows of one height, drawn as one image with a pixel per column of the
// window. A bar is cut to the pieces no later bar covers and each piece to the columns
// whose centres it holds, as the rasteriser would fill them: the picture is the one every
// bar drawn whole gives, at a cost bounded by the window's pixels, not by the bars.
class BarImage {
public:
    // Starts a picture of `rows` rows across `width` columns.
    void begin(int width, int rows);
    // A bar in `row` (0 at the top) from x0 to x1 (normalised, in either order); bars are
    // given from the last drawn to the first. Rows outside the picture are left out.
    void addBehind(int row, double x0, double x1, COLORREF color);
    // Draws the rows, row r from top - r * rowHeight down to rowHeight below that.
    void draw(GraphicsContext& canvas, double top, double rowHeight) const;

private:
    void fill(int row, double x0, double x1, uint32_t pixel);

    int width_ = 0;
    int rows_ = 0;
    std::vector<uint32_t> pixels_;    // rows_ by width_, kept from frame to frame
    std::vector<VisibleSpans> cover_; // of each row
};
