/*
 * Takes a write through each way it can end and reads the target back from a temporary folder,
 * then tries a target whose folder is absent.
 */
#include "core/ReplacingFile.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

enum class Ending { Committed, Failed, Abandoned };

// The old file is replaced only by a committed write; no ending leaves the temporary.
void writeAndEnd(Ending ending, const char* expected) {
    TempDir dir;
    const std::string target = dir.file("song.wav");
    std::ofstream(target) << "old";
    {
        // The inner block destroys the file object before the final checks. For Abandoned that is
        // the whole ending, as neither commit call is made.
        ReplacingFile file;
        ASSERT_TRUE(file.open(target, "w"));
        std::fputs("new", file.get());
        EXPECT_EQ(readText(target), "old") << "the target is untouched while writing";
        if (ending == Ending::Committed) {
            EXPECT_TRUE(file.commit(true));
        } else if (ending == Ending::Failed) {
            // Passing false reports that the writing failed, and commit hands that failure back as
            // its own result.
            EXPECT_FALSE(file.commit(false));
        }
    }
    EXPECT_EQ(readText(target), expected);
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

} // namespace

TEST(ReplacingFile, OnlyACommittedWriteReplacesTheTarget) {
    writeAndEnd(Ending::Committed, "new");
    writeAndEnd(Ending::Failed, "old");
    writeAndEnd(Ending::Abandoned, "old");
}

TEST(ReplacingFile, AFolderThatIsNotThereFailsToOpen) {
    TempDir dir;
    ReplacingFile file;
    EXPECT_FALSE(file.open(dir.file("missing/song.wav"), "w"));
    // Committing after a failed open also returns false, even when the caller passes true.
    EXPECT_FALSE(file.commit(true));
}
