/*
 * Collects the chunks of a Standard MIDI File in memory and assembles them when bytes is called.
 * The event methods append encoded data to the latest chunk and return the builder, so calls can
 * be chained. Header overrides are just stored until assembly and may come at any point, while
 * noEndOfTrack and declaredLength act on the chunk that is latest when they are called.
 */
#include "support/SmfBuilder.h"

#include <cstdio>

SmfBuilder::SmfBuilder(uint16_t format, uint16_t division) : format_(format), division_(division) {}

// Starts a track when there is no chunk yet. The reference holds until the next chunk is added, as
// the vector may then move its elements.
SmfBuilder::Chunk& SmfBuilder::current() {
    if (chunks_.empty()) track();
    return chunks_.back();
}

SmfBuilder& SmfBuilder::track() {
    chunks_.push_back(Chunk{"MTrk", {}, true, false, 0});
    return *this;
}

SmfBuilder& SmfBuilder::noEndOfTrack() {
    current().endOfTrack = false;
    return *this;
}

SmfBuilder& SmfBuilder::declaredLength(uint32_t length) {
    current().lengthSet = true;
    current().length = length;
    return *this;
}

// Gets no automatic end-of-track event, whatever its type. Events added next go into this chunk
// until track starts another.
SmfBuilder& SmfBuilder::chunk(const std::string& type, const std::vector<uint8_t>& data) {
    chunks_.push_back(Chunk{type, data, false, false, 0});
    return *this;
}

// The status byte is written for each event; running status is not used.
SmfBuilder& SmfBuilder::event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t>& data = current().data;
    varLen(data, delta);
    data.insert(data.end(), bytes);
    return *this;
}

// The channel counts from 0 to 15 and is merged into the status byte: channel 3 gives 0x93.
SmfBuilder& SmfBuilder::noteOn(uint32_t delta, uint8_t channel, uint8_t pitch, uint8_t velocity) {
    return event(delta, {uint8_t(0x90 | channel), pitch, velocity});
}

SmfBuilder& SmfBuilder::noteOff(uint32_t delta, uint8_t channel, uint8_t pitch, uint8_t velocity) {
    return event(delta, {uint8_t(0x80 | channel), pitch, velocity});
}

SmfBuilder& SmfBuilder::controller(uint32_t delta, uint8_t channel, uint8_t number, uint8_t value) {
    return event(delta, {uint8_t(0xB0 | channel), number, value});
}

SmfBuilder& SmfBuilder::program(uint32_t delta, uint8_t channel, uint8_t number) {
    return event(delta, {uint8_t(0xC0 | channel), number});
}

SmfBuilder& SmfBuilder::tempo(uint32_t delta, uint32_t usecs) {
    // Three bytes, highest first: 500000 is 0x07A120 and becomes 07 A1 20. Bits above the 24th are
    // dropped.
    return meta(delta, 0x51, {uint8_t(usecs >> 16), uint8_t(usecs >> 8), uint8_t(usecs)});
}

SmfBuilder& SmfBuilder::meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t>& data = current().data;
    varLen(data, delta);
    data.push_back(0xFF);
    data.push_back(type);
    // The length is a variable-length quantity too: 200 data bytes are announced as 81 48.
    varLen(data, uint32_t(bytes.size()));
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}

SmfBuilder& SmfBuilder::text(uint32_t delta, uint8_t type, const std::string& text) {
    return meta(delta, type, std::vector<uint8_t>(text.begin(), text.end()));
}

// The length leaves out the 0xF0 itself. No closing 0xF7 is added, so bytes must bring its own.
SmfBuilder& SmfBuilder::sysex(uint32_t delta, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t>& data = current().data;
    varLen(data, delta);
    data.push_back(0xF0);
    varLen(data, uint32_t(bytes.size()));
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}

SmfBuilder& SmfBuilder::raw(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t>& data = current().data;
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}

SmfBuilder& SmfBuilder::headerLength(uint32_t length) {
    headerLength_ = length;
    return *this;
}

SmfBuilder& SmfBuilder::trackCount(uint16_t count) {
    trackCount_ = count;
    return *this;
}

SmfBuilder& SmfBuilder::division(uint16_t division) {
    division_ = division;
    return *this;
}

std::vector<uint8_t> SmfBuilder::bytes() const {
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    // Written as claimed, whatever follows: 4 leaves just format and track count, 8 adds two
    // zeros, and 5000 stands before the plain six bytes.
    put32(out, headerLength_);
    int tracks = 0;
    for (const Chunk& chunk : chunks_)
        if (chunk.type == "MTrk") ++tracks;
    std::vector<uint8_t> header;
    put16(header, format_);
    // Chunks of other types are not counted. A set count wins even when it is 0, since -1 marks it
    // as unset.
    put16(header, uint16_t(trackCount_ >= 0 ? trackCount_ : tracks));
    put16(header, division_);
    // A short header is cut; a long one is padded, unless it claims more than a file
    // of a test would hold.
    if (headerLength_ < 6)
        header.resize(headerLength_);
    else if (headerLength_ <= 1024)
        header.resize(headerLength_, 0);
    out.insert(out.end(), header.begin(), header.end());
    for (const Chunk& chunk : chunks_) {
        // Works on a copy, so calling bytes again does not add a second end-of-track event.
        std::vector<uint8_t> data = chunk.data;
        // Added before the size is taken, so these four bytes count in the chunk's length.
        if (chunk.endOfTrack) data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), chunk.type.begin(), chunk.type.end());
        put32(out, chunk.lengthSet ? chunk.length : uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

bool SmfBuilder::write(const std::string& path, const std::vector<uint8_t>& data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered data may be lost there.
    return std::fclose(file) == 0 && ok;
}
