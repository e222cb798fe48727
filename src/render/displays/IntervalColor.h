#pragma once

#include <cstdint>
#include <optional>

using COLORREF = std::uint32_t;

// The colour of the interval between two harmonic indexes (fifths from the tonic, 0..11),
// by the number of fifths between them: blue for unisons, fifths and fourths, magenta for
// seconds and sevenths, green for thirds and sixths, yellow for semitones, red for the
// tritone. Nothing for an index outside 0..11.
std::optional<COLORREF> intervalColor(int a, int b);
