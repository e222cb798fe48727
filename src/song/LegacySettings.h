#pragma once

#include <string>
#include <string_view>

// The settings of a legacy .kivdat song, read from its .kivcfg companion file: tempo,
// time base and the palette that colours its channels. They change only when a settings
// file is read whole and valid, so a song without one is timed by the last one read.
class LegacySettings {
public:
    int velocityToColorRange[128] = {};
    int colors[256] = {};   // entry 16 + c: palette index of MIDI channel c
    int egaColors[48] = {}; // 16 colours of red, green, blue in 0..63
    double extraHeight = 0;
    double noteHeight = 0;
    int shiftFactor = 0;
    int colorMode = 0;
    int keyNote = 0;
    int keySfn = 0;
    int keyMode = 0;
    int tempo = 0;    // quarter notes per minute
    int timeBase = 0; // code 194..200
    int clockSpeed = 8;

    // Derived from tempo and time base once a file has been read.
    double pulsesPerQuarter = 0;
    double pulsesPerSecond = 0;
    double secondsPerPulse = 0;

    // False, keeping the settings as they were, when the file cannot be read or holds an
    // invalid time base or tempo (logged).
    bool load(const std::string& fileName);
    bool loadText(std::string_view text);

    // The palette colour (0x00BBGGRR) of a MIDI channel; false when the channel's
    // palette index is not one of the 16 colours.
    bool channelColor(int channel, unsigned& rgb) const;

    void reset() { *this = LegacySettings(); }
};
