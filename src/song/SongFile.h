#pragma once

#include <cstddef>
#include <string>

// Reading a song or settings file whole into memory, with a cap so that a file no song
// could fill does not exhaust memory.
class SongFile {
public:
    static constexpr std::size_t maxSize = std::size_t(1) << 30;

    // False when the path is not a regular file or cannot be opened or read, and (with a
    // log line) when it is too large.
    static bool readAll(const std::string& path, std::string& out);
};
