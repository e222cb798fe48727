// Live recording into the song store: key presses become notes whose ends stretch
// with the clock until the key is released.
#include "core/Log.h"
#include "core/MidiConstants.h"
#include "core/Upcalls.h"
#include "song/KivData.h"
#include "song/SongObserver.h"

#include <algorithm>

// A press makes two linked events at the same time: the start is inserted at once, while the end
// waits in pendingNoteOff, moved along by updatePendingNoteOffs, until a release inserts it. A
// note-on of velocity 0 counts as a release.
void KivData::addRealTime(double time, uint8_t status, uint8_t pitch, uint8_t velocity) {
    songStart = 0.0;
    uint8_t kind = noteTypeOf(status, velocity);
    uint8_t channel = status & CHANNEL_MASK;
    pitch &= DATA_MASK;
    velocity &= DATA_MASK;
    if ((status & KIND_MASK) != NOTE_ON && (status & KIND_MASK) != NOTE_OFF) return;
    if (kind == NOTE_ON) {
        KivEvent* on = newEvent();
        KivEvent* off = newEvent();
        for (KivEvent* e : {on, off}) {
            e->time = time;
            e->kivType = KT_NOTE;
            e->channel = channel;
            e->pitch = pitch;
            e->part = 0;
        }
        on->noteType = NOTE_ON;
        on->velocity = velocity;
        off->noteType = NOTE_OFF;
        off->velocity = 0;
        on->other = off;
        off->other = on;
        // If the insert is refused, the end must not start waiting, or a release would insert the
        // end of a note whose start is not in the song.
        if (!insert(on)) return;
        pendingNoteOff.push_back(off);
        observer_.noteRecorded(on);
        // A recording with notes is a song the user may want to keep.
        upcall(upcalls_.songEdited);
        return;
    }
    if (pendingNoteOff.empty()) {
        dprintf("ERROR: KivData::addRealTime() pendingNoteOff is empty");
        return;
    }
    // Ends wait in press order, so if a pitch was pressed twice on one channel, the first release
    // closes the older press.
    auto it = std::find_if(pendingNoteOff.begin(), pendingNoteOff.end(),
                           [&](KivEvent* e) { return e->pitch == pitch && e->channel == channel; });
    if (it == pendingNoteOff.end()) {
        dprintf("ERROR: KivData::addRealTime() unmatched NOTE_OFF");
        return;
    }
    KivEvent* off = *it;
    pendingNoteOff.erase(it);
    insert(off);
    observer_.noteRecorded(off);
}

void KivData::updatePendingNoteOffs(double time) {
    for (KivEvent* e : pendingNoteOff)
        e->time = time;
    // The song's end follows the clock even when no key is held.
    songEnd = time;
}
