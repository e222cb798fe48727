#include "render/displays/BarImage.h"

#include "render/GraphicsContext.h"

#include <algorithm>
#include <cmath>

void BarImage::begin(int width, int rows) {
    width_ = std::max(width, 0);
    rows_ = std::max(rows, 0);
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(rows_);
    // Grows only: a frame of the same size or smaller allocates nothing.
    if (pixels_.size() < size) pixels_.resize(size);
    std::fill_n(pixels_.begin(), size, 0u);
    if (cover_.size() < static_cast<size_t>(rows_)) {
        cover_.resize(static_cast<size_t>(rows_));
        for (VisibleSpans& row : cover_)
            row.reserve(64);
    }
    for (int r = 0; r < rows_; ++r)
        cover_[static_cast<size_t>(r)].clear();
}

void BarImage::addBehind(int row, double x0, double x1, COLORREF color) {
    if (row < 0 || row >= rows_ || width_ == 0) return;
    const uint32_t pixel = GraphicsContext::rowPixel(color);
    cover_[static_cast<size_t>(row)].addBehind(std::min(x0, x1), std::max(x0, x1),
                                               [&](double a, double b) { fill(row, a, b, pixel); });
}

void BarImage::fill(int row, double x0, double x1, uint32_t pixel) {
    // Column c is filled when its centre, (c + 0.5) pixels from the left edge, lies in
    // [x0, x1): the columns from ceil(x0 - 0.5) up to ceil(x1 - 0.5).
    const double half = 0.5 * width_;
    const auto column = [&](double x) {
        const double c = std::ceil((x + 1.0) * half - 0.5);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(width_)));
    };
    const int c0 = column(x0);
    const int c1 = column(x1);
    if (c1 <= c0) return;
    uint32_t* line = pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_);
    std::fill(line + c0, line + c1, pixel);
}

void BarImage::draw(GraphicsContext& canvas, double top, double rowHeight) const {
    if (rows_ == 0 || width_ == 0) return;
    canvas.drawRowImage(top, rowHeight, width_, rows_, pixels_.data());
}
