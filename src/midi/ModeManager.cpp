/*
 * Moves the program between its modes and routes each MIDI input message by the mode it arrives
 * in. set() stores an accepted mode first, then starts, stops or resumes the run, and calls the
 * hooks last, so whoever they reach already finds the new mode in get(). A refused request returns
 * before the store and raises no modeChanged. midiIn() can call set() itself, because a key may
 * end a play.
 */
#include "midi/ModeManager.h"
#include "core/MidiConstants.h"

#include "core/Hook.h"
#include "core/Log.h"
#include "midi/MidiRun.h"
#include "midi/ModeHooks.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

const char* ModeManager::name(Mode mode) {
    static const char* const names[] = {"command",  "playview",     "play", "playalong",
                                        "freeplay", "record",       "dub",  "tapper",
                                        "liveplay", "liveplaypause"};
    const auto i = static_cast<int32_t>(mode);
    // Both ends are tested before the lookup, so a value cast from a bad integer gives "unknown"
    // instead of an index outside the table. The table must keep the order of the enum.
    return i >= 0 && mode <= LIVEPLAYPAUSE ? names[i] : "unknown";
}

void ModeManager::changed() {
    upcall(hooks_.modeChanged);
}

void ModeManager::set(Mode newMode) {
    Mode current = get();
    if (newMode > LIVEPLAYPAUSE || newMode < COMMAND) {
        dprintf("ERROR: ModeManager::set(%d) invalid mode", static_cast<int>(newMode));
        return;
    }
    switch (newMode) {
    case COMMAND:
        if (current == COMMAND) return;
        mode.store(COMMAND);
        midiRun_.stop();
        // current was read before the store and still tells which mode is being left; get() would
        // answer COMMAND here.
        if (current == LIVEPLAY || current == LIVEPLAYPAUSE)
            midiRun_.endLive(current == LIVEPLAYPAUSE);
        upcall(hooks_.stopped);
        break;
    case PLAYVIEW:
    case PLAY:
        if (current != COMMAND) return;
        // Tested before the store, so an empty song leaves the mode at COMMAND.
        if (kivData_.size() == 0) {
            dprintf("ERROR: ModeManager::set(%s) nothing to play", name(newMode));
            return;
        }
        mode.store(newMode);
        if (newMode == PLAY)
            midiRun_.startPlay();
        else
            midiRun_.startPlayView();
        upcall(hooks_.started);
        break;
    case LIVEPLAY:
        if (current == COMMAND) {
            // Live play replaces the song: unsaved changes are asked about first.
            if (hooks_.mayDropSong && !hooks_.mayDropSong()) return;
            mode.store(LIVEPLAY);
            kivData_.clear();
            midiRun_.startLive();
        } else if (current == LIVEPLAYPAUSE) {
            mode.store(LIVEPLAY);
            // Resuming adds to what was already played: the song is cleared only on the way in
            // from COMMAND.
            midiRun_.resumeLive();
        } else {
            return;
        }
        break;
    case LIVEPLAYPAUSE:
        if (current != LIVEPLAY) return;
        mode.store(LIVEPLAYPAUSE);
        // endLive() is not called here, since a paused live play can still be resumed.
        midiRun_.stop();
        break;
    default:
        dprintf("ERROR: ModeManager::set(%s) not supported", name(newMode));
        return;
    }
    changed();
}

void ModeManager::midiIn(uint8_t status, uint8_t data1, uint8_t data2, double arrival) {
    Mode current = get();
    // In MIDI a note-on with velocity 0 is a release, so the velocity in data2 is consulted too.
    bool keyDown = (status & KIND_MASK) == NOTE_ON && noteTypeOf(status, data2) == NOTE_ON;
    switch (current) {
    case COMMAND:
    case LIVEPLAYPAUSE:
        // Octaves are folded together: pitch 60 gives 0 and pitch 69 gives 9.
        if (keyDown && hooks_.keyboardCommand) hooks_.keyboardCommand(data1 % 12);
        break;
    case PLAY:
        // A play that waits for the user takes his keys as his part, and one that holds a
        // part back for him leaves them to him; otherwise a key stops it.
        if (midiRun_.isWaiting()) {
            // Releases and controllers are passed on as well, not only pressed keys.
            midiRun_.waitInput(status, data1, data2);
            break;
        }
        if (keyDown && !midiRun_.userPlaysAlong()) set(COMMAND);
        break;
    case PLAYVIEW:
        if (keyDown && !midiRun_.userPlaysAlong()) set(COMMAND);
        break;
    case LIVEPLAY:
        midiRun_.liveInput(status, data1, data2, arrival);
        break;
    case PLAYALONG:
    case FREEPLAY:
    case RECORD:
    case DUB:
    case TAPPER:
        fatal("ModeManager::midiIn() %s INCOMPLETE", name(current));
        break;
    default:
        fatal("ModeManager::midiIn() unknown mode %d", static_cast<int>(current));
        break;
    }
}
