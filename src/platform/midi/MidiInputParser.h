#pragma once

#include <cstddef>
#include <cstdint>

// Splits what a MIDI input delivers into channel messages, byte by byte, the way a
// receiver on a MIDI cable does: a status byte starts a message, running status lets
// data bytes repeat the last one, real-time bytes may fall anywhere, and system
// messages (exclusive, common, real-time) are passed over, since live play uses none.
// What cannot be a message is skipped and counted: data bytes with no status to belong
// to, and messages cut short by the next status byte or by the end of the event they
// came in. One parser per open input; its device thread alone uses it.
class MidiInputParser {
public:
    struct Message {
        uint8_t status, data1, data2; // data2 is 0 for a message of one data byte
    };

    // Takes the next byte; true when it completes a message, then in out.
    bool feed(uint8_t byte, Message& out);
    // The event the bytes came in is over (a JACK or ALSA event holds whole
    // messages): a message still waiting for data bytes was cut short. Running status
    // goes on into the next event.
    void endEvent();

    // Counts since the last take, then zero.
    struct Skipped {
        uint32_t strayBytes = 0;
        uint32_t truncatedMessages = 0;
        bool any() const { return strayBytes != 0 || truncatedMessages != 0; }
    };
    Skipped takeSkipped();

private:
    void cutShort();

    uint8_t runningStatus_ = 0; // 0: none
    uint8_t data_[2] = {};
    uint8_t received_ = 0;   // data bytes of the message under way
    uint8_t expected_ = 0;   // data bytes a message of runningStatus_ takes
    uint8_t systemLeft_ = 0; // data bytes of a system common message still to pass over
    bool inSysex_ = false;
    Skipped skipped_;
};
