/*
 * Turns 4-byte song records and an optional settings text into events of the store. Loading from
 * disk and loading from memory take the same path: clear the song, apply the settings, decode the
 * raw bytes into records, then build. The settings go first because the build takes its pulse
 * length from them, and the parts are coloured last, after the song is built. A bad record is
 * dropped and reported as a gap, while missing settings only mean defaults.
 */
#include "song/KivdatReader.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "song/KivData.h"
#include "song/MidiEvent.h"
#include "song/PartManager.h"
#include "song/SongBuilder.h"
#include "song/SongFile.h"
#include "song/SongSettings.h"

#include <algorithm>
#include <cerrno>

namespace {

// Message length by status; 0 for a status the format cannot hold.
uint32_t messageLength(uint8_t status) {
    switch (status & KIND_MASK) {
    case NOTE_OFF:
    case NOTE_ON:
    case NOTE_AFTERTOUCH:
    case CONTROLLER:
    case PITCH_BEND:
        return 3;
    case PROGRAM_CHANGE:
    case CHANNEL_AFTERTOUCH:
        return 2;
    case SYSTEM:
        // System messages share one upper nibble, so the whole byte decides here.
        if (status == MTC_QUARTER_FRAME || status == SONG_SELECT) return 2;
        if (status == SONG_POSITION) return 3;
        if (status >= FIRST_DATALESS_SYSTEM) return 1;
        return 0;
    default:
        return 0;
    }
}

} // namespace

std::string KivdatReader::settingsName(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    // A dot counts only after the last slash: "a.b/song" becomes "a.b/song.kivcfg", and
    // "a.b/song.kivdat" gives the same name.
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? fileName.substr(0, dot) : fileName) + ".kivcfg";
}

void KivdatReader::readRecords(const uint8_t* data, std::size_t size, std::vector<KivEV>& out) {
    uint32_t time = 0;
    // Only whole records are read: of 10 bytes the last 2 are ignored, which matches the size / 4
    // that build counts with.
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        // Added before the checks, so a refused record still moves the clock: deltas 10, 20
        // (refused) and 5 leave records at 10 and 35.
        time += data[i];
        const uint8_t status = data[i + 1];
        const uint32_t length = messageLength(status);
        if (status == SYSEX) {
            dprintf("ERROR: unsupported KivEV.status (%02x)", status);
            continue;
        }
        if (status < STATUS_BIT) {
            dprintf("ERROR: invalid KivEV.status (%02x)", status);
            continue;
        }
        // A data byte with the top bit set would be a status: no message holds one.
        if ((length >= 2 && data[i + 2] > DATA_MASK) || (length == 3 && data[i + 3] > DATA_MASK)) {
            dprintf("ERROR: invalid KivEV data (%02x %02x %02x)", status, data[i + 2], data[i + 3]);
            continue;
        }
        out.push_back(KivEV{time, length, status, data[i + 2], data[i + 3]});
    }
}

LoadResult KivdatReader::load(KivData& song, PartManager& parts, const std::string& fileName) {
    std::string settings;
    const bool haveSettings = SongFile::readAll(settingsName(fileName), settings);
    song.clear();
    SongBuilder builder(song);
    const bool settingsRead = applySettings(builder, haveSettings ? &settings : nullptr, fileName);
    builder.setLegacyRecords({});
    std::string records;
    // By now the old song is gone and the settings are applied, so a failed read leaves an empty
    // song. errno is taken before another call can change it.
    if (!SongFile::readAll(fileName, records))
        return LoadResult::openFailed(errno, "unable to load %s", fileName.c_str());
    std::vector<KivEV> read;
    readRecords(reinterpret_cast<const uint8_t*>(records.data()), records.size(), read);
    return build(builder, parts, std::move(read), settingsRead, records.size(), fileName);
}

LoadResult KivdatReader::loadData(KivData& song, PartManager& parts, const uint8_t* records,
                                  std::size_t size, const std::string* settingsText,
                                  const std::string& fileName) {
    song.clear();
    SongBuilder builder(song);
    const bool settingsRead = applySettings(builder, settingsText, fileName);
    std::vector<KivEV> read;
    readRecords(records, size, read);
    return build(builder, parts, std::move(read), settingsRead, size, fileName);
}

bool KivdatReader::applySettings(SongBuilder& song, const std::string* settingsText,
                                 const std::string& fileName) {
    // A null text and a text that loadText refuses end the same way: logged, and false, which
    // makes build leave the colours alone.
    if (settingsText && song.legacySettings().loadText(*settingsText)) return true;
    dprintf("unable to load %s; using defaults", settingsName(fileName).c_str());
    return false;
}

LoadResult KivdatReader::build(SongBuilder& song, const PartManager& parts,
                               std::vector<KivEV>&& records, bool settingsRead, std::size_t size,
                               const std::string& fileName) {
    using Kind = LoadResult::Kind;
    const LegacySettings& settings = song.legacySettings();
    song.timeBase().secondsPerTick = settings.secondsPerPulse;
    // Counted before the move, after which the vector's size can no longer be relied on.
    const std::size_t kept = records.size();
    // The records belong to the store, song or no song.
    song.setLegacyRecords(std::move(records));
    const std::vector<KivEV>& stored = song.legacyRecords();
    // Tests the raw byte count, so a file of 1 to 3 bytes is not empty but falls to the next case,
    // with 0 records.
    if (size == 0)
        return LoadResult::failed(Kind::Empty, "ERROR: %s holds no records", fileName.c_str());
    if (kept == 0)
        return LoadResult::failed(Kind::NoSong,
                                  "ERROR: %s: none of its %zu records is a MIDI message",
                                  fileName.c_str(), size / 4)
            .because("none of its records is a MIDI message");
    if (kept < size / 4)
        song.markIncomplete(std::to_string(size / 4 - kept) +
                            " of its records are no MIDI message");

    for (const KivEV& r : stored) {
        MidiEvent carrier;
        carrier.status = r.status;
        carrier.data1 = r.data1;
        carrier.data2 = r.data2;
        const uint8_t nibble = r.status & KIND_MASK;
        // Only note-on and note-off become notes; system messages go in as KT_CHANNEL too.
        const uint8_t kind = nibble == NOTE_OFF || nibble == NOTE_ON ? KT_NOTE : KT_CHANNEL;
        song.addMidiEvent(0, r.time, kind, carrier, 0);
    }
    song.buildSong();

    if (settingsRead) {
        // Packed colour 0 is black: hue, saturation and lightness all come out as 0.
        song.settings().setBackgroundHsl(rgbToHsl(0));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            unsigned off = 0;
            // A channel whose palette index names no colour keeps its default colours.
            if (!settings.channelColor(int(parts.getPart(i).channel), off)) continue;
            song.settings().setPartHsl(int(i), rgbToHsl(off), rgbToHsl(lighterColor(off)));
        }
    }
    return {};
}

// The third value is the largest component, not the mean of largest and smallest, so pure red
// (0x0000FF) gives hue 0, saturation 1, lightness 1. Hue is a fraction of a full turn: pure green
// gives 120 / 360.
Hsl KivdatReader::rgbToHsl(unsigned rgb) {
    const double r = (rgb & 0xFF) / 255.0;
    const double g = (rgb >> 8 & 0xFF) / 255.0;
    const double b = (rgb >> 16 & 0xFF) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    const double l = max;
    const double s = max == 0 ? 0 : delta / max;
    // For a grey all components are equal; the zero here avoids a division by zero and makes the
    // hue 0.
    const double k = delta == 0 ? 0 : 60 / delta;
    double h;
    if (max == r && g >= b)
        h = ((g - b) * k) / 360;
    else if (max == r)
        h = ((g - b) * k + 360) / 360;
    else if (max == g)
        h = ((b - r) * k + 120) / 360;
    else
        h = ((r - g) * k + 240) / 360;
    return Hsl(h, s, l);
}

unsigned KivdatReader::lighterColor(unsigned rgb) {
    // The integer average with 255 rounds down: 0 becomes 127, 128 becomes 191, and 255 stays.
    const unsigned r = ((rgb & 0xFF) + 255) / 2;
    const unsigned g = ((rgb >> 8 & 0xFF) + 255) / 2;
    const unsigned b = ((rgb >> 16 & 0xFF) + 255) / 2;
    return r | g << 8 | b << 16;
}
