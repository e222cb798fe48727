#pragma once

#include "platform/midi/MidiStreamHeader.h"

#include <cstdint>

class MidiStream;

// One buffer of timed short messages for the output stream. MidiObject owns two and
// alternates: one plays while the other is filled. A segment refuses to be emptied
// while the stream still holds it. The owner serialises every call with the stream's
// opening and closing.
class MidiStreamSegment {
public:
    static constexpr uint32_t BUFFER_SIZE = 2048;
    static constexpr uint32_t EVENT_SIZE = sizeof(MidiStreamEvent);
    static constexpr uint32_t CAPACITY = BUFFER_SIZE / EVENT_SIZE; // 170

    bool append(const MidiStreamEvent& event);
    // Hands the buffer to the stream, tagged so its return can be told apart.
    uint32_t send(MidiStream* stream, uint32_t tag);
    void clear();
    void stop() { clear(); }
    // Back to the constructed state; only when no stream holds the segment.
    void reset();

    uint32_t getBytesUsed() const { return bytesUsed; }
    uint32_t eventCount() const { return bytesUsed / EVENT_SIZE; }
    bool isPrepared() const { return prepared; }
    bool isDone() const { return header.isDone(); }
    bool isQueued() const { return header.isQueued(); }
    MidiStreamEvent eventAt(uint32_t index) const;
    const MidiStreamHeader* getHeader() const { return &header; }

private:
    MidiStream* stream = nullptr;
    MidiStreamHeader header;
    alignas(4) uint8_t buffer[BUFFER_SIZE] = {};
    uint32_t bytesUsed = 0;
    bool prepared = false;
};
