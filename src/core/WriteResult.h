#pragma once

#include <string>

// What writing a file came to: written and in place, or why not, as the system's reason
// and as a sentence that names the file.
struct WriteResult {
    enum class Kind {
        Written,
        NotAFile,    // the name is a folder, a named pipe, a device or a socket
        NotCreated,  // no file could be made in the folder (or the old one is read-only)
        NotWritten,  // a write, the flush or the close failed
        NotReplaced, // the complete file could not be given the name
    };

    Kind kind = Kind::Written;
    std::string file;   // the file that was to be written
    int error = 0;      // errno, when the system refused
    std::string reason; // the system's text for it, or what the name is instead of a file

    bool ok() const { return kind == Kind::Written; }
    explicit operator bool() const { return ok(); }

    static WriteResult failed(Kind kind, std::string file, int error);
    static WriteResult notAFile(std::string file, const std::string& what);

    // "cannot write FILE: REASON"; empty when written.
    std::string sentence() const;
};
