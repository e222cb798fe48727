#pragma once

#include "song/KivData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The metronome's clicks as the feeder sends them, in time order: the count-in before a
// run's start, then a click on every beat of the song from there, each a note-on on the
// General MIDI percussion channel with its note-off a moment later. The first beat of a
// bar is accented: another wood block, struck harder. Walked on the stream thread, so
// it allocates nothing; the song's beats are read where the store keeps them.
class ClickTrack {
public:
    static constexpr uint8_t CHANNEL = 9;     // channel 10: General MIDI percussion
    static constexpr uint8_t ACCENT_KEY = 76; // Hi Wood Block
    static constexpr uint8_t BEAT_KEY = 77;   // Low Wood Block
    static constexpr int DEFAULT_VOLUME = 100;
    // How long a click is held, in song seconds, at most half the time to the next one.
    static constexpr double CLICK_SECONDS = 0.05;
    // A count-in is one bar of at most this many beats.
    static constexpr int MAX_COUNT_IN = 16;

    struct Click {
        double time; // song time
        uint8_t status, key, velocity;
    };
    // Beats before a run's start, each beatSeconds of song time long.
    struct CountIn {
        int beats = 0;
        double beatSeconds = 0.0;
        double length() const { return beats * beatSeconds; }
    };
    // What a run clicks: the song's beats or not, how loud, and the count-in before it.
    struct Plan {
        bool beats = false;
        int volume = DEFAULT_VOLUME;
        CountIn countIn;
    };
    // The count-in before at: one bar of the time signature there, at the tempo there;
    // without beats, a bar of 4/4 at 120 beats per minute.
    static CountIn countInAt(const std::vector<KivData::Beat>& beats, double at);
    // The accent's velocity is volume (1 to 127); the other beats are a little softer.
    static uint8_t velocityOf(int volume, bool accent);

    // Clicks for a run from song time from: the count-in, ending at from, then every beat
    // of beats at or after from (none when beats is null). Any thread.
    void start(const std::vector<KivData::Beat>* beats, double from, CountIn countIn, int volume);
    // The beats from from on, with no count-in and no note-off still to come (a loop's
    // next pass, whose start has ended what sounded).
    void restart(double from);
    // The next click, false when there is none.
    bool peek(Click& click) const;
    // Takes the click peek gave.
    void pop();

private:
    // The next note-on: its time and whether it is a bar's first beat.
    bool nextOn(double& time, bool& accent, double& length) const;

    const std::vector<KivData::Beat>* beats_ = nullptr;
    size_t nextBeat_ = 0;
    CountIn countIn_;
    double countInStart_ = 0.0;
    int countInDone_ = 0;
    int volume_ = DEFAULT_VOLUME;
    bool offPending_ = false;
    Click off_{};
};
