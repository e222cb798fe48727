#pragma once

#include "song/LoadResult.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ByteReader;
class KivData;
class SongBuilder;

// Reads a Standard MIDI File (formats 0, 1 and 2) into the store: note, channel and
// set-tempo events by track, stamped in ticks, built into the song by a SongBuilder;
// text meta events become track texts. A file that fails leaves nothing in the store.
class SmfReader {
public:
    static LoadResult load(KivData& song, const std::string& name);
    // The same over a file held in memory.
    static LoadResult loadData(KivData& song, const uint8_t* data, size_t size);

private:
    static LoadResult read(ByteReader& in, SongBuilder& song);
};
