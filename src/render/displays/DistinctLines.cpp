#include "render/displays/DistinctLines.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The pixel a coordinate lies in, in 16 bits: lines reaching past the window's edge by
// more than a window share pixels only with lines that reach as far.
uint64_t pixel(float v, int size) {
    const auto p = static_cast<long>(std::floor((static_cast<double>(v) + 1.0) * 0.5 * size));
    return static_cast<uint64_t>(std::clamp(p + 32768L, 0L, 65535L));
}

} // namespace

void DistinctLines::keepNewest(std::vector<MarkBatch::Segment>& lines, int width, int height) {
    if (lines.size() < 2) return;
    // Twice as many slots as lines, a power of two: few probes, and no growth once the
    // busiest frame has been seen.
    const size_t size = std::bit_ceil(2 * lines.size());
    if (slots_.size() < size) {
        slots_.assign(size, Slot{});
        call_ = 0;
    }
    if (++call_ == 0) { // the stamps wrapped: clear them
        std::fill(slots_.begin(), slots_.end(), Slot{});
        call_ = 1;
    }
    const size_t mask = slots_.size() - 1;
    // From the newest back: a line whose key is taken lies under a newer one.
    size_t kept = lines.size();
    for (size_t i = lines.size(); i-- > 0;) {
        const MarkBatch::Segment& line = lines[i];
        uint64_t a = pixel(line.x0, width) << 16 | pixel(line.y0, height);
        uint64_t b = pixel(line.x1, width) << 16 | pixel(line.y1, height);
        if (b < a) std::swap(a, b);
        const uint64_t ends = a << 32 | b;
        const uint32_t color = static_cast<uint32_t>(line.r) << 24 |
                               static_cast<uint32_t>(line.g) << 16 |
                               static_cast<uint32_t>(line.b) << 8 | line.a;
        size_t at = static_cast<size_t>((ends ^ color) * 0x9E3779B97F4A7C15ull >> 20) & mask;
        bool seen = false;
        for (; slots_[at].stamp == call_; at = (at + 1) & mask)
            if (slots_[at].ends == ends && slots_[at].color == color) {
                seen = true;
                break;
            }
        if (seen) continue;
        slots_[at] = {ends, color, call_};
        lines[--kept] = line;
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kept));
}
