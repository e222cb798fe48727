// The file commands through the menu: the dialogs they show, the file state and the title
// after each, every answer of "Save changes?", and what a failed save leaves.
#include "support/PlayerFixture.h"

#include "core/AppState.h"
#include "core/Configuration.h"
#include "midi/ModeManager.h"
#include "platform/ResourceIds.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "support/TempDir.h"
#include "ui/CommandManager.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"
#include "ui/RecentFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sends the File menu commands to a main window whose dialogs are answered from a script, then
// checks the file state, title, menu items and the files on disk. A test queues its answers first,
// because a command shows its dialogs and uses up the answers before it returns. Afterwards the
// recorded dialogs and message boxes show what the user would have seen. SetUp leaves a song
// loaded and a copy of it at mid, while kivx only names a file that does not exist until something
// writes it. Some tests start from editedKivx, which takes that copy through import, save and
// edit.
class FileCommandsTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        createMainWindow();
        loadSong(); // a .mid in the temporary directory
        // Taken before any test clears or replaces the song, so a later comparison shows that a
        // song was read back or kept whole.
        songSize = kivData.size();
        mid = dir.file("song.mid");
        // File > Open gets its own copy inside dir, apart from the file that loadSong wrote and
        // TearDown removes.
        fs::copy_file(songPath(), mid);
        kivx = dir.file("song.kivx");
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT, which may leave playback or recording on;
        // command mode ends that before the song file and the base fixture go.
        modeManager.set(ModeManager::COMMAND);
        std::remove(songPath().c_str());
        PlayerFixture::TearDown();
    }
    int state() const { return fileStateManager.getState(); }
    std::string title() const { return platform.windowText(window()); }
    bool enabled(uint32_t id) const { return menuManager.getMenu()->isEnabled(id); }
    // Needs at least one file dialog shown before, since back() of an empty list is undefined.
    // Call it again after a command that may have added another dialog.
    const FileDialogRequest& lastFileDialog() const { return scripted().fileDialogs().back(); }
    // Opens path through File > Open.
    void open(const std::string& path) {
        // The answer has to wait in the queue before the command is sent, because the dialog opens
        // and is answered inside that command.
        scripted().answerFileDialog(path);
        command(IDM_OPEN);
    }
    // An own-format song with an unsaved change.
    void editedKivx() {
        // The state goes from imported to saved to edited. The Save As in the middle gives the
        // song a .kivx of its own, so a later Save needs no name dialog. A failed ASSERT in here
        // leaves only this helper, and the calling test still runs on.
        open(mid);
        scripted().answerFileDialog(kivx);
        command(IDM_SAVE_AS);
        ASSERT_EQ(state(), FileStateManager::fileStateSaved);
        // Inverting serves as the edit because the part colours are stored in the .kivx, so a test
        // can load the file again and see whether the change reached it.
        command(IDM_INVERT);
        ASSERT_EQ(state(), FileStateManager::fileStateEdited);
    }

    TempDir dir;
    std::string mid;
    std::string kivx;
    size_t songSize = 0; // events of the song
};

TEST_F(FileCommandsTest, OpenAMidiFile) {
    // SetUp has already loaded the same song; without clearing it, the size check below would pass
    // even if Open had read nothing.
    kivData.clear();
    open(mid);
    const FileDialogRequest& r = lastFileDialog();
    EXPECT_EQ(r.title, "Open KIV or MIDI file");
    EXPECT_EQ(r.filterDescription, "Songs (*.mid *.midi *.kivx *.kivdat)");
    EXPECT_EQ(r.patterns, "*.mid;*.midi;*.kivx;*.kivdat");
    // Comparing whole vectors checks the order of the filters as well as their texts and patterns.
    const std::vector<std::pair<std::string, std::string>> byKind{
        {"MIDI files (*.mid *.midi)", "*.mid;*.midi"},
        {"Orvanel songs (*.kivx)", "*.kivx"},
        {"Legacy songs (*.kivdat)", "*.kivdat"},
        {"All files (*)", "*"},
    };
    EXPECT_EQ(r.moreFilters, byKind);
    EXPECT_TRUE(r.mustExist);
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.initialName, "");
    EXPECT_EQ(r.owner, window());

    // A MIDI file counts as imported, not saved: there is no .kivx behind it to write to, so Save
    // is greyed while Save As and Close are available.
    EXPECT_EQ(state(), FileStateManager::fileStateImported);
    EXPECT_EQ(kivData.size(), songSize);
    EXPECT_EQ(title(), "Orvanel Player -- " + mid);
    EXPECT_FALSE(enabled(IDM_SAVE));
    EXPECT_TRUE(enabled(IDM_SAVE_AS));
    EXPECT_TRUE(enabled(IDM_CLOSE));
    EXPECT_EQ(commandManager.getCurrentClass(), CommandManager::cmdClassRun);

    // Cancelled, nothing changes.
    scripted().answerFileDialog(std::nullopt);
    command(IDM_OPEN);
    EXPECT_EQ(kivData.getFileName(), mid);
    EXPECT_EQ(state(), FileStateManager::fileStateImported);
}

TEST_F(FileCommandsTest, TheEditorOffersTheSameSongs) {
    appState.setMode(2);
    // No answer is queued, because only the request that the dialog received matters here.
    command(IDM_OPEN);
    EXPECT_EQ(lastFileDialog().filterDescription, "Songs (*.mid *.midi *.kivx *.kivdat)");
    EXPECT_EQ(lastFileDialog().patterns, "*.mid;*.midi;*.kivx;*.kivdat");
}

TEST_F(FileCommandsTest, SaveAsWritesAKivxAndRenamesTheSong) {
    open(mid);
    scripted().answerFileDialog(kivx);
    command(IDM_SAVE_AS);
    const FileDialogRequest& r = lastFileDialog();
    EXPECT_EQ(r.title, "Save KIV file (*.kivx)");
    EXPECT_EQ(r.filterDescription, "KIV File (*.kivx)");
    EXPECT_EQ(r.patterns, "*.kivx");
    // The name offered is the opened song's path with .mid changed to .kivx, in the same folder.
    EXPECT_EQ(r.initialName, kivx);
    EXPECT_TRUE(r.save);
    EXPECT_FALSE(r.mustExist);

    EXPECT_TRUE(fs::exists(kivx));
    EXPECT_EQ(state(), FileStateManager::fileStateSaved);
    EXPECT_EQ(kivData.getFileName(), kivx);
    EXPECT_EQ(title(), "Orvanel Player -- " + kivx);
    EXPECT_EQ(logged("overwrite"), 0);

    // Edited, Save writes it under its name without a dialog.
    command(IDM_INVERT);
    EXPECT_TRUE(enabled(IDM_SAVE));
    // Counted just before Save, so that an equal count afterwards proves no file dialog was shown,
    // whatever came earlier.
    size_t dialogs = scripted().fileDialogs().size();
    command(IDM_SAVE);
    EXPECT_EQ(scripted().fileDialogs().size(), dialogs);
    EXPECT_EQ(state(), FileStateManager::fileStateSaved);

    // The same name again: the dialog asked about replacing it; the log says so.
    scripted().answerFileDialog(kivx);
    command(IDM_SAVE_AS);
    EXPECT_EQ(lastFileDialog().initialName, kivx);
    // The plain Save above replaced the file too, yet the count is one: only a Save As onto an
    // existing file logs an overwrite.
    EXPECT_EQ(logged("overwrite"), 1);
}

TEST_F(FileCommandsTest, SaveAsOffersAKivxName) {
    // The extension is compared without regard to case: SONG.MID gets .kivx in place of .MID,
    // while song.KIVX keeps its own spelling. A dot in a folder name is not taken for an
    // extension, so /a.b/song does not turn into /a.kivx.
    const struct {
        const char* loaded;
        const char* offered;
    } cases[] = {
        {"/a/b/song.mid", "/a/b/song.kivx"},
        {"/a/SONG.MID", "/a/SONG.kivx"},
        {"/a/song.KIVX", "/a/song.KIVX"},
        {"/a/song.kivdat", ""},
        {"/a.b/song", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileStateManager::initialSaveName(c.loaded), c.offered) << c.loaded;
}

TEST_F(FileCommandsTest, AnExistingFileUnderTheCompletedNameIsOfferedBack) {
    open(mid);
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the command runs.
    std::ofstream(kivx) << "old";
    // "song" becomes "song.kivx", which the dialog did not ask about: it asks again.
    scripted().answerFileDialog(dir.file("song"));
    // Cancels the second Save As dialog, the one that comes up because the completed name is
    // already taken.
    scripted().answerFileDialog(std::nullopt);
    command(IDM_SAVE_AS);
    // One dialog from Open, one answered with "song" and one that asks again with the full name.
    ASSERT_EQ(scripted().fileDialogs().size(), 3u);
    EXPECT_EQ(lastFileDialog().initialName, kivx);
    std::ifstream in(kivx);
    std::string text;
    in >> text;
    // The old text is still there, so the file was not even opened for writing before the user had
    // agreed.
    EXPECT_EQ(text, "old");
    EXPECT_EQ(state(), FileStateManager::fileStateImported);
}

TEST_F(FileCommandsTest, AFailedSaveShowsNothingAsSaved) {
    open(mid);
    // The folder "gone" is never created, so the file cannot be opened for writing although the
    // dialog accepted the name.
    scripted().answerFileDialog(dir.file("gone/song.kivx"));
    command(IDM_SAVE_AS);
    // State, file name and title move to the new file only after the write succeeds; here all
    // three still belong to the MIDI file.
    EXPECT_EQ(state(), FileStateManager::fileStateImported);
    EXPECT_EQ(kivData.getFileName(), mid);
    EXPECT_EQ(title(), "Orvanel Player -- " + mid);
    EXPECT_EQ(logged("FileStateManager: " + dir.file("gone/song.kivx") + " not saved"), 1);
    ASSERT_EQ(scripted().messageBoxes().size(), 1u);
    EXPECT_EQ(scripted().messageBoxes()[0].text, "The song was not saved: cannot write " +
                                                     dir.file("gone/song.kivx") +
                                                     ": No such file or directory.");
}

TEST_F(FileCommandsTest, CloseAndExitWithoutChangesAskNothing) {
    command(IDM_CLOSE);
    EXPECT_EQ(state(), FileStateManager::fileStateEmpty);
    EXPECT_EQ(kivData.size(), 0u);
    EXPECT_EQ(title(), "Orvanel Player");
    EXPECT_FALSE(enabled(IDM_CLOSE));
    command(IDM_EXIT);
    // Checked after both commands, so one empty list covers Close with an unedited song and Exit
    // with none loaded.
    EXPECT_TRUE(scripted().dialogs().empty());
    EXPECT_FALSE(platform.isWindow(window()));
}

// Each answer of "Save changes?" before Open, Close and Exit of an edited .kivx, each on
// a program of its own.
struct SaveChangesCase {
    enum Command { OPEN, CLOSE, EXIT } what;
    // The raw result handed back by the dialog, which lets a case use a number that belongs to
    // none of its buttons.
    std::intptr_t answer;
    // Whether the Open, Close or Exit was carried out; if not, the edited song and the window must
    // still be there.
    bool wentAhead;
    bool saved; // the change reached the file
};

class SaveChangesAnswer : public FileCommandsTest,
                          public ::testing::WithParamInterface<SaveChangesCase> {};

TEST_P(SaveChangesAnswer, DecidesWhatGoesAhead) {
    const SaveChangesCase& c = GetParam();
    // The enum prints as its number, so a failing Close with answer 7 is traced as "1 7".
    SCOPED_TRACE(testing::Message() << c.what << " " << c.answer);
    editedKivx();
    // Read after the edit and before the command, this colour is the mark by which the change is
    // recognised in the file later.
    uint32_t edited = colorManager.offPartColor(0);
    scripted().answerDialog(c.answer, IDD_SAVE_CHANGES);
    // Used only when an Open goes ahead. Saving does not take it, since the edited song already
    // has its .kivx name.
    scripted().answerFileDialog(mid);
    command(c.what == SaveChangesCase::OPEN    ? IDM_OPEN
            : c.what == SaveChangesCase::CLOSE ? IDM_CLOSE
                                               : IDM_EXIT);
    // Exactly one question, also when the command goes ahead, so saving or discarding does not
    // lead to a second one.
    ASSERT_EQ(scripted().dialogs().size(), 1u);
    EXPECT_EQ(scripted().dialogs()[0].resourceId, IDD_SAVE_CHANGES);

    if (!c.wentAhead) {
        EXPECT_EQ(state(), FileStateManager::fileStateEdited);
        EXPECT_EQ(kivData.getFileName(), kivx);
        EXPECT_TRUE(platform.isWindow(window()));
    } else if (c.what == SaveChangesCase::OPEN) {
        EXPECT_EQ(kivData.getFileName(), mid);
    } else if (c.what == SaveChangesCase::CLOSE) {
        EXPECT_EQ(state(), FileStateManager::fileStateEmpty);
    } else {
        EXPECT_FALSE(platform.isWindow(window()));
    }
    // What the file holds: the inverted colours only when saved.
    kivData.load(kivx);
    // The file was loaded again just above, so the colour now comes from disk. After a discard or
    // a cancel it still holds the colours that editedKivx saved before inverting, and the
    // comparison is false.
    EXPECT_EQ(colorManager.offPartColor(0) == edited, c.saved);
    // An answer the dialog does not have is an error, and goes nowhere.
    EXPECT_EQ(logged("ERROR: MainWindow::checkBeforeClose ret=7 ???"), c.answer == 7 ? 1 : 0);
}

// Three commands with three answers each make nine cases; the tenth gives Close the result 7. A
// new answer in the dialog needs a row for each command.
INSTANTIATE_TEST_SUITE_P(
    EveryAnswer, SaveChangesAnswer,
    ::testing::Values(SaveChangesCase{SaveChangesCase::OPEN, IDCANCEL, false, false},
                      SaveChangesCase{SaveChangesCase::OPEN, IDC_DISCARD, true, false},
                      SaveChangesCase{SaveChangesCase::OPEN, IDOK, true, true},
                      SaveChangesCase{SaveChangesCase::CLOSE, IDCANCEL, false, false},
                      SaveChangesCase{SaveChangesCase::CLOSE, IDC_DISCARD, true, false},
                      SaveChangesCase{SaveChangesCase::CLOSE, IDOK, true, true},
                      SaveChangesCase{SaveChangesCase::EXIT, IDCANCEL, false, false},
                      SaveChangesCase{SaveChangesCase::EXIT, IDC_DISCARD, true, false},
                      SaveChangesCase{SaveChangesCase::EXIT, IDOK, true, true},
                      SaveChangesCase{SaveChangesCase::CLOSE, 7, false, false}));

TEST_F(FileCommandsTest, SavingAnEditedImportAsksForAName) {
    open(mid);
    command(IDM_INVERT);
    // Unlike fileStateEdited, this state has no .kivx behind it, so answering Save leads on to the
    // name dialog.
    ASSERT_EQ(state(), FileStateManager::fileStateImportedEdited);
    // Save, then the name dialog cancelled: nothing goes ahead, the song stays.
    scripted().answerDialog(IDOK, IDD_SAVE_CHANGES);
    // Cancelling the name must cancel the Close as well; otherwise the song would be lost although
    // the user chose to save it.
    scripted().answerFileDialog(std::nullopt);
    command(IDM_CLOSE);
    EXPECT_EQ(state(), FileStateManager::fileStateImportedEdited);
    EXPECT_EQ(kivData.size(), songSize);

    // The first Close used up both answers, so the second attempt queues its own pair.
    scripted().answerDialog(IDOK, IDD_SAVE_CHANGES);
    scripted().answerFileDialog(kivx);
    command(IDM_CLOSE);
    EXPECT_TRUE(fs::exists(kivx));
    EXPECT_EQ(state(), FileStateManager::fileStateEmpty);
}

TEST_F(FileCommandsTest, AFailedSaveKeepsTheSongAndDoesNotGoAhead) {
    editedKivx();
    fs::remove_all(dir.path()); // the folder went away: the save cannot be written
    scripted().answerDialog(IDOK, IDD_SAVE_CHANGES);
    // No file name is queued: the song has its .kivx name, and the save fails at the write, not at
    // a dialog.
    command(IDM_CLOSE);
    EXPECT_EQ(state(), FileStateManager::fileStateEdited);
    EXPECT_EQ(kivData.size(), songSize);
    EXPECT_EQ(logged("FileStateManager: " + kivx + " not saved"), 1);
    ASSERT_FALSE(scripted().messageBoxes().empty());
    EXPECT_EQ(scripted().messageBoxes().back().text,
              "The song was not saved: cannot write " + kivx + ": No such file or directory.");
    // Puts back the folder that dir still refers to before the fixture is torn down.
    fs::create_directories(dir.path());
}

TEST_F(FileCommandsTest, FileCommandsStopPlaybackBeforeTheSongGoes) {
    modeManager.set(ModeManager::PLAYVIEW);
    ASSERT_EQ(modeManager.get(), ModeManager::PLAYVIEW);
    command(IDM_CLOSE);
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_EQ(kivData.size(), 0u);

    // A live recording is an unsaved song; Exit stops it and asks about it.
    modeManager.set(ModeManager::LIVEPLAY);
    ASSERT_EQ(modeManager.get(), ModeManager::LIVEPLAY);
    // The recorded note-on (0x90, key 60, velocity 100) alone makes the song edited, so Exit has
    // something to ask about.
    kivData.addRealTime(0.5, 0x90, 60, 100);
    ASSERT_EQ(state(), FileStateManager::fileStateEdited);
    scripted().answerDialog(IDCANCEL, IDD_SAVE_CHANGES);
    command(IDM_EXIT);
    // Recording stops before the question is asked, so it stays stopped even though the Exit was
    // cancelled.
    EXPECT_EQ(modeManager.get(), ModeManager::COMMAND);
    EXPECT_TRUE(platform.isWindow(window()));

    // It has no name yet: Save asks for one.
    scripted().answerDialog(IDOK, IDD_SAVE_CHANGES);
    scripted().answerFileDialog(kivx);
    command(IDM_EXIT);
    EXPECT_TRUE(fs::exists(kivx));
    EXPECT_FALSE(platform.isWindow(window()));
}

TEST_F(FileCommandsTest, InvertMarksOnlyASongWithParts) {
    kivData.clear();
    command(IDM_INVERT);
    // Without a song there are no parts to recolour, so the command must not create an unsaved
    // change.
    EXPECT_EQ(state(), FileStateManager::fileStateEmpty);
    open(mid);
    command(IDM_INVERT);
    EXPECT_EQ(state(), FileStateManager::fileStateImportedEdited);
}

} // namespace

// A .kivx file's own settings (colouring, note height, channel 1 for every message) hold
// for that song only: they are not written to the settings, and the next song opened
// shows and plays as the user chose.
TEST_F(FileCommandsTest, ASongsOwnSettingsDoNotLeakToTheNextSong) {
    viewManager.load(); // the user's colouring, by part, in the settings
    const double userHeight = viewManager.noteHeight();
    open(mid);
    scripted().answerFileDialog(kivx);
    command(IDM_SAVE_AS);
    std::ifstream in(kivx);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Replaces the value of a record that reads "TAG 1 value". The newline in the search ties the
    // tag to the start of a line, so it cannot match the tail of a longer tag. The value starts 4
    // characters past the tag's length, one for the newline and three for " 1 ": for HEIGHT that
    // is at + 10. A failed ASSERT leaves only the lambda.
    auto setRecord = [&text](const std::string& tag, const std::string& value) {
        const size_t at = text.find("\n" + tag + " 1 ");
        ASSERT_NE(at, std::string::npos) << tag;
        const size_t from = at + tag.size() + 4, end = text.find('\n', from);
        text.replace(from, end - from, value);
    };
    setRecord("COLORMODE", "1");
    setRecord("HEIGHT", "3.5");
    setRecord("FORCECHANNELONE", "1");
    std::ofstream(kivx, std::ios::trunc) << text;

    // Run after each way of leaving the song; the text passed in tells which one failed.
    auto expectUsers = [&](const char* when) {
        EXPECT_EQ(viewManager.coloringMode(), ViewManager::ColoringMode::BY_PART) << when;
        EXPECT_EQ(viewManager.noteHeight(), userHeight) << when;
        EXPECT_FALSE(midiManager.getForceChannelOnePlayback()) << when;
        EXPECT_FALSE(midiObject.getForceChannelOne()) << when;
    };
    open(kivx);
    EXPECT_EQ(viewManager.coloringMode(), ViewManager::ColoringMode::BY_PITCH_CLASS);
    EXPECT_EQ(viewManager.noteHeight(), 3.5);
    EXPECT_TRUE(midiManager.getForceChannelOnePlayback()) << "the menu ticks what is in effect";
    // Starts at a value that is not expected, so a read that stored nothing would be noticed.
    int stored = -1;
    ASSERT_TRUE(configuration.getInt("viewManager.coloringMode", stored));
    // The stored number still stands for colouring by part, while the view already colours by
    // pitch class.
    EXPECT_EQ(stored, 0);
    bool storedForce = false;
    // Passes both when the key was never written and when it holds false; only a stored true would
    // mean that the song's setting had leaked.
    EXPECT_FALSE(configuration.getBool("midiManager.forceChannelOnePlayback", storedForce) &&
                 storedForce);
    open(mid);
    expectUsers("after the next song opened");
    // The song's settings are put in force again, so that Close has something to undo and is
    // tested apart from Open.
    open(kivx);
    command(IDM_CLOSE);
    expectUsers("after the song closed");
}

// File > Recent files: the songs opened, newest first and each once, at most ten; one
// that is gone is taken off the list with a message.
TEST_F(FileCommandsTest, RecentFilesListTheSongsOpenedAndDropOneThatIsGone) {
    // Goes through menuOpening first, as when the user opens the File menu, and then reads the
    // submenu's texts.
    auto recentTexts = [&] {
        MenuHandle file = platform.getSubMenu(menuManager.getMenu(), MenuManager::fileMenuPosition);
        menuManager.menuOpening(file);
        MenuHandle recent = platform.getSubMenu(file, MenuManager::recentFilesPosition);
        return recent->texts();
    };
    // The song from SetUp is not listed, because it did not come in through File > Open.
    EXPECT_EQ(recentTexts(), std::vector<std::string>{"No songs opened yet"});
    // An ampersand marks the access key in a menu text, so the one in this name has to appear
    // doubled while "&1" and "&2" stay single.
    const std::string other = dir.file("other & more.mid");
    fs::copy_file(mid, other);
    open(mid);
    open(other);
    // Opening mid a second time moves it back to the front instead of listing it twice.
    open(mid);
    EXPECT_EQ(recentTexts(),
              (std::vector<std::string>{"&1  " + mid, "&2  " + dir.file("other && more.mid")}));
    // Twelve more songs on top of the two listed make fourteen, enough to push the oldest out.
    for (int i = 0; i < 12; ++i) {
        const std::string copy = dir.file("copy" + std::to_string(i) + ".mid");
        fs::copy_file(mid, copy);
        open(copy);
    }
    ASSERT_EQ(fileStateManager.recentFiles().files().size(), RecentFiles::LIMIT);
    EXPECT_EQ(fileStateManager.recentFiles().files()[0], dir.file("copy11.mid"));

    command(IDM_RECENT_FIRST + 1); // copy10.mid
    EXPECT_EQ(kivData.getFileName(), dir.file("copy10.mid"));
    EXPECT_EQ(fileStateManager.recentFiles().files()[0], dir.file("copy10.mid"));
    fs::remove(dir.file("copy11.mid"));
    // Opening copy10 moved copy11 to the second place, so the same menu item now names the file
    // just removed.
    command(IDM_RECENT_FIRST + 1);
    ASSERT_EQ(scripted().messageBoxes().size(), 1u);
    EXPECT_EQ(scripted().messageBoxes()[0].caption, "Song not found");
    EXPECT_EQ(kivData.getFileName(), dir.file("copy10.mid"));
    EXPECT_EQ(fileStateManager.recentFiles().files().size(), RecentFiles::LIMIT - 1);
    // Kept in the settings for the next start.
    const char* stored = configuration.getString("recentFiles.0");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored), dir.file("copy10.mid"));
    // Nine songs take up recentFiles.0 to recentFiles.8, so this is the slot that the dropped song
    // freed.
    EXPECT_EQ(std::string(configuration.getString("recentFiles.9")), "");
}

// A song dropped onto the window opens as from File > Open, from the message loop.
TEST_F(FileCommandsTest, ASongDroppedOntoTheWindowOpens) {
    // With the fixture's song gone the file name is empty, which makes it visible whether the drop
    // itself or the later pump opened the song.
    kivData.clear();
    EXPECT_TRUE(platform.acceptsFiles(window()));
    EXPECT_TRUE(platform.dropFile(window(), mid));
    EXPECT_TRUE(kivData.getFileName().empty()) << "opened inside the drop";
    scripted().pump();
    EXPECT_EQ(kivData.getFileName(), mid);
    EXPECT_EQ(title(), "Orvanel Player -- " + mid);
}

// The title marks unsaved changes, and the mark goes when they are saved.
TEST_F(FileCommandsTest, TheTitleMarksUnsavedChanges) {
    editedKivx();
    // The mark is a flag of the window, read apart from the title text that is compared at the
    // end.
    EXPECT_TRUE(platform.isWindowModified(window()));
    command(IDM_SAVE);
    EXPECT_FALSE(platform.isWindowModified(window()));
    EXPECT_EQ(title(), "Orvanel Player -- " + kivx);
}
