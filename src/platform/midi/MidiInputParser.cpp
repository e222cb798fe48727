/*
 * Sorts each byte by kind: real-time bytes leave the state alone, a status byte sets what follows,
 * and a data byte goes to a system message, the running status or the stray count.
 */
#include "platform/midi/MidiInputParser.h"

#include "core/MidiConstants.h"

namespace {
constexpr uint8_t FIRST_REAL_TIME = TIMING_CLOCK; // 0xF8..0xFF: one byte, anywhere
} // namespace

void MidiInputParser::cutShort() {
    if (received_ > 0 || systemLeft_ > 0) ++skipped_.truncatedMessages;
    received_ = 0;
    systemLeft_ = 0;
}

bool MidiInputParser::feed(uint8_t byte, Message& out) {
    if (byte >= FIRST_REAL_TIME) return false; // between the bytes of a message, not in it
    if (byte & STATUS_BIT) {
        if (inSysex_) {
            inSysex_ = false;
            if (byte == SYSEX_END) return false;
        } else if (byte == SYSEX_END) {
            ++skipped_.strayBytes; // the end of a system exclusive that never began
            return false;
        }
        // A new status abandons whatever was unfinished, counting it once.
        cutShort();
        if (byte < SYSTEM) {
            runningStatus_ = byte;
            expected_ = static_cast<uint8_t>(shortMessageLength(byte) - 1);
            return false;
        }
        // System exclusive and common messages end running status.
        runningStatus_ = 0;
        if (byte == SYSEX)
            inSysex_ = true;
        else
            systemLeft_ = static_cast<uint8_t>(shortMessageLength(byte) - 1);
        return false;
    }
    if (inSysex_) return false;
    if (systemLeft_ > 0) {
        --systemLeft_;
        return false;
    }
    if (runningStatus_ == 0) {
        ++skipped_.strayBytes;
        return false;
    }
    data_[received_++] = byte;
    if (received_ < expected_) return false;
    out = {runningStatus_, data_[0], expected_ > 1 ? data_[1] : uint8_t{0}};
    // Only the data count restarts, so running status goes on: 90 3C 64 3E 64 gives two messages,
    // both with status 90.
    received_ = 0;
    return true;
}

// inSysex_ stays as it is, so a system exclusive may span several events without counting as
// truncated.
void MidiInputParser::endEvent() {
    cutShort();
}

MidiInputParser::Skipped MidiInputParser::takeSkipped() {
    Skipped taken = skipped_;
    skipped_ = {};
    return taken;
}
