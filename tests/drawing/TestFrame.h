#pragma once

#include "drawing/TestSong.h"

#include "render/NoteHistory.h"
#include "render/displays/FrameContext.h"

// A frame context over the program's objects, with the note history, the moment and the
// mode a test chooses, for painting one display by itself.
struct TestFrame {
    NoteHit hover;
    DisplayExtents extents;

    FrameContext context(int width, int height, const NoteHistory& history, double now,
                         ModeManager::Mode mode = ModeManager::COMMAND) {
        return FrameContext{
            graphics,           width,   height,      mode,         now,         0.01,
            scopeManager,       kivData, partManager, colorManager, viewManager, history,
            mainWindow.palette, 0.0,     hover,       extents};
    }
};

// A note history played by hand: keys pressed and released, the clock moved on.
class PlayedHistory : public NoteHistory {
public:
    PlayedHistory() : NoteHistory(kivData, scopeManager, colorManager, modeManager) { restart(); }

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
