#pragma once

#include <cstdint>
#include <string>

// What loading a song came to, handed from the reader up to whoever asked for the load:
// whether a song is in the store and, when not (or only in part), what went wrong, as the
// technical line the reader logged and as a sentence a user can act on.
struct LoadResult {
    enum class Kind {
        Loaded,      // the whole file was read
        Incomplete,  // a song was read, but not all of the file
        UnknownType, // the name's extension is no song format
        NotFound,    // no such file (or folder on the way to it)
        NotReadable, // the system would not open or read it: systemReason says why
        NotAFile,    // a folder, a named pipe or a device
        TooLarge,
        Empty,   // a file without a single byte
        NotMidi, // a MIDI file name, but no MIDI header where the file begins
        Damaged, // a MIDI file whose chunks cannot be read as their header says
        NoSong,  // a .kivx or .kivdat file from which no song can be read
    };

    Kind kind = Kind::Loaded;
    std::string file;         // the name as loaded
    int64_t position = -1;    // where it went wrong (see positionUnit); -1 when nowhere
    std::string positionUnit; // "track", "event" ...
    int error = 0;            // errno of an I/O failure
    std::string systemReason; // the system's text for it
    std::string technical;    // the line(s) the reader logged
    std::string cause;        // what the sentence says went wrong, where the kind needs it
    std::string sentence;     // for people: what happened and what they can do

    bool ok() const { return kind == Kind::Loaded || kind == Kind::Incomplete; }
    explicit operator bool() const { return ok(); }

    // A failure whose log line is written here and now, as the readers have always
    // written it, and kept as the technical line.
    static LoadResult failed(Kind kind, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    // An open or read that failed with errno `error`; the kind follows from it.
    static LoadResult openFailed(int error, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    LoadResult& at(int64_t where, const char* unit) {
        position = where;
        positionUnit = unit;
        return *this;
    }
    LoadResult& because(std::string text) {
        cause = std::move(text);
        return *this;
    }
    // Names the file and words the sentence; the last step of every load.
    LoadResult& about(const std::string& fileName);

    // The text of a message box's detail: the technical line and the system's reason.
    std::string detail() const;
};
