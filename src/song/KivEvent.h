#pragma once

#include "core/MidiConstants.h"

#include <cstdint>

// Event kinds.
enum : uint8_t {
    KT_NOTE = 0,
    KT_CHANNEL = 1,
    KT_TEMPO = 2,
    KT_SYSTEM = 3,
    KT_DEAD = 4,
};

// One event of the song, owned by the store.
struct KivEvent {
    int32_t usecs = 0;
    int64_t ticks = 0; // 64 bits: a .kivx song counts 100-microsecond units, also below 0
    double time = 0.0;
    int32_t part = -1;
    uint8_t kivType = 0;
    uint8_t noteType = 0;
    uint8_t channel = 0;
    uint8_t pitch = 0;
    uint8_t velocity = 0;
    const KivEvent* other = nullptr; // the partner of a paired note

    bool isNote() const { return kivType == KT_NOTE; }
    bool isNoteOn() const { return kivType == KT_NOTE && noteType == NOTE_ON; }
    bool isNoteOff() const { return kivType == KT_NOTE && noteType == NOTE_OFF; }
};

// The stored noteType of a MIDI message: a note-on of velocity 0 is a note-off.
inline uint8_t noteTypeOf(uint8_t status, uint8_t velocity) {
    uint8_t type = status & KIND_MASK;
    if (type == NOTE_ON && velocity == 0) return NOTE_OFF;
    return type;
}
