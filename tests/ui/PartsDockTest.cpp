// View > Parts on the scripted platform: what the panel lists, and what its boxes do.
#include "support/PlayerFixture.h"

#include "midi/PartStates.h"
#include "platform/Menu.h"
#include "platform/ResourceIds.h"
#include "platform/ScriptedPartsPanel.h"
#include "render/ColorManager.h"
#include "support/SmfBuilder.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"
#include "ui/PartsDock.h"

#include <gtest/gtest.h>

namespace {

using Box = PartsPanel::Box;

// Each test starts with the main window already up, since createMainWindow() follows the base
// SetUp().
class PartsDockTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        createMainWindow();
    }
    // A conductor track, then parts named by their track, by their program, as drums,
    // and one with neither name nor program.
    void openFourParts() {
        SmfBuilder smf(1, 96);
        smf.track().tempo(0, 500000);
        // Meta event 0x03 is the track name in a MIDI file. It comes before a program name when a
        // part is labelled, so this part is expected as "Melody".
        smf.track().text(0, 0x03, "Melody").noteOn(0, 0, 72, 90).noteOff(48, 0, 72);
        // Goes on in the track opened just above, which gives that part two notes in one row.
        smf.noteOn(0, 0, 74, 90).noteOff(48, 0, 74);
        // Channels and programs are written from 0: channel 1 is listed as 2, and program 40 is
        // the General MIDI violin.
        smf.track().program(0, 1, 40).noteOn(0, 1, 60, 90).noteOff(96, 1, 60);
        smf.track().noteOn(0, 9, 36, 90).noteOff(24, 9, 36);
        // With no program change the part counts as program 0, so its row reads "Acoustic Grand
        // Piano".
        smf.track().noteOn(0, 2, 48, 90).noteOff(96, 2, 48);
        ASSERT_TRUE(smf.write(songPath()));
        ASSERT_TRUE(fileStateManager.openPath(songPath()));
    }
    ScriptedPartsPanel& panel() const {
        auto* p = dynamic_cast<ScriptedPartsPanel*>(mainWindow.partsDock().panel());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Read from the menu and not from the panel, so a tick that disagrees with the panel shows up.
    bool checked() const { return menuManager.getMenu()->isChecked(IDM_PARTS); }
};

} // namespace

TEST_F(PartsDockTest, ListsEachPartWithNotes) {
    openFourParts();
    EXPECT_FALSE(panel().isShown());
    command(IDM_PARTS);
    ASSERT_TRUE(panel().isShown());
    EXPECT_TRUE(checked());

    struct Expected {
        int part;
        const char* name;
        int channel, notes;
    } const expected[] = {{1, "Melody", 1, 2},
                          {2, "Violin", 2, 1},
                          {3, "Drums", 10, 1},
                          {4, "Acoustic Grand Piano", 3, 1}};
    const std::vector<PartsPanelRow>& rows = panel().rows();
    ASSERT_EQ(rows.size(), std::size(expected)) << "the conductor part has no row";
    // Part numbers run one ahead of the row index, because part 0 is the conductor track and has
    // no row.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].part, expected[i].part);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].channel, expected[i].channel);
        EXPECT_EQ(rows[i].notes, expected[i].notes);
        EXPECT_EQ(rows[i].color, colorManager.onPartColor(expected[i].part));
        EXPECT_FALSE(rows[i].muted || rows[i].soloed);
    }

    panel().close();
    EXPECT_FALSE(checked()) << "closed by its own button";
    command(IDM_PARTS);
    EXPECT_TRUE(panel().isShown());
    // The command toggles: the same id that showed the panel two steps earlier now hides it.
    command(IDM_PARTS);
    EXPECT_FALSE(panel().isShown());
}

// The boxes mute and solo the part, show it, and make the song one to save; another
// song starts with every part heard.
TEST_F(PartsDockTest, BoxesMuteAndSoloTheirPart) {
    openFourParts();
    command(IDM_PARTS);
    EXPECT_FALSE(fileStateManager.isEdited());

    // click() takes the part number while rows() is indexed from 0, so part 2 is looked up as
    // rows()[1].
    ASSERT_TRUE(panel().click(2, Box::Mute));
    EXPECT_TRUE(partStates.isMuted(2));
    EXPECT_FALSE(partStates.isSent(2));
    EXPECT_TRUE(panel().rows()[1].muted);
    EXPECT_TRUE(fileStateManager.isEdited());
    EXPECT_TRUE(platform.isWindowModified(window()));

    ASSERT_TRUE(panel().click(3, Box::Solo));
    EXPECT_TRUE(panel().rows()[2].soloed);
    EXPECT_TRUE(partStates.isSent(3));
    // Part 1 was never muted; it falls silent only because another part is soloed. Clearing that
    // solo below brings it back.
    EXPECT_FALSE(partStates.isSent(1));
    ASSERT_TRUE(panel().click(3, Box::Solo));
    EXPECT_TRUE(partStates.isSent(1));
    ASSERT_TRUE(panel().click(2, Box::Mute));
    EXPECT_TRUE(partStates.allSent());

    // Left muted on purpose: without it the checks after loadSong() would pass even if the states
    // were carried over to the next song.
    panel().click(1, Box::Mute);
    loadSong();
    EXPECT_TRUE(partStates.allSent());
    ASSERT_EQ(panel().rows().size(), 1u);
    EXPECT_EQ(panel().rows()[0].name, "Melody");
    EXPECT_FALSE(panel().rows()[0].muted);
}
