#pragma once

#include "core/Clock.h"

#include <cstdint>
#include <vector>

class ColorManager;
class KivData;
class ModeManager;
class ScopeManager;
struct KivEvent;

// Rise and fall time constants (seconds) of the four decay bands, in pairs.
inline constexpr int DECAY_BAND_COUNT = 4;
inline constexpr double decayTable[2 * DECAY_BAND_COUNT] = {0.01, 0.01, 0.0, 1.0,
                                                            1.5,  4.0,  3.0, 10.0};

// How much each pitch class is sounding: for each of the twelve harmonic indexes the
// number of notes sounding now and, per decay band, a level between 0 and 1 that rises
// while notes of that index sound and falls after they stop. Fed from the store as the
// song time passes, or by the live recorder.
class NoteHistory {
public:
    static constexpr int INDEXES = 12;

    // clock: the program clock that decay and advance() read.
    NoteHistory(const KivData& song, const ScopeManager& scope, const ColorManager& colors,
                const ModeManager& modes, const Clock& clock)
        : kivData_(song), scopeManager_(scope), colorManager_(colors), modeManager_(modes),
          clock_(clock) {}

    double now() const { return clock_.seconds(); } // on the program clock

    void configure(int bandCount, const double* table);
    void reset(double t);
    void event(const KivEvent* e);
    void advance();
    void decay(double now);
    // The same on a clock of the caller's (an export's frames): reset from this scope at
    // wall time wallNow, and take in the song up to wall time wallNow, whatever the mode.
    void reset(double t, const ScopeManager& scope, double wallNow);
    void advanceTo(double wallNow);

    uint32_t soundingCount(int i) const { return validIndex(i) ? sounding[i] : 0; }
    int soundingClassCount() const;
    int bandCount() const { return static_cast<int>(bands.size()); }
    double level(int band, int i) const;

    // Back to the constructed state.
    void reset();

private:
    struct Band {
        double rise = 0.0;
        double fall = 0.0;
        double levels[INDEXES] = {};
    };
    static bool validIndex(int i) { return i >= 0 && i < INDEXES; }
    void zero();

    const KivData& kivData_;
    const ScopeManager& scopeManager_;
    const ColorManager& colorManager_;
    const ModeManager& modeManager_;
    const Clock& clock_;
    uint32_t sounding[INDEXES] = {};
    std::vector<Band> bands;
    const KivEvent* cursor = nullptr;
    double wallAtReset = 0.0;
    double songAtReset = 0.0;
    double lastUpdate = 0.0;
};
