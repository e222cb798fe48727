// Live play on every display: what an input plays is drawn as the notes of a read song
// are, on all twelve displays, through the main window's paint path.
#include "drawing/MainWindowDrawing.h"

#include "core/Clock.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "render/RealTimeRenderingThread.h"
#include "render/displays/DisplayTable.h"
#include "render/displays/DisplayType.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

class LiveDisplays : public MainWindowDrawingTest {
protected:
    void SetUp() override {
        MainWindowDrawingTest::SetUp();
        mainWindow.displays = DisplayTable(); // the real ones, the wheel too
    }
    // One frame of live play at the clock's time, on a display, as the pacing thread
    // asks for it.
    OffscreenSurface::Image liveFrame(DisplayType type) {
        viewManager.setDisplayType(type);
        realTimeRenderingThread.frameRequested = true;
        return frame();
    }
    void play(uint8_t status, uint8_t pitch, uint8_t velocity) {
        midiRun.liveInput(status, pitch, velocity, clock.now());
    }
    static int differing(const OffscreenSurface::Image& a, const OffscreenSurface::Image& b) {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (!nearColor(a.at(x, y), b.at(x, y), 8)) ++count;
        return count;
    }

    SimulatedClock clock{app.clock, 100.0};
};

} // namespace

TEST_F(LiveDisplays, EveryDisplayDrawsWhatIsPlayed) {
    modeManager.set(ModeManager::LIVEPLAY);
    ASSERT_EQ(modeManager.get(), ModeManager::LIVEPLAY);
    std::array<OffscreenSurface::Image, DISPLAY_TYPE_COUNT> silent;
    for (DisplayType type : ALL_DISPLAY_TYPES)
        silent[displayTypeToNumber(type)] = liveFrame(type);

    // A tune on channel 1 over a held chord on channel 2 and a drum on channel 10, with a
    // frame every 10 ms; at the end the chord and the tune's last note are held.
    play(0x91, 48, 90);
    play(0x91, 55, 90);
    play(0x91, 64, 90);
    for (int step = 0; step < 150; ++step) {
        if (step % 25 == 0) {
            if (step > 0) play(0x80, static_cast<uint8_t>(60 + (step / 25 - 1) * 2), 0);
            play(0x90, static_cast<uint8_t>(60 + step / 25 * 2), 100);
            play(0x99, 36, 110);
        }
        if (step % 25 == 5) play(0x89, 36, 0);
        clock.advance(0.01);
        midiRun.update();
    }
    for (DisplayType type : ALL_DISPLAY_TYPES) {
        const int changed = differing(silent[displayTypeToNumber(type)], liveFrame(type));
        // A few hundred pixels are labels and legends that come with the first notes.
        EXPECT_GT(changed, 1000) << "display " << displayTypeToNumber(type);
    }
}
