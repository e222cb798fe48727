#pragma once

#include <cstdint>

// The MIDI numbers the program speaks: status bytes, their parts and the controllers it
// sends or chases.

// The upper nibble of a MIDI status byte.
enum : uint8_t {
    NOTE_OFF = 0x80,
    NOTE_ON = 0x90,
    NOTE_AFTERTOUCH = 0xA0,
    CONTROLLER = 0xB0,
    PROGRAM_CHANGE = 0xC0,
    CHANNEL_AFTERTOUCH = 0xD0,
    PITCH_BEND = 0xE0,
    SYSTEM = 0xF0,
};

// Parts of a byte.
inline constexpr uint8_t STATUS_BIT = 0x80;   // set in status bytes, clear in data bytes
inline constexpr uint8_t DATA_MASK = 0x7F;    // the seven bits of a data byte
inline constexpr uint8_t KIND_MASK = 0xF0;    // the kind of a channel message
inline constexpr uint8_t CHANNEL_MASK = 0x0F; // its channel
inline constexpr int CHANNELS = 16;
inline constexpr int KEYS = 128;

// System messages.
inline constexpr uint8_t SYSEX = 0xF0;
inline constexpr uint8_t MTC_QUARTER_FRAME = 0xF1;
inline constexpr uint8_t SONG_POSITION = 0xF2;
inline constexpr uint8_t SONG_SELECT = 0xF3;
inline constexpr uint8_t FIRST_DATALESS_SYSTEM = 0xF4; // 0xF4.. carry no data bytes
inline constexpr uint8_t SYSEX_END = 0xF7;
inline constexpr uint8_t TIMING_CLOCK = 0xF8;
inline constexpr uint8_t ACTIVE_SENSING = 0xFE;

// In a MIDI file the status 0xFF (a reset on the wire) starts a meta event, its type next.
inline constexpr uint8_t META = 0xFF;
inline constexpr uint8_t LAST_TEXT_META = 0x05; // types 0 .. 5 carry text, as a track's name
inline constexpr uint8_t META_TEMPO = 0x51;
inline constexpr uint8_t META_TIME_SIGNATURE = 0x58;

// Controller numbers: 120 and above are channel mode messages, commands, not state.
inline constexpr uint8_t FIRST_CHANNEL_MODE_CONTROLLER = 120;
inline constexpr uint8_t ALL_NOTES_OFF = 123;

// The bytes a short message takes on the wire, its status byte included.
inline constexpr int shortMessageLength(uint8_t status) {
    uint8_t kind = status & KIND_MASK;
    if (kind == PROGRAM_CHANGE || kind == CHANNEL_AFTERTOUCH || status == MTC_QUARTER_FRAME ||
        status == SONG_SELECT)
        return 2;
    if (status >= FIRST_DATALESS_SYSTEM || status == SYSEX) return 1;
    return 3;
}
