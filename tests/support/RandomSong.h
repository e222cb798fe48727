/*
 * Fills one program's store from a seed, with a single random generator behind the parts, colours,
 * texts, times and notes. The parts go in before the events, because the event loop reads each
 * part's channel back from the part table. The events of one part after another then pass through
 * one SongBuilder, so they do not arrive in time order, and finishSong ends the build. The pitch
 * of the latest note is state shared by the whole class.
 */
#pragma once

#include "app/Application.h"
#include "song/KivEvent.h"
#include "song/SongBuilder.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Songs made straight in the store, for the .kivx round-trip and corruption tests: notes
// that never overlap on one part and pitch, controllers and system events, times from far
// below 0 to years, gaps of days, many parts with their own colours, long track texts.
struct RandomSong {
    struct Options {
        int parts = 8;
        int notesPerPart = 100;
        bool wildTimes = true; // negative and huge times, gaps of days
    };

    // Fills the program's (cleared) store and its parts, colours and view settings.
    static void build(Application& app, std::uint32_t seed, const Options& options) {
        KivData& kivData = app.kivData;
        PartManager& partManager = app.partManager;
        ColorManager& colorManager = app.colorManager;
        ScopeManager& scopeManager = app.scopeManager;
        ViewManager& viewManager = app.viewManager;
        // Each draw moves this generator on, so adding, removing or reordering one changes the
        // rest of the song for the same seed.
        std::mt19937 random(seed);
        auto uniform = [&](double low, double high) {
            return std::uniform_real_distribution<double>(low, high)(random);
        };
        auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        for (int p = 0; p < options.parts; ++p) {
            partManager.addPart(uint32_t(pick(0, 300)), uint32_t(pick(0, 15)),
                                uint32_t(pick(0, 3)));
            if (pick(0, 3) > 0)
                colorManager.setPartHsl(p, Hsl(uniform(0, 1), uniform(0, 1), uniform(0, 1)),
                                        Hsl(uniform(0, 1), uniform(0, 1), uniform(0, 1)));
        }
        // Only even tracks get a text: with 8 parts, tracks 0, 2, 4 and 6, filled with 'a', 'c',
        // 'e' and 'g'. The fill can be empty, as pick includes both its ends.
        for (int t = 0; t < options.parts; t += 2) {
            std::string text = "Voice " + std::to_string(t) + " ";
            text += std::string(size_t(pick(0, 250)), char('a' + t % 26));
            partManager.setTrackText(uint32_t(t), text);
        }
        scopeManager.setScopeDuration(uniform(0.5, 60));
        viewManager.setNoteHeight(uniform(1, 4));
        SongBuilder song(kivData);
        song.setTempo(uniform(40, 200));

        for (int p = 0; p < options.parts; ++p) {
            // p is both the part number of the events and the index here, so the part table must
            // be empty before the first addPart.
            const auto channel = uint8_t(partManager.getPart(size_t(p)).channel);
            double t = options.wildTimes ? uniform(-1e6, 1e6) : uniform(0, 5);
            for (int n = 0; n < options.notesPerPart; ++n) {
                // Kinds 0 to 4 come up once in 20 notes each; 5 to 19 add nothing to the note.
                const int kind = pick(0, 19);
                if (options.wildTimes && kind == 0) t += uniform(86400, 5 * 86400); // days
                if (options.wildTimes && kind == 1) t += uniform(1e7, 1e9);         // years
                t += uniform(0, 0.5);
                const double length = uniform(0.00001, 2);
                // Velocity starts at 1, since MIDI takes a note-on of velocity 0 as a note-off.
                add(song, app, t, p, KT_NOTE, NOTE_ON, channel, uint8_t(pick(0, 127)),
                    uint8_t(pick(1, 127)));
                // The note-on just added left its pitch in lastPitch_, so no other note may be
                // added between these two calls.
                add(song, app, t + length, p, KT_NOTE, NOTE_OFF, channel, lastPitch_, 0);
                if (kind == 2)
                    add(song, app, t, p, KT_CHANNEL, CONTROLLER, channel, 7, uint8_t(pick(0, 127)));
                if (kind == 3)
                    add(song, app, t, p, KT_CHANNEL, PROGRAM_CHANGE, channel, uint8_t(pick(0, 127)),
                        0);
                if (kind == 4) add(song, app, t, p, KT_SYSTEM, SYSTEM, 15, 0, 0);
                // Stepping past the note's end keeps the part's next note from starting before
                // this one stops.
                t += length;
            }
        }
        song.finishSong(SongBuilder::PartColours::FromSong);
    }

private:
    static void add(SongBuilder& song, Application& app, double time, int part, uint8_t kind,
                    uint8_t noteType, uint8_t channel, uint8_t pitch, uint8_t velocity) {
        KivEvent* e = song.newEvent();
        e->time = time;
        e->part = part;
        e->kivType = kind;
        e->noteType = noteType;
        e->channel = channel;
        e->pitch = pitch;
        e->velocity = velocity;
        // Only notes are remembered, so the 7 passed for a controller never becomes a note-off's
        // pitch.
        if (kind == KT_NOTE) lastPitch_ = pitch;
        song.insert(e);
        app.partManager.countEvent(size_t(part), e->isNoteOn());
    }
    static inline uint8_t lastPitch_ = 0;
};
