#pragma once

#include <cstdint>

// Rounds halves up, the way every channel of a colour is rounded. Values outside the
// int range (or not a number) give 0 rather than undefined behaviour.
int nearestInteger(double x);

// Red, green and blue, each 0..255.
struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// A colour as hue, saturation and brightness of the strongest channel (the HSV model,
// which this program has always called HSL), each 0..1. The constructor and the setters
// keep the components in range: saturation and brightness are clamped to 0..1 and a hue
// outside 0..1 is wrapped around the circle, so no channel can leave 0..255.
class Hsl {
public:
    double h = 0;
    double s = 0;
    double l = 0;

    Hsl() = default;
    Hsl(double hue, double saturation, double brightness);

    void setH(double hue);
    void setS(double saturation);
    void setL(double brightness);

    // All three components are finite numbers; colours from files are refused otherwise.
    static bool isFinite(double hue, double saturation, double brightness);

    Rgb toRgb() const;
    // 0x00BBGGRR.
    std::uint32_t toColorRef() const;

    bool operator==(const Hsl&) const = default;
};
