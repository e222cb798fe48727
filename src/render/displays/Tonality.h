#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ColorManager;
class ScopeManager;

// A note sounding at a moment, weighed by its velocity.
struct SoundingNote {
    uint8_t pitch = 0;
    double weight = 0.0;
};

// Appends every note of the scope that sounds at t (it began before t and ends at or
// after it), in scope order.
void collectSounding(std::vector<SoundingNote>& list, const ScopeManager& scope, double t);

// Where the sounding notes lie on the circle of fifths: each note is a direction at its
// harmonic index (index 0 up, clockwise) whose length grows as its pitch falls; the
// estimate is the direction of their weighted sum and how much the notes agree on it.
class Tonality {
public:
    struct Contribution {
        double weight = 0.0;
        uint32_t htclass = 0; // harmonic index, 0..11
        double x = 0.0;
        double y = 0.0;
    };

    // Replaces the contributions with those of the notes (same order) and returns
    // their number.
    size_t estimate(const std::vector<SoundingNote>& notes, const ColorManager& colors);

    const std::vector<Contribution>& contributions() const { return contributions_; }
    // Radians, 0 <= angle < 2 pi; 0 with fewer than two harmonic indexes sounding.
    double angle() const { return angle_; }
    // 0..1: 1 when every note points the same way, 0 without an estimate.
    double strength() const { return strength_; }
    // The harmonic index (fractional, not reduced) a direction of the estimate points at.
    static double centreOf(double angle);

private:
    std::vector<Contribution> contributions_;
    double angle_ = 0.0;
    double strength_ = 0.0;
};
