// Saves that fail or die leave the old file and no debris: a full filesystem, a folder
// that cannot be written, long names, symbolic links, and a save killed half-way.
// The full and read-only filesystems are mounted by scripts/save-fault-tests.sh (as
// root) and named in ORVANEL_SMALL_FS and ORVANEL_READONLY_FS; without them those cases
// are skipped.
#include "core/ReplacingFile.h"

#include "support/SongFilesTest.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Temporary = ReplacingFile::Temporary;
// Tests that loop over this array run their whole body once per way of making the temporary, so a
// failure in just one of the two still shows.
constexpr Temporary bothWays[] = {Temporary::unnamedWhereSupported, Temporary::named};

// Makes a fresh ReplacingFile per call and drops the reason of a failure. A test that checks the
// reason builds its own object.
bool replace(const std::string& target, const std::string& text,
             Temporary way = Temporary::unnamedWhereSupported) {
    ReplacingFile file(FileSystemCalls::system(), way);
    return file.replace(target, text).ok();
}

class KivxSaveFaultTest : public SongFilesTest {
protected:
    KivxSaveFaultTest() : SongFilesTest("kivx-save") {}

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Every name in the folder.
    static std::vector<std::string> names(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no set order, and the tests compare with exact
        // lists.
        std::sort(out.begin(), out.end());
        return out;
    }
    static const char* mounted(const char* variable) {
        const char* folder = std::getenv(variable);
        // An unset variable, an empty one and a path that is no folder all give null, which the
        // callers take as not mounted.
        return folder && *folder && fs::is_directory(folder) ? folder : nullptr;
    }
};

} // namespace

TEST_F(KivxSaveFaultTest, FullFilesystemKeepsTheOldFile) {
    const char* folder = mounted("ORVANEL_SMALL_FS");
    if (!folder) GTEST_SKIP() << "no small filesystem mounted (scripts/save-fault-tests.sh)";
    const fs::path target = fs::path(folder) / "song.kivx";
    write(target, "old");
    const std::string big(std::size_t(8) << 20, 'x'); // more than the filesystem holds
    for (Temporary way : bothWays) {
        ReplacingFile file(FileSystemCalls::system(), way);
        EXPECT_EQ(file.replace(target.string(), big).reason, "No space left on device");
        EXPECT_EQ(readText(target), "old");
        // The exact list also catches a temporary left beside the target, which reading the target
        // alone would miss.
        EXPECT_EQ(names(folder), std::vector<std::string>{"song.kivx"});
    }
    // This file lies on the mounted filesystem, not in dir, so the test removes it itself.
    fs::remove(target);
}

TEST_F(KivxSaveFaultTest, FolderThatCannotBeWrittenKeepsTheOldFile) {
    fs::path folder;
    // The mount comes first because it refuses root too. Permission bits don't stop root, so the
    // locked folder serves other users alone.
    if (const char* readOnly = mounted("ORVANEL_READONLY_FS")) {
        folder = readOnly; // holds song.kivx with "old"
    } else if (::geteuid() != 0) {
        folder = dir / "locked";
        fs::create_directories(folder);
        write(folder / "song.kivx", "old");
        // Taken away after song.kivx is written. Read and execute stay, since the checks below
        // list the folder and read the file in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    } else {
        GTEST_SKIP() << "root writes any folder; no read-only filesystem mounted";
    }
    for (Temporary way : bothWays) {
        EXPECT_FALSE(replace((folder / "song.kivx").string(), "new", way));
        EXPECT_EQ(readText(folder / "song.kivx"), "old");
        EXPECT_FALSE(replace((folder / "other.kivx").string(), "new", way));
        EXPECT_EQ(names(folder), std::vector<std::string>{"song.kivx"});
    }
}

TEST_F(KivxSaveFaultTest, LongestLegalNameSaves) {
    // With the common limit of 255 bytes a name, five are left. A temporary named by adding a
    // longer suffix to the target's name could not be made.
    const std::string name = std::string(245, 'n') + ".kivx"; // 250 bytes
    for (Temporary way : bothWays) {
        ASSERT_TRUE(replace((dir / name).string(), "first", way));
        // The first save creates the file and the second replaces one that exists.
        ASSERT_TRUE(replace((dir / name).string(), "second", way));
        EXPECT_EQ(readText(dir / name), "second");
        EXPECT_EQ(names(dir), std::vector<std::string>{name});
        fs::remove(dir / name);
    }
}

TEST_F(KivxSaveFaultTest, SymbolicLinksAreFollowed) {
    fs::create_directories(dir / "songs");
    for (Temporary way : bothWays) {
        // A dangling link, relative, into another folder: the file it names is made.
        const fs::path link = dir / "link.kivx";
        // A relative link counts from the folder that holds it, so this one means
        // dir/songs/real.kivx whatever the working directory is.
        fs::create_symlink("songs/real.kivx", link);
        ASSERT_TRUE(replace(link.string(), "made", way));
        EXPECT_TRUE(fs::is_symlink(link));
        // symlink_status doesn't follow links, so real.kivx itself has to be a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "songs/real.kivx")));
        EXPECT_EQ(readText(dir / "songs/real.kivx"), "made");
        // A link to a link to the file: the file is replaced, both links stay.
        const fs::path second = dir / "second.kivx";
        fs::create_symlink(link, second);
        ASSERT_TRUE(replace(second.string(), "replaced", way));
        EXPECT_TRUE(fs::is_symlink(second));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(readText(dir / "songs/real.kivx"), "replaced");
        EXPECT_EQ(names(dir / "songs"), std::vector<std::string>{"real.kivx"});
        // create_symlink throws if the name is taken, and the link must dangle again for the
        // second way.
        fs::remove(link);
        fs::remove(second);
        fs::remove(dir / "songs/real.kivx");
    }
    // Links that loop are refused.
    fs::create_symlink("b.kivx", dir / "a.kivx");
    fs::create_symlink("a.kivx", dir / "b.kivx");
    EXPECT_FALSE(replace((dir / "a.kivx").string(), "x"));
}

TEST_F(KivxSaveFaultTest, LeftoversOfDeadSavesAreSwept) {
    const fs::path target = dir / "song.kivx";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Just the first should go: it is an hour old, unlocked, and has six characters after the
    // prefix. The others each fail one of these tests.
    const std::string dead = ".orvanel-save-Ab12cd", locked = ".orvanel-save-Lock00",
                      fresh = ".orvanel-save-New000", foreign = ".orvanel-save-notours.tmp";
    for (const std::string& name : {dead, locked, foreign}) {
        write(dir / name, "debris");
        // Set after the write, which would make the file's time new again.
        fs::last_write_time(dir / name, old);
    }
    write(dir / fresh, "a save of this process under way");
    // A save under way in another process holds a lock on its file.
    const int held = ::open((dir / locked).c_str(), O_RDONLY);
    // The lock belongs to the open file, which fork shares with the child. Taking it before the
    // fork means it is held without waiting for the child to start.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::pause();
        std::_Exit(0);
    }
    ::close(held); // the child keeps the lock

    ASSERT_TRUE(replace(target.string(), "new"));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Byte order puts capitals before small letters: Lock00, New000, notours.
    EXPECT_EQ(names(dir), (std::vector<std::string>{locked, fresh, foreign, "song.kivx"}));
}

TEST_F(KivxSaveFaultTest, KilledSaveLeavesOldOrNewFile) {
    const fs::path target = dir / "song.kivx";
    const std::string old = "old song\n";
    const std::string big(std::size_t(16) << 20, 'n');
    for (Temporary way : bothWays) {
        for (int round = 0; round < 4; ++round) {
            // Puts the old text back, so a result of the round before can't pass for one of this
            // round.
            write(target, old);
            const pid_t saver = ::fork();
            if (saver == 0) {
                for (;;)
                    replace(target.string(), big, way);
            }
            // Kills after 5, 20, 35 and 50 ms, to hit different points of the 16 MiB save.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + 15 * round));
            ::kill(saver, SIGKILL);
            ::waitpid(saver, nullptr, 0);
            const std::string now = readText(target);
            // A part of the new text fails here. The message gives the size, 9 or 16777216 bytes
            // when whole, instead of printing the text.
            EXPECT_TRUE(now == old || now == big) << now.size() << " bytes";
        }
    }
}
