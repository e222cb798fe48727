#pragma once

#include <cstdint>

class Hsl;

using COLORREF = std::uint32_t;

// The main window's four fixed colours, and the greys and fades of the marks, as they
// contrast with the background: on a background lighter than half brightness white marks
// turn black and every grey keeps its distance from the background.
struct Palette {
    COLORREF black = 0x000000;
    COLORREF white = 0xFFFFFF;
    COLORREF lightGrey = 0xC8C8C8;
    COLORREF grey = 0x646464;
    bool lightBackground = false;

    // The palette of marks on this background (0x00BBGGRR).
    static Palette against(COLORREF background);
    // Whether the background's strongest and weakest channels average above half.
    static bool isLight(COLORREF background);

    // A grey of brightness level (0 black .. 1 white on a dark background), mirrored on a
    // light one.
    COLORREF greyLevel(double level) const;
    // A colour whose brightness says how present a mark is (0 gone .. 1 full): on a dark
    // background as it is, fading to black; on a light one fading from white to the hue
    // at full brightness, a grey to black.
    COLORREF shade(const Hsl& color) const;
};
