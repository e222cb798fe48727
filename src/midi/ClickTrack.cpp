/*
 * Yields metronome events one at a time by merging two sources: the next note-on, from the
 * count-in and then the beat list, and the one note-off still owed. start or restart sets the
 * position, peek shows the next event and pop moves past it, both choosing by the same test. The
 * beat list is borrowed, so it must outlive the run, and its times must ascend for the binary
 * searches.
 */
#include "midi/ClickTrack.h"

#include "core/MidiConstants.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEFAULT_BEAT_SECONDS = 0.5; // 120 beats per minute
constexpr int DEFAULT_BEATS_PER_BAR = 4;

size_t firstAtOrAfter(const std::vector<KivData::Beat>& beats, double t) {
    return std::lower_bound(beats.begin(), beats.end(), t,
                            [](const KivData::Beat& b, double x) { return b.time < x; }) -
           beats.begin();
}

} // namespace

ClickTrack::CountIn ClickTrack::countInAt(const std::vector<KivData::Beat>& beats, double at) {
    CountIn c{DEFAULT_BEATS_PER_BAR, DEFAULT_BEAT_SECONDS};
    if (beats.size() < 2) return c;
    // The beat that at falls in (the first one before the song's first beat).
    size_t i = std::upper_bound(beats.begin(), beats.end(), at,
                                [](double x, const KivData::Beat& b) { return x < b.time; }) -
               beats.begin();
    // Steps back from the first beat after at, and stops at size - 2 so that a following beat
    // exists to measure against. With beats at 0, 0.5 and 1.0, an at of 0.7 finds index 2, takes 1
    // and gets 0.5 seconds.
    i = i == 0 ? 0 : std::min(i - 1, beats.size() - 2);
    c.beatSeconds = beats[i + 1].time - beats[i].time;
    // Negated so that a NaN falls back to the default too, as do two beats at one time.
    if (!(c.beatSeconds > 0.0)) c.beatSeconds = DEFAULT_BEAT_SECONDS;
    // The beats of the bar it belongs to.
    size_t first = i;
    while (first > 0 && !beats[first].barStart)
        --first;
    size_t end = first + 1;
    while (end < beats.size() && !beats[end].barStart && end - first < MAX_COUNT_IN)
        ++end;
    c.beats = static_cast<int>(end - first);
    return c;
}

uint8_t ClickTrack::velocityOf(int volume, bool accent) {
    const int v = std::clamp(volume, 1, 127);
    // Volume 100 gives 80 for a plain beat; volume 1 would round down to 0, which MIDI reads as a
    // note-off, hence the floor of 1.
    return static_cast<uint8_t>(accent ? v : std::max(1, v * 4 / 5));
}

void ClickTrack::start(const std::vector<KivData::Beat>* beats, double from, CountIn countIn,
                       int volume) {
    beats_ = beats;
    volume_ = volume;
    countIn_ = countIn;
    // This can be negative: four beats of 0.5 before 0 start at -2.
    countInStart_ = from - countIn.length();
    countInDone_ = 0;
    offPending_ = false;
    nextBeat_ = beats ? firstAtOrAfter(*beats, from) : 0;
}

void ClickTrack::restart(double from) {
    countIn_ = CountIn();
    countInDone_ = 0;
    offPending_ = false;
    nextBeat_ = beats_ ? firstAtOrAfter(*beats_, from) : 0;
}

bool ClickTrack::nextOn(double& time, bool& accent, double& length) const {
    if (countInDone_ < countIn_.beats) {
        time = countInStart_ + countInDone_ * countIn_.beatSeconds;
        accent = countInDone_ == 0;
        length = std::min(CLICK_SECONDS, countIn_.beatSeconds / 2);
        return true;
    }
    if (!beats_ || nextBeat_ >= beats_->size()) return false;
    const KivData::Beat& beat = (*beats_)[nextBeat_];
    time = beat.time;
    accent = beat.barStart;
    length = CLICK_SECONDS;
    if (nextBeat_ + 1 < beats_->size())
        length = std::min(length, ((*beats_)[nextBeat_ + 1].time - beat.time) / 2);
    return true;
}

bool ClickTrack::peek(Click& click) const {
    double time = 0.0, length = 0.0;
    bool accent = false;
    const bool on = nextOn(time, accent, length);
    // On a tie the note-off goes first, so that it cannot silence a click of the same key starting
    // at that moment.
    if (offPending_ && (!on || off_.time <= time)) {
        click = off_;
        return true;
    }
    if (!on) return false;
    click = {time, static_cast<uint8_t>(NOTE_ON | CHANNEL), accent ? ACCENT_KEY : BEAT_KEY,
             velocityOf(volume_, accent)};
    return true;
}

void ClickTrack::pop() {
    double time = 0.0, length = 0.0;
    bool accent = false;
    const bool on = nextOn(time, accent, length);
    if (offPending_ && (!on || off_.time <= time)) {
        offPending_ = false;
        return;
    }
    if (!on) return;
    // One slot is enough, because a click lasts at most half the gap to the next one and so its
    // note-off is taken before another note-on.
    offPending_ = true;
    off_ = {time + length, static_cast<uint8_t>(NOTE_OFF | CHANNEL), accent ? ACCENT_KEY : BEAT_KEY,
            0};
    if (countInDone_ < countIn_.beats)
        ++countInDone_;
    else
        ++nextBeat_;
}
