#pragma once

#include "song/LoadResult.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class KivData;
class PartManager;
class SongBuilder;
class TextScanner;

// Reads a .kivx song into the store: events with their times in steps of 100
// microseconds, the parts, and the view settings that go with the song, handed to their
// owners as they come. Every value is checked before it is used; a record with a value
// that cannot be used costs its line: it is logged, the song is marked incomplete, and
// reading goes on at the next line that starts with a known tag. Event lines are read up
// to the next such line whatever the EVENTS count says, so one bad value never costs the
// events.
class KivxReader {
public:
    // Fails when the file cannot be read or holds no song: it does not begin with a
    // tag, has no EVENTS block, or none of the events it announces can be read. A song
    // read with fewer events than announced is marked incomplete.
    static LoadResult load(KivData& song, PartManager& parts, const std::string& fileName);
    // The same over a file's text already in memory (the name is for messages).
    static LoadResult loadText(KivData& song, PartManager& parts, std::string_view text,
                               const std::string& fileName);

    // Part, track and channel numbers above this are refused.
    static constexpr int maxIndex = 1048575;
    // What is kept of a track text.
    static constexpr std::size_t maxTrackText = 200;
    // Event times beyond this many units either side of 0 (about 3,170 years) are
    // refused; within it every time survives the trip through a double exactly.
    static constexpr std::int64_t maxUnits = 1'000'000'000'000'000;

    static bool isKnownTag(std::string_view tag);

private:
    KivxReader(TextScanner& in, SongBuilder& song, PartManager& parts)
        : in_(in), song_(song), parts_(parts) {}

    void readRecord(std::string_view tag, int count, std::size_t start);
    bool readTrackText();
    bool readSetting(std::string_view tag);
    // count < 0: not known, the lines are read up to the next tag.
    void readEvents(long long count);
    // Reads the events of one line into the store; false when some of it was refused.
    bool readEventLine(std::string_view line, std::int64_t& total);
    void flushTag(std::string_view tag, int count);
    // Drops the rest of the record that began at start, and every line after it up to the
    // next one that starts with a known tag.
    void skipRecord(std::size_t start, std::string_view tag);
    bool atKnownTagLine();
    void skippedLine(std::size_t line, std::string_view tag);

    TextScanner& in_;
    SongBuilder& song_;
    PartManager& parts_;
};
