/*
 * Keeps a list of covered spans in ascending order, searched by bisection and merged as new ones
 * arrive.
 */
#include "render/displays/VisibleSpans.h"

#include <algorithm>

size_t VisibleSpans::firstEndingAfter(double x) const {
    auto it = std::partition_point(covered_.begin(), covered_.end(),
                                   [x](const Span& s) { return s.hi < x; });
    return static_cast<size_t>(it - covered_.begin());
}

// Joins the spans from up to, but not including, to: covering 2..5 over 1..3 and 4..6 leaves 1..6.
void VisibleSpans::cover(double lo, double hi, size_t from, size_t to) {
    if (from == to) {
        covered_.insert(covered_.begin() + static_cast<std::ptrdiff_t>(from), Span{lo, hi});
        return;
    }
    const Span merged{std::min(lo, covered_[from].lo), std::max(hi, covered_[to - 1].hi)};
    covered_.erase(covered_.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                   covered_.begin() + static_cast<std::ptrdiff_t>(to));
    covered_[from] = merged;
}
