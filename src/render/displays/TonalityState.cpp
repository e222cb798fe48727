/*
 * Eases a drawn angle towards a measured one through a smoothed step, and turns points by the
 * result.
 */
#include "render/displays/TonalityState.h"

#include <cmath>
#include <numbers>

void TonalityState::smoothTonality(double dt) {
    constexpr double pi = std::numbers::pi;
    // A clock that stood still or went back turns nothing.
    if (!(dt > 0.0) || !std::isfinite(dt)) dt = 0.0;
    if (!std::isfinite(tonalityAngle)) tonalityAngle = 0.0;
    if (!std::isfinite(tonalityWeight)) tonalityWeight = 0.0;
    // Shifting by a full turn looks the same but makes the step short: from 0.1 towards 6.2,
    // shownAngle becomes about 6.38 and the difference -0.18.
    if (shownAngle < tonalityAngle - pi)
        shownAngle += 2.0 * pi;
    else if (shownAngle > tonalityAngle + pi)
        shownAngle -= 2.0 * pi;
    // At dt = 0.1 kT is about 0.095, and kV about 0.18 at full weight.
    const double kT = 1.0 - std::exp(-dt / 1.0);
    angleStep = kT * (tonalityAngle - shownAngle);
    const double kV = tonalityWeight * (1.0 - std::exp(-dt / 0.5));
    angleVelocity = kV * angleStep + (1.0 - kV) * angleVelocity;
    shownAngle += angleVelocity;
}

GlPoint TonalityState::rotateToTonality(double x, double y) const {
    const double r = std::hypot(x, y);
    const double theta = std::atan2(y, x) - shownAngle - std::numbers::pi / 2.0;
    return {r * std::cos(theta), r * std::sin(theta)};
}
