#pragma once

#include "render/displays/ChordName.h"

#include <optional>
#include <string>
#include <vector>

class ColorManager;
class KivData;

// The chords of a song, one entry each time the name of what sounds changes: the
// notes (but the percussion channel's) sounding from that moment on, named with their
// root spelled in the key around that moment. Before the first entry nothing is named
// ("N.C."); after the song's last note the last entry is "N.C.". What holds for less than
// MIN_SECONDS (the spread of a strummed chord, the gap between legato chords) is passed
// over.
class ChordChanges {
public:
    static constexpr double MIN_SECONDS = 0.05;

    struct Change {
        double time = 0.0;
        std::string name;
        std::optional<ChordName::Chord> chord; // none for "N.C."
        double centre = 0.0; // of the music around, on the line of fifths (KeyEstimate)
    };

    static std::vector<Change> of(const KivData& song, const ColorManager& colors);
};
