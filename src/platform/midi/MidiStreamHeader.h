#pragma once

#include <atomic>
#include <cstdint>

// Result codes of the MIDI stand-in; the callers name them in their log lines.
enum MidiResult : uint32_t {
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_NOMEM = 7,
    MMSYSERR_INVALPARAM = 11,
    MIDIERR_UNPREPARED = 64,
    MIDIERR_STILLPLAYING = 65,
};

// One timed short message as the stream plays it: 12 bytes, delta in milliseconds.
struct MidiStreamEvent {
    uint32_t deltaTime;
    uint32_t streamId;
    uint32_t event; // status | data1 << 8 | data2 << 16
};
static_assert(sizeof(MidiStreamEvent) == 12);

// Describes one buffer of MidiStreamEvents handed to a MidiStream. The stream sets
// MHDR_DONE when it has played the buffer, or when stop() hands it back.
struct MidiStreamHeader {
    static constexpr uint32_t MHDR_DONE = 1;
    static constexpr uint32_t MHDR_PREPARED = 2;
    static constexpr uint32_t MHDR_INQUEUE = 4;

    const uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    uint32_t user = 0; // the sender's tag, handed back with the buffer
    std::atomic<uint32_t> flags{0};

    bool isDone() const { return flags.load(std::memory_order_acquire) & MHDR_DONE; }
    // Handed to the stream and not yet given back.
    bool isQueued() const { return flags.load(std::memory_order_acquire) & MHDR_INQUEUE; }
};
