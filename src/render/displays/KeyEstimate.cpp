/*
 * Turns the notes into one running total of velocity times time per pitch, stored as steps between
 * which it grows linearly. The weight of a pitch in a window is then the difference of two
 * lookups, and the tonality estimate turns the weights into a direction. The steps must belong to
 * this song and reach the window's end before any lookup, hence follow, then readTo, then
 * areaBefore.
 */
#include "render/displays/KeyEstimate.h"

#include "render/ColorManager.h"
#include "render/displays/PartNames.h"
#include "render/displays/PitchNames.h"
#include "song/KivData.h"

#include <algorithm>
#include <cmath>

void KeyEstimate::follow(const KivData& song) {
    if (size_ == song.size() && first_ == song.first() && last_ == song.last()) return;
    for (std::vector<Step>& steps : steps_)
        steps.clear();
    read_ = 0;
    size_ = song.size();
    first_ = song.first();
    last_ = song.last();
}

void KeyEstimate::readTo(const KivData& song, double until) {
    // Reading past an earlier moment's window does no harm, as areaBefore ignores later steps.
    for (; read_ < song.size() && song.at(read_)->time <= until; ++read_) {
        const KivEvent* e = song.at(read_);
        // A note-on without a partner would raise the rate for good; the pitch test keeps the
        // index in range.
        if (!e->isNote() || !e->other || e->channel == PartNames::PERCUSSION_CHANNEL ||
            e->pitch >= steps_.size())
            continue;
        // The store is in time order, so each pitch's steps are too. A note-off takes
        // back its note-on's velocity.
        if (e->isNoteOn())
            addStep(steps_[e->pitch], e->time, e->velocity);
        else if (e->isNoteOff() && e->other->isNoteOn())
            addStep(steps_[e->pitch], e->time, -static_cast<double>(e->other->velocity));
    }
}

void KeyEstimate::addStep(std::vector<Step>& steps, double time, double rateChange) {
    if (steps.empty()) {
        steps.push_back({time, rateChange, 0.0});
        return;
    }
    Step& last = steps.back();
    // Changes at one instant share a step, so times strictly increase for the search.
    if (time <= last.time) {
        last.rate += rateChange;
        return;
    }
    // Velocity 80 from 1 s to 3 s gives steps {1, 80, 0} and {3, 0, 160}; the total at 2 s is 80.
    steps.push_back({time, last.rate + rateChange, last.area + last.rate * (time - last.time)});
}

double KeyEstimate::areaBefore(const std::vector<Step>& steps, double t) {
    const auto after = std::upper_bound(steps.begin(), steps.end(), t,
                                        [](double v, const Step& s) { return v < s.time; });
    if (after == steps.begin()) return 0.0;
    const Step& s = *(after - 1);
    return s.area + s.rate * (t - s.time);
}

double KeyEstimate::centreAt(const KivData& song, double t, const ColorManager& colors) {
    const int tonic = colors.tonic();
    if (!std::isfinite(t)) return PitchNames::centreOfKey(tonic);
    follow(song);
    readTo(song, t + HALF_WINDOW);
    weights_.clear();
    for (size_t p = 0; p < steps_.size(); ++p) {
        if (steps_[p].empty()) continue;
        const double w =
            areaBefore(steps_[p], t + HALF_WINDOW) - areaBefore(steps_[p], t - HALF_WINDOW);
        // Rounding leaves crumbs where nothing sounded.
        if (w > 1e-9) weights_.push_back({static_cast<uint8_t>(p), w});
    }
    tonality_.estimate(weights_, colors);
    // Written as a negation so that a NaN strength also falls back to the tonic.
    if (!(tonality_.strength() > 0.0)) return PitchNames::centreOfKey(tonic);
    return PitchNames::lineOfFifths(Tonality::centreOf(tonality_.angle()), tonic);
}
