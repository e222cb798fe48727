// Feeds arbitrary bytes to the Standard MIDI File reader as the store loads a .mid
// file, then checks what a load must leave behind: an empty store after a failure,
// and after a success events in time order, every note paired, data bytes in range.
#include "app/Application.h"
#include "core/AppState.h"
#include "core/Log.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A program of its own for every input.
    Application app;
    // A fresh store, parts table and log each run, so that nothing piles up.
    bool ok = app.kivData.loadMidiData(data, size).ok();
    if (!ok && app.kivData.size() != 0) std::abort();
    const KivEvent* previous = nullptr;
    for (size_t i = 0; i < app.kivData.size(); ++i) {
        const KivEvent* e = app.kivData.at(i);
        if (previous && e->time < previous->time) std::abort();
        if (e->pitch > 127 || e->velocity > 127 || e->channel > 15) std::abort();
        if (e->isNote() && (!e->other || e->other->other != e)) std::abort();
        if (uint32_t(e->part) >= app.partManager.size()) std::abort();
        previous = e;
    }
    if (app.appState.isFatalError()) std::abort(); // bad files never end the program
    return 0;
}
