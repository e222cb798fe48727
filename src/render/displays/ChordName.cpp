/*
 * Recognises chords by reducing the pitches to a twelve-bit set of pitch classes and comparing it,
 * turned to a candidate root, with a table of exact shapes. The bass is tried as root first, then
 * the table is searched in order, so moving a row can change which name an ambiguous set gets. The
 * spelling is settled only when the name is put together, from the centre the caller gives.
 */
#include "render/displays/ChordName.h"

#include "render/displays/PitchNames.h"

#include <algorithm>
#include <bit>

namespace {

// A set of pitch classes, bit k for k semitones above the root.
using ClassSet = uint16_t;

// {0, 4, 7} sets bits 0, 4 and 7, which is 0x091.
constexpr ClassSet classes(std::initializer_list<int> semitones) {
    ClassSet set = 0;
    for (int s : semitones)
        set = static_cast<ClassSet>(set | (1u << s));
    return set;
}

struct Quality {
    ClassSet set;
    const char* name;
};

// In the order that settles a set with two readings and no root in the bass.
constexpr Quality kQualities[] = {
    {classes({0, 4, 7}), ""},         {classes({0, 3, 7}), "m"},
    {classes({0, 3, 6}), "dim"},      {classes({0, 4, 8}), "aug"},
    {classes({0, 5, 7}), "sus4"},     {classes({0, 2, 7}), "sus2"},
    {classes({0, 4, 7, 10}), "7"},    {classes({0, 4, 7, 11}), "maj7"},
    {classes({0, 3, 7, 10}), "m7"},   {classes({0, 3, 6, 10}), "m7b5"},
    {classes({0, 3, 6, 9}), "dim7"},  {classes({0, 4, 7, 9}), "6"},
    {classes({0, 3, 7, 9}), "m6"},    {classes({0, 2, 4, 7}), "add9"},
    {classes({0, 2, 3, 7}), "madd9"},
};

// The set as heard from root: every class moved down by root semitones.
ClassSet fromRoot(ClassSet set, int root) {
    // Turns the twelve bits down by root: classes below the root wrap to the top, and the mask
    // drops what lands above bit 11. C E G from E (root 4): 4 goes to 0, 7 to 3 and 0 to 8, giving
    // {0, 3, 8}.
    const unsigned all = set;
    return static_cast<ClassSet>(((all >> root) | (all << (12 - root))) & 0xFFFu);
}

// Null means no match. A major triad gives "", which is not null, so test the pointer and not the
// text.
const char* qualityOn(ClassSet set, int root) {
    const ClassSet heard = fromRoot(set, root);
    for (const Quality& q : kQualities)
        if (q.set == heard) return q.name;
    return nullptr;
}

} // namespace

std::optional<ChordName::Chord> ChordName::identify(std::span<const uint8_t> pitches) {
    ClassSet set = 0;
    int lowest = 128;
    for (uint8_t p : pitches) {
        set = static_cast<ClassSet>(set | (1u << (p % 12)));
        lowest = std::min<int>(lowest, p);
    }
    // Also turns away an empty list, so the starting value 128 of lowest never becomes a bass.
    if (std::popcount(set) < 3) return std::nullopt;
    const int bass = lowest % 12;
    if (const char* quality = qualityOn(set, bass)) return Chord{bass, bass, quality};
    // Table order is the outer loop, so an earlier quality beats a lower root. A C E G over E: no
    // row fits from E, and "m7" on A comes before "6" on C, hence Am7/E.
    for (const Quality& q : kQualities)
        for (int root = 0; root < 12; ++root)
            if ((set >> root & 1u) && fromRoot(set, root) == q.set)
                return Chord{root, bass, q.name};
    return std::nullopt;
}

std::string ChordName::name(const Chord& chord, double centre) {
    std::string text = PitchNames::pitchClassNear(chord.root, centre);
    text += chord.quality;
    if (chord.bass != chord.root) {
        text += '/';
        text += PitchNames::pitchClassNear(chord.bass, centre);
    }
    return text;
}

std::string ChordName::name(std::span<const uint8_t> pitches, double centre) {
    const std::optional<Chord> chord = identify(pitches);
    return chord ? name(*chord, centre) : NO_CHORD;
}
