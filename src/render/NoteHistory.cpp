/*
 * Counts the notes sounding per harmonic index and smooths each count's on or off state into one
 * level per decay band. A reset seeds the counts from notes held across the start time and places
 * the cursor; after that, advanceTo feeds store events to event() up to the current song time and
 * then decays once. There are no levels until configure has made the bands.
 */
#include "render/NoteHistory.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "midi/ModeManager.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"

#include <cmath>

namespace {

// The fraction of the way to its target a level moves in dt: none when no time passed,
// all of it for a time constant of 0.
double step(double dt, double timeConstant) {
    // The negated tests also catch NaN. With a time constant of 1.0 and dt 0.01 the step is about
    // 0.00995.
    if (!(dt > 0.0)) return 0.0;
    if (!(timeConstant > 0.0)) return 1.0;
    double f = 1.0 - std::exp(-dt / timeConstant);
    return std::isfinite(f) ? f : 1.0;
}

} // namespace

void NoteHistory::zero() {
    for (uint32_t& s : sounding)
        s = 0;
    for (Band& b : bands)
        for (double& l : b.levels)
            l = 0.0;
}

// The table needs two values per band, rise then fall; null leaves no bands. The sounding counts
// are cleared too, so configure before notes are fed in.
void NoteHistory::configure(int bandCount, const double* table) {
    bands.clear();
    for (int b = 0; table && b < bandCount; ++b) {
        Band band;
        band.rise = table[2 * std::size_t(b)];
        band.fall = table[2 * std::size_t(b) + 1];
        bands.push_back(band);
    }
    zero();
}

void NoteHistory::reset() {
    bands.clear();
    zero();
    cursor = nullptr;
    wallAtReset = songAtReset = lastUpdate = 0.0;
}

void NoteHistory::reset(double t) {
    reset(t, scopeManager_, clock_.seconds());
}

void NoteHistory::reset(double t, const ScopeManager& scope, double wallNow) {
    zero();
    // Both comparisons are strict: a note starting exactly at t is left to the cursor, which would
    // otherwise count it twice.
    for (const KivEvent* e = scope.firstInScope(); e; e = scope.nextInScope(e))
        if (e->isNoteOn() && e->time < t && e->other && e->other->time > t) event(e);
    cursor = kivData_.firstEventAtOrAfter(t);
    wallAtReset = wallNow;
    lastUpdate = wallAtReset;
    songAtReset = t;
}

void NoteHistory::event(const KivEvent* e) {
    if (!e) return;
    int i = colorManager_.harmonicIndex(e->pitch);
    if (!validIndex(i)) return;
    if (e->isNoteOn()) {
        ++sounding[i];
    } else if (e->isNoteOff()) {
        // The count is unsigned, so decrementing at 0 would wrap and leave the index sounding for
        // good.
        if (sounding[i] > 0)
            --sounding[i];
        else
            dprintf("NoteHistory::event() spurious NOTE OFF");
    }
}

void NoteHistory::advance() {
    ModeManager::Mode mode = modeManager_.get();
    // lastUpdate stands still here, so without a reset the next advance decays over the whole gap.
    if (mode == ModeManager::COMMAND || mode == ModeManager::LIVEPLAYPAUSE) return;
    advanceTo(clock_.seconds());
}

void NoteHistory::advanceTo(double now) {
    // Reset to song time 10 at wall time 100, a now of 100.5 gives 10.5; an event at exactly 10.5
    // waits for a later call.
    double songNow = now - wallAtReset + songAtReset;
    while (cursor && cursor->time < songNow) {
        event(cursor);
        cursor = kivData_.next(cursor);
    }
    decay(now);
}

void NoteHistory::decay(double now) {
    double dt = now - lastUpdate;
    lastUpdate = now;
    for (Band& b : bands) {
        double rise = step(dt, b.rise);
        double fall = step(dt, b.fall);
        for (int i = 0; i < INDEXES; ++i) {
            double& level = b.levels[i];
            // A weighted mean with 1 or 0 keeps the level within 0 to 1: from 0.5, a step of 0.2
            // gives 0.6 rising or 0.4 falling.
            level = sounding[i] > 0 ? (1.0 - rise) * level + rise : (1.0 - fall) * level;
        }
    }
}

int NoteHistory::soundingClassCount() const {
    int n = 0;
    for (uint32_t s : sounding)
        if (s > 0) ++n;
    return n;
}

double NoteHistory::level(int band, int i) const {
    if (band < 0 || band >= bandCount() || !validIndex(i)) return 0.0;
    return bands[band].levels[i];
}
