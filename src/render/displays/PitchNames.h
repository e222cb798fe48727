#pragma once

#include <string>

// Names of pitches and keys as a musician reads them, spelled with sharps or flats as
// the key signature of the tonic (taken as a major key) spells them: G and D use sharps,
// F and B flat use flats; C uses the common mixture (C sharp, E flat, F sharp, A flat,
// B flat).
class PitchNames {
public:
    // The pitch class's name, "C" .. "B" with the sharp or flat sign.
    static std::string pitchClass(int pitchClass, int tonic);
    // The pitch with its octave, middle C (60) being "C4".
    static std::string pitch(int pitch, int tonic);
    // The pitch class of harmonic index h (fifths from the tonic).
    static int pitchClassOfHarmonic(int h, int tonic);
    // The keys whose scale is centred on harmonic index `centre` of the circle of fifths
    // (the middle of F C G D A E B is D): "C major / A minor". centre may be fractional;
    // it is rounded to the nearest index.
    static std::string keyOfCentre(double centre, int tonic);
};
