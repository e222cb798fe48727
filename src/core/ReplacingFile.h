#pragma once

#include "core/FileSystemCalls.h"
#include "core/WriteResult.h"

#include <cstdint>
#include <string>
#include <string_view>

// The one way the program writes a file: so that a failure or a kill at any moment leaves
// either the old file or the complete new one. The bytes go into an unnamed file in the
// target's folder (O_TMPFILE) that gets a name only once it is complete and flushed to
// disk, or, where the filesystem has no unnamed files, into a file with a short temporary
// name that every failure removes (and that a kill leaves for the next write's sweep).
// Every write, the flush and the close are checked; a name that is not a regular file
// (a folder, a pipe, a device) is refused before anything is written.
//
// Output made as it is written (audio, recordings, video) streams through write() and
// seek(); a text held whole is written by replace().
class ReplacingFile {
public:
    enum class Temporary { unnamedWhereSupported, named };

    explicit ReplacingFile(FileSystemCalls& calls = FileSystemCalls::system(),
                           Temporary temporary = Temporary::unnamedWhereSupported);
    ~ReplacingFile(); // a file not committed is abandoned
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Checks the target and makes the temporary file. A symbolic link is followed (a
    // dangling one too): the file it names is written and the link stays. A read-only
    // file stays read-only: it is refused. False when nothing can be written (result()).
    bool open(const std::string& target);
    bool isOpen() const { return fd_ >= 0; }

    // False, with result() saying why, once any write has failed; later calls do nothing.
    bool write(const void* data, size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Moves where the next write goes (for headers filled in at the end).
    bool seek(uint64_t offset);
    uint64_t position() const { return position_; }
    uint64_t size() const { return size_; }
    // The temporary file, for a library that reads back what it wrote (FFmpeg's second
    // pass): /proc/self/fd/N of the unnamed file, or the temporary name.
    std::string readablePath() const;

    // Flushes the file to disk, gives it the target's name and flushes the folder. True
    // once the target holds what was written; otherwise the old file is left as it was.
    bool commit();
    // Drops what was written; the target is left as it was.
    void abandon();

    const WriteResult& result() const { return result_; }
    // The file the target names once its links are followed.
    const std::string& path() const { return path_; }

    // open, write text, commit.
    WriteResult replace(const std::string& target, std::string_view text);

    // What would refuse target before anything is written: not a regular file (or a new
    // one), links that loop, a read-only file. Written (ok) when it may be written.
    static WriteResult check(const std::string& target);

    // The file a path names once its symbolic links are followed; empty when they loop.
    static std::string resolveLinks(const std::string& path);

    // Removes from folder the temporary files of writes that did not finish: our own names
    // only, older than this process, and not held by a write under way.
    static void sweep(const std::string& folder);

    // Temporary names are this prefix and six letters or digits: short enough beside any
    // legal file name.
    static constexpr std::string_view temporaryPrefix = ".orvanel-save-";
    static bool isTemporaryName(std::string_view name);

private:
    bool fail(WriteResult::Kind kind, int error);
    bool giveName();

    FileSystemCalls& calls_;
    Temporary temporary_;
    std::string path_;   // the target, links followed
    std::string folder_; // where it lives
    std::string named_;  // the temporary name, when the file has one
    int fd_ = -1;
    bool unnamed_ = false;
    bool existed_ = false;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    WriteResult result_;
};
