#pragma once

#include "song/LoadResult.h"

#include <string>
#include <string_view>

class TextScanner;

// Reads a .kivx song into the store: events with their times in steps of 100
// microseconds, the parts, and the view settings that go with the song, handed to their
// owners as they come. Every value is checked before it is used; what cannot be used is
// logged and skipped, and reading goes on.
class KivxReader {
public:
    // Fails when the file cannot be read or holds no song: it does not begin with a
    // tag, has no EVENTS block, or none of the events it announces can be read. A song
    // read with fewer events than announced is marked incomplete.
    static LoadResult load(const std::string& fileName);
    // The same over a file's text already in memory (the name is for messages).
    static LoadResult loadText(std::string_view text, const std::string& fileName);

    // Part, track and channel numbers above this are refused.
    static constexpr int maxIndex = 1048575;
    // What is kept of a track text.
    static constexpr std::size_t maxTrackText = 200;

private:
    explicit KivxReader(TextScanner& in) : in_(in) {}

    void flushTag(std::string_view tag, int count);
    void readEvents(int count);
    bool readRecord(std::string_view tag, int count);

    TextScanner& in_;
    int partRecords_ = 0; // PART records read: event part numbers index these parts
};
