/*
 * Numbers the song's parts by their place in a vector and finds them through an index keyed by
 * track and channel. registerEvent tries the last part used and falls back to findOrAdd, while
 * addPart and countEvent serve callers that number the parts themselves. Track texts are held
 * separately.
 */
#include "song/PartManager.h"

#include "core/Log.h"

int PartManager::findOrAdd(uint32_t track, uint32_t channel) {
    auto found = index_.find(key(track, channel));
    int number = 0;
    if (found != index_.end()) {
        number = found->second;
    } else {
        number = int(parts_.size());
        parts_.push_back(PartRecord{track, channel, 0, 0, 0});
        index_.emplace(key(track, channel), number);
    }
    lastPart_ = number;
    return number;
}

void PartManager::addPart(uint32_t track, uint32_t channel, uint32_t port) {
    // emplace leaves an existing entry alone, so a duplicate pair still leads to its first part.
    // The number is taken before the part is appended.
    index_.emplace(key(track, channel), int(parts_.size()));
    parts_.push_back(PartRecord{track, channel, port, 0, 0});
}

// Leaves lastPart_ alone, since this number may be a later duplicate of its pair.
int PartManager::countEvent(size_t number, bool isNoteOn) {
    PartRecord& part = parts_[number];
    ++part.events;
    if (isNoteOn) ++part.noteOn;
    return int(number);
}

void PartManager::setTrackText(uint32_t track, const std::string& text) {
    // A song file may name any track number; one beyond what a MIDI file can hold
    // would make the table allocate for billions of tracks.
    if (track >= MAX_TRACKS) {
        dprintf("ERROR: PartManager::setTrackText() track %u out of range", track);
        return;
    }
    // Tracks skipped over get empty texts. Growing the table can invalidate pointers that
    // getTrackText gave out.
    if (trackTexts_.size() <= track) trackTexts_.resize(size_t(track) + 1);
    std::string& entry = trackTexts_[track];
    if (!entry.empty()) entry += '_';
    entry += text;
}

const std::string* PartManager::getTrackText(uint32_t track) const {
    if (track >= trackTexts_.size()) return nullptr;
    return &trackTexts_[track];
}

int PartManager::countPartsWithNotes() const {
    int count = 0;
    for (const PartRecord& part : parts_)
        if (part.noteOn > 0) ++count;
    return count;
}

void PartManager::clear() {
    parts_.clear();
    trackTexts_.clear();
    index_.clear();
    // registerEvent would otherwise index the emptied vector.
    lastPart_ = -1;
}
