#include "render/displays/Tonality.h"

#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "song/KivEvent.h"

#include <bitset>
#include <cmath>
#include <numbers>

void collectSounding(std::vector<SoundingNote>& list, const ScopeManager& scope, double t) {
    for (const KivEvent* e : scope.notes()) {
        if (!e->isNoteOn() || !e->other) continue;
        if (e->time < t && t <= e->other->time)
            list.push_back({e->pitch, static_cast<double>(e->velocity)});
    }
}

size_t Tonality::estimate(const std::vector<SoundingNote>& notes, const ColorManager& colors) {
    constexpr double step = 2.0 * std::numbers::pi / 12.0;
    contributions_.clear();
    double sumX = 0.0;
    double sumY = 0.0;
    double total = 0.0;
    std::bitset<12> present;
    for (const SoundingNote& n : notes) {
        const int h = colors.harmonicIndex(n.pitch);
        const double a = h * step;
        // A pitch beyond 127 (only a damaged file has one) gets no length.
        const double p = n.pitch < 127 ? (127.0 - n.pitch) / 127.0 : 0.0;
        const double x = std::sin(a) * p;
        const double y = std::cos(a) * p;
        sumX += x * n.weight;
        sumY += y * n.weight;
        total += n.weight;
        contributions_.push_back({n.weight, static_cast<uint32_t>(h), x, y});
        present.set(static_cast<size_t>(h));
    }
    angle_ = 0.0;
    strength_ = 0.0;
    if (present.count() < 2 || !(total > 0.0)) return contributions_.size();
    // With sine as x and cosine as y, a sum towards index 0 gives pi / 2 and one towards index 3
    // gives 0.
    angle_ = std::atan2(sumY, sumX);
    if (angle_ < 0.0) angle_ += 2.0 * std::numbers::pi;
    // atan2 of a tiny negative value can round up to exactly 2 pi.
    if (angle_ >= 2.0 * std::numbers::pi) angle_ = 0.0;
    // No vector is longer than 1, so dividing by the total weight keeps this within 0..1. Notes
    // six indexes apart pull against each other and lower it.
    strength_ = std::hypot(sumX, sumY) / total;
    return contributions_.size();
}

double Tonality::centreOf(double angle) {
    // Index h points at pi / 2 - h steps: x = sin, y = cos of h steps.
    return (std::numbers::pi / 2.0 - angle) * 6.0 / std::numbers::pi;
}
