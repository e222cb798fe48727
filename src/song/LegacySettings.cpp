/*
 * Parses named keys, each followed by a fixed number of values, into timing and palette fields.
 * load hands the file's text to loadText, which fills a working copy through a table of pointers,
 * checks time base and tempo, derives the pulse rates and only then replaces the object.
 * channelColor later joins two of the loaded tables into one colour.
 */
#include "song/LegacySettings.h"

#include "core/Log.h"
#include "core/MidiConstants.h"
#include "song/SongFile.h"
#include "song/TextScanner.h"

namespace {

// One row of the key table. With both pointers null the count values are still read as integers
// and dropped, which keeps the scanner in step.
struct Key {
    const char* name;
    int count;
    int* ints;
    double* doubles;
};

} // namespace

bool LegacySettings::load(const std::string& fileName) {
    std::string text;
    if (!SongFile::readAll(fileName, text)) return false;
    return loadText(text);
}

bool LegacySettings::loadText(std::string_view text) {
    // Read into a copy: a file that turns out invalid leaves the settings unread.
    LegacySettings s = *this;
    const Key keys[] = {
        {"VELOCITY_TO_COLOR_RANGE", 128, s.velocityToColorRange, nullptr},
        {"COLORS", 256, s.colors, nullptr},
        {"EGA_COLORS", 48, s.egaColors, nullptr},
        {"PGM_XLATE", 128, nullptr, nullptr},
        {"EXTRA_HEIGHT", 1, nullptr, &s.extraHeight},
        {"NOTE_HEIGHT", 1, nullptr, &s.noteHeight},
        {"SHIFT_FACTOR", 1, &s.shiftFactor, nullptr},
        {"COLOR_MODE", 1, &s.colorMode, nullptr},
        {"KEY_NOTE", 1, &s.keyNote, nullptr},
        {"KEY_SFN", 1, &s.keySfn, nullptr},
        {"KEY_MODE", 1, &s.keyMode, nullptr},
        {"TEMPO", 1, &s.tempo, nullptr},
        {"TIME_BASE", 1, &s.timeBase, nullptr},
        {"CLOCK_SPEED", 1, &s.clockSpeed, nullptr},
    };

    TextScanner in(text);
    std::string_view token;
    while (in.token(token)) {
        const Key* key = nullptr;
        // Only the start of the token is compared, so "TEMPO:" matches TEMPO. The first match
        // wins: a name that extends another must be listed before it.
        for (const Key& k : keys) {
            if (token.substr(0, std::string_view(k.name).size()) == k.name) {
                key = &k;
                break;
            }
        }
        if (!key) {
            if (token.find(':') == std::string_view::npos) {
                const int n = token.size() < 60 ? int(token.size()) : 60;
                dprintf("strange buffer [%.*s]", n, token.data());
            }
            in.restOfLine();
            continue;
        }
        for (int i = 0; i < key->count; ++i) {
            bool ok;
            if (key->doubles) {
                ok = in.readDouble(key->doubles[i]);
            } else {
                int scratch = 0;
                ok = in.readInt(key->ints ? key->ints[i] : scratch);
            }
            // The failed token is not consumed, so the outer loop takes it next as a possible key.
            // Values stored before it stay.
            if (!ok) {
                dprintf("ERROR: problem with %s", key->name);
                break;
            }
        }
    }

    // A key the file omits is judged by the value held before, so the first file read must give
    // both.
    if (s.timeBase < 194 || s.timeBase > 200) {
        dprintf("ERROR: invalid TIME_BASE (%d)", s.timeBase);
        return false;
    }
    if (s.tempo <= 0) {
        dprintf("ERROR: invalid TEMPO (%d)", s.tempo);
        return false;
    }
    // Code 197 gives (197 - 192) * 24 = 120 pulses per quarter, and tempo 120 then gives 240
    // pulses per second. The checks above keep the divisor above zero.
    s.pulsesPerQuarter = (s.timeBase - 192) * 24.0;
    s.pulsesPerSecond = s.tempo * s.pulsesPerQuarter / 60.0;
    s.secondsPerPulse = 1.0 / s.pulsesPerSecond;
    *this = s;
    return true;
}

bool LegacySettings::channelColor(int channel, unsigned& rgb) const {
    if (channel < 0 || channel >= CHANNELS) return false;
    const int p = colors[16 + channel];
    if (p < 0 || p > 15) return false;
    // Palette entry 2 occupies elements 6 to 8. Times 4, the largest component 63 becomes 252; the
    // mask keeps an out-of-range value out of its neighbour's byte.
    const size_t i = 3 * size_t(p);
    const unsigned r = static_cast<unsigned>(egaColors[i]) * 4 & 0xFF;
    const unsigned g = static_cast<unsigned>(egaColors[i + 1]) * 4 & 0xFF;
    const unsigned b = static_cast<unsigned>(egaColors[i + 2]) * 4 & 0xFF;
    rgb = r | g << 8 | b << 16;
    return true;
}
