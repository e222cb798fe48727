#include "support/PlayerFixture.h"

#include "support/SmfBuilder.h"
#include "support/TempDir.h"
#include "ui/MainWindow.h"

#include <filesystem>
#include <string>
#include <unistd.h>

ScriptedPlatform& PlayerFixture::scripted() const {
    return static_cast<ScriptedPlatform&>(platform);
}

void PlayerFixture::SetUp() {
    scripted().reset();
}

// The windows the test made go before the program that owns them.
void PlayerFixture::TearDown() {
    realTimeRenderingThread.stop();
    scripted().reset();
}

void PlayerFixture::createMainWindow() {
    appState.setMode(1);
    mainWindow.create(nullptr, appState.programName(), SW_SHOW);
    ASSERT_NE(window(), nullptr);
}

std::string PlayerFixture::songPath() {
    // One fresh folder per test process: tests run in parallel, also from other
    // checkouts, and a pid can name a file an earlier process left behind.
    static TempDir dir;
    return dir.file("ui-test-song.mid");
}

void PlayerFixture::loadSong() {
    // 96 ticks per quarter at the default 120 bpm: 192 ticks a second.
    SmfBuilder smf(1, 96);
    smf.track().tempo(0, 500000);
    smf.track().text(0, 0x03, "Melody");
    for (int i = 0; i < 40; ++i) {
        uint8_t pitch = static_cast<uint8_t>(60 + i % 12);
        smf.noteOn(i == 0 ? 0 : 24, 0, pitch, 100).noteOff(24, 0, pitch);
    }
    ASSERT_TRUE(smf.write(songPath()));
    ASSERT_TRUE(kivData.load(songPath()));
}

WindowHandle PlayerFixture::window() const {
    return mainWindow.hwnd;
}

LResult PlayerFixture::send(uint32_t message, WParam wParam, LParam lParam) {
    return platform.sendMessage(window(), message, wParam, lParam);
}

void PlayerFixture::pressKey(int virtualKey, uint8_t keys, uint16_t repeat) {
    scripted().pressKey(window(), virtualKey, keys, -1, repeat);
    scripted().pump();
}

void PlayerFixture::command(uint32_t id) {
    send(WM_COMMAND, makeWParam(static_cast<uint16_t>(id), 0), 0);
}
