#pragma once

#include "render/displays/Tonality.h"

#include <cstdint>
#include <vector>

// Which of the tonality compasses' marks show. Every sounding note has a spoke and a disc,
// but a spoke's place and colour come from its pitch alone, and a disc's size from its
// weight: notes of one pitch draw the same spoke, and a disc that a later, no smaller
// disc of its pitch covers cannot be seen. A dense chord of repeated pitches then draws
// a mark per pitch instead of one per note, with the same picture.
class CompassMarks {
public:
    // From the notes in drawing order: the last note of each pitch (its spoke) and the
    // notes whose disc shows, both in drawing order.
    void select(const std::vector<SoundingNote>& notes);
    const std::vector<uint32_t>& spokes() const { return spokes_; }
    const std::vector<uint32_t>& discs() const { return discs_; }

private:
    std::vector<uint32_t> spokes_; // indexes into the notes, kept to spare allocations
    std::vector<uint32_t> discs_;
};
