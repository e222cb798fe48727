#pragma once

#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/SongBuilder.h"

#include <cstdint>

// Puts `notes` paired notes straight into the store, one every `spacing` seconds from 0,
// each `length` long, going round the 16 channels (part = channel) and wandering over
// four octaves from pitch 36.
inline void insertNoteGrid(KivData& kivData, int64_t notes, double spacing, double length) {
    SongBuilder song(kivData);
    for (int64_t i = 0; i < notes; ++i) {
        const double on = static_cast<double>(i) * spacing;
        const auto pitch = static_cast<uint8_t>(36 + (i * 7) % 48);
        KivEvent* pair[2];
        for (int k = 0; k < 2; ++k) {
            KivEvent* e = pair[k] = song.newEvent();
            e->time = k == 0 ? on : on + length;
            e->kivType = KT_NOTE;
            e->noteType = k == 0 ? NOTE_ON : NOTE_OFF;
            e->channel = static_cast<uint8_t>(i % 16);
            e->part = static_cast<int32_t>(i % 16);
            e->pitch = pitch;
            e->velocity = 80;
            song.insert(e);
        }
        pair[0]->other = pair[1];
        pair[1]->other = pair[0];
    }
    song.finishSong(SongBuilder::PartColours::Assign);
}
