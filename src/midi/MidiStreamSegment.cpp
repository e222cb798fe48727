/*
 * Packs timed MIDI events back to back into a fixed buffer and lends it to an output stream
 * through a header. The cycle is append() until full, send(), then clear() once the header is
 * marked done. The header's flags tell whether the stream still has the buffer, and prepared
 * records that it was handed over since the last clear.
 */
#include "midi/MidiStreamSegment.h"

#include "core/Log.h"
#include "midi/MidiObject.h"
#include "platform/midi/MidiStream.h"

#include <cstring>

bool MidiStreamSegment::append(const MidiStreamEvent& event) {
    // Room for 170 events of 12 bytes: the last ends at 2040, and one more would need 2052 of the
    // 2048 bytes.
    if (bytesUsed + EVENT_SIZE > BUFFER_SIZE) return false;
    std::memcpy(buffer + bytesUsed, &event, EVENT_SIZE);
    bytesUsed += EVENT_SIZE;
    return true;
}

MidiStreamEvent MidiStreamSegment::eventAt(uint32_t index) const {
    MidiStreamEvent e{};
    // An index past the last event gives a zeroed one.
    if (index < eventCount()) std::memcpy(&e, buffer + size_t(index) * EVENT_SIZE, EVENT_SIZE);
    return e;
}

uint32_t MidiStreamSegment::send(MidiStream* target, uint32_t tag) {
    header.data = buffer;
    header.bufferLength = bytesUsed;
    header.bytesRecorded = bytesUsed;
    header.user = tag;
    header.flags.store(0);
    if (!target) {
        dprintf("MidiStreamSegment::send midiOutPrepareHeader() returned %s",
                MidiObject::errorName(MMSYSERR_INVALHANDLE));
        return MMSYSERR_INVALHANDLE;
    }
    header.flags.store(MidiStreamHeader::MHDR_PREPARED);
    prepared = true;
    stream = target;
    uint32_t result = target->out(&header);
    if (result != MMSYSERR_NOERROR) {
        dprintf("MidiStreamSegment::send midiStreamOut() returned %s",
                MidiObject::errorName(result));
        // Never queued, so it is back with us at once.
        header.flags.fetch_or(MidiStreamHeader::MHDR_DONE);
        // prepared stays set, but the done mark lets clear() empty the segment for another try.
        return result;
    }
    result = target->restart();
    if (result != MMSYSERR_NOERROR)
        dprintf("MidiStreamSegment::send midiStreamRestart() returned %s",
                MidiObject::errorName(result));
    return result;
}

void MidiStreamSegment::clear() {
    if (prepared) {
        if (!header.isDone()) return; // the stream still plays it
        header.flags.fetch_and(~MidiStreamHeader::MHDR_PREPARED);
    }
    bytesUsed = 0;
    prepared = false;
}

void MidiStreamSegment::reset() {
    stream = nullptr;
    header.data = nullptr;
    header.bufferLength = header.bytesRecorded = header.user = 0;
    header.flags.store(0);
    bytesUsed = 0;
    prepared = false;
}
