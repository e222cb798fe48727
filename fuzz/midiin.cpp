// Plays the input as MIDI input messages into the player: each four bytes are a
// message (status, data 1, data 2) and the milliseconds since the one before, routed
// by mode as the UI thread does. A byte of 0xF9 as status switches mode (command, live
// play, its pause, command) instead, so every route is reached.
#include "app/Application.h"
#include "core/Log.h"
#include "midi/MidiPlayback.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A program of its own for every input.
    Application app;
    static const ModeManager::Mode modes[] = {ModeManager::COMMAND, ModeManager::LIVEPLAY,
                                              ModeManager::LIVEPLAYPAUSE, ModeManager::LIVEPLAY};
    size_t nextMode = 0;
    double arrival = 1000.0;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const uint8_t status = data[i], data1 = data[i + 1], data2 = data[i + 2];
        arrival += data[i + 3] / 1000.0;
        if (status == 0xF9) {
            app.modeManager.set(modes[nextMode++ % 4]);
            continue;
        }
        if (status < 0x80) continue; // the input layer passes status bytes only
        app.modeManager.midiIn(status, data1 & 0x7F, data2 & 0x7F, arrival);
        if (app.modeManager.get() == ModeManager::LIVEPLAY && (data[i + 3] & 1))
            app.midiRun.update();
        app.noteHistory.decay(arrival);
    }
    app.modeManager.set(ModeManager::COMMAND);
    return 0;
}
