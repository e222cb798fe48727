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
    // The same into a string kept from frame to frame.
    static void keyOfCentre(double centre, int tonic, std::string& name);

    // Spelling by where the music stands on the line of fifths (... B♭ F C G D A E B
    // F♯ C♯ ..., C at 0, G at 1, F at -1) rather than by a key signature: a black
    // key takes whichever of its two names lies nearer `centre`, the centre of gravity of
    // the music sounding, so music that leans to the sharp side gets sharps and music
    // that leans to the flat side flats. Music around C spells as pitchClass does with
    // the tonic C.
    static std::string pitchClassNear(int pitchClass, double centre);
    // The centre of gravity, on that line, of music in the major key on `tonic`: its
    // tonic triad's, about one and a half fifths above the tonic; F sharp major, not
    // G flat major.
    static double centreOfKey(int tonic);
    // The point of the line that harmonic index h (fractional; fifths from the tonic)
    // stands for, from just above G flat major's centre to F sharp major's.
    static double lineOfFifths(double h, int tonic);
};
