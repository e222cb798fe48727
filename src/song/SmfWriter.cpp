/*
 * Turns the stored song into the bytes of a MIDI file and hands them to a ReplacingFile. One pass
 * over the events converts each time to a tick and sorts the messages into per-channel buffers,
 * which store the gap since the previous message. Because of those gaps, events must arrive in
 * time order. The header and the filled buffers are joined only after the pass, when the track
 * count is known.
 */
#include "song/SmfWriter.h"

#include "core/Log.h"
#include "core/MidiConstants.h"
#include "core/ReplacingFile.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

void putBigEndian(std::string& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Seven bits per byte, highest group first, with the top bit set on all but the last byte: 960
// becomes 0x87 0x40. Five groups hold any 32-bit value, and zero still gives one byte.
void putVariableLength(std::string& out, uint32_t value) {
    char groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<char>(value & DATA_MASK);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(static_cast<char>(groups[--n] | STATUS_BIT));
    out.push_back(groups[0]);
}

// One track's events as they are written: each with its tick, in order.
class TrackText {
public:
    void event(int64_t tick, std::initializer_list<uint8_t> message) {
        // A tick earlier than the last one is written with a gap of 0, since a gap cannot be
        // negative.
        putVariableLength(body_, static_cast<uint32_t>(std::max<int64_t>(0, tick - last_)));
        last_ = std::max(last_, tick);
        for (uint8_t b : message)
            body_.push_back(static_cast<char>(b));
    }
    bool empty() const { return body_.empty(); }
    void appendTo(std::string& out) {
        // Added before the size is taken, so that the length covers it. This changes the body, so
        // call appendTo once per track.
        event(last_, {META, 0x2F, 0x00}); // end of track
        out += "MTrk";
        putBigEndian(out, static_cast<uint32_t>(body_.size()), 4);
        out += body_;
    }

private:
    std::string body_;
    int64_t last_ = 0;
};

// The channel message an event stands for; false for what a file does not carry.
bool channelMessage(const KivEvent& e, uint8_t& status, uint8_t& data1, uint8_t& data2) {
    if (e.channel >= CHANNELS) return false;
    data1 = e.pitch & DATA_MASK;
    data2 = e.velocity & DATA_MASK;
    if (e.isNoteOn()) {
        status = NOTE_ON | e.channel;
        if (data2 == 0) data2 = 1; // velocity 0 would read back as a note-off
        return true;
    }
    if (e.isNoteOff()) {
        status = NOTE_OFF | e.channel;
        return true;
    }
    if (e.kivType != KT_CHANNEL || e.noteType < NOTE_OFF || e.noteType >= SYSEX) return false;
    status = static_cast<uint8_t>((e.noteType & KIND_MASK) | e.channel);
    return true;
}

} // namespace

std::string SmfWriter::bytes(const KivData& song) {
    double origin = 0.0;
    // A song starting at -0.5 s is shifted so that time 0 lands on tick 960; one starting at 2 s
    // keeps its lead-in and begins at tick 3840.
    if (song.size() > 0) origin = std::min(0.0, song.first()->time);
    std::array<TrackText, CHANNELS> tracks;
    for (const KivEvent* e = song.first(); e; e = song.next(e)) {
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
        if (!std::isfinite(e->time) || !channelMessage(*e, status, data1, data2)) continue;
        const auto tick = static_cast<int64_t>(std::llround((e->time - origin) * TICKS_PER_SECOND));
        TrackText& track = tracks[status & CHANNEL_MASK];
        // Some messages, such as program change, have a single data byte; a second would be
        // misread.
        if (shortMessageLength(status) == 2)
            track.event(tick, {status, data1});
        else
            track.event(tick, {status, data1, data2});
    }
    TrackText tempo;
    tempo.event(0, {META, META_TEMPO, 0x03, static_cast<uint8_t>(USECS_PER_QUARTER >> 16),
                    static_cast<uint8_t>((USECS_PER_QUARTER >> 8) & 0xFF),
                    static_cast<uint8_t>(USECS_PER_QUARTER & 0xFF)});
    // Must count the same tracks that the loop below writes; the extra one is the tempo track.
    const auto used =
        std::count_if(tracks.begin(), tracks.end(), [](const TrackText& t) { return !t.empty(); });
    std::string out = "MThd";
    putBigEndian(out, 6, 4);
    putBigEndian(out, 1, 2); // format 1
    putBigEndian(out, static_cast<uint32_t>(used + 1), 2);
    putBigEndian(out, TICKS_PER_QUARTER, 2);
    tempo.appendTo(out);
    for (TrackText& track : tracks)
        if (!track.empty()) track.appendTo(out);
    return out;
}

WriteResult SmfWriter::save(const KivData& song, const std::string& fileName) {
    ReplacingFile file;
    WriteResult result = file.replace(fileName, bytes(song));
    if (!result)
        dprintf("ERROR SmfWriter::save() unable to write %s (%s)", fileName.c_str(),
                result.reason.c_str());
    return result;
}
