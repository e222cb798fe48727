#pragma once

#include "platform/Messages.h"
#include "platform/ScriptedPlatform.h"
#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A UI-logic test on a program of its own and the scripted platform, with helpers to
// create the main window, load a small song and talk to the window procedure as the
// platform would.
class PlayerFixture : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedPlatform& scripted() const;

    // The main window as start-up creates it (menu bar, scroll bar, hooks).
    void createMainWindow();
    // 40 notes of 0.125 s, one every 0.25 s from 0 to 9.75 s, pitches 60 .. 71 going
    // round, on track 1 named "Melody"; the song ends at 9.875 s.
    void loadSong();

    LResult send(uint32_t message, WParam wParam = 0, LParam lParam = 0);
    // A key press through the message loop, with the modifier keys held at its time.
    void pressKey(int virtualKey, uint8_t keys = 0, uint16_t repeat = 1);
    void command(uint32_t id);

    static std::string songPath();

    WindowHandle window() const;
};
