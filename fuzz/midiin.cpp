// Plays the input as what a MIDI input device delivers into the player: events of raw
// bytes, each split into messages by the input's parser (running status, stray and
// truncated bytes and all) and routed by mode as the UI thread does. The input is a
// series of events: a head byte (its low three bits the event's length), a byte of
// milliseconds since the event before, then the event's bytes. A head byte of 0xF9
// switches mode (command, live play, its pause, command) instead, so every route is
// reached.
#include "app/Application.h"
#include "core/Log.h"
#include "midi/MidiPlayback.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "platform/midi/MidiInputParser.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A program of its own for every input.
    Application app;
    static const ModeManager::Mode modes[] = {ModeManager::COMMAND, ModeManager::LIVEPLAY,
                                              ModeManager::LIVEPLAYPAUSE, ModeManager::LIVEPLAY};
    size_t nextMode = 0;
    double arrival = 1000.0;
    MidiInputParser parser;
    size_t i = 0;
    while (i < size) {
        const uint8_t head = data[i++];
        if (head == 0xF9) {
            app.modeManager.set(modes[nextMode++ % 4]);
            continue;
        }
        if (i >= size) break;
        const uint8_t delay = data[i++];
        arrival += delay / 1000.0;
        size_t end = i + (head & 7);
        if (end > size) end = size;
        MidiInputParser::Message m;
        for (; i < end; ++i) {
            if (!parser.feed(data[i], m)) continue;
            // The parser gives channel messages only, with data bytes.
            if (m.status < 0x80 || m.status >= 0xF0 || m.data1 > 0x7F || m.data2 > 0x7F)
                std::abort();
            app.modeManager.midiIn(m.status, m.data1, m.data2, arrival);
        }
        parser.endEvent();
        if (app.modeManager.get() == ModeManager::LIVEPLAY && (delay & 1)) app.midiRun.update();
        app.noteHistory.decay(arrival);
    }
    app.modeManager.set(ModeManager::COMMAND);
    return 0;
}
