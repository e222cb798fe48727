#pragma once

#include "core/Hsl.h"
#include "song/KivEV.h"
#include "song/LoadResult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KivData;
class PartManager;
class SongBuilder;

// Reads a legacy .kivdat song (4-byte records: delta in pulses, status, two data bytes)
// with the tempo, time base and palette of its .kivcfg companion file, through the same
// build as a MIDI song on track 0. The records and settings live in the store.
class KivdatReader {
public:
    // Fails when the record file cannot be read, is empty, or holds no record that is
    // a MIDI message.
    static LoadResult load(KivData& song, PartManager& parts, const std::string& fileName);
    // The same with both files already in memory; settingsText null when there is none.
    static LoadResult loadData(KivData& song, PartManager& parts, const uint8_t* records,
                               std::size_t size, const std::string* settingsText,
                               const std::string& fileName);

    // Appends the records of raw file bytes; a record whose status or data bytes no
    // message can have is logged and skipped, its delta kept.
    static void readRecords(const uint8_t* data, std::size_t size, std::vector<KivEV>& out);

    // From a packed colour (red in the low byte).
    static Hsl rgbToHsl(unsigned rgb);
    // Half-way to white.
    static unsigned lighterColor(unsigned rgb);

    // The companion settings file of a song file.
    static std::string settingsName(const std::string& fileName);

private:
    // Reads the settings text into the store's settings; false (logged) when unread.
    static bool applySettings(SongBuilder& song, const std::string* settingsText,
                              const std::string& fileName);
    static LoadResult build(SongBuilder& song, const PartManager& parts,
                            std::vector<KivEV>&& records, bool settingsRead, std::size_t size,
                            const std::string& fileName);
};
