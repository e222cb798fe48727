#pragma once

// An open MIDI input: from opening until destruction it pushes every short message it
// receives, stamped with clockSeconds, into the hand-over it was opened with.
class MidiInputPort {
public:
    virtual ~MidiInputPort() = default;

    // Why the device stopped working by itself ("the JACK server stopped"), or null while
    // it works. Any thread.
    virtual const char* lostReason() const { return nullptr; }
};
