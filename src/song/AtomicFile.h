#pragma once

#include <string>
#include <string_view>

// Replaces a file so that a crash at any moment leaves either the old file or the new one,
// and no debris: the text goes into an unnamed file in the target's folder (O_TMPFILE)
// that gets a name only once it is complete, or, where the filesystem has no unnamed
// files, into a file with a short temporary name that every failure removes. Names a
// killed save left behind are swept before the next save into that folder.
class AtomicFile {
public:
    enum class Temporary { unnamedWhereSupported, named };

    // Writes text as the file target. A symbolic link is followed (a dangling one too):
    // the file it names is written and the link stays. False, logged, with the old file
    // kept, when the file cannot be written; only a regular file that may be written is
    // replaced.
    static bool replace(const std::string& target, std::string_view text,
                        Temporary temporary = Temporary::unnamedWhereSupported);

    // The file a path names once its symbolic links are followed; empty when they loop.
    static std::string resolveLinks(const std::string& path);

    // Removes from folder the temporary files of saves that did not finish: our own names
    // only, older than this process, and not held by a save under way.
    static void sweep(const std::string& folder);

    // Temporary names are this prefix and six letters or digits: short enough beside any
    // legal file name.
    static constexpr std::string_view temporaryPrefix = ".orvanel-save-";
    static bool isTemporaryName(std::string_view name);
};
