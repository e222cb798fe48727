#include "song/MidiEvent.h"

#include "app/DiagnosticWindow.h"
#include "song/ByteReader.h"

bool MidiEvent::readVarLen(ByteReader& in, uint32_t& value, uint32_t& bytes) {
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

bool MidiEvent::readDataByte(ByteReader& in, uint8_t& byte) {
    if (!in.get(byte)) return false;
    ++consumed;
    // A byte with the top bit set is a status, never data: the message is cut short.
    if (byte & 0x80) {
        dprintf("ERROR: status byte %02x inside a message (status %02x) in MidiEvent::read", byte,
                status);
        return false;
    }
    return true;
}

bool MidiEvent::read(ByteReader& in) {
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
        if (status < 0x80) {
            dprintf("ERROR: premature running status in MidiEvent::read");
            return false;
        }
        in.unget();
    }

    if ((status & 0xF0) != 0xF0) {
        if (!readDataByte(in, data1)) return false;
        uint8_t type = status & 0xF0;
        if (type == 0xC0 || type == 0xD0) {
            data2 = 0;
            return true;
        }
        return readDataByte(in, data2);
    }

    if (status == 0xF0 || status == 0xF7) {
        if (!readVarLen(in, length, lengthBytes)) return false;
        consumed += lengthBytes;
        if (!in.skip(length)) return false;
        consumed += length;
        return true;
    }

    if (status == 0xFF) {
        if (!in.get(data1)) return false;
        ++consumed;
        if (!readVarLen(in, length, lengthBytes)) return false;
        consumed += lengthBytes;
        if (length > in.remaining()) return false; // checked before anything is kept
        bool isText = data1 <= 5;
        text.clear();
        if (isText) text.reserve(length);
        for (uint32_t i = 0; i < length; ++i) {
            uint8_t value = 0;
            if (!in.get(value)) return false;
            if (isText) text.push_back(char(value));
            if (dataCount < MAX_DATA) data[dataCount++] = value;
        }
        consumed += length;
        if (data1 == 0x51 && dataCount >= 3)
            tempo = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
        return true;
    }

    dprintf("UNIMPLEMENTED (status %02x) in MidiEvent::read", status);
    return false;
}
