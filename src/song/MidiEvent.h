#pragma once

#include "song/ByteReader.h"

#include <cstdint>
#include <string>

// One event of a MIDI file track, read with running status: the status byte
// persists from one read to the next, so each track uses one object from its start.
class MidiEvent {
public:
    static constexpr uint32_t MAX_DATA = 100;

    // Reads one track event; consumed then tells how many bytes it took, its delta
    // time included. False at the end of the data or on bytes no file may hold.
    // Channel messages, nearly every event of a song, are read inline.
    bool read(ByteReader& in) {
        consumed = 0;
        dataCount = 0;
        uint32_t bytes = 0;
        if (!readVarLen(in, delta, bytes)) return false;
        consumed += bytes;
        uint8_t byte = 0;
        if (!in.get(byte)) return false;
        if (byte & 0x80) {
            status = byte;
            ++consumed;
        } else {
            if (status < 0x80) return prematureRunningStatus();
            in.unget();
        }
        if (status >= 0xF0) return readSystem(in);
        if (!readDataByte(in, data1)) return false;
        uint8_t type = status & 0xF0;
        if (type == 0xC0 || type == 0xD0) {
            data2 = 0;
            return true;
        }
        return readDataByte(in, data2);
    }

    // Reads a variable-length quantity of at most four bytes.
    static bool readVarLen(ByteReader& in, uint32_t& value, uint32_t& bytes) {
        value = 0;
        bytes = 0;
        uint8_t byte = 0;
        while (bytes < 4) {
            if (!in.get(byte)) return false;
            ++bytes;
            if (!(byte & 0x80)) {
                value |= byte;
                return true;
            }
            value = (value | (byte & 0x7F)) << 7;
        }
        return false; // a fifth byte would be needed
    }

    uint32_t consumed = 0;
    uint32_t dataCount = 0;
    uint32_t delta = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t data[MAX_DATA] = {};
    uint32_t tempo = 0;
    std::string text; // the data of the last text meta event (types 0 to 5)
    uint32_t lengthBytes = 0;
    uint32_t length = 0;

private:
    bool readDataByte(ByteReader& in, uint8_t& byte) {
        if (!in.get(byte)) return false;
        ++consumed;
        // A byte with the top bit set is a status, never data: the message is cut short.
        return !(byte & 0x80) || statusInData(byte);
    }
    // System exclusive and meta events, and the statuses no file may hold.
    bool readSystem(ByteReader& in);
    bool prematureRunningStatus();   // logs; false
    bool statusInData(uint8_t byte); // logs; false
};
