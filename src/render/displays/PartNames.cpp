/*
 * Chooses the text that stands for a part, trying its sources in a fixed order until one applies.
 * name() holds that order and uses cleaned() to decide whether a track's text is fit to show;
 * heardName() settles one case first and leaves the rest to name(). Nothing is stored here, so
 * each call reads PartManager afresh.
 */
#include "render/displays/PartNames.h"

#include "song/PartManager.h"

namespace {

// Long enough for most track names; a longer one ends in an ellipsis.
constexpr size_t kMaxNameBytes = 24;

// Indexed by program number counted from 0, so the order matters; heardName() relies on entry 0.
const char* const kGeneralMidi[128] = {
    "Acoustic Grand Piano",
    "Bright Acoustic Piano",
    "Electric Grand Piano",
    "Honky-tonk Piano",
    "Electric Piano 1",
    "Electric Piano 2",
    "Harpsichord",
    "Clavinet",
    "Celesta",
    "Glockenspiel",
    "Music Box",
    "Vibraphone",
    "Marimba",
    "Xylophone",
    "Tubular Bells",
    "Dulcimer",
    "Drawbar Organ",
    "Percussive Organ",
    "Rock Organ",
    "Church Organ",
    "Reed Organ",
    "Accordion",
    "Harmonica",
    "Tango Accordion",
    "Acoustic Guitar (nylon)",
    "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)",
    "Electric Guitar (clean)",
    "Electric Guitar (muted)",
    "Overdriven Guitar",
    "Distortion Guitar",
    "Guitar Harmonics",
    "Acoustic Bass",
    "Electric Bass (finger)",
    "Electric Bass (pick)",
    "Fretless Bass",
    "Slap Bass 1",
    "Slap Bass 2",
    "Synth Bass 1",
    "Synth Bass 2",
    "Violin",
    "Viola",
    "Cello",
    "Contrabass",
    "Tremolo Strings",
    "Pizzicato Strings",
    "Orchestral Harp",
    "Timpani",
    "String Ensemble 1",
    "String Ensemble 2",
    "Synth Strings 1",
    "Synth Strings 2",
    "Choir Aahs",
    "Voice Oohs",
    "Synth Voice",
    "Orchestra Hit",
    "Trumpet",
    "Trombone",
    "Tuba",
    "Muted Trumpet",
    "French Horn",
    "Brass Section",
    "Synth Brass 1",
    "Synth Brass 2",
    "Soprano Sax",
    "Alto Sax",
    "Tenor Sax",
    "Baritone Sax",
    "Oboe",
    "English Horn",
    "Bassoon",
    "Clarinet",
    "Piccolo",
    "Flute",
    "Recorder",
    "Pan Flute",
    "Blown Bottle",
    "Shakuhachi",
    "Whistle",
    "Ocarina",
    "Lead 1 (square)",
    "Lead 2 (sawtooth)",
    "Lead 3 (calliope)",
    "Lead 4 (chiff)",
    "Lead 5 (charang)",
    "Lead 6 (voice)",
    "Lead 7 (fifths)",
    "Lead 8 (bass + lead)",
    "Pad 1 (new age)",
    "Pad 2 (warm)",
    "Pad 3 (polysynth)",
    "Pad 4 (choir)",
    "Pad 5 (bowed)",
    "Pad 6 (metallic)",
    "Pad 7 (halo)",
    "Pad 8 (sweep)",
    "FX 1 (rain)",
    "FX 2 (soundtrack)",
    "FX 3 (crystal)",
    "FX 4 (atmosphere)",
    "FX 5 (brightness)",
    "FX 6 (goblins)",
    "FX 7 (echoes)",
    "FX 8 (sci-fi)",
    "Sitar",
    "Banjo",
    "Shamisen",
    "Koto",
    "Kalimba",
    "Bagpipe",
    "Fiddle",
    "Shanai",
    "Tinkle Bell",
    "Agogo",
    "Steel Drums",
    "Woodblock",
    "Taiko Drum",
    "Melodic Tom",
    "Synth Drum",
    "Reverse Cymbal",
    "Guitar Fret Noise",
    "Breath Noise",
    "Seashore",
    "Bird Tweet",
    "Telephone Ring",
    "Helicopter",
    "Applause",
    "Gunshot",
};

// The name without control characters or surrounding blanks, cut at a character
// boundary when it is long.
std::string cleaned(const std::string& text) {
    std::string out;
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character would be
    // negative, pass for control characters and turn into blanks.
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    // Underscores are trimmed like blanks, but inner ones stay. Text made of nothing else gives an
    // empty name, which sends name() on to its next source.
    const size_t first = out.find_first_not_of(" _");
    if (first == std::string::npos) return {};
    out = out.substr(first, out.find_last_not_of(" _") - first + 1);
    if (out.size() > kMaxNameBytes) {
        // out[cut] is the first byte left out; if it continues a UTF-8 character, the cut moves
        // back to that character's start. With a two-byte letter at bytes 23 and 24, cut goes from
        // 24 to 23 and the letter is dropped whole.
        size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out = out.substr(0, out.find_last_not_of(' ', cut - 1) + 1) + "\u2026";
    }
    return out;
}

} // namespace

const char* PartNames::instrument(int program) {
    return program >= 0 && program < 128 ? kGeneralMidi[program] : "";
}

bool PartNames::isPercussion(const PartManager& parts, size_t part) {
    return part < parts.size() && parts.getPart(part).channel == PERCUSSION_CHANNEL;
}

std::string PartNames::name(const PartManager& parts, size_t part) {
    if (part < parts.size()) {
        const PartRecord& record = parts.getPart(part);
        if (const std::string* text = parts.getTrackText(record.track)) {
            std::string name = cleaned(*text);
            if (!name.empty()) return name;
        }
        // Tested before the program, since a program set on this channel would otherwise name the
        // drums after a melodic instrument.
        if (record.channel == PERCUSSION_CHANNEL) return "Drums";
        if (record.program >= 0) return instrument(record.program);
    }
    // Also reached for an index past the last part, which therefore still gets a name.
    return "Part " + std::to_string(part + 1);
}

// The tests mirror the order in name() and must change with it: only a part that would end up as
// "Part N" there takes the name of program 0 here.
std::string PartNames::heardName(const PartManager& parts, size_t part) {
    if (part < parts.size() && parts.getPart(part).program < 0 &&
        parts.getPart(part).channel != PERCUSSION_CHANNEL) {
        const std::string* text = parts.getTrackText(parts.getPart(part).track);
        if (!text || cleaned(*text).empty()) return instrument(0);
    }
    return name(parts, part);
}
