#pragma once

// An open MIDI input: from opening until destruction it pushes every short message it
// receives, stamped with clockSeconds, into midiInputHandOver.
class MidiInputPort {
public:
    virtual ~MidiInputPort() = default;
};
