#include "render/displays/Palette.h"

#include "core/Hsl.h"

#include <algorithm>
#include <cmath>

namespace {

int channel(COLORREF c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

COLORREF mirrored(COLORREF c) {
    return 0xFFFFFF - (c & 0xFFFFFF);
}

} // namespace

bool Palette::isLight(COLORREF background) {
    const int r = channel(background, 0), g = channel(background, 8), b = channel(background, 16);
    return std::max({r, g, b}) + std::min({r, g, b}) > 255;
}

Palette Palette::against(COLORREF background) {
    Palette p;
    if (!isLight(background)) return p;
    p.black = mirrored(p.black);
    p.white = mirrored(p.white);
    p.lightGrey = mirrored(p.lightGrey);
    p.grey = mirrored(p.grey);
    p.lightBackground = true;
    return p;
}

COLORREF Palette::greyLevel(double level) const {
    const COLORREF c = Hsl(0.0, 0.0, level).toColorRef();
    return lightBackground ? mirrored(c) : c;
}

COLORREF Palette::shade(const Hsl& color) const {
    if (!lightBackground) return color.toColorRef();
    // From white (level 0) to the hue at a brightness that falls as the saturation does,
    // so a full colour ends as itself and a grey as black.
    const double level = std::clamp(color.l, 0.0, 1.0);
    const Hsl target(color.h, color.s, std::clamp(color.s, 0.0, 1.0));
    const Rgb rgb = target.toRgb();
    auto mix = [level](double v) {
        return static_cast<COLORREF>(
            std::lround(std::clamp(255.0 + (v - 255.0) * level, 0.0, 255.0)));
    };
    return mix(rgb.red) | mix(rgb.green) << 8 | mix(rgb.blue) << 16;
}
