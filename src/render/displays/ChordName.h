#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The chord a set of sounding pitches makes, as a lead sheet writes it: the root, the
// quality and, when the lowest pitch is not the root, the bass after a slash ("C/E").
//
// Only these pitch-class sets are chords (any doubling, any octave, any voicing):
// triads (major, "m", "dim", "aug", "sus4", "sus2"), sevenths ("7", "maj7", "m7",
// "m7b5", "dim7"), sixths ("6", "m6") and added ninths ("add9", "madd9"). Anything else,
// and fewer than three pitch classes, is no chord: "N.C.".
//
// Where one set reads as two chords (C E G A is C6 and Am7; C D G is Csus2 and Gsus4;
// A C E flat G is Am7b5 and Cm6; the symmetric dim7 and aug have four and three roots):
// the reading whose root is the bass wins, so the chord has no slash; failing that, the
// first in the order of the list above (Am7/E, Gsus4/D, Am7b5/G).
class ChordName {
public:
    struct Chord {
        int root = 0;             // pitch class 0..11
        int bass = 0;             // pitch class of the lowest pitch
        const char* quality = ""; // "", "m", "7", ...
        bool operator==(const Chord& o) const {
            return root == o.root && bass == o.bass && std::string_view(quality) == o.quality;
        }
    };

    // The chord of the pitches (MIDI numbers, in any order; the lowest is the bass), or
    // none.
    static std::optional<Chord> identify(std::span<const uint8_t> pitches);
    // "F\u266Fm7/C\u266F": root and bass spelled for music centred at `centre` on the line
    // of fifths (PitchNames::pitchClassNear).
    static std::string name(const Chord& chord, double centre);
    // The name of identify's answer, or "N.C.".
    static std::string name(std::span<const uint8_t> pitches, double centre);

    static constexpr const char* NO_CHORD = "N.C.";
};
