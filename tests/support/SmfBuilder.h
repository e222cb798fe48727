#pragma once

#include "support/SmfBytes.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes Standard MIDI Files byte by byte for tests: valid songs, and broken ones
// through the overrides (header length and fields, chunk lengths, raw bytes).
class SmfBuilder : public SmfBytes {
public:
    explicit SmfBuilder(uint16_t format = 1, uint16_t division = 96);

    // Starts a new track chunk; events go to the latest track. Each track gets an
    // end-of-track event when the file is assembled, unless noEndOfTrack is called.
    SmfBuilder& track();
    SmfBuilder& noEndOfTrack();
    // The latest chunk's length field is written as length instead of its size.
    SmfBuilder& declaredLength(uint32_t length);
    // A chunk of another type, e.g. "XFIH".
    SmfBuilder& chunk(const std::string& type, const std::vector<uint8_t>& data);

    SmfBuilder& noteOn(uint32_t delta, uint8_t channel, uint8_t pitch, uint8_t velocity);
    SmfBuilder& noteOff(uint32_t delta, uint8_t channel, uint8_t pitch, uint8_t velocity = 0);
    SmfBuilder& controller(uint32_t delta, uint8_t channel, uint8_t number, uint8_t value);
    SmfBuilder& program(uint32_t delta, uint8_t channel, uint8_t number);
    SmfBuilder& tempo(uint32_t delta, uint32_t microsecondsPerQuarter);
    SmfBuilder& meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& data);
    SmfBuilder& text(uint32_t delta, uint8_t type, const std::string& text);
    SmfBuilder& sysex(uint32_t delta, const std::vector<uint8_t>& data);
    // Bytes as they are: a delta time and a message written by hand.
    SmfBuilder& raw(const std::vector<uint8_t>& bytes);

    // Overrides of the header chunk.
    SmfBuilder& headerLength(uint32_t length); // extra bytes (zeros) are added past 6
    SmfBuilder& trackCount(uint16_t count);
    SmfBuilder& division(uint16_t division);

    std::vector<uint8_t> bytes() const;
    bool write(const std::string& path) const { return write(path, bytes()); }
    static bool write(const std::string& path, const std::vector<uint8_t>& data);

private:
    struct Chunk {
        std::string type;
        std::vector<uint8_t> data;
        bool endOfTrack = true;
        bool lengthSet = false;
        uint32_t length = 0;
    };
    Chunk& current();
    SmfBuilder& event(uint32_t delta, std::initializer_list<uint8_t> bytes);

    uint16_t format_;
    uint16_t division_;
    uint32_t headerLength_ = 6;
    int trackCount_ = -1; // counted from the tracks unless set
    std::vector<Chunk> chunks_;
};
