#include "render/displays/PitchNames.h"

#include <cmath>

namespace {

int wrap12(int i) {
    return ((i % 12) + 12) % 12;
}

const char* const kSharps[12] = {"C",       "C\u266F", "D",       "D\u266F", "E",       "F",
                                 "F\u266F", "G",       "G\u266F", "A",       "A\u266F", "B"};
const char* const kFlats[12] = {"C",       "D\u266D", "D",       "E\u266D", "E",       "F",
                                "G\u266D", "G",       "A\u266D", "A",       "B\u266D", "B"};
const char* const kMixed[12] = {"C",       "C\u266F", "D",       "E\u266D", "E",       "F",
                                "F\u266F", "G",       "A\u266D", "A",       "B\u266D", "B"};

// The names the major key on this tonic writes with.
const char* const* spelling(int tonic) {
    switch (wrap12(tonic)) {
    case 0:
        return kMixed;
    case 7: // G, D, A, E, B, F sharp: sharps
    case 2:
    case 9:
    case 4:
    case 11:
    case 6:
        return kSharps;
    default: // F, B flat, E flat, A flat, D flat
        return kFlats;
    }
}

} // namespace

std::string PitchNames::pitchClass(int pc, int tonic) {
    return spelling(tonic)[wrap12(pc)];
}

std::string PitchNames::pitch(int p, int tonic) {
    const int octave = static_cast<int>(std::floor(p / 12.0)) - 1;
    return pitchClass(p, tonic) + std::to_string(octave);
}

int PitchNames::pitchClassOfHarmonic(int h, int tonic) {
    // Seven semitones a fifth.
    return wrap12(tonic + 7 * wrap12(h));
}

std::string PitchNames::keyOfCentre(double centre, int tonic) {
    std::string name;
    keyOfCentre(centre, tonic, name);
    return name;
}

void PitchNames::keyOfCentre(double centre, int tonic, std::string& name) {
    const int h = std::isfinite(centre) ? static_cast<int>(std::lround(centre)) : 0;
    // The major key lies two fifths below the centre, its relative minor a fifth above.
    const int major = pitchClassOfHarmonic(h - 2, tonic);
    const int minor = pitchClassOfHarmonic(h + 1, tonic);
    // Spelled in the major key's own signature.
    const char* const* names = spelling(major);
    name.assign(names[wrap12(major)]);
    name += " major / ";
    name += names[wrap12(minor)];
    name += " minor";
}

std::string PitchNames::pitchClassNear(int pc, double centre) {
    if (!std::isfinite(centre)) centre = centreOfKey(0);
    // Its place on the line: the naturals F .. B at -1 .. 5; a black key's sharp name at
    // 6 .. 10 and its flat name twelve fifths below.
    const int sharp = wrap12(7 * pc);
    if (sharp < 6 || sharp > 10) return kSharps[wrap12(pc)];
    const double sharpDistance = std::fabs(sharp - centre);
    const double flatDistance = std::fabs(sharp - 12 - centre);
    return flatDistance < sharpDistance ? kFlats[wrap12(pc)] : kSharps[wrap12(pc)];
}

double PitchNames::centreOfKey(int tonic) {
    return lineOfFifths(1.5, tonic);
}

double PitchNames::lineOfFifths(double h, int tonic) {
    if (!std::isfinite(h)) h = 0.0;
    const double x = h + wrap12(7 * tonic);
    // G flat major's centre (-4.5) is F sharp major's (7.5).
    return x - 12.0 * std::ceil((x - 7.5) / 12.0);
}
