#pragma once

#include "drawing/TestSong.h"

#include "render/NoteHistory.h"
#include "render/displays/FrameContext.h"

// A frame context over a program's objects, with the note history, the moment and the
// mode a test chooses, for painting one display by itself.
struct TestFrame {
    explicit TestFrame(Application& application) : app(application) {}

    Application& app;
    NoteHit hover;
    DisplayExtents extents;

    FrameContext context(int width, int height, const NoteHistory& history, double now,
                         ModeManager::Mode mode = ModeManager::COMMAND) {
        return FrameContext{app.graphics,
                            width,
                            height,
                            mode,
                            now,
                            0.01,
                            app.scopeManager,
                            app.kivData,
                            app.partManager,
                            app.colorManager,
                            app.viewManager,
                            history,
                            Palette::against(app.colorManager.backgroundColor()),
                            0.0,
                            hover,
                            extents};
    }
};

// A note history played by hand: keys pressed and released, the clock moved on.
class PlayedHistory : public NoteHistory {
public:
    explicit PlayedHistory(Application& app)
        : NoteHistory(app.kivData, app.scopeManager, app.colorManager, app.modeManager, app.clock) {
        restart();
    }

    // No keys down, every level at 0, the clock at 0.
    void restart() {
        configure(DECAY_BAND_COUNT, decayTable);
        clock_ = 0.0;
    }

    void press(std::initializer_list<int> pitches) { send(pitches, NOTE_ON); }
    void release(std::initializer_list<int> pitches) { send(pitches, NOTE_OFF); }
    void wait(double seconds) {
        clock_ += seconds;
        decay(clock_);
    }

private:
    void send(std::initializer_list<int> pitches, uint8_t type) {
        for (int pitch : pitches) {
            KivEvent e{};
            e.kivType = KT_NOTE;
            e.noteType = type;
            e.pitch = static_cast<uint8_t>(pitch);
            event(&e);
        }
    }
    double clock_ = 0.0;
};
