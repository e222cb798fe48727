/*
 * Handles the rarer paths of reading a track event: system-exclusive, meta and stray system
 * messages, and the two logged errors. The inline read has already taken the delta time and status
 * byte before it calls readSystem, which adds the remaining bytes to consumed.
 */
#include "song/MidiEvent.h"
#include "core/MidiConstants.h"

#include "core/Log.h"

// Reached when an event starts with a data byte before the object has read a channel status.
MidiEvent::Result MidiEvent::prematureRunningStatus() {
    dprintf("ERROR: premature running status in MidiEvent::read");
    return Result::Invalid;
}

MidiEvent::Result MidiEvent::statusInData(uint8_t byte) {
    dprintf("ERROR: status byte %02x inside a message (status %02x) in MidiEvent::read", byte,
            status);
    return Result::Invalid;
}

MidiEvent::Result MidiEvent::readSystem(ByteReader& in) {
    // The payload is skipped and not kept; only its length remains for the caller.
    if (status == SYSEX || status == SYSEX_END) {
        if (Result result = readVarLen(in, length, lengthBytes); result != Result::Read)
            return result;
        consumed += lengthBytes;
        if (!in.skip(length)) return Result::EndOfData;
        consumed += length;
        return Result::Read;
    }

    if (status == META) {
        if (!in.get(data1)) return Result::EndOfData;
        ++consumed;
        if (Result result = readVarLen(in, length, lengthBytes); result != Result::Read)
            return result;
        consumed += lengthBytes;
        // A four-byte length can claim up to 268435455 bytes, so it is checked against the input
        // before text reserves room for it.
        if (length > in.remaining()) return Result::EndOfData; // before anything is kept
        bool isText = data1 <= LAST_TEXT_META;
        text.clear();
        if (isText) text.reserve(length);
        for (uint32_t i = 0; i < length; ++i) {
            uint8_t value = 0;
            if (!in.get(value)) return Result::EndOfData;
            if (isText) text.push_back(char(value));
            // data keeps the first MAX_DATA bytes, while text gets the whole payload. The loop
            // still reads to the end so that the next event starts in the right place.
            if (dataCount < MAX_DATA) data[dataCount++] = value;
        }
        consumed += length;
        // Three bytes, high first: 07 A1 20 gives 500000 microseconds per quarter note. A shorter
        // payload leaves the previous tempo standing.
        if (data1 == META_TEMPO && dataCount >= 3)
            tempo = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
        return Result::Read;
    }

    // Song position pointer (0xF2) carries two data bytes, MIDI time code quarter
    // frame (0xF1) and song select (0xF3) one, every other system message none.
    int dataBytes = status == SONG_POSITION                                  ? 2
                    : (status == MTC_QUARTER_FRAME || status == SONG_SELECT) ? 1
                                                                             : 0;
    for (int i = 0; i < dataBytes; ++i) {
        uint8_t byte = 0;
        // The value is dropped, but readDataByte counts it in consumed and refuses a status byte.
        if (Result result = readDataByte(in, byte); result != Result::Read) return result;
    }
    return Result::Read;
}
