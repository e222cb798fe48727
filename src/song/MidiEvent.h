#pragma once

#include <cstdint>
#include <string>

class ByteReader;

// One event of a MIDI file track, read with running status: the status byte
// persists from one read to the next, so each track uses one object from its start.
class MidiEvent {
public:
    static constexpr uint32_t MAX_DATA = 100;

    // Reads one track event; consumed then tells how many bytes it took, its delta
    // time included. False at the end of the data or on bytes no file may hold.
    bool read(ByteReader& in);

    // Reads a variable-length quantity of at most four bytes.
    static bool readVarLen(ByteReader& in, uint32_t& value, uint32_t& bytes);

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
    bool readDataByte(ByteReader& in, uint8_t& byte);
};
