/*
 * Reads a text song made of records, each a tag, a count and its values, into the store and the
 * part list. A first pass over the tokens decides whether the text is a song at all and how many
 * events it announces; a second pass reads the records. The loop in loadText and the reader's
 * methods share one scanner, so its position is the state that each method must leave at a
 * sensible place. A damaged record or event line is noted as skipped and reading goes on at a
 * later line. The song is finished only after the last record, when the stored events are compared
 * with the announced ones.
 */
#include "song/KivxReader.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"
#include "song/SongBuilder.h"
#include "song/SongFile.h"
#include "song/SongSettings.h"
#include "song/TextScanner.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// A tag as it may appear in a log line: bounded, so a long token cannot overflow it.
struct Shown {
    int length;
    // Points into the scanned text and has no terminator, so it must be printed together with
    // length.
    const char* data;
};

Shown shown(std::string_view s) {
    return {static_cast<int>(s.size() < 40 ? s.size() : 40), s.data()};
}

// The count includes every value after it: COLOR has 7, a part number and six colour components.
struct TagInfo {
    const char* name;
    int count;
};

// TRACKTEXT's count is not compared; EVENTS' is the number of event lines.
constexpr TagInfo tags[] = {
    {"COLOR", 7},         {"PART", 3},  {"PARTSTATE", 4}, {"COLORMODE", 1},
    {"BACKGROUNDHSL", 3}, {"WIDTH", 1}, {"HEIGHT", 1},    {"FORCECHANNELONE", 1},
    {"TEMPO", 1},         {"TONIC", 1}, {"TICUSEC", 1},   {"TRACKTEXT", 2},
    {"EVENTS", 0}};

// The match is exact, including case. The result points into the constant table, whose names are
// terminated, and readSetting relies on that when it logs one.
const TagInfo* findTag(std::string_view tag) {
    for (const TagInfo& t : tags)
        if (tag == t.name) return &t;
    return nullptr;
}

// What each floating setting may hold: a colour component is 0..1 (the writer never
// writes another), a scope width up to about four months, a note height up to 1000.
struct Range {
    double low, high;
    // Both limits are allowed values; NaN and infinities are not.
    bool contains(double v) const { return std::isfinite(v) && v >= low && v <= high; }
};
constexpr Range unitRange{0.0, 1.0};
constexpr Range widthRange{0.0, 1e7};
// Starts above zero, so a HEIGHT of 0 is refused, while the width and tempo ranges include 0.
constexpr Range heightRange{1e-6, 1000.0};
constexpr Range tempoRange{0.0, 1e6};

// What a quick pass over the tokens finds before the file is read for good: whether it
// starts like a .kivx file, and how many events its EVENTS records announce.
struct Outline {
    bool startsWithTag = false;
    bool hasEvents = false;
    // The sum over all EVENTS records, so blocks of 100 and 50 give 150. It is 64 bits wide
    // because several int counts can add up to more than an int holds.
    std::int64_t announcedEvents = 0;
};

Outline outline(std::string_view text) {
    Outline result;
    TextScanner in(text);
    std::string_view token;
    if (!in.token(token)) return result;
    // A tag is a word of capitals (one this reader does not know is skipped later);
    // text that is no song starts otherwise.
    // (A bad count after it costs only its line.)
    result.startsWithTag =
        std::isupper(static_cast<unsigned char>(token.front())) &&
        token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string_view::npos;
    // The first token was already taken for the tag test, so the body runs once before the next
    // one is fetched.
    do {
        int count = 0;
        if (token == "EVENTS") {
            // Its lines are read even when the count cannot be.
            result.hasEvents = true;
            if (in.readInt(count) && count > 0) result.announcedEvents += count;
        }
    } while (in.token(token));
    return result;
}

} // namespace

bool KivxReader::isKnownTag(std::string_view tag) {
    return findTag(tag) != nullptr;
}

LoadResult KivxReader::load(KivData& song, PartManager& parts, const std::string& fileName) {
    std::string text;
    // An unreadable file returns here, before loadText clears the song.
    if (!SongFile::readAll(fileName, text))
        return LoadResult::openFailed(
            errno, "ERROR: KivData::loadKivx() unable to open %s for reading", fileName.c_str());
    return loadText(song, parts, text, fileName);
}

LoadResult KivxReader::loadText(KivData& song, PartManager& parts, std::string_view text,
                                const std::string& fileName) {
    using Kind = LoadResult::Kind;
    song.clear();
    SongBuilder builder(song);
    // This background stands unless a BACKGROUNDHSL record replaces it.
    builder.settings().defaultBackground();
    const Outline shape = outline(text);
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return LoadResult::failed(Kind::Empty, "ERROR: %s holds no .kivx records",
                                  fileName.c_str());
    if (!shape.startsWithTag)
        return LoadResult::failed(Kind::NoSong, "ERROR: %s does not start with a .kivx tag",
                                  fileName.c_str())
            .because("it does not start like a .kivx song");
    if (!shape.hasEvents)
        return LoadResult::failed(Kind::NoSong, "ERROR: %s has no EVENTS block", fileName.c_str())
            .because("it has no events");

    // A new scanner starts again at the top, as the outline used up its own.
    TextScanner in(text);
    KivxReader reader(in, builder, parts);
    for (;;) {
        // Kept so that a failed record can be reported by its line and left from there, however
        // far the failed read got.
        const std::size_t start = in.position();
        std::string_view tag;
        if (!in.token(tag)) break;
        const Shown t = shown(tag);
        // A tag with nothing after it means the text was cut off; it is reported and ends the
        // loop, but what was read before it is still finished below.
        if (in.atEnd()) {
            dprintf("ERROR: %s ended early at %.*s", fileName.c_str(), t.length, t.data);
            reader.skippedLine(in.lineOf(start), tag);
            break;
        }
        int count = 0;
        if (!in.readInt(count)) {
            dprintf("ERROR: problem with %.*s", t.length, t.data);
            // Event lines are still useful without their count, so only the tag's line is given
            // up. The -1 tells readEvents that there is no count to compare with.
            if (tag == "EVENTS") {
                reader.skippedLine(in.lineOf(start), tag);
                in.seekLineAfter(start);
                reader.readEvents(-1);
            } else {
                reader.skipRecord(start, tag);
            }
            continue;
        }
        reader.readRecord(tag, count, start);
    }

    const std::int64_t stored = std::int64_t(builder.size());
    // With 90 events stored of 100 announced, the song is kept but marked incomplete. The case of
    // none stored is a failure, handled below.
    if (stored > 0 && stored < shape.announcedEvents)
        builder.markIncomplete("it holds " + std::to_string(stored) + " of the " +
                               std::to_string(shape.announcedEvents) + " events it announces");
    // The file's COLOR records give the parts their colours.
    builder.finishSong(SongBuilder::PartColours::FromSong);
    // A file that announces no events and has none passes as an empty song; only announced events
    // that all failed make the load fail.
    if (shape.announcedEvents > 0 && stored == 0)
        return LoadResult::failed(Kind::NoSong, "ERROR: %s: none of its %lld events could be read",
                                  fileName.c_str(), (long long)shape.announcedEvents)
            .because("none of its events could be read");
    return {};
}

void KivxReader::skippedLine(std::size_t line, std::string_view tag) {
    const Shown t = shown(tag);
    // Large enough for the longest text: 20 digits of line number, 40 characters of tag and 16
    // fixed ones make 76, plus the terminator.
    char why[96];
    std::snprintf(why, sizeof why, "line %zu (%.*s) skipped", line, t.length, t.data);
    song_.markSkippedLine(line, why);
}

bool KivxReader::atKnownTagLine() {
    // Both tests are needed: a tag word in the middle of a line does not start a record. The loops
    // that skip or read lines stop here and leave the tag for loadText to read.
    return in_.atLineStart() && isKnownTag(in_.peek());
}

void KivxReader::skipRecord(std::size_t start, std::string_view tag) {
    skippedLine(in_.lineOf(start), tag);
    in_.seekLineAfter(start);
    // After a bad record, lines that start with no known tag are taken as its remains, and each is
    // reported too.
    while (!in_.atEnd() && !atKnownTagLine()) {
        const std::size_t line = in_.position();
        skippedLine(in_.lineOf(line), in_.peek());
        in_.seekLineAfter(line);
    }
}

void KivxReader::flushTag(std::string_view tag, int count) {
    const Shown t = shown(tag);
    dprintf("ERROR: unknown tag %.*s, flushing %d values", t.length, t.data, count);
    // A count made wrong by a damaged file must not swallow the records after it.
    std::string_view skipped;
    // Ends at the count, at a known tag line or at the end of the text, whichever comes first. A
    // count of zero or less skips nothing.
    for (int i = 0; i < count && !atKnownTagLine() && in_.token(skipped); ++i) {
    }
}

void KivxReader::readRecord(std::string_view tag, int count, std::size_t start) {
    if (tag == "EVENTS") {
        readEvents(count);
        return;
    }
    const TagInfo* info = findTag(tag);
    // A known tag with the wrong count is treated like an unknown one: its values are skipped
    // unread, so the setting keeps its value.
    if (!info || (tag != "TRACKTEXT" && info->count != count)) {
        skippedLine(in_.lineOf(start), tag);
        flushTag(tag, count);
        return;
    }
    // Passes the table's name rather than tag, because readSetting needs a terminated string.
    const bool ok = tag == "TRACKTEXT" ? readTrackText() : readSetting(info->name);
    if (ok) return;
    // A PART record that cannot be used still holds its place, so the parts after it
    // keep the numbers the event lines give them.
    if (tag == "PART") {
        // The next free index: with two parts present, a refused "PART 3 0 99 0" becomes part 2 on
        // channel 0.
        const auto number = uint32_t(parts_.size());
        parts_.addPart(number, 0, 0);
    }
    skipRecord(start, tag);
}

bool KivxReader::readTrackText() {
    int track = 0;
    if (!in_.readInt(track)) {
        dprintf("ERROR: problem with %s", "TRACKTEXT");
        return false;
    }
    // The sign is tested before the cast, which would turn a negative track into a huge one.
    if (track < 0 || uint32_t(track) >= PartManager::MAX_TRACKS) {
        dprintf("ERROR: TRACKTEXT track %d refused", track);
        return false;
    }
    std::string_view rest = in_.restOfLine();
    // Trimming both ends also removes a carriage return left by a line end of two characters. The
    // cast matters because isspace is undefined for negative char values.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.remove_suffix(1);
    // Longer text is cut to maxTrackText bytes; an empty text is stored as it is.
    parts_.setTrackText(uint32_t(track), std::string(rest.substr(0, maxTrackText)));
    return true;
}

// Floating-point tags are handled first, whole-number tags after them. Either way all values are
// read and checked before anything is stored, so a refused record changes no setting. A false
// return makes readRecord report the line and skip ahead.
bool KivxReader::readSetting(std::string_view name) {
    const char* tag = name.data(); // a name from the table: terminated
    if (name == "COLOR" || name == "BACKGROUNDHSL" || name == "WIDTH" || name == "HEIGHT" ||
        name == "TEMPO") {
        int part = 0;
        if (name == "COLOR" && !in_.readInt(part)) {
            dprintf("ERROR: problem with %s", tag);
            return false;
        }
        // The part number of COLOR was read above, which leaves 6 of its 7 values.
        const int n = name == "COLOR" ? 6 : name == "BACKGROUNDHSL" ? 3 : 1;
        double v[6] = {};
        for (int i = 0; i < n; ++i) {
            if (!in_.readDouble(v[i])) {
                dprintf("ERROR: problem with %s", tag);
                return false;
            }
        }
        const Range range = name == "WIDTH"    ? widthRange
                            : name == "HEIGHT" ? heightRange
                            : name == "TEMPO"  ? tempoRange
                                               : unitRange;
        for (int i = 0; i < n; ++i) {
            // contains would refuse these values too; the separate test only gives them their own
            // log message.
            if (!std::isfinite(v[i])) {
                dprintf("ERROR: %s refused: value not finite", tag);
                return false;
            }
            if (!range.contains(v[i])) {
                dprintf("ERROR: %s refused: value %g out of range", tag, v[i]);
                return false;
            }
        }
        if (name == "COLOR") {
            if (part < 0 || part > maxIndex) {
                dprintf("ERROR: COLOR part %d refused", part);
                return false;
            }
            // The two colours are in the order KivdatReader uses: first the plain one, then the
            // lighter one.
            return song_.settings().setPartHsl(part, Hsl(v[0], v[1], v[2]), Hsl(v[3], v[4], v[5]));
        }
        if (name == "BACKGROUNDHSL") song_.settings().setBackgroundHsl(Hsl(v[0], v[1], v[2]));
        if (name == "WIDTH") song_.settings().setScopeWidth(v[0]);
        if (name == "HEIGHT") song_.settings().setNoteHeight(v[0]);
        if (name == "TEMPO") song_.setTempo(v[0]);
        return true;
    }

    const int n = name == "PART" ? 3 : name == "PARTSTATE" ? 4 : 1;
    int v[4] = {};
    for (int i = 0; i < n; ++i) {
        if (!in_.readInt(v[i])) {
            dprintf("ERROR: problem with %s", tag);
            return false;
        }
    }
    if (name == "PART") {
        // The second value is the MIDI channel, counted from 0, hence the limit of 15.
        if (v[0] < 0 || v[0] > maxIndex || v[1] < 0 || v[1] > 15 || v[2] < 0 || v[2] > maxIndex) {
            dprintf("ERROR: PART %d %d %d refused", v[0], v[1], v[2]);
            return false;
        }
        parts_.addPart(uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2]));
        return true;
    }
    if (name == "PARTSTATE") {
        if (v[0] < 0 || v[0] > maxIndex || v[1] < 0 || v[1] > 1 || v[2] < 0 || v[2] > 1 ||
            v[3] < -1 || v[3] > 1) {
            dprintf("ERROR: PARTSTATE %d %d %d %d refused", v[0], v[1], v[2], v[3]);
            return false;
        }
        PartFlags flags{v[1] != 0, v[2] != 0, std::nullopt};
        // -1 leaves the flag unset, which differs from false: 0 sets it to false and 1 to true.
        if (v[3] >= 0) flags.playedByMe = v[3] != 0;
        return song_.settings().setPartFlags(v[0], flags);
    }
    if (name == "COLORMODE" || name == "FORCECHANNELONE") {
        if (v[0] != 0 && v[0] != 1) {
            dprintf("ERROR: %s %d refused (only 0 or 1)", tag, v[0]);
            return false;
        }
        if (name == "COLORMODE")
            song_.settings().setColoringMode(v[0]);
        else
            song_.settings().setForceChannelOne(v[0] != 0);
        return true;
    }
    if (name == "TONIC") return song_.settings().setTonic(v[0]);
    // TICUSEC: event deltas are always read as 100-microsecond units.
    if (v[0] != 100) {
        dprintf("ERROR: %s is not %d (only supported value)", "TICUSEC", 100);
        return false;
    }
    return true;
}

void KivxReader::readEvents(long long count) {
    std::int64_t total = 0;
    long long lines = 0;
    // The block ends at the next known tag or the end of the text, not at the count, so a wrong
    // count loses no event lines. Times start again from 0 in each block.
    while (!in_.atEnd() && !atKnownTagLine()) {
        const std::size_t start = in_.position();
        const std::string_view line = in_.restOfLine();
        // Refused lines count as well, so a bad line does not look like an early end; the
        // comparison in loadText notices the missing event.
        ++lines;
        if (!readEventLine(line, total)) skippedLine(in_.lineOf(start), "EVENTS");
    }
    if (count >= 0 && lines < count) {
        dprintf("ERROR: bad format reading event data");
        song_.markIncomplete("the events ended early");
    } else if (count >= 0 && lines > count) {
        // Extra lines are only logged; their events stay in the song.
        dprintf("ERROR: EVENTS %lld followed by %lld event lines", count, lines);
    }
}

// total carries the running time from line to line, in units of 100 microseconds: deltas of 5000
// and then -200 give 4800.
bool KivxReader::readEventLine(std::string_view text, std::int64_t& total) {
    TextScanner line(text);
    // The writer puts one event on a line; a line that lost its line end holds two.
    while (!line.atEnd()) {
        std::int64_t delta = 0;
        int values = 0, part = 0;
        unsigned status = 0;
        if (!line.readInt(delta)) {
            dprintf("ERROR: bad format reading event data");
            return false;
        }
        std::int64_t next = 0;
        // The overflow test must come first, since next holds a wrapped value when the sum does
        // not fit. A refused delta leaves total as it was.
        if (__builtin_add_overflow(total, delta, &next) || next > maxUnits || next < -maxUnits) {
            dprintf("ERROR: event time out of range (delta %lld)", (long long)delta);
            return false;
        }
        // The delta counts even when the rest of the line is refused, so the events after
        // it keep their times.
        total = next;
        // The value count is read only to get past it; how many data bytes follow is decided by
        // the status.
        if (!line.readInt(values) || !line.readInt(part) || !line.readHex(status)) {
            dprintf("ERROR: bad format reading event data");
            return false;
        }
        const unsigned noteType = status & KIND_MASK;
        if (status > 0xFF || noteType < STATUS_BIT) {
            dprintf("LOGIC ERROR: invalid noteType 0x%02x", status > 0xFF ? status : noteType);
            return false;
        }
        unsigned data[2] = {0, 0};
        // Status c1 is followed by one data byte and 91 by two; values not read stay 0 and pass
        // the range check below.
        const int dataCount = noteType == SYSTEM                                             ? 0
                              : noteType == PROGRAM_CHANGE || noteType == CHANNEL_AFTERTOUCH ? 1
                                                                                             : 2;
        for (int k = 0; k < dataCount; ++k) {
            if (!line.readHex(data[k])) {
                dprintf("ERROR: bad format reading event data");
                return false;
            }
        }
        if (data[0] > DATA_MASK || data[1] > DATA_MASK) {
            dprintf("ERROR: event data byte above 0x7f refused (status %02x)", status);
            return false;
        }
        if (part < 0 || part > maxIndex) {
            dprintf("ERROR: event part %d refused", part);
            return false;
        }

        // The event is created only after every check has passed, so a refused one leaves nothing
        // half-filled in the store.
        KivEvent* e = song_.newEvent();
        e->ticks = total;
        // No reader of a .kivx event uses its microseconds; past 35 minutes they are
        // kept within range.
        const std::int64_t usecs = total * 100;
        // 30000000 units would be 3000000000 microseconds and are held at INT32_MAX, while the
        // time below is still 3000 seconds.
        e->usecs = usecs > INT32_MAX   ? INT32_MAX
                   : usecs < INT32_MIN ? INT32_MIN
                                       : std::int32_t(usecs);
        // 10000 units make a second, so 15000 become 1.5.
        e->time = double(total) / 10000.0;
        e->noteType = static_cast<std::uint8_t>(noteType);
        // Status 91 with data 3c 64 is a note-on for channel 1, pitch 60, velocity 100.
        e->channel = static_cast<std::uint8_t>(status & CHANNEL_MASK);
        e->pitch = static_cast<std::uint8_t>(data[0]);
        e->velocity = static_cast<std::uint8_t>(data[1]);
        if (noteType == NOTE_OFF || noteType == NOTE_ON) {
            e->kivType = KT_NOTE;
        } else {
            e->kivType = noteType == SYSTEM ? KT_SYSTEM : KT_CHANNEL;
        }
        // The line's part number is the part, with or without PART records; a part named
        // only here is made for it (its number as its track), with the default colours.
        while (parts_.size() <= std::size_t(part)) {
            // An event for part 5 with three parts present adds 3, 4 and 5; only part 5 gets the
            // event's channel, the ones between get 0.
            const auto number = uint32_t(parts_.size());
            parts_.addPart(number, number == uint32_t(part) ? e->channel : 0, 0);
        }
        // The part must exist by now, because it is addressed by its index.
        e->part = parts_.countEvent(std::size_t(part), e->isNoteOn());
        // Inserted at once, so when a second event on the same line is refused, the first one
        // stays although the line is reported as skipped.
        song_.insert(e);
    }
    return true;
}
