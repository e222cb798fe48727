// The MIDI menu: device items, Force Channel 1, Play/Pause and Live Play, with their
// check marks and enabled states, on scripted MIDI devices.
#include "support/MidiTestSupport.h"
#include "support/PlayerFixture.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "platform/ResourceIds.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/synth/SynthOutputSink.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"
#include "support/TempDir.h"
#include "ui/DiagnosticWindow.h"
#include "ui/FileStateManager.h"
#include "ui/MenuManager.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Drives the player's MIDI menu through command messages and compares three things after each one:
// the check marks and greying of the menu items, the mode in ModeManager, and the state of the
// MIDI managers. The fixture first installs scripted devices, then initialises the MIDI manager
// and creates the main window, so the menu is built from known device names. Device item ids come
// from MenuManager at the moment of use, because they are handed out again when the device lists
// change. A second fixture repeats the set-up with no input device.
class MidiMenuTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The scripted devices go in before init(), so that the manager starts with one input and
        // two outputs rather than with whatever the machine has.
        midi = std::make_unique<ScopedMidiDevices>(
            midiObject, std::vector<std::string>{"Keys"},
            std::vector<std::string>{"Port A", "Built-in Synthesizer"});
        midiManager.init();
        createMainWindow();
    }
    void TearDown() override {
        // Play or live play is ended while the scripted devices still exist; only then are they
        // taken away, and the player goes last.
        modeManager.set(ModeManager::COMMAND);
        midi.reset();
        PlayerFixture::TearDown();
    }
    bool checked(uint32_t id) const { return menuManager.getMenu()->isChecked(id); }
    bool enabled(uint32_t id) const { return menuManager.getMenu()->isEnabled(id); }
    // Looks the id up at each call, so after a rebuild of the menu the same position gives the new
    // id. A position past the end throws from at() and fails the test.
    uint32_t outItem(int i) const { return menuManager.getOutIds().at(i); }

    std::unique_ptr<ScopedMidiDevices> midi;
};

} // namespace

TEST_F(MidiMenuTest, OutputsAreListedWithTheBuiltInSynthesizerChecked) {
    ASSERT_EQ(menuManager.getOutIds().size(), 2u);
    EXPECT_FALSE(checked(outItem(0)));
    // The start choice is not simply the first entry: Port A is at position 0, yet the check mark
    // is on position 1.
    EXPECT_TRUE(checked(outItem(1)));
    EXPECT_TRUE(checked(menuManager.getInIds().at(0)));
    command(outItem(0));
    EXPECT_EQ(midiManager.getOutDevice(), 0u);
    EXPECT_TRUE(midiObject.isOutOpen());
    EXPECT_TRUE(checked(outItem(0)));
    EXPECT_FALSE(checked(outItem(1)));
}

TEST_F(MidiMenuTest, ForceChannelOneToggles) {
    EXPECT_FALSE(checked(IDM_FORCE_CHANNEL_1));
    command(IDM_FORCE_CHANNEL_1);
    EXPECT_TRUE(midiManager.getForceChannelOnePlayback());
    EXPECT_TRUE(midiObject.getForceChannelOne());
    EXPECT_TRUE(checked(IDM_FORCE_CHANNEL_1));
    command(IDM_FORCE_CHANNEL_1);
    EXPECT_FALSE(checked(IDM_FORCE_CHANNEL_1));
}

TEST_F(MidiMenuTest, PlayPauseAndLivePlayFollowTheMode) {
    loadSong();
    command(IDM_PLAY_PAUSE);
    EXPECT_EQ(modeManager.get(), ModeManager::PLAY);
    for (uint32_t id : {outItem(0), outItem(1), uint32_t(IDM_FORCE_CHANNEL_1),
                        uint32_t(IDM_LIVE_PLAY), uint32_t(IDM_OPEN)})
        EXPECT_FALSE(enabled(id)) << id << " is greyed while playing";
    command(IDM_LIVE_PLAY);
    EXPECT_EQ(modeManager.get(), ModeManager::PLAY) << "Live Play during play does nothing";
    command(IDM_PLAY_PAUSE);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_TRUE(enabled(IDM_LIVE_PLAY));

    command(IDM_LIVE_PLAY);
    EXPECT_EQ(modeManager.get(), ModeManager::LIVEPLAY);
    EXPECT_TRUE(checked(IDM_LIVE_PLAY));
    EXPECT_FALSE(enabled(outItem(0)));
    EXPECT_FALSE(enabled(IDM_EXPORT_VIDEO)) << "no export beside a take";
    EXPECT_FALSE(enabled(IDM_EXPORT_MIDI));
    // The status bar says so: the input, the take's time, its notes (each frame).
    EXPECT_EQ(platform.statusText(window()),
              "Live Play: " + midiObject.openInName() + "  0:00  0 notes");
    ASSERT_TRUE(midi->devices().inject(0x90, 60, 100, clockSeconds()));
    pumpUi(platform);
    command(IDM_PLAY_PAUSE);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND) << "one press ends the take";
    EXPECT_EQ(platform.statusText(window()), "Live Play stopped: 1 note recorded");
    EXPECT_TRUE(enabled(IDM_EXPORT_MIDI)) << "the take is a song";
    EXPECT_FALSE(checked(IDM_LIVE_PLAY));
    EXPECT_TRUE(enabled(outItem(0)));
}

TEST_F(MidiMenuTest, PlayAtTheEndPlaysTheSongAgainFromItsStart) {
    loadSong();
    for (bool space : {true, false}) {
        SCOPED_TRACE(space ? "space" : "Play/Pause");
        // Each round starts from the end of the song, where nothing is left to play. Both ways of
        // starting must therefore go back to the song's start before the output feed begins.
        scopeManager.gotoEnd();
        if (space)
            send(WM_CHAR, ' ');
        else
            command(IDM_PLAY_PAUSE);
        EXPECT_EQ(modeManager.get(), ModeManager::PLAY);
        EXPECT_EQ(logged("ERROR: MidiPlayback::startMidiOutFeed() failed"), 0);
        EXPECT_DOUBLE_EQ(midiRun.getSongTime(), scopeManager.songStartTime());
        // Stops the song so that the second round starts from command mode too.
        modeManager.set(ModeManager::COMMAND);
    }
}

TEST_F(MidiMenuTest, ALiveRecordingWithNotesIsAnUnsavedSong) {
    command(IDM_LIVE_PLAY);
    EXPECT_FALSE(fileStateManager.isEdited());
    ASSERT_TRUE(midi->devices().inject(0x90, 60, 100, clockSeconds()));
    pumpUi(platform);
    ASSERT_EQ(kivData.size(), 1u);
    EXPECT_TRUE(fileStateManager.isEdited()) << "Exit asks before losing it";
    command(IDM_PLAY_PAUSE);
    EXPECT_TRUE(enabled(IDM_SAVE_AS));
}

namespace {

class MidiMenuWithoutInputTest : public MidiMenuTest {
protected:
    void SetUp() override {
        // Calls the player's set-up directly, skipping the one in MidiMenuTest, which would
        // install the input "Keys" and create the window with it.
        PlayerFixture::SetUp();
        midi = std::make_unique<ScopedMidiDevices>(midiObject, std::vector<std::string>{},
                                                   std::vector<std::string>{"Synth"});
        midiManager.init();
        createMainWindow();
    }
};

} // namespace

TEST_F(MidiMenuWithoutInputTest, LivePlaySaysWhyAndKeepsTheSong) {
    loadSong();
    // The count is taken before the command, since starting a live recording could have emptied
    // the song.
    const size_t events = kivData.size();
    command(IDM_LIVE_PLAY);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_EQ(kivData.size(), events);
    const auto& boxes = scripted().messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 matches only at the very start, so this checks the beginning of the
    // text and leaves the rest of the message free.
    EXPECT_EQ(boxes[0].text.rfind("Live Play needs a MIDI input device", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(boxes[0].owner, window());
}

// The tick of an input says it is open, not only that it was chosen: one that appears
// after the start is unticked until it is chosen, and then Live Play listens to it; an
// open input that goes away (unplugged, or its server stopped) opens again when the
// lists show it back.
TEST_F(MidiMenuWithoutInputTest, AnInputIsTickedOnlyWhileOpen) {
    MenuHandle midiMenu = platform.getSubMenu(menuManager.getMenu(), MenuManager::midiMenuPosition);
    ASSERT_NE(midiMenu, nullptr);
    midi->devices().setDevices({"Keys"}, {"Synth"});
    send(WM_INITMENUPOPUP, reinterpret_cast<WParam>(midiMenu));
    ASSERT_EQ(menuManager.getInIds().size(), 1u);
    const uint32_t keys = menuManager.getInIds()[0];
    EXPECT_FALSE(midiManager.isInOpen());
    EXPECT_FALSE(checked(keys));

    command(keys);
    EXPECT_TRUE(midiManager.isInOpen());
    EXPECT_TRUE(checked(keys));
    command(IDM_LIVE_PLAY);
    EXPECT_EQ(modeManager.get(), ModeManager::LIVEPLAY);
    ASSERT_TRUE(midi->devices().inject(0x90, 60, 100, clockSeconds()));
    pumpUi(platform);
    EXPECT_EQ(kivData.size(), 1u);

    // Unplugged while listening: Live Play stops and keeps its take; and back.
    midi->devices().setDevices({}, {"Synth"});
    send(WM_INITMENUPOPUP, reinterpret_cast<WParam>(midiMenu));
    EXPECT_FALSE(midiManager.isInOpen());
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_EQ(kivData.size(), 2u) << "the note, ended at the stop";
    EXPECT_EQ(logged("MIDI In device Keys is gone; closed"), 1);
    EXPECT_EQ(platform.statusText(window()), "MIDI In Keys closed: the device is gone");
    midi->devices().setDevices({"Keys"}, {"Synth"});
    send(WM_INITMENUPOPUP, reinterpret_cast<WParam>(midiMenu));
    EXPECT_TRUE(midiManager.isInOpen());
    EXPECT_TRUE(checked(menuManager.getInIds().at(0)));
    EXPECT_EQ(logged("MIDI In device Keys is back; opened"), 1);
    EXPECT_EQ(midi->devices().openInputs(), 1);

    // Its server stopped, and started again.
    midi->devices().loseOpenDevices();
    app.closeLostDevices();
    EXPECT_FALSE(midiManager.isInOpen());
    EXPECT_FALSE(checked(menuManager.getInIds().at(0)));
    send(WM_INITMENUPOPUP, reinterpret_cast<WParam>(midiMenu));
    EXPECT_TRUE(midiManager.isInOpen());
    EXPECT_EQ(logged("MIDI In device Keys is back; opened"), 2);
}

// Devices come and go while the player runs: the lists are read again when the MIDI
// menu opens, the open devices stay open under their new places, the items get the ids
// of the lists as they are now, and an open device that is gone is closed with a line.
TEST_F(MidiMenuTest, OpeningTheMidiMenuReadsTheDevicesAgain) {
    command(outItem(0)); // "Port A"
    ASSERT_TRUE(midiManager.isOutOpen());
    MenuHandle midiMenu = platform.getSubMenu(menuManager.getMenu(), MenuManager::midiMenuPosition);
    ASSERT_NE(midiMenu, nullptr);

    midi->devices().setDevices({"New Keyboard", "Keys"},
                               {"Port A", "Port B", "Built-in Synthesizer"});
    send(WM_INITMENUPOPUP, reinterpret_cast<WParam>(midiMenu));
    EXPECT_EQ(menuManager.getInIds(),
              (std::vector<uint32_t>{IDM_FIRST_DEVICE, IDM_FIRST_DEVICE + 1}));
    EXPECT_EQ(
        menuManager.getOutIds(),
        (std::vector<uint32_t>{IDM_FIRST_DEVICE + 2, IDM_FIRST_DEVICE + 3, IDM_FIRST_DEVICE + 4}));
    EXPECT_EQ(platform.getSubMenu(midiMenu, MenuManager::midiInPosition)->texts(),
              (std::vector<std::string>{"New Keyboard", "Keys"}));
    EXPECT_EQ(midiManager.getInDevice(), 1u) << "Keys moved down one place";
    EXPECT_TRUE(checked(menuManager.getInIds().at(1)));
    EXPECT_EQ(midi->devices().openInputs(), 1);
    EXPECT_TRUE(checked(outItem(0)));

    midi->devices().setDevices({"New Keyboard", "Keys"}, {"Port B", "Built-in Synthesizer"});
    send(WM_INITMENUPOPUP, reinterpret_cast<WParam>(midiMenu));
    EXPECT_TRUE(logHas("MIDI Out device Port A is gone; closed"));
    EXPECT_FALSE(midiManager.isOutOpen());
    EXPECT_FALSE(checked(outItem(0)));
    EXPECT_FALSE(checked(outItem(1)));
    // Another device can be chosen from the new list.
    command(outItem(0));
    EXPECT_TRUE(midiManager.isOutOpen());
    EXPECT_TRUE(checked(outItem(0)));
}

// MIDI > "Sound font...": a sound font is kept in the settings and the synthesizer in use
// starts again with it; a file that is no sound font, or cannot be read, is refused with
// a message and the one in use stays.
TEST_F(MidiMenuTest, SoundFontIsChosenKeptAndAnUnusableOneRefused) {
    const std::string good = SynthOutputSink::findSoundFont();
    if (good.empty()) GTEST_SKIP() << "no sound font installed";
    const auto before = midi->devices().recorder();
    scripted().answerFileDialog(good);
    command(IDM_SOUND_FONT);
    ASSERT_EQ(scripted().fileDialogs().size(), 1u);
    EXPECT_TRUE(scripted().messageBoxes().empty());
    ASSERT_NE(configuration.getString("midiManager.soundFont"), nullptr);
    EXPECT_EQ(std::string(configuration.getString("midiManager.soundFont")), good);
    EXPECT_EQ(midiManager.getSoundFont(), good);
    EXPECT_NE(midi->devices().recorder(), before) << "the synthesizer was not started again";
    EXPECT_TRUE(midiObject.isOutOpen());

    TempDir dir;
    const std::string junk = dir.file("junk.sf2");
    std::ofstream(junk) << "not a sound font";
    for (const std::string& bad : {junk, dir.file("missing.sf2")}) {
        SCOPED_TRACE(bad);
        const size_t shown = scripted().messageBoxes().size();
        scripted().answerFileDialog(bad);
        command(IDM_SOUND_FONT);
        ASSERT_EQ(scripted().messageBoxes().size(), shown + 1);
        const auto& box = scripted().messageBoxes().back();
        EXPECT_EQ(box.caption, "Sound font not changed");
        EXPECT_NE(box.text.find(bad), std::string::npos) << box.text;
        EXPECT_EQ(std::string(configuration.getString("midiManager.soundFont")), good);
        EXPECT_EQ(midiManager.getSoundFont(), good);
    }
}

// A JACK server that stops under the open devices: the handler set at start-up brings
// the news to the UI loop; playback stops, both devices close with a log line and a
// status-bar message each, and the built-in synthesizer plays at once when chosen.
TEST_F(MidiMenuTest, DevicesWhoseServerStopsAreClosedAndPlaybackGoesOnElsewhere) {
    midiObject.devices().setDeviceLostHandler(
        [this] { platform.runOnUiThread([this] { app.closeLostDevices(); }); });
    loadSong();
    command(outItem(0)); // "Port A"
    command(IDM_PLAY_PAUSE);
    ASSERT_EQ(modeManager.get(), ModeManager::PLAY);

    midi->devices().loseOpenDevices();
    pumpUi(platform);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_FALSE(midiManager.isOutOpen());
    EXPECT_FALSE(midiManager.isInOpen());
    EXPECT_FALSE(checked(outItem(0)));
    EXPECT_TRUE(logHas("MIDI Out device Port A: the JACK server stopped; closed"));
    EXPECT_TRUE(logHas("MIDI In device Keys: the JACK server stopped; closed"));
    EXPECT_EQ(platform.statusText(window()), "MIDI In Keys closed: the JACK server stopped");

    command(outItem(1)); // the built-in synthesizer
    EXPECT_TRUE(midiManager.isOutOpen());
    command(IDM_PLAY_PAUSE);
    EXPECT_EQ(modeManager.get(), ModeManager::PLAY);
    midiObject.devices().setDeviceLostHandler(nullptr);
}

TEST_F(MidiMenuTest, ATakeIsKeptWhenItsInputsServerStops) {
    command(IDM_LIVE_PLAY);
    ASSERT_TRUE(midi->devices().inject(0x90, 60, 100, clockSeconds()));
    pumpUi(platform);
    midi->devices().loseOpenDevices();
    app.closeLostDevices();
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_FALSE(midiManager.isInOpen());
    EXPECT_EQ(kivData.size(), 2u) << "the held note is ended where the take ended";
    EXPECT_TRUE(kivData.pendingNoteOffCount() == 0);
    EXPECT_TRUE(fileStateManager.isEdited()) << "the take waits to be saved";
}
