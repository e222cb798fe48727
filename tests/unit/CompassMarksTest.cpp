#include "render/displays/CompassMarks.h"

#include <gtest/gtest.h>

#include <vector>

// Notes of one pitch share a spoke (the last one drawn stands for them) and a disc is
// left out only where a later disc of its pitch, as large or larger, covers it.
TEST(CompassMarks, KeepsTheMarksThatShow) {
    using Indexes = std::vector<uint32_t>;
    const struct {
        std::vector<SoundingNote> notes;
        Indexes spokes;
        Indexes discs;
    } cases[] = {
        {{}, {}, {}},
        {{{60, 100}}, {0}, {0}},
        // Repeated pitch with the loudest last: one of each.
        {{{60, 50}, {60, 100}}, {1}, {1}},
        // The larger disc first shows around the smaller one drawn over it.
        {{{60, 100}, {60, 50}}, {1}, {0, 1}},
        // Equal discs: the last covers the others.
        {{{60, 100}, {62, 80}, {60, 100}, {60, 50}}, {1, 3}, {1, 2, 3}},
        // Pitches beyond the MIDI range keep their own place.
        {{{200, 10}, {255, 10}, {200, 5}}, {1, 2}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        CompassMarks marks;
        marks.select(c.notes);
        EXPECT_EQ(marks.spokes(), c.spokes);
        EXPECT_EQ(marks.discs(), c.discs);
    }
}
