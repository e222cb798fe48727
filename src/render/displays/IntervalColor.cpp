/*
 * Looks up an interval's colour by the distance from a up to b, modulo 12; the table reads the
 * same from either end, so swapping a and b changes nothing.
 */
#include "render/displays/IntervalColor.h"

namespace {

constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kGreen = 0x009600;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kRed = 0x0000FF;

// By fifths between the two indexes, 0..11.
constexpr COLORREF kByFifths[12] = {kBlue, kBlue,   kMagenta, kGreen, kGreen,   kYellow,
                                    kRed,  kYellow, kGreen,   kGreen, kMagenta, kBlue};

} // namespace

std::optional<COLORREF> intervalColor(int a, int b) {
    if (a < 0 || a > 11 || b < 0 || b > 11) return std::nullopt;
    // Going from 7 to 2 wraps: 2 + 12 - 7 = 7, yellow.
    const int d = b < a ? b + 12 - a : b - a;
    return kByFifths[d];
}
