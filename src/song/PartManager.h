#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One voice of the song: the events of one track on one channel.
struct PartRecord {
    uint32_t track = 0;
    uint32_t channel = 0;
    uint32_t port = 0;
    uint32_t events = 0;
    uint32_t noteOn = 0;
    int program = -1; // the first program change of the part, -1 before one
};

// The song's parts, numbered from 0 in order of first appearance, and the texts of
// its tracks.
class PartManager {
public:
    static constexpr uint32_t MAX_TRACKS = 65536; // a MIDI file counts tracks in 16 bits

    // Finds or creates the part of (track, channel) and counts the event.
    int registerEvent(uint32_t track, uint32_t channel, bool isNoteOn) {
        // Most events belong to the part of the event before.
        int number = lastPart_ >= 0 && parts_[lastPart_].track == track &&
                             parts_[lastPart_].channel == channel
                         ? lastPart_
                         : findOrAdd(track, channel);
        PartRecord& part = parts_[number];
        ++part.events;
        if (isNoteOn) ++part.noteOn;
        return number;
    }
    // Appends a part with zero counts, even when (track, channel) already has one.
    void addPart(uint32_t track, uint32_t channel, uint32_t port);
    // Counts an event on the part of that number (a .kivx line names its part); the
    // number must be below size().
    int countEvent(size_t number, bool isNoteOn);

    size_t size() const { return parts_.size(); }
    // number must be below size().
    const PartRecord& getPart(size_t number) const { return parts_[number]; }

    // Keeps the part's first program (0..127); number must be below size().
    void noteProgram(size_t number, int program) {
        if (parts_[number].program < 0) parts_[number].program = program;
    }
    // Appends text to the track's text, joined to what is there by "_".
    void setTrackText(uint32_t track, const std::string& text);
    // Null for a track beyond the texts held.
    const std::string* getTrackText(uint32_t track) const;
    size_t trackTextCount() const { return trackTexts_.size(); }

    int countPartsWithNotes() const;

    void clear();
    void reset() { clear(); }

private:
    int findOrAdd(uint32_t track, uint32_t channel);
    static uint64_t key(uint32_t track, uint32_t channel) {
        return (uint64_t(track) << 32) | channel;
    }

    std::vector<PartRecord> parts_;
    std::vector<std::string> trackTexts_;
    // First part of each (track, channel): a file may hold a great many parts.
    std::unordered_map<uint64_t, int> index_;
    int lastPart_ = -1; // always the first part of its pair, so first-match order holds
};
