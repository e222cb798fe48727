/*
 * Boils a song's events down to the moments at which the chord's name changes. A first pass keeps
 * count of the held pitches and records a state, with the chord read from them, wherever they
 * change. A second pass drops states that hold too briefly, names the rest in the key around them
 * and keeps those whose name differs from the last one kept.
 */
#include "render/displays/ChordChanges.h"

#include "render/displays/KeyEstimate.h"
#include "render/displays/PartNames.h"
#include "song/KivData.h"

#include <array>
#include <cstdint>

namespace {

// What sounds from `time` until the next state.
struct State {
    double time;
    std::optional<ChordName::Chord> chord;
};

// Every moment at which a note starts or ends, with the chord from then on.
std::vector<State> statesOf(const KivData& song) {
    std::vector<State> states;
    // Counts, not flags: when two notes hold the same pitch, it sounds until both have ended.
    std::array<int, 128> held{};
    std::vector<uint8_t> pitches;
    for (size_t i = 0; i < song.size();) {
        const double time = song.at(i)->time;
        bool changed = false;
        // All events of one moment before the chord is read.
        for (; i < song.size() && song.at(i)->time == time; ++i) {
            const KivEvent* e = song.at(i);
            // A note without its other end is passed over, so no count stays raised for want of a
            // note-off; the pitch test guards the index into held.
            if (!e->isNote() || !e->other || e->channel == PartNames::PERCUSSION_CHANNEL ||
                e->pitch >= held.size())
                continue;
            if (e->isNoteOn()) {
                ++held[e->pitch];
                changed = true;
            } else if (e->isNoteOff() && held[e->pitch] > 0) {
                --held[e->pitch];
                changed = true;
            }
        }
        if (!changed) continue;
        pitches.clear();
        for (size_t p = 0; p < held.size(); ++p)
            if (held[p] > 0) pitches.push_back(static_cast<uint8_t>(p));
        states.push_back({time, ChordName::identify(pitches)});
    }
    return states;
}

} // namespace

std::vector<ChordChanges::Change> ChordChanges::of(const KivData& song,
                                                   const ColorManager& colors) {
    const std::vector<State> states = statesOf(song);
    KeyEstimate key;
    std::vector<Change> changes;
    std::string shown = ChordName::NO_CHORD;
    for (size_t i = 0; i < states.size(); ++i) {
        const State& s = states[i];
        const bool last = i + 1 == states.size();
        // shown stays as it was, so a 0.02 s gap between two C chords gives neither an "N.C." nor
        // a second "C". The last state has no successor to measure against and is kept.
        if (!last && states[i + 1].time - s.time < MIN_SECONDS) continue;
        Change change{s.time, ChordName::NO_CHORD, s.chord, 0.0};
        if (s.chord) {
            change.centre = key.centreAt(song, s.time, colors);
            change.name = ChordName::name(*s.chord, change.centre);
        }
        // shown starts as "N.C.", so silence at the start adds no entry.
        if (change.name == shown) continue;
        shown = change.name;
        changes.push_back(std::move(change));
    }
    return changes;
}
