#pragma once

#include <cstddef>
#include <vector>

// The parts of one row already covered by bars drawn later, so that a bar can be cut down
// to the pieces that would still show. Bars are given from the last drawn to the first;
// the pieces emitted for each, drawn in any order, give the same picture as every bar
// drawn whole, because each piece ends exactly where a covering bar begins.
class VisibleSpans {
public:
    void clear() { covered_.clear(); }
    // Room for this many spans, so that frames of a dense row seldom grow the list.
    void reserve(size_t spans) { covered_.reserve(spans); }

    // Calls emit(a, b) for each piece of [lo, hi] not covered yet, then covers [lo, hi].
    template <typename Emit> void addBehind(double lo, double hi, Emit&& emit) {
        double cursor = lo;
        size_t i = firstEndingAfter(lo);
        const size_t from = i;
        for (; i < covered_.size() && covered_[i].lo < hi; ++i) {
            if (covered_[i].lo > cursor) emit(cursor, covered_[i].lo);
            if (covered_[i].hi > cursor) cursor = covered_[i].hi;
        }
        if (cursor < hi) emit(cursor, hi);
        cover(lo, hi, from, i);
    }

private:
    struct Span {
        double lo;
        double hi;
    };

    size_t firstEndingAfter(double x) const;
    // Replaces the spans [from, to) that overlap [lo, hi] by their union with it.
    void cover(double lo, double hi, size_t from, size_t to);

    std::vector<Span> covered_; // disjoint, ascending
};
