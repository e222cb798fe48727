#pragma once

#include "platform/Messages.h"
#include "platform/ScriptedPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Starts a UI-logic test from the program's constructed state on the scripted platform,
// with helpers to create the main window, load a small song and talk to the window
// procedure as the platform would.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static ScriptedPlatform& scripted();
    static void resetEverything();

    // The main window as start-up creates it (menu bar, scroll bar, upcalls).
    void createMainWindow();
    // 40 notes of 0.125 s, one every 0.25 s from 0 to 9.75 s, pitches 60 .. 71 going
    // round, on track 1 named "Melody"; the song ends at 9.875 s.
    void loadSong();

    LResult send(uint32_t message, WParam wParam = 0, LParam lParam = 0);
    // A key press through the message loop, with the modifier keys held at its time.
    void pressKey(int virtualKey, uint8_t keys = 0, uint16_t repeat = 1);
    void command(uint32_t id);

    static int logged(const std::string& text); // lines that contain text
    static std::string songPath();

    WindowHandle window() const;
};
