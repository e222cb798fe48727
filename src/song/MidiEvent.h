#pragma once

#include "core/MidiConstants.h"
#include "song/ByteReader.h"

#include <cstdint>
#include <string>

// One event of a MIDI file track, read with running status: the channel status
// persists from one read to the next, so each track uses one object from its start.
class MidiEvent {
public:
    static constexpr uint32_t MAX_DATA = 100;

    enum class Result {
        Read,      // one event, consumed bytes long
        EndOfData, // the input ended inside the event
        Invalid,   // bytes no file may hold (logged)
    };

    // Reads one track event; consumed then tells how many bytes it took, its delta
    // time included. Channel messages, nearly every event of a song, are read inline.
    // Meta, system-exclusive and stray system messages leave the running status as it
    // was, as players in wide use read files.
    Result read(ByteReader& in) {
        consumed = 0;
        dataCount = 0;
        uint32_t bytes = 0;
        if (Result result = readVarLen(in, delta, bytes); result != Result::Read) return result;
        consumed += bytes;
        uint8_t byte = 0;
        if (!in.get(byte)) return Result::EndOfData;
        if (byte & STATUS_BIT) {
            ++consumed;
            if (byte >= SYSTEM) {
                status = byte;
                return readSystem(in);
            }
            runningStatus_ = byte;
        } else {
            if (runningStatus_ < STATUS_BIT) return prematureRunningStatus();
            in.unget();
        }
        status = runningStatus_;
        if (Result result = readDataByte(in, data1); result != Result::Read) return result;
        uint8_t type = status & KIND_MASK;
        if (type == PROGRAM_CHANGE || type == CHANNEL_AFTERTOUCH) {
            data2 = 0;
            return Result::Read;
        }
        return readDataByte(in, data2);
    }

    // A system common or real-time message (0xF1 to 0xFE, not 0xF7 or 0xFF): bytes a
    // file should not hold, which the reader steps over.
    bool isStraySystem() const { return status > SYSEX && status != SYSEX_END && status != META; }

    // Reads a variable-length quantity of at most four bytes; a fifth is Invalid.
    static Result readVarLen(ByteReader& in, uint32_t& value, uint32_t& bytes) {
        value = 0;
        bytes = 0;
        uint8_t byte = 0;
        while (bytes < 4) {
            if (!in.get(byte)) return Result::EndOfData;
            ++bytes;
            if (!(byte & STATUS_BIT)) {
                value |= byte;
                return Result::Read;
            }
            value = (value | (byte & DATA_MASK)) << 7;
        }
        return Result::Invalid;
    }

    uint32_t consumed = 0;
    uint32_t dataCount = 0;
    uint32_t delta = 0;
    uint8_t status = 0; // of the last event read
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t data[MAX_DATA] = {};
    uint32_t tempo = 0;
    std::string text; // the data of the last text meta event (types 0 to 5)
    uint32_t lengthBytes = 0;
    uint32_t length = 0;

private:
    Result readDataByte(ByteReader& in, uint8_t& byte) {
        if (!in.get(byte)) return Result::EndOfData;
        ++consumed;
        // A byte with the top bit set is a status, never data: the message is cut short.
        return !(byte & STATUS_BIT) ? Result::Read : statusInData(byte);
    }
    // System exclusive, meta and stray system messages.
    Result readSystem(ByteReader& in);
    Result prematureRunningStatus();   // logs; Invalid
    Result statusInData(uint8_t byte); // logs; Invalid

    uint8_t runningStatus_ = 0; // the channel status in force, 0 before the first
};
