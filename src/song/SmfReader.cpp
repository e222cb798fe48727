/*
 * Reads a Standard MIDI File, from disk or from memory, and feeds its events to a SongBuilder.
 * load() and loadData() differ only in how they set up the ByteReader; read() does the rest. It
 * sets the song's time base from the header chunk, then goes through the announced number of
 * tracks in file order, placing each event at the sum of its track's deltas so far. buildSong()
 * runs once, after the last track read. Damage returns a failure before that call, while a track
 * cut off by the end of the file keeps its whole events and marks the song incomplete.
 */
#include "song/SmfReader.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "song/ByteReader.h"
#include "song/ChunkHeader.h"
#include "song/KivData.h"
#include "song/MidiEvent.h"
#include "song/PartManager.h"
#include "song/SongBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool read32(ByteReader& in, uint32_t& value) {
    // Bytes come most significant first, so 00 00 01 e0 gives 480. Clearing the value first means
    // a short read leaves only the bytes it got, which read() relies on when it looks at the type
    // of a failed header.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t byte = 0;
        if (!in.get(byte)) return false;
        value = value << 8 | byte;
    }
    return true;
}

bool read16(ByteReader& in, uint16_t& value) {
    uint8_t high = 0, low = 0;
    if (!in.get(high) || !in.get(low)) return false;
    value = uint16_t(high << 8 | low);
    return true;
}

// The chunk type as text for the log, with bytes that are not printable escaped.
std::string typeText(uint32_t type) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = (type >> shift) & 0xFF;
        if (c >= 0x20 && c < 0x7F) {
            text.push_back(char(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

// Reads a chunk's type and length; for a header also its fields, which must
// describe a file we can time. A header longer than six bytes has its extra bytes
// passed over, as the file format asks of readers.
bool readChunk(ByteReader& in, ChunkHeader& header) {
    if (!read32(in, header.type) || !read32(in, header.length)) return false;
    if (header.type != ChunkHeader::MTHD) return true;
    // Six bytes hold the three fields read below, and the minimum also keeps length - 6 from
    // wrapping in the final skip. A length of 8 skips 2 bytes.
    if (header.length < 6 || header.length > in.remaining()) return false;
    if (!read16(in, header.format) || !read16(in, header.trackCount) ||
        !read16(in, header.division))
        return false;
    if (header.format > 2) return false;
    // The top bit tells two forms apart: when set, the low byte is ticks per frame; when clear,
    // the whole value is ticks per quarter note. read() divides by either one, so zero is refused
    // here.
    if (header.division & 0x8000) {
        if ((header.division & 0xFF) == 0) return false; // no ticks per frame
    } else if (header.division == 0) {
        return false; // no ticks per quarter note
    }
    return in.skip(header.length - 6);
}

} // namespace

LoadResult SmfReader::load(KivData& song, const std::string& name) {
    ByteReader in;
    if (!in.open(name))
        return LoadResult::openFailed(
            errno, "ERROR KivData::loadMidi unable to open %s for reading", name.c_str());
    SongBuilder builder(song);
    return read(in, builder);
}

LoadResult SmfReader::loadData(KivData& song, const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    SongBuilder builder(song);
    return read(in, builder);
}

LoadResult SmfReader::read(ByteReader& in, SongBuilder& song) {
    using Kind = LoadResult::Kind;
    ChunkHeader header;
    if (!readChunk(in, header) || header.type != ChunkHeader::MTHD) {
        // A header whose fields cannot be used is a damaged MIDI file, not another kind.
        const Kind kind = in.offset() + in.remaining() == 0  ? Kind::Empty
                          : header.type == ChunkHeader::MTHD ? Kind::Damaged
                                                             : Kind::NotMidi;
        return LoadResult::failed(kind, "ERROR: Song::load() first chunk wasn't a header\n");
    }

    TimeBase& base = song.timeBase();
    // Half a second per quarter note, 120 to the minute, is the MIDI default until a tempo event.
    // With 480 ticks per quarter note a tick lasts about 1.04 ms.
    base.secondsPerQuarter = 0.5;
    if (!(header.division & 0x8000)) {
        base.timeDivisionMethod = 2;
        base.ticksPerQuarter = header.division & 0x7FFF;
        base.secondsPerTick = 0.5 / base.ticksPerQuarter;
    } else {
        base.timeDivisionMethod = 1;
        // The high byte is the frame rate as a negative number: e7 is -25, so 25 frames a second.
        // With 40 ticks per frame that makes 1000 ticks a second. A rate of 29 stands for 29.97.
        int framesPerSecond = -int(int8_t(header.division >> 8));
        int ticksPerFrame = header.division & 0xFF;
        double frames = framesPerSecond == 29 ? 29.97 : double(framesPerSecond);
        base.secondsPerTick = 1.0 / (frames * ticksPerFrame);
    }

    // A file cannot hold more events than half its bytes: room for that, within reason.
    song.expectEvents(size_t(std::min<uint64_t>(in.remaining() / 2, uint64_t(1) << 26)));
    uint16_t trackCount = header.trackCount;
    for (uint32_t track = 0; track < trackCount; ++track) {
        // Chunks of other types may stand between tracks; readers pass over them.
        for (;;) {
            if (!readChunk(in, header))
                return LoadResult::failed(Kind::Damaged,
                                          "ERROR: Song::load() chunk %u could not be read\n",
                                          track + 1)
                    .at(track + 1, "track");
            if (header.type == ChunkHeader::MTRK) break;
            if (header.type == ChunkHeader::MTHD)
                return LoadResult::failed(Kind::Damaged,
                                          "ERROR: Song::load() chunk %u wasn't a track chunk\n",
                                          track + 1)
                    .at(track + 1, "track");
            // A skipped chunk does not use up a track: the inner loop takes the next chunk under
            // the same track number.
            std::string type = typeText(header.type);
            dprintf("Song::load() skipping chunk '%s' of %u bytes", type.c_str(), header.length);
            if (!in.skip(header.length))
                return LoadResult::failed(
                           Kind::Damaged,
                           "ERROR: Song::load() chunk '%s' runs past the end of the file\n",
                           type.c_str())
                    .at(track + 1, "track");
        }

        // A new object for each track keeps the running status of one track from reaching into the
        // next.
        MidiEvent event;
        uint64_t read = 0;
        uint32_t ticks = 0;
        uint32_t straySystem = 0;
        uint32_t badTimeSignatures = 0;
        // Without bytes after this chunk, running out of data means the file was cut
        // short: the events read so far are kept.
        uint64_t start = in.offset();
        bool lastInFile = header.length >= in.remaining();
        bool cutShort = false;
        // The chunk's length alone ends the track; an end-of-track meta event gets no special
        // handling and its bytes are counted like those of other events.
        while (read < header.length) {
            MidiEvent::Result result = event.read(in);
            if (result == MidiEvent::Result::EndOfData && lastInFile) {
                cutShort = true;
                break;
            }
            if (result != MidiEvent::Result::Read)
                return LoadResult::failed(Kind::Damaged,
                                          "ERROR: Song::load() track chunk %u ended early\n", track)
                    .at(track + 1, "track");
            read += event.consumed;
            // An event that crosses the chunk's end has taken bytes of whatever follows, so the
            // next chunk could no longer be found.
            if (read > header.length)
                return LoadResult::failed(Kind::Damaged,
                                          "ERROR: Song::load() track chunk %u was longer than "
                                          "specified in header (%llu vs %u)\n",
                                          track, (unsigned long long)read, header.length)
                    .at(track + 1, "track");
            // Added before the event's kind is looked at: an event that is then skipped or ignored
            // still moves the time of those after it.
            ticks += event.delta;
            if (event.status == META) {
                if (event.data1 <= LAST_TEXT_META) {
                    // Text is kept up to its first null byte, so "Piano" padded with nulls becomes
                    // plain "Piano".
                    size_t end = event.text.find('\0');
                    if (end != std::string::npos) event.text.resize(end);
                    song.parts().setTrackText(track, event.text);
                } else if (event.data1 == META_TEMPO) {
                    // The tempo takes three bytes, in microseconds per quarter note: 07 a1 20 is
                    // 500000, or half a second.
                    if (event.dataCount >= 3) {
                        song.addMidiEvent(track, ticks, KT_TEMPO, event, int32_t(event.tempo));
                    } else
                        dprintf("ERROR: Song::load() set-tempo event of %u bytes in track %u "
                                "ignored\n",
                                event.dataCount, track);
                } else if (event.data1 == META_TIME_SIGNATURE) {
                    // A bar of no beats, or of beats shorter than a 64th note, is
                    // no time signature.
                    if (event.dataCount >= 2 && event.data[0] > 0 && event.data[1] <= 6)
                        song.addTimeSignature(ticks, event.data[0], event.data[1]);
                    else
                        ++badTimeSignatures;
                }
            } else if (event.isStraySystem()) {
                ++straySystem;
            } else if (event.status != SYSEX && event.status != SYSEX_END) {
                // The mask drops the channel from the status. A note-on of velocity 0 is still
                // stored as KT_NOTE, since only the status is looked at.
                uint8_t type = event.status & KIND_MASK;
                uint8_t kind = (type == NOTE_OFF || type == NOTE_ON) ? KT_NOTE : KT_CHANNEL;
                song.addMidiEvent(track, ticks, kind, event, 0);
            }
        }
        if (straySystem > 0) dprintf("skipped %u system messages in track %u", straySystem, track);
        if (badTimeSignatures > 0)
            dprintf("ERROR: Song::load() %u time signatures in track %u ignored", badTimeSignatures,
                    track);
        if (cutShort) {
            // The count in read covers whole events only, so start + read is where the unfinished
            // event begins. With a start of 100, a length of 500 and a file of 400 bytes, the log
            // says the file ends 300 bytes into the chunk.
            uint64_t fileSize = in.offset() + in.remaining();
            dprintf("WARNING: Song::load() the file ends %llu bytes into track chunk %u of %u "
                    "bytes; keeping the events before byte %llu",
                    (unsigned long long)(fileSize - start), track, header.length,
                    (unsigned long long)(start + read));
            song.markIncomplete("the file ends inside track chunk " + std::to_string(track));
            break;
        }
    }
    in.close();

    song.dumpEventVector("midi");
    // Also reached after a cut-short track, so the events kept are built into a song. The result
    // returned is then still Loaded; the mark set through markIncomplete() is what records the
    // cut.
    song.buildSong();
    return {};
}
