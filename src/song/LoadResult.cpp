/*
 * Builds the outcome of loading a song file and words it for the log, for the user and for a
 * message box. failed() and openFailed() each format the reader's message twice, once to keep and
 * once to log, and openFailed() also turns an errno into a kind. at() and because() can then add a
 * position or a cause. about() picks its sentence by kind and fills it from those fields, so it
 * has to run after they are set. detail() joins the kept line with the system's text.
 */
#include "song/LoadResult.h"

#include "core/Log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::string formatted(const char* format, va_list args) {
    // A message longer than 2047 characters is cut: vsnprintf stops at the buffer's size and still
    // ends the text with a null.
    char line[2048];
    std::vsnprintf(line, sizeof line, format, args);
    return line;
}

// The name a user knows the file by: what follows the last slash.
std::string shortName(const std::string& path) {
    std::string name = path;
    // Slashes at the end go first, so "songs/demo/" gives "demo" and not an empty name. The size
    // tests keep a path of "/" whole.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const size_t slash = name.rfind('/');
    return slash == std::string::npos || name.size() == 1 ? name : name.substr(slash + 1);
}

std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

LoadResult LoadResult::failed(Kind kind, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LoadResult result;
    result.kind = kind;
    result.technical = trimmedLine(formatted(format, args));
    va_end(args);
    // Formatting has used up args, and a va_list cannot be read a second time, so it is started
    // afresh for the log.
    va_start(args, format);
    vlogLine(format, args);
    va_end(args);
    return result;
}

LoadResult LoadResult::openFailed(int error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LoadResult result;
    result.technical = trimmedLine(formatted(format, args));
    va_end(args);
    va_start(args, format);
    vlogLine(format, args);
    va_end(args);
    result.error = error;
    // strerror(0) would word a success, so without an errno the reason stays empty, and about()
    // and detail() leave that part out.
    result.systemReason = error ? std::strerror(error) : "";
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        result.kind = Kind::NotFound;
        break;
    case EISDIR:
    case ENODEV:
        result.kind = Kind::NotAFile;
        break;
    case EFBIG:
        result.kind = Kind::TooLarge;
        break;
    default:
        result.kind = Kind::NotReadable;
        break;
    }
    return result;
}

LoadResult& LoadResult::about(const std::string& fileName) {
    file = fileName;
    const std::string name = shortName(fileName);
    switch (kind) {
    case Kind::Loaded:
        sentence.clear();
        break;
    case Kind::Incomplete:
        sentence = name + " was read only in part" + (cause.empty() ? "" : " (" + cause + ")") +
                   ": Orvanel shows what it could read. Saving it over the file would lose the "
                   "rest.";
        break;
    case Kind::UnknownType:
        sentence = name + ": Orvanel opens .mid, .midi, .kivx and .kivdat files.";
        break;
    case Kind::NotFound:
        sentence = name + " was not found. Check the file's name and folder.";
        break;
    case Kind::NotReadable:
        sentence = name + " could not be read" +
                   (systemReason.empty() ? std::string() : ": " + systemReason) +
                   ". Check that you may read the file.";
        break;
    case Kind::NotAFile:
        sentence = error == EISDIR
                       ? name + " is a folder, not a song file. Choose a file inside it."
                       : name + " is not a regular file: Orvanel reads songs only from files.";
        break;
    case Kind::TooLarge:
        sentence = name + " is too large to be a song.";
        break;
    case Kind::Empty:
        sentence = name + " is empty: there is no song in it.";
        break;
    case Kind::NotMidi:
        sentence = name + " is not a MIDI file: it does not start with a MIDI header.";
        break;
    case Kind::Damaged:
        // A position of 3 with the unit "track" adds " in track 3"; the default of -1 leaves the
        // place out.
        sentence = name + " is damaged or cut short" +
                   (position >= 0 ? " in " + positionUnit + " " + std::to_string(position)
                                  : std::string()) +
                   ": Orvanel cannot read it.";
        break;
    case Kind::NoSong:
        sentence = name + " holds no song Orvanel can read" +
                   (cause.empty() ? std::string() : ": " + cause) + ".";
        break;
    }
    return *this;
}

std::string LoadResult::detail() const {
    std::string text = technical;
    if (systemReason.empty()) return text;
    if (!text.empty()) text += '\n';
    return text + "System: " + systemReason;
}
