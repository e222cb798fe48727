#pragma once

#include <atomic>
#include <cstdint>

class KivData;
class MidiRun;
struct ModeHooks;

// The program's operating mode, one small integer every active part consults, and the
// transitions between modes. Also the router of every MIDI input message.
class ModeManager {
public:
    enum class Mode : int32_t {
        COMMAND = 0,
        PLAYVIEW = 1,
        PLAY = 2,
        PLAYALONG = 3,
        FREEPLAY = 4,
        RECORD = 5,
        DUB = 6,
        TAPPER = 7,
        LIVEPLAY = 8,
        LIVEPLAYPAUSE = 9,
    };
    using enum Mode;

    // run: started and stopped as the mode changes; song: cleared for live play; hooks:
    // those above told of each change.
    ModeManager(MidiRun& run, KivData& song, ModeHooks& hooks)
        : midiRun_(run), kivData_(song), hooks_(hooks) {}

    Mode get() const { return mode.load(std::memory_order_acquire); } // any thread
    static const char* name(Mode mode);
    // True in the modes where the keyboards give commands and devices may change.
    bool isFree() const { return get() == COMMAND || get() == LIVEPLAYPAUSE; } // any thread

    void set(Mode newMode);
    // One input message with its arrival time on the program clock; UI thread.
    void midiIn(uint8_t status, uint8_t data1, uint8_t data2, double arrival);

    void reset() { mode.store(COMMAND); }

private:
    void changed();

    MidiRun& midiRun_;
    KivData& kivData_;
    ModeHooks& hooks_;

    std::atomic<Mode> mode{COMMAND};
};
