#include "song/KivxWriter.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "core/ReplacingFile.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/KivxReader.h"
#include "song/PartManager.h"
#include "song/SongSettings.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Numbers as the C library's "%d", "%g" and "%02x" print them in the C locale.
void putInt(std::string& out, long long v) {
    // Room for the longest 64-bit number, 19 digits and a sign. to_chars adds no terminator, so
    // the end comes from its result.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void putDouble(std::string& out, double v) {
    char buf[40];
    // Six significant digits are kept, so 0.123456789 is written as 0.123457 and a setting may
    // come back slightly rounded.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}

void putHex2(std::string& out, unsigned v) {
    static const char digits[] = "0123456789abcdef";
    // Keeps one byte, so both table indexes stay within 0 to 15; 10 is written as 0a.
    v &= 0xFF;
    out += digits[v >> 4];
    out += digits[v & 15];
}

// Leaves no blank after the count; whoever adds a value puts the blank in front of it.
void putTag(std::string& out, const char* tag, int count) {
    out += tag;
    out += ' ';
    putInt(out, count);
}

void putHsl(std::string& out, const Hsl& c) {
    out += ' ';
    putDouble(out, c.h);
    out += ' ';
    putDouble(out, c.s);
    out += ' ';
    putDouble(out, c.l);
}

void putIntRecord(std::string& out, const char* tag, long long v) {
    putTag(out, tag, 1);
    out += ' ';
    putInt(out, v);
    out += '\n';
}

void putDoubleRecord(std::string& out, const char* tag, double v) {
    putTag(out, tag, 1);
    out += ' ';
    putDouble(out, v);
    out += '\n';
}

// Values of an event line after its delta: how many, by status kind; 0 for none.
int lineValueCount(unsigned noteType) {
    switch (noteType) {
    case NOTE_OFF:
    case NOTE_ON:
    case NOTE_AFTERTOUCH:
    case CONTROLLER:
    case PITCH_BEND:
        return 4;
    case PROGRAM_CHANGE:
    case CHANNEL_AFTERTOUCH:
        return 3;
    case SYSTEM:
        return 2;
    default:
        return 0;
    }
}

// A time in units of 100 microseconds, within what the reader takes.
std::int64_t units(double time) {
    const double u = std::round(10000.0 * time);
    const auto limit = double(KivxReader::maxUnits);
    // The negated test is also true for NaN, which becomes 0. Out-of-range values are caught
    // before the cast, where they would be undefined. A time of 1.23456 seconds gives 12346 units.
    if (!(u > -limit)) return std::isnan(u) ? 0 : -KivxReader::maxUnits;
    if (u > limit) return KivxReader::maxUnits;
    return static_cast<std::int64_t>(u);
}

bool endsWithKivx(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    // Just the part from the last dot counts, so song.KIVX passes and song.kivx.bak does not.
    const std::string ext = name.substr(dot);
    if (ext.size() != 5) return false;
    static const char kivx[] = ".kivx";
    for (int i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != kivx[i]) return false;
    return true;
}

} // namespace

std::string KivxWriter::normalisedName(const std::string& fileName) {
    if (fileName.empty()) return {};
    // An existing extension of another kind is kept: song.mid becomes song.mid.kivx.
    return endsWithKivx(fileName) ? fileName : fileName + ".kivx";
}

std::string KivxWriter::text(KivData& song, const PartManager& parts) {
    std::string out;
    out.reserve(256 + song.size() * 20);

    const SongSettings& settings = song.settings();
    const int partCount = static_cast<int>(parts.size());
    for (int i = 0; i < partCount; ++i) {
        putTag(out, "COLOR", 7);
        out += ' ';
        putInt(out, i);
        putHsl(out, settings.offPartHsl(i));
        putHsl(out, settings.onPartHsl(i));
        out += '\n';
        const PartRecord& part = parts.getPart(i);
        putTag(out, "PART", 3);
        for (long long v : {(long long)part.track, (long long)part.channel, (long long)part.port}) {
            out += ' ';
            putInt(out, v);
        }
        out += '\n';
        // Only a part the user set gets its flags; the last one says whether he plays it
        // (-1: when it is muted).
        const PartFlags flags = settings.partFlags(i);
        if (!flags.isDefault()) {
            putTag(out, "PARTSTATE", 4);
            for (int v : {i, int(flags.muted), int(flags.soloed),
                          flags.playedByMe ? int(*flags.playedByMe) : -1}) {
                out += ' ';
                putInt(out, v);
            }
            out += '\n';
        }
    }

    putIntRecord(out, "COLORMODE", settings.coloringMode());
    putTag(out, "BACKGROUNDHSL", 3);
    putHsl(out, settings.backgroundHsl());
    out += '\n';
    putDoubleRecord(out, "WIDTH", settings.scopeWidth());
    putDoubleRecord(out, "HEIGHT", settings.noteHeight());
    putIntRecord(out, "FORCECHANNELONE", settings.forceChannelOne() ? 1 : 0);
    putDoubleRecord(out, "TEMPO", song.getTempo());
    putIntRecord(out, "TONIC", settings.tonic());
    putIntRecord(out, "TICUSEC", 100);

    for (int t = 0;; ++t) {
        const std::string* text = parts.getTrackText(t);
        if (!text) break;
        if (text->empty()) continue;
        std::string copy = text->substr(0, 200);
        for (char& c : copy)
            if (std::isspace(static_cast<unsigned char>(c))) c = '_';
        putTag(out, "TRACKTEXT", 2);
        out += ' ';
        putInt(out, t);
        out += ' ';
        out += copy;
        out += '\n';
    }

    long long n = 0;
    for (const KivEvent* e = song.first(); e; e = song.next(e))
        if (lineValueCount(e->noteType)) ++n;
    out += "EVENTS ";
    putInt(out, n);
    out += '\n';

    // Each time is rounded to the nearest unit (ties away from zero, alike on both sides
    // of 0) and the delta taken against the running total, so rounding never adds up and
    // a time read from a .kivx file is written back as the same unit.
    std::int64_t written = 0;
    // Dead events (note ends that lost their pairing) have no line; a song may hold
    // thousands, so they are counted in one line rather than one each.
    long long leftOut = 0;
    for (const KivEvent* e = song.first(); e; e = song.next(e)) {
        const int values = lineValueCount(e->noteType);
        if (!values) {
            ++leftOut;
            continue;
        }
        const auto delta = units(e->time) - written;
        written += delta;
        putInt(out, delta);
        out += ' ';
        putInt(out, values);
        out += ' ';
        putInt(out, e->part);
        out += ' ';
        putHex2(out, e->noteType | e->channel);
        if (values >= 3) {
            out += ' ';
            putHex2(out, e->pitch);
        }
        if (values == 4) {
            out += ' ';
            putHex2(out, e->velocity);
        }
        out += '\n';
    }
    if (leftOut)
        dprintf("KivData::saveKivx() left out %lld events without a line form (unpaired note "
                "events)",
                leftOut);
    return out;
}

WriteResult KivxWriter::save(KivData& song, const PartManager& parts, const std::string& fileName) {
    const std::string name = normalisedName(fileName);
    if (name.empty()) {
        dprintf("ERROR KivData::saveKivx(), invalid filename %s", fileName.c_str());
        return WriteResult::failed(WriteResult::Kind::NotCreated, fileName, ENOENT);
    }
    ReplacingFile file;
    WriteResult result = file.replace(name, text(song, parts));
    if (result.kind == WriteResult::Kind::NotAFile || result.kind == WriteResult::Kind::NotCreated)
        dprintf("ERROR KivData::saveKivx() unable to open %s for writing (%s)", name.c_str(),
                result.reason.c_str());
    else if (!result)
        dprintf("ERROR KivData::saveKivx() unable to write %s (%s)", name.c_str(),
                result.reason.c_str());
    return result;
}
