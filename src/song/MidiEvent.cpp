#include "song/MidiEvent.h"

#include "app/DiagnosticWindow.h"

bool MidiEvent::prematureRunningStatus() {
    dprintf("ERROR: premature running status in MidiEvent::read");
    return false;
}

bool MidiEvent::statusInData(uint8_t byte) {
    dprintf("ERROR: status byte %02x inside a message (status %02x) in MidiEvent::read", byte,
            status);
    return false;
}

bool MidiEvent::readSystem(ByteReader& in) {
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
