#pragma once

#include <cstdint>

// One record of a legacy .kivdat song: its absolute time in pulses and one MIDI message.
struct KivEV {
    uint32_t time = 0;
    uint32_t length = 0; // bytes of the message its status implies: 3, 2 or 1
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};
