#include "song/KivxReader.h"

#include "app/DiagnosticWindow.h"
#include "midi/MidiObject.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"
#include "song/SongFile.h"
#include "song/TextScanner.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>

namespace {

// A tag as it may appear in a log line: bounded, so a long token cannot overflow it.
struct Shown {
    int length;
    const char* data;
};

Shown shown(std::string_view s) {
    return {static_cast<int>(s.size() < 40 ? s.size() : 40), s.data()};
}

struct TagInfo {
    const char* name;
    int count;
};

constexpr TagInfo tags[] = {{"COLOR", 7},           {"PART", 3},  {"COLORMODE", 1},
                            {"BACKGROUNDHSL", 3},   {"WIDTH", 1}, {"HEIGHT", 1},
                            {"FORCECHANNELONE", 1}, {"TEMPO", 1}, {"TONIC", 1},
                            {"TICUSEC", 1}};

const TagInfo* findTag(std::string_view tag) {
    for (const TagInfo& t : tags)
        if (tag == t.name) return &t;
    return nullptr;
}

bool finite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// What a quick pass over the tokens finds before the file is read for good: whether it
// starts like a .kivx file, and how many events its EVENTS records announce.
struct Outline {
    bool startsWithTag = false;
    bool hasEvents = false;
    std::int64_t announcedEvents = 0;
};

Outline outline(std::string_view text) {
    Outline result;
    TextScanner in(text);
    std::string_view token;
    if (!in.token(token)) return result;
    // A tag is a word of capitals (one this reader does not know is skipped later);
    // text that is no song starts otherwise.
    int firstCount = 0;
    result.startsWithTag = std::isupper(static_cast<unsigned char>(token.front())) &&
                           token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                               std::string_view::npos &&
                           TextScanner(in).readInt(firstCount);
    do {
        int count = 0;
        if (token == "EVENTS" && in.readInt(count)) {
            result.hasEvents = true;
            if (count > 0) result.announcedEvents += count;
        }
    } while (in.token(token));
    return result;
}

} // namespace

LoadResult KivxReader::load(const std::string& fileName) {
    std::string text;
    if (!SongFile::readAll(fileName, text))
        return LoadResult::openFailed(
            errno, "ERROR: KivData::loadKivx() unable to open %s for reading", fileName.c_str());
    return loadText(text, fileName);
}

void KivxReader::flushTag(std::string_view tag, int count) {
    const Shown t = shown(tag);
    dprintf("ERROR: unknown tag %.*s, flushing %d values", t.length, t.data, count);
    std::string_view skipped;
    for (int i = 0; i < count && in_.token(skipped); ++i) {
    }
}

LoadResult KivxReader::loadText(std::string_view text, const std::string& fileName) {
    using Kind = LoadResult::Kind;
    kivData.clear();
    colorManager.defaultBackground();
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

    TextScanner in(text);
    KivxReader reader(in);
    for (;;) {
        std::string_view tag;
        if (!in.token(tag)) break;
        int count = 0;
        if (!in.readInt(count)) {
            const Shown t = shown(tag);
            dprintf("ERROR: %s ended early at %.*s", fileName.c_str(), t.length, t.data);
            break;
        }
        reader.readRecord(tag, count);
    }

    kivData.findNoteEnds();
    kivData.current = kivData.first();
    const std::int64_t stored = std::int64_t(kivData.size());
    if (shape.announcedEvents > 0 && stored == 0)
        return LoadResult::failed(Kind::NoSong, "ERROR: %s: none of its %lld events could be read",
                                  fileName.c_str(), (long long)shape.announcedEvents)
            .because("none of its events could be read");
    if (stored < shape.announcedEvents)
        kivData.markIncomplete("it holds " + std::to_string(stored) + " of the " +
                               std::to_string(shape.announcedEvents) + " events it announces");
    return {};
}

bool KivxReader::readRecord(std::string_view tag, int count) {
    const Shown t = shown(tag);
    if (tag == "EVENTS") {
        readEvents(count);
        return true;
    }
    if (tag == "TRACKTEXT") {
        int track = 0;
        if (!in_.readInt(track)) {
            dprintf("ERROR: problem with %s", "TRACKTEXT");
            return false;
        }
        std::string_view rest = in_.restOfLine();
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
            rest.remove_prefix(1);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
            rest.remove_suffix(1);
        if (track < 0 || track > maxIndex) {
            dprintf("ERROR: TRACKTEXT track %d refused", track);
            return false;
        }
        partManager.setTrackText(track, std::string(rest.substr(0, maxTrackText)));
        return true;
    }
    const TagInfo* info = findTag(tag);
    if (!info || info->count != count) {
        flushTag(tag, count);
        return false;
    }

    const std::string_view name = info->name;
    if (name == "COLOR" || name == "BACKGROUNDHSL" || name == "WIDTH" || name == "HEIGHT" ||
        name == "TEMPO") {
        int part = 0;
        if (name == "COLOR" && !in_.readInt(part)) {
            dprintf("ERROR: problem with %.*s", t.length, t.data);
            return false;
        }
        const int n = name == "COLOR" ? 6 : count;
        double v[6] = {};
        for (int i = 0; i < n; ++i) {
            if (!in_.readDouble(v[i])) {
                dprintf("ERROR: problem with %.*s", t.length, t.data);
                return false;
            }
        }
        if (name != "TEMPO" && !finite(v, n)) {
            dprintf("ERROR: %.*s refused: value not finite", t.length, t.data);
            return false;
        }
        if (name == "COLOR") {
            if (part < 0 || part > maxIndex) {
                dprintf("ERROR: COLOR part %d refused", part);
                return false;
            }
            return colorManager.setPartHsl(part, Hsl(v[0], v[1], v[2]), Hsl(v[3], v[4], v[5]));
        }
        if (name == "BACKGROUNDHSL") colorManager.setBackgroundHsl(Hsl(v[0], v[1], v[2]));
        if (name == "WIDTH") scopeManager.setScopeDuration(v[0]);
        if (name == "HEIGHT") viewManager.setNoteHeight(v[0]);
        if (name == "TEMPO") kivData.setTempo(v[0]);
        return true;
    }

    int v[3] = {};
    for (int i = 0; i < count; ++i) {
        if (!in_.readInt(v[i])) {
            dprintf("ERROR: problem with %.*s", t.length, t.data);
            return false;
        }
    }
    if (name == "PART") {
        if (v[0] < 0 || v[0] > maxIndex || v[1] < 0 || v[1] > 15 || v[2] < 0 || v[2] > maxIndex) {
            dprintf("ERROR: PART %d %d %d refused", v[0], v[1], v[2]);
            return false;
        }
        partManager.addPart(v[0], v[1], v[2]);
        ++partRecords_;
    } else if (name == "COLORMODE") {
        if (v[0] != 0 && v[0] != 1) {
            dprintf("ERROR: COLORMODE %d refused (only 0 or 1)", v[0]);
            return false;
        }
        viewManager.setColoringMode(v[0]);
    } else if (name == "FORCECHANNELONE") {
        midiObject.setForceChannelOne(v[0] != 0);
    } else if (name == "TONIC") {
        return colorManager.setTonic(v[0]);
    } else if (name == "TICUSEC") {
        if (v[0] != 100) dprintf("ERROR: %s is not %d (only supported value)", "TICUSEC", 100);
    }
    return true;
}

void KivxReader::readEvents(int count) {
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        int delta = 0, values = 0, part = 0;
        unsigned status = 0;
        if (!in_.readInt(delta) || !in_.readInt(values) || !in_.readInt(part) ||
            !in_.readHex(status)) {
            dprintf("ERROR: bad format reading event data");
            return;
        }
        total += delta;
        const unsigned noteType = status & 0xF0;
        if (status > 0xFF || noteType < 0x80) {
            // Not a status byte: the line is skipped, its delta still counts.
            dprintf("LOGIC ERROR: invalid noteType 0x%02x", status > 0xFF ? status : noteType);
            in_.restOfLine();
            continue;
        }
        unsigned data[2] = {0, 0};
        const int dataCount = noteType == 0xF0 ? 0 : noteType == 0xC0 || noteType == 0xD0 ? 1 : 2;
        bool bad = false;
        for (int k = 0; k < dataCount; ++k) {
            if (!in_.readHex(data[k])) {
                dprintf("ERROR: bad format reading event data");
                return;
            }
            if (data[k] > 0x7F) bad = true;
        }
        if (bad) {
            dprintf("ERROR: event data byte above 0x7f refused (status %02x)", status);
            in_.restOfLine();
            continue;
        }
        if (part < 0 || part > maxIndex) {
            dprintf("ERROR: event part %d refused", part);
            in_.restOfLine();
            continue;
        }

        KivEvent* e = kivData.newEvent();
        e->ticks = static_cast<std::uint32_t>(total);
        // Microseconds overflow 32 bits after 35 minutes; no reader of a .kivx event
        // uses them, so they are kept within range.
        const std::int64_t usecs = total * 100;
        e->usecs = usecs > INT32_MAX   ? INT32_MAX
                   : usecs < INT32_MIN ? INT32_MIN
                                       : std::int32_t(usecs);
        e->time = double(total) * 0.0001;
        e->noteType = static_cast<std::uint8_t>(noteType);
        e->channel = static_cast<std::uint8_t>(status & 0x0F);
        e->pitch = static_cast<std::uint8_t>(data[0]);
        e->velocity = static_cast<std::uint8_t>(data[1]);
        if (noteType == 0x80 || noteType == 0x90) {
            e->kivType = KT_NOTE;
            if (e->pitch > kivData.highestPitch) kivData.highestPitch = e->pitch;
            if (e->pitch < kivData.lowestPitch) kivData.lowestPitch = e->pitch;
        } else {
            e->kivType = noteType == 0xF0 ? KT_SYSTEM : KT_CHANNEL;
        }
        // With PART records, a line's part number is the index of its part.
        if (part < partRecords_)
            e->part = partManager.countEvent(part, e->isNoteOn());
        else
            e->part = partManager.registerEvent(part, e->channel, e->isNoteOn());
        kivData.insert(e);
    }
}
