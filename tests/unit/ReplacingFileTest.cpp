// The writer every output goes through, watched through its system calls: the file is
// flushed before it gets its name, every failing call keeps the old file and leaves no
// debris, and a name that is not a file is refused before anything is written.
#include "core/ReplacingFile.h"

#include "support/TempDir.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Temporary = ReplacingFile::Temporary;
constexpr Temporary bothWays[] = {Temporary::unnamedWhereSupported, Temporary::named};

// The system's calls, each one noted by name, and one of them made to fail.
class RecordingCalls : public FileSystemCalls {
public:
    std::vector<std::string> calls;
    std::string failing;        // the call that fails
    int error = EIO;            // with this errno
    bool killAtFailing = false; // or the process dies there

    int openUnnamed(const char* folder, mode_t mode) override {
        return call("openUnnamed") ? FileSystemCalls::openUnnamed(folder, mode) : -1;
    }
    int makeNamed(char* pattern) override {
        return call("makeNamed") ? FileSystemCalls::makeNamed(pattern) : -1;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return call("write") ? FileSystemCalls::write(fd, data, size) : -1;
    }
    off_t seek(int fd, off_t offset) override {
        return call("seek") ? FileSystemCalls::seek(fd, offset) : -1;
    }
    int fchmod(int fd, mode_t mode) override {
        return call("fchmod") ? FileSystemCalls::fchmod(fd, mode) : -1;
    }
    int fsync(int fd) override { return call("fsync") ? FileSystemCalls::fsync(fd) : -1; }
    int close(int fd) override {
        const int result = FileSystemCalls::close(fd); // a failed close has closed too
        return call("close") ? result : -1;
    }
    int linkFd(int fd, const char* path) override {
        return call("linkFd") ? FileSystemCalls::linkFd(fd, path) : -1;
    }
    int rename(const char* from, const char* to) override {
        return call("rename") ? FileSystemCalls::rename(from, to) : -1;
    }
    int unlink(const char* path) override {
        return call("unlink") ? FileSystemCalls::unlink(path) : -1;
    }
    int syncFolder(const char* folder) override {
        return call("syncFolder") ? FileSystemCalls::syncFolder(folder) : -1;
    }

    size_t first(const std::string& name) const {
        return size_t(std::find(calls.begin(), calls.end(), name) - calls.begin());
    }
    size_t last(const std::string& name) const {
        auto it = std::find(calls.rbegin(), calls.rend(), name);
        return it == calls.rend() ? calls.size() : size_t(calls.rend() - it - 1);
    }
    bool made(const std::string& name) const { return first(name) < calls.size(); }

private:
    bool call(const char* name) {
        calls.emplace_back(name);
        if (failing != name) return true;
        if (killAtFailing) ::raise(SIGKILL);
        errno = error;
        return false;
    }
};

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Streams "new" in pieces, with a seek back to fill in the start, as the WAV and video
// writers do.
WriteResult writeNew(RecordingCalls& calls, Temporary way, const std::string& target) {
    ReplacingFile file(calls, way);
    if (file.open(target) && file.write("?ew") && file.seek(0) && file.write("n")) file.commit();
    return file.result();
}

} // namespace

// The flush comes before the name: a save that skipped it could leave a name on an
// empty file after a crash. For a new file and for one replaced, in both ways.
TEST(ReplacingFile, FlushesBeforeTheNameAndTheFolderAfter) {
    TempDir dir;
    for (Temporary way : bothWays) {
        for (bool existed : {false, true}) {
            const fs::path target = fs::path(dir.path()) / "song.kivx";
            fs::remove(target);
            if (existed) writeText(target, "old");
            RecordingCalls calls;
            ASSERT_TRUE(writeNew(calls, way, target.string())) << calls.calls.size();
            EXPECT_EQ(readText(target), "new");
            EXPECT_EQ(names(dir.path()), std::vector<std::string>{"song.kivx"});

            const size_t fsync = calls.first("fsync");
            ASSERT_TRUE(calls.made("fsync"));
            EXPECT_LT(calls.last("write"), fsync);
            const bool named = calls.made("rename");
            ASSERT_TRUE(named || calls.made("linkFd"));
            EXPECT_LT(fsync, calls.first("linkFd")); // no link past the end: calls.size()
            if (named) {
                EXPECT_LT(fsync, calls.first("rename"));
                EXPECT_LT(calls.first("close"), calls.first("rename"));
            }
            EXPECT_EQ(calls.calls.back(), "syncFolder");
            // An old file is replaced in one step, never unlinked first.
            if (existed) {
                EXPECT_TRUE(named);
            }
        }
    }
}

// Each call that fails: the old file stays, nothing is left beside it, and the result
// names the file and the system's reason.
TEST(ReplacingFile, EveryFailingCallKeepsTheOldFileAndLeavesNothing) {
    const struct Case {
        const char* call;
        int error;
        WriteResult::Kind kind;
    } cases[] = {
        {"makeNamed", EACCES, WriteResult::Kind::NotCreated},
        {"fchmod", EPERM, WriteResult::Kind::NotCreated},
        {"write", ENOSPC, WriteResult::Kind::NotWritten},
        {"seek", EIO, WriteResult::Kind::NotWritten},
        {"fsync", EIO, WriteResult::Kind::NotWritten},
        {"close", EDQUOT, WriteResult::Kind::NotWritten},
        {"linkFd", EMLINK, WriteResult::Kind::NotReplaced},
        {"rename", EROFS, WriteResult::Kind::NotReplaced},
    };
    TempDir dir;
    const fs::path target = fs::path(dir.path()) / "out.wav";
    for (Temporary way : bothWays) {
        for (const Case& c : cases) {
            writeText(target, "old");
            RecordingCalls calls;
            calls.failing = c.call;
            calls.error = c.error;
            const WriteResult result = writeNew(calls, way, target.string());
            const bool reached = calls.made(c.call);
            if (!reached) continue; // not a call this way makes
            SCOPED_TRACE(std::string(c.call) + (way == Temporary::named ? " named" : " unnamed"));
            EXPECT_FALSE(result);
            EXPECT_EQ(result.kind, c.kind);
            EXPECT_EQ(result.sentence(),
                      "cannot write " + target.string() + ": " + std::strerror(c.error));
            EXPECT_EQ(readText(target), "old");
            EXPECT_EQ(names(dir.path()), std::vector<std::string>{"out.wav"});
        }
    }
}

// Without unnamed files (an old filesystem), the named way takes over.
TEST(ReplacingFile, FilesystemWithoutUnnamedFilesWritesANamedOne) {
    TempDir dir;
    const fs::path target = fs::path(dir.path()) / "song.kivx";
    writeText(target, "old");
    RecordingCalls calls;
    calls.failing = "openUnnamed";
    calls.error = EOPNOTSUPP;
    ASSERT_TRUE(writeNew(calls, Temporary::unnamedWhereSupported, target.string()));
    EXPECT_TRUE(calls.made("makeNamed"));
    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"song.kivx"});
}

// Killed after every byte is written but before the flush and the rename: the old file
// is whole, and the unnamed way leaves nothing at all.
TEST(ReplacingFile, KillBeforeTheRenameKeepsTheOldFile) {
    TempDir dir;
    const fs::path target = fs::path(dir.path()) / "song.kivx";
    for (Temporary way : bothWays) {
        writeText(target, "old");
        const pid_t writer = ::fork();
        if (writer == 0) {
            RecordingCalls calls;
            calls.failing = "fsync";
            calls.killAtFailing = true;
            writeNew(calls, way, target.string());
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(readText(target), "old");
        if (way == Temporary::unnamedWhereSupported) {
            EXPECT_EQ(names(dir.path()), std::vector<std::string>{"song.kivx"});
        } else {
            // The named way's debris is swept by the next write into the folder, once it
            // is older than the writing process (a second's margin).
            for (const std::string& name : names(dir.path()))
                if (ReplacingFile::isTemporaryName(name))
                    fs::last_write_time(fs::path(dir.path()) / name,
                                        fs::file_time_type::clock::now() - std::chrono::hours(1));
            RecordingCalls calls;
            ASSERT_TRUE(writeNew(calls, Temporary::named, target.string()));
            EXPECT_EQ(names(dir.path()), std::vector<std::string>{"song.kivx"});
        }
    }
}

// A folder, a named pipe or a device is refused before anything is made or written (a
// pipe would block the writer, a device would be written into).
TEST(ReplacingFile, NamesThatAreNotFilesAreRefusedBeforeWriting) {
    TempDir dir;
    const fs::path fifo = fs::path(dir.path()) / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path link = fs::path(dir.path()) / "null.png";
    fs::create_symlink("/dev/null", link);
    const struct Case {
        std::string target;
        const char* reason;
    } cases[] = {
        {dir.path(), "it is a folder, not a file"},
        {fifo.string(), "it is a named pipe, not a file"},
        {"/dev/null", "it is a device, not a file"},
        {link.string(), "it is a device, not a file"},
    };
    for (const Case& c : cases) {
        RecordingCalls calls;
        const WriteResult result = writeNew(calls, Temporary::unnamedWhereSupported, c.target);
        EXPECT_EQ(result.kind, WriteResult::Kind::NotAFile) << c.target;
        EXPECT_EQ(result.sentence(), "cannot write " + c.target + ": " + c.reason);
        EXPECT_TRUE(calls.calls.empty()) << c.target;
        EXPECT_EQ(ReplacingFile::check(c.target).reason, c.reason);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"null.png", "pipe.wav"}));
}

TEST(ReplacingFile, AFolderThatIsNotThereIsNamedInTheReason) {
    TempDir dir;
    const std::string target = dir.file("missing/song.wav");
    ReplacingFile file;
    EXPECT_FALSE(file.open(target));
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.result().sentence(), "cannot write " + target + ": No such file or directory");
}

TEST(ReplacingFile, AnAbandonedFileLeavesTheOldOne) {
    TempDir dir;
    const fs::path target = fs::path(dir.path()) / "take.txt";
    writeText(target, "old");
    for (Temporary way : bothWays) {
        {
            ReplacingFile file(FileSystemCalls::system(), way);
            ASSERT_TRUE(file.open(target.string()));
            ASSERT_TRUE(file.write("new"));
            EXPECT_EQ(readText(target), "old") << "the target is untouched while writing";
        }
        EXPECT_EQ(readText(target), "old");
        EXPECT_EQ(names(dir.path()), std::vector<std::string>{"take.txt"});
    }
}
