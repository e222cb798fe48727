/*
 * Checks the state machine that tracks whether a song is empty, saved, imported, edited or
 * read-only, and what each state allows. Tests drive it through its setters, then compare the
 * state, five yes/no queries, the log and the number of window updates. The window is replaced by
 * hooks that only count. Transitions that make no sense are logged as errors, and the log must
 * stay empty for the others.
 */
#include "ui/FileStateManager.h"
#include "core/Log.h"
#include "support/AppTest.h"
#include "ui/WindowHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// At namespace scope, so the hooks can count without capturing the fixture.
int enableUpdates = 0;
int titleUpdates = 0;

class FileStateManagerTest : public AppTest {
protected:
    void SetUp() override {
        hooks.updateEnables = [] { ++enableUpdates; };
        hooks.updateTitle = [] { ++titleUpdates; };
        enableUpdates = titleUpdates = 0;
    }
    // Back to the empty state between the cases of one test.
    void clean() {
        // Resetting the manager comes first and zeroing the counters last, so whatever the reset
        // itself logs or redraws is not charged to the next case.
        fileStateManager.reset();
        kivLog.reset();
        enableUpdates = titleUpdates = 0;
    }
    // The five queries as a string of 0/1: canSave needsSave hasSong isWritable isEdited.
    std::string queries() const {
        const FileStateManager& f = fileStateManager;
        std::string s;
        // The order fixes the meaning of each digit: "00110" is a song that is writable and
        // imported or saved without edits, with nothing to save.
        for (bool b : {f.canSave(), f.needsSave(), f.hasSong(), f.isWritable(), f.isEdited()})
            s += b ? '1' : '0';
        return s;
    }
};

TEST_F(FileStateManagerTest, QueriesOfEveryState) {
    // Each case reaches its state from empty through the public setters, so the path is tested
    // along with the queries.
    struct Case {
        std::function<void()> reach;
        int state;
        const char* queries;
    } cases[] = {
        {[] {}, FileStateManager::fileStateEmpty, "00000"},
        {[this] { fileStateManager.setOwnFormat(); }, FileStateManager::fileStateSaved, "00110"},
        {[this] { fileStateManager.setImported(); }, FileStateManager::fileStateImported, "01110"},
        {[this] {
             fileStateManager.setOwnFormat();
             fileStateManager.setEdited();
         },
         FileStateManager::fileStateEdited, "11111"},
        {[this] {
             fileStateManager.setImported();
             fileStateManager.setEdited();
         },
         FileStateManager::fileStateImportedEdited, "01111"},
        {[this] {
             fileStateManager.setOwnFormat();
             fileStateManager.setReadOnly();
         },
         FileStateManager::fileStateReadOnly, "00100"},
    };
    for (const Case& c : cases) {
        clean();
        c.reach();
        EXPECT_EQ(fileStateManager.getState(), c.state);
        EXPECT_EQ(queries(), c.queries) << "state " << c.state;
    }
    EXPECT_EQ(kivLog.lineCount(), 0u);
}

TEST_F(FileStateManagerTest, EditsAndSavesMoveBetweenStates) {
    fileStateManager.setImported();
    fileStateManager.setEdited();
    fileStateManager.setEdited();
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImportedEdited);
    // Saving turns an imported song into one of the program's own, so the next edit leads to the
    // plain edited state and not back to imported and edited.
    fileStateManager.setSaved();
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateSaved);
    fileStateManager.setEdited();
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEdited);
    fileStateManager.setEmpty();
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);
    EXPECT_EQ(kivLog.lineCount(), 0u);
    // The second edit of an edited song redraws nothing: a live take edits with every
    // note, and a flood of notes must not flood the window system.
    EXPECT_EQ(enableUpdates, 5);
    EXPECT_EQ(titleUpdates, 5);
}

TEST_F(FileStateManagerTest, SavingWithoutChangesAndEditingReadOnlyAreLogged) {
    // The states with nothing to save: 0 is empty, 1 saved and 5 read-only. Saving from them is
    // logged but still ends in the saved state.
    for (int from : {0, 1, 5}) {
        clean();
        if (from == 1) fileStateManager.setOwnFormat();
        if (from == 5) fileStateManager.setReadOnly();
        fileStateManager.setSaved();
        EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateSaved);
        EXPECT_EQ(kivLog.copyLines().back(),
                  "ERROR: FileStateManager::setSaved(), previous state " + std::to_string(from));
    }
    clean();
    fileStateManager.setReadOnly();
    // Unlike the save above, an edit of a read-only song is refused: the error is logged and the
    // state stays.
    fileStateManager.setEdited();
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateReadOnly);
    EXPECT_EQ(kivLog.copyLines().back(), "ERROR: FileStateManager::setEdited() on read-only file");
}

} // namespace
