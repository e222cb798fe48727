#pragma once

#include "app/Application.h"
#include "core/Hsl.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"
#include "song/SongBuilder.h"
#include "ui/MainWindow.h"

#include <algorithm>
#include <optional>

// A song put straight into the store, note by note, with colours that are easy to tell
// apart: every part is red while silent and green while sounding.
class TestSong {
public:
    static constexpr COLORREF OFF = 0x0000FF;
    static constexpr COLORREF ON = 0x00FF00;

    // Each song starts and leaves an empty store, so that songs can follow one another
    // in a test.
    explicit TestSong(Application& app) : app_(app) { resetAll(app); }
    ~TestSong() { resetAll(app_); }

    static void resetAll(Application& app) {
        // A test that played leaves command mode through the transition, which stops
        // the stream before the store goes.
        if (app.modeManager.get() != ModeManager::COMMAND)
            app.modeManager.set(ModeManager::COMMAND);
        app.kivData.reset();
        app.partManager.reset();
        app.scopeManager.reset();
        app.colorManager.reset();
        app.viewManager.reset();
        app.modeManager.reset();
        app.midiRun.reset();
        app.mainWindow.reset();
        app.graphics.reset();
    }

    const KivEvent* note(int part, int pitch, double start, double end) {
        if (!builder_) builder_.emplace(app_.kivData);
        KivEvent* on = builder_->newEvent();
        KivEvent* off = builder_->newEvent();
        for (KivEvent* e : {on, off}) {
            e->kivType = KT_NOTE;
            e->part = part;
            e->pitch = static_cast<uint8_t>(pitch);
            e->channel = static_cast<uint8_t>(part & 15);
        }
        on->noteType = NOTE_ON;
        on->velocity = 100;
        on->time = start;
        off->noteType = NOTE_OFF;
        off->time = end;
        on->other = off;
        off->other = on;
        builder_->insert(on);
        builder_->insert(off);
        parts_ = std::max(parts_, part + 1);
        return on;
    }

    // A controller event of no part, which no display draws: it stretches the song.
    void controller(double time) {
        if (!builder_) builder_.emplace(app_.kivData);
        KivEvent* e = builder_->newEvent();
        e->kivType = KT_CHANNEL;
        e->noteType = CONTROLLER;
        e->time = time;
        builder_->insert(e);
    }

    // The song into the store, the parts and their colours, the static scope.
    void finish() {
        for (int p = int(app_.partManager.size()); p < parts_; ++p) {
            app_.partManager.addPart(static_cast<uint32_t>(p), static_cast<uint32_t>(p & 15), 0);
            app_.colorManager.setPartHsl(p, Hsl(0.0, 1.0, 1.0), Hsl(1.0 / 3.0, 1.0, 1.0));
        }
        if (builder_) builder_->finishSong(SongBuilder::PartColours::FromSong);
        builder_.reset();
        app_.colorManager.defaultBackground(); // black, lines and text white
        app_.scopeManager.setStaticScope();
    }

private:
    Application& app_;
    std::optional<SongBuilder> builder_;
    int parts_ = 0;
};

// A dense song for the benchmarks: `notes` notes of `length` seconds, one every `gap`
// seconds, going round 16 parts and wandering over five octaves from pitch 36.
inline void buildDenseSong(TestSong& song, int notes, double gap, double length = 0.5) {
    for (int i = 0; i < notes; ++i) {
        const double start = i * gap;
        const int part = i % 16;
        song.note(part, 36 + (i * 7 + part * 5) % 60, start, start + length);
    }
    song.finish();
}
