// Every display drawn twice at the same moment: once with each primitive handed to OpenGL
// as soon as it is made, in the state the display set (the way frames were drawn before
// batching), and once batched. The pictures must agree to a colour step.
#include "drawing/OffscreenFrame.h"
#include "drawing/TestSong.h"
#include "support/AppTest.h"

#include "render/NoteHistory.h"
#include "render/displays/DisplayTable.h"
#include "ui/OffscreenRenderer.h"

#include <cstdlib>

namespace {

constexpr int W = 160;
constexpr int H = 120;

int largestDifference(const OffscreenSurface::Image& a, const OffscreenSurface::Image& b) {
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                   static_cast<int>((b.pixels[i] >> shift) & 0xFF));
            if (d > largest) largest = d;
        }
    return largest;
}

} // namespace

class BatchedDrawing : public AppTest {
protected:
    // A few parts with chords, overlapping notes and rests, sounding and silent at t = 10.
    void buildSong(TestSong& song) {
        const int chord[] = {60, 64, 67, 72};
        for (int i = 0; i < 24; ++i) {
            const int part = i % 3;
            const double start = 4.0 + i * 0.5;
            song.note(part, chord[i % 4] - 12 * part, start, start + 0.4 + (i % 5) * 0.5);
        }
        song.note(0, 62, 9.5, 10.5);
        song.finish();
        scopeManager.setMidTime(10.0);
        noteHistory.configure(DECAY_BAND_COUNT, decayTable);
        noteHistory.reset(10.0);
        noteHistory.decay(1.0); // levels as after a second of these notes
    }

    OffscreenSurface::Image drawOnce(DisplayType type, bool flushEach) {
        mainWindow.displays = DisplayTable(); // the same display state for both pictures
        graphics.reset();
        graphics.batch().setFlushEach(flushEach);
        viewManager.setDisplayType(type);
        OffscreenRenderer renderer{graphics, mainWindow, colorManager};
        EXPECT_TRUE(renderer.drawFrame(W, H));
        OffscreenSurface::Image image = renderer.read();
        graphics.batch().setFlushEach(false);
        return image;
    }
};

TEST_F(BatchedDrawing, EveryDisplayLooksAsWhenDrawnOnePrimitiveAtATime) {
    struct Case {
        const char* what;
        int startLines;
        double noteHeight;
    } cases[] = {{"plain", 0, 1.0}, {"local start lines", 1, 1.0}, {"global start lines", 2, 2.0}};
    for (const Case& c : cases) {
        TestSong song{app};
        buildSong(song);
        viewManager.setStartLines(ViewManager::StartLines(c.startLines));
        viewManager.setNoteHeight(c.noteHeight);
        viewManager.setShowSongTime(true);
        for (DisplayType type : ALL_DISPLAY_TYPES) {
            const auto one = drawOnce(type, true);
            const auto batched = drawOnce(type, false);
            ASSERT_EQ(one.pixels.size(), batched.pixels.size());
            // One colour step of the 7-bit channels is two levels.
            EXPECT_LE(largestDifference(one, batched), 2)
                << c.what << ", display " << displayTypeToNumber(type);
        }
    }
}

TEST_F(BatchedDrawing, RunsOfOneKindAndStateAreOneDrawCall) {
    TestSong song{app};
    buildSong(song);
    viewManager.setDisplayType(DisplayType::PIANO_ROLL);
    OffscreenRenderer renderer{graphics, mainWindow, colorManager};
    ASSERT_TRUE(renderer.drawFrame(W, H));
    graphics.batch().clearDrawCalls();
    ASSERT_TRUE(renderer.drawFrame(W, H));
    // The background and every bar are one run of quads; the now line and the song
    // time are the rest.
    EXPECT_LE(graphics.batch().drawCalls(), 3u);
}
