#pragma once

#include "render/displays/Tonality.h"

#include <array>
#include <cstddef>
#include <vector>

class ColorManager;
class KivData;
struct KivEvent;

// Where the music around a moment stands on the line of fifths, for spelling the names
// of chords in its key (PitchNames::pitchClassNear). Every note (but the percussion
// channel's) that sounds within HALF_WINDOW seconds either side of the moment counts with
// its velocity times the time it sounds there, through the tonality estimate; its
// direction is the centre. Where nothing sounds, or the notes point nowhere: the centre
// of the major key on the tonic.
//
// The song is read once, as far as the moments asked for reach, so that each moment costs
// a few searches however long the song is; another song, or more of a recording, is read
// again from its start.
class KeyEstimate {
public:
    static constexpr double HALF_WINDOW = 4.0;

    // The centre at t, in fifths from C.
    double centreAt(const KivData& song, double t, const ColorManager& colors);

private:
    // From `time` on, the notes of a pitch sound with velocities summing to `rate`;
    // `area` is the integral of the rate up to `time`.
    struct Step {
        double time;
        double rate;
        double area;
    };
    // Starts over unless the song is the one read so far.
    void follow(const KivData& song);
    // Reads the song's events up to and at time `until`.
    void readTo(const KivData& song, double until);
    static void addStep(std::vector<Step>& steps, double time, double rateChange);
    // The integral of a pitch's rate up to t.
    static double areaBefore(const std::vector<Step>& steps, double t);

    std::array<std::vector<Step>, 128> steps_;
    size_t read_ = 0; // events of the song read
    // The song read: enough to tell another song, or more of this one.
    size_t size_ = 0;
    const KivEvent* first_ = nullptr;
    const KivEvent* last_ = nullptr;
    Tonality tonality_;
    std::vector<SoundingNote> weights_; // kept to spare an allocation per estimate
};
