/*
 * Turns a hue, saturation and brightness into channel values and a packed colour. Input is
 * sanitised on the way into the fields and again in toRgb(), which picks one of six hue sectors;
 * toColorRef() packs its result.
 */
#include "core/Hsl.h"

#include <cmath>
#include <limits>

namespace {

double wrapHue(double hue) {
    if (!std::isfinite(hue)) return 0;
    // A hue of exactly 1 stays 1; others wrap, so 1.25 gives 0.25 and -0.25 gives 0.75.
    if (hue >= 0 && hue <= 1) return hue;
    return hue - std::floor(hue);
}

double clampUnit(double v) {
    if (!(v > 0)) return 0; // also NaN
    if (v > 1) return 1;
    return v;
}

} // namespace

int nearestInteger(double x) {
    // The limit leaves room for the multiplication by 100 and for i + 1.
    if (!std::isfinite(x) || std::fabs(x) > std::numeric_limits<int>::max() / 200.0) return 0;
    int i = static_cast<int>(x);
    // The first two decimals decide: 2.5 gives 250, remainder 50, so 3; 2.499 gives 249, so 2.
    long long j = static_cast<long long>(100 * x);
    return j % 100 >= 50 ? i + 1 : i;
}

Hsl::Hsl(double hue, double saturation, double brightness)
    : h(wrapHue(hue)), s(clampUnit(saturation)), l(clampUnit(brightness)) {}

void Hsl::setH(double hue) {
    h = wrapHue(hue);
}
void Hsl::setS(double saturation) {
    s = clampUnit(saturation);
}
void Hsl::setL(double brightness) {
    l = clampUnit(brightness);
}

bool Hsl::isFinite(double hue, double saturation, double brightness) {
    return std::isfinite(hue) && std::isfinite(saturation) && std::isfinite(brightness);
}

Rgb Hsl::toRgb() const {
    // The fields are public; sanitise again so a direct write cannot overflow a channel.
    const double hue = wrapHue(h);
    const double sat = clampUnit(s);
    const double val = clampUnit(l);

    const int max = nearestInteger(val * 255);
    const int min = nearestInteger(val * (1 - sat) * 255);
    const double d = (max - min) / 255.0;
    // 1530 is 6 * 255: across a sector, a sixth of the circle, the channel moves by exactly max -
    // min. Hue 0.1 at full saturation and brightness gives 0.1 * 1530 = 153, so the colour is 255,
    // 153, 0.
    auto mid = [d](double x, double a) { return double(nearestInteger(x * d * 1530 + a)); };

    if (hue <= 1.0 / 6) return {double(max), mid(hue, min), double(min)};
    if (hue <= 1.0 / 3) return {mid(-(hue - 1.0 / 6), max), double(max), double(min)};
    if (hue <= 1.0 / 2) return {double(min), double(max), mid(hue - 1.0 / 3, min)};
    if (hue <= 2.0 / 3) return {double(min), mid(-(hue - 1.0 / 2), max), double(max)};
    if (hue <= 5.0 / 6) return {mid(hue - 2.0 / 3, min), double(min), double(max)};
    return {double(max), double(min), mid(-(hue - 5.0 / 6), max)};
}

std::uint32_t Hsl::toColorRef() const {
    const Rgb rgb = toRgb();
    auto channel = [](double v) -> std::uint32_t {
        if (!(v > 0)) return 0;
        if (v > 255) return 255;
        return static_cast<std::uint32_t>(v);
    };
    return channel(rgb.red) | channel(rgb.green) << 8 | channel(rgb.blue) << 16;
}
