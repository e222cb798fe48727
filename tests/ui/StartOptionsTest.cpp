// Starting straight into playing (orvanel --live [INPUT] --display N): the display asked
// for, Live Play on the input named or the one from the settings, and what cannot be
// done said on the status bar and in the log while the player starts without it.
#include "support/MidiTestSupport.h"
#include "support/PlayerFixture.h"

#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "platform/ResourceIds.h"
#include "render/ViewManager.h"
#include "ui/MenuManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class StartOptionsTest : public PlayerFixture {
protected:
    // The inputs of a machine with a JACK keyboard; Settings names the one in kivcfg.txt.
    void start(const char* stored, std::vector<std::string> failing = {}) {
        midi = std::make_unique<ScopedMidiDevices>(
            midiObject,
            std::vector<std::string>{"Midi Through:Port-0", "Keystation 49:MIDI 1",
                                     "Keystation 88:MIDI 1", "a2j:Digital Piano"},
            std::vector<std::string>{"Built-in Synthesizer"});
        midi->devices().setFailing(std::move(failing));
        if (stored) configuration.setString("midiManager.inDevice", stored);
        midiManager.init();
        createMainWindow();
    }
    void TearDown() override {
        modeManager.set(ModeManager::COMMAND);
        midi.reset();
        PlayerFixture::TearDown();
    }
    std::string status() const { return platform.statusText(window()); }
    std::string openInput() const { return midiObject.openInName(); }

    std::unique_ptr<ScopedMidiDevices> midi;
};

} // namespace

TEST_F(StartOptionsTest, LivePlayOnTheInputNamedOrTheOneInTheSettings) {
    struct Case {
        const char* stored; // the input in the settings
        std::string named;  // --live's INPUT
        const char* opened; // the input Live Play listens to
    } cases[] = {
        {"Midi Through:Port-0", "", "Midi Through:Port-0"},
        {"Midi Through:Port-0", "Keystation 88:MIDI 1", "Keystation 88:MIDI 1"},
        {nullptr, "digital piano", "a2j:Digital Piano"}, // a part of the name, in any case
        {nullptr, "88", "Keystation 88:MIDI 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        TearDown();
        SetUp();
        start(c.stored);
        EXPECT_EQ(app.startLivePlay(c.named), "");
        EXPECT_EQ(modeManager.get(), ModeManager::LIVEPLAY);
        EXPECT_EQ(openInput(), c.opened);
        EXPECT_TRUE(menuManager.getMenu()->isChecked(IDM_LIVE_PLAY));
        EXPECT_EQ(configuration.getString("midiManager.inDevice"), std::string(c.opened))
            << "kept as a choice in the MIDI menu is";
    }
}

TEST_F(StartOptionsTest, AnInputThatCannotBeUsedIsSaidAndThePlayerWaits) {
    struct Case {
        std::string named;
        std::vector<std::string> failing;
        std::string said;
    } cases[] = {
        {"Yamaha",
         {},
         "Live Play: no MIDI input named 'Yamaha' (MIDI In lists Midi Through:Port-0, "
         "Keystation 49:MIDI 1, Keystation 88:MIDI 1, a2j:Digital Piano)"},
        {"keystation",
         {},
         "Live Play: 'keystation' names several MIDI inputs: Keystation 49:MIDI 1, "
         "Keystation 88:MIDI 1"},
        {"Digital Piano",
         {"a2j:Digital Piano"},
         "Live Play: MIDI input a2j:Digital Piano cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        TearDown();
        SetUp();
        start("Midi Through:Port-0", c.failing);
        EXPECT_EQ(app.startLivePlay(c.named), c.said);
        EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
        EXPECT_EQ(status(), c.said);
        EXPECT_EQ(logged(c.said), 1);
    }

    // No input at all: nothing to listen to.
    TearDown();
    SetUp();
    midi = std::make_unique<ScopedMidiDevices>(midiObject, std::vector<std::string>{},
                                               std::vector<std::string>{"Built-in Synthesizer"});
    midiManager.init();
    createMainWindow();
    const std::string said = app.startLivePlay("");
    EXPECT_EQ(said, "Live Play: no MIDI input is open (choose one under MIDI > MIDI In)");
    EXPECT_EQ(status(), said);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
}

TEST_F(StartOptionsTest, TheDisplayAskedForOrTheStoredOneWithAWord) {
    start(nullptr);
    EXPECT_EQ(app.startOnDisplay(9), "");
    EXPECT_EQ(viewManager.displayTypeNumber(), 9);
    EXPECT_TRUE(menuManager.getMenu()->isChecked(IDM_DISPLAY_PART_LINES));
    for (int bad : {12, -1}) {
        const std::string said = app.startOnDisplay(bad);
        std::string expected = "there is no display ";
        expected += std::to_string(bad);
        expected += " (they are 0 to 11); display 9 is shown";
        EXPECT_EQ(said, expected);
        EXPECT_EQ(status(), said);
        EXPECT_EQ(viewManager.displayTypeNumber(), 9);
    }
}
