#pragma once

#include <cstdint>
#include <vector>

// The number encodings of Standard MIDI Files, for the programs that write test songs
// (header only: the benchmarks and the demo-song writer do not link the test support).
class SmfBytes {
public:
    // A variable-length quantity: seven bits a byte, most significant first.
    static void varLen(std::vector<uint8_t>& out, uint32_t value) {
        uint8_t groups[5];
        int count = 0;
        do {
            groups[count++] = value & 0x7F;
            value >>= 7;
        } while (value);
        while (count > 1)
            out.push_back(groups[--count] | 0x80);
        out.push_back(groups[0]);
    }
    static void put32(std::vector<uint8_t>& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(value >> shift));
    }
    static void put16(std::vector<uint8_t>& out, uint16_t value) {
        out.push_back(uint8_t(value >> 8));
        out.push_back(uint8_t(value));
    }
};
