#pragma once

#include "platform/midi/MidiOutputSink.h"

// Swallows everything: what a stream plays into when its device failed to open.
class NullOutputSink : public MidiOutputSink {
public:
    void sendShort(uint8_t, uint8_t, uint8_t, double, double) override {} // stream thread
};
