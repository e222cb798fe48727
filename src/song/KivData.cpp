#include "song/KivData.h"
#include "core/MidiConstants.h"

#include "core/Hook.h"
#include "core/Log.h"
#include "song/KivdatReader.h"
#include "song/KivxReader.h"
#include "song/KivxWriter.h"
#include "song/PartManager.h"
#include "song/SmfReader.h"
#include "song/SongBuilder.h"
#include "song/SongHooks.h"
#include "song/SongObserver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <unistd.h>

KivData::~KivData() {
    // Dumps under way read the events.
    dumps_.finish();
}

bool KivData::insert(KivEvent* event) {
    if (std::isnan(event->time)) {
        dprintf("ERROR: KivData::insert() event time is not a number");
        return false;
    }
    // Recorded events come in time order, but for the note-offs of released keys, which
    // go back to the last frame the key was held.
    auto byTime = [](double t, const KivEvent* e) { return t < e->time; };
    list_.insert(std::upper_bound(list_.begin(), list_.end(), event->time, byTime), event);
    return true;
}

void KivData::adopt(SongBuilder& song) {
    timeBase_ = song.timeBase_;
    if (song.tempo_) tempo_ = *song.tempo_;
    highestPitch_ = std::max(highestPitch_, song.highestPitch_);
    lowestPitch_ = std::min(lowestPitch_, song.lowestPitch_);
    if (song.incomplete_) {
        if (!incomplete_) incompleteReason_ = song.incompleteReason_;
        incomplete_ = true;
        for (size_t line : song.skippedLines_)
            if (skippedLines_.size() < maxSkippedLines &&
                (skippedLines_.empty() || skippedLines_.back() < line))
                skippedLines_.push_back(line);
    }
    if (!song.barStarts_.empty()) barStarts_ = std::move(song.barStarts_);
    if (!song.beats_.empty()) beats_ = std::move(song.beats_);
    if (song.events_.size() > 0) songPools_.push_back(std::move(song.events_));
    if (list_.empty()) {
        list_ = std::move(song.list_);
    } else {
        // After every stored event of equal time, as if inserted one by one.
        const auto middle = std::ptrdiff_t(list_.size());
        list_.insert(list_.end(), song.list_.begin(), song.list_.end());
        std::inplace_merge(list_.begin(), list_.begin() + middle, list_.end(),
                           [](const KivEvent* x, const KivEvent* y) { return x->time < y->time; });
    }
    song.list_.clear();
    hint_.store(0, std::memory_order_relaxed);
    current_ = list_.empty() ? nullptr : list_.front();
    if (!list_.empty()) {
        songStart_ = list_.front()->time;
        songEnd_ = list_.back()->time;
    }
}

size_t KivData::lowerBound(double t) const {
    auto it = std::lower_bound(list_.begin(), list_.end(), t,
                               [](const KivEvent* e, double value) { return e->time < value; });
    return size_t(it - list_.begin());
}

size_t KivData::upperBound(double t) const {
    auto it = std::upper_bound(list_.begin(), list_.end(), t,
                               [](double value, const KivEvent* e) { return value < e->time; });
    return size_t(it - list_.begin());
}

size_t KivData::locate(const KivEvent* me, bool& keyFound) const {
    size_t n = list_.size();
    size_t hint = hint_.load(std::memory_order_relaxed);
    if (hint < n && list_[hint] == me) {
        keyFound = true;
        return hint;
    }
    size_t i = lowerBound(me->time);
    keyFound = i < n && list_[i]->time == me->time;
    if (!keyFound) return NOT_FOUND;
    for (; i < n && list_[i]->time == me->time; ++i)
        if (list_[i] == me) return i;
    return NOT_FOUND;
}

const KivEvent* KivData::first() const {
    return list_.empty() ? nullptr : list_.front();
}

const KivEvent* KivData::last() const {
    return list_.empty() ? nullptr : list_.back();
}

const KivEvent* KivData::next(const KivEvent* me) const {
    if (!me) return nullptr;
    bool keyFound = false;
    size_t i = locate(me, keyFound);
    if (!keyFound) {
        dprintf("ERROR: unable to find me time %02.8f", me->time);
        return nullptr;
    }
    if (i == NOT_FOUND || i + 1 >= list_.size()) return nullptr;
    const KivEvent* result = list_[i + 1];
    if (result == me) {
        dprintf("ERROR: duplicate me in KivData");
        return nullptr;
    }
    hint_.store(i + 1, std::memory_order_relaxed);
    return result;
}

const KivEvent* KivData::prev(const KivEvent* me) const {
    if (!me) return nullptr;
    bool keyFound = false;
    size_t i = locate(me, keyFound);
    if (!keyFound || i == NOT_FOUND) {
        dprintf("ERROR: unable to find me time %02.8f", me->time);
        return nullptr;
    }
    if (i == 0) return nullptr;
    hint_.store(i - 1, std::memory_order_relaxed);
    return list_[i - 1];
}

const KivEvent* KivData::nextNoteOn(const KivEvent* me) const {
    const KivEvent* event = next(me);
    while (event && !event->isNoteOn())
        event = next(event);
    return event;
}

const KivEvent* KivData::prevNoteOn(const KivEvent* me) const {
    const KivEvent* event = prev(me);
    while (event && !event->isNoteOn())
        event = prev(event);
    return event;
}

const KivEvent* KivData::firstNoteOn() const {
    const KivEvent* event = first();
    if (event && !event->isNoteOn()) event = nextNoteOn(event);
    return event;
}

double KivData::firstNoteOnTime() const {
    const KivEvent* event = firstNoteOn();
    return event ? event->time : 0.0;
}

// The range queries search: the same events a walk from a cursor reaches, in
// logarithmic time.

const KivEvent* KivData::firstEventInRange(double t1, double t2) const {
    size_t i = lowerBound(t1);
    if (i < list_.size() && !(list_[i]->time > t2)) return list_[i];
    return nullptr;
}

const KivEvent* KivData::firstEventAtOrAfter(double t) const {
    if (list_.empty()) return nullptr;
    if (list_.front()->time > t) return list_.front();
    if (list_.back()->time < t) return nullptr;
    size_t i = lowerBound(t);
    if (i >= list_.size()) {
        dprintf("KivData::firstEventAtOrAfter() ERROR!!!");
        return nullptr;
    }
    return list_[i];
}

const KivEvent* KivData::lastEventInRange(double t1, double t2) const {
    size_t end = upperBound(t2); // events before end have time <= t2
    if (end == 0) return nullptr;
    size_t from = lowerBound(t1);
    if (from >= list_.size()) return nullptr;
    // With nothing in [t1, t2], the first event after t1 is the answer.
    return from < end ? list_[end - 1] : list_[from];
}

const KivEvent* KivData::nearestNoteOn(double t) const {
    if (!current_) return nullptr;
    bool keyFound = false;
    size_t ci = locate(current_, keyFound);
    if (ci == NOT_FOUND) {
        dprintf("ERROR: unable to find me time %02.8f", current_->time);
        return nullptr;
    }
    const KivEvent* before = current_;
    const KivEvent* after = current_;
    if (current_->time > t) {
        // The last note-on at or before t; when there is none, the walk back from
        // current_ ends at the earliest note-on before it.
        size_t j = upperBound(t);
        while (j > 0 && !isNoteOnAt(j - 1))
            --j;
        if (j > 0) {
            before = list_[j - 1];
        } else {
            for (size_t k = 0; k < ci; ++k)
                if (isNoteOnAt(k)) {
                    before = list_[k];
                    break;
                }
        }
    } else if (current_->time < t) {
        size_t j = lowerBound(t);
        while (j < list_.size() && !isNoteOnAt(j))
            ++j;
        if (j < list_.size()) {
            after = list_[j];
        } else {
            for (size_t k = list_.size(); k > ci + 1; --k)
                if (isNoteOnAt(k - 1)) {
                    after = list_[k - 1];
                    break;
                }
        }
    }
    const KivEvent* result = (after->time - t) <= (t - before->time) ? after : before;
    current_ = result;
    return result;
}

void KivData::clear() {
    // Dumps under way read the events; the last song's are written whole.
    dumps_.discard();
    // A pending note-off must not outlive the note-on it points to.
    pendingNoteOff_.clear();
    fileName_.clear();
    parts_.clear();
    observer_.songCleared();
    list_.clear();
    list_.shrink_to_fit();
    pool_.clear();
    songPools_.clear();
    hint_.store(0, std::memory_order_relaxed);
    current_ = nullptr;
    highestPitch_ = 0;
    lowestPitch_ = 127;
    songStart_ = 0.0;
    songEnd_ = 0.0;
    incomplete_ = false;
    incompleteReason_.clear();
    skippedLines_.clear();
    barStarts_.clear();
    beats_.clear();
}

void KivData::takeSong(KivData& loaded) {
    clear();
    parts_ = std::move(loaded.parts_);
    loaded.parts_.clear();
    list_ = std::move(loaded.list_);
    songPools_ = std::move(loaded.songPools_);
    dumps_.takeDeferred(loaded.dumps_);
    hint_.store(0, std::memory_order_relaxed);
    current_ = list_.empty() ? nullptr : list_.front();
    fileName_ = std::move(loaded.fileName_);
    fileType_ = loaded.fileType_;
    timeBase_ = loaded.timeBase_;
    tempo_ = loaded.tempo_;
    highestPitch_ = loaded.highestPitch_;
    lowestPitch_ = loaded.lowestPitch_;
    songStart_ = loaded.songStart_;
    songEnd_ = loaded.songEnd_;
    incomplete_ = loaded.incomplete_;
    incompleteReason_ = std::move(loaded.incompleteReason_);
    skippedLines_ = std::move(loaded.skippedLines_);
    barStarts_ = std::move(loaded.barStarts_);
    beats_ = std::move(loaded.beats_);
    loaded.clear();
}

void KivData::carryValuesTo(KivData& next) const {
    next.timeBase_ = timeBase_;
    next.tempo_ = tempo_;
    next.fileType_ = fileType_;
    next.setDumpDirectory(dumps_.directory());
    next.dumps_.setDeferred(dumps_.isDeferred());
}

void KivData::reset() {
    clear();
    dumps_.reset();
    timeBase_ = TimeBase();
    tempo_ = 0.0;
    legacyRecords_.clear();
    legacySettings_.reset();
    fileType_ = FT_NONE;
}

int KivData::fileTypeOf(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return FT_NONE;
    std::string extension = name.substr(dot);
    std::string lower = extension;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".mid" || lower == ".midi") return FT_MIDI;
    if (lower == ".kivdat") return FT_KIVDAT;
    if (lower == ".kivx") return FT_KIVX;
    dprintf("ERROR: extension is '%s'", extension.c_str());
    return FT_OTHER;
}

void KivData::stripQuotes(std::string& name) {
    while (!name.empty()) {
        if (name.front() == '"')
            name.erase(0, 1);
        else if (name.back() == '"')
            name.pop_back();
        else
            break;
    }
}

LoadResult KivData::load(std::string name) {
    clear();
    stripQuotes(name);
    fileType_ = fileTypeOf(name);
    LoadResult result;
    switch (fileType_) {
    case FT_MIDI:
        result = loadMidi(name);
        break;
    case FT_KIVDAT:
        result = loadKivdat(name);
        break;
    case FT_KIVX:
        result = loadKivx(name);
        break;
    default: {
        // fileTypeOf's own line about the extension belongs to the detail too.
        const size_t dot = name.rfind('.');
        result = LoadResult::failed(LoadResult::Kind::UnknownType, "ERROR: KivData::load(%s)",
                                    name.c_str());
        if (dot != std::string::npos)
            result.technical =
                "ERROR: extension is '" + name.substr(dot) + "'\n" + result.technical;
        result.about(name);
        return result;
    }
    }
    const bool ok = result.ok();
    if (ok && incomplete_) result.kind = LoadResult::Kind::Incomplete;
    if (result.kind == LoadResult::Kind::Incomplete && result.cause.empty())
        result.cause = incompleteReason_;
    // A song that failed to load keeps file state 0 and no name, so that a later Save
    // cannot write an empty song over the file.
    if (ok) {
        observer_.fileOpened(fileType_ == FT_KIVX);
    }

    observer_.songSpanKnown(); // the builder set the span
    if (ok) {
        if (::access(name.c_str(), F_OK) == 0 && ::access(name.c_str(), W_OK) != 0)
            observer_.fileReadOnly();
        fileName_ = name;
    }
    // The window title suffix (" -- " name, " [Read-only]" in file states 0 and 5).
    observer_.loadFinished();
    result.about(name);
    return result;
}

LoadResult KivData::loadKivx(const std::string& name) {
    return KivxReader::load(*this, parts_, name);
}

LoadResult KivData::loadMidi(const std::string& name) {
    return SmfReader::load(*this, name);
}

LoadResult KivData::loadMidiData(const uint8_t* data, size_t size) {
    return SmfReader::loadData(*this, data, size);
}

LoadResult KivData::loadKivdat(const std::string& name) {
    return KivdatReader::load(*this, parts_, name);
}

WriteResult KivData::saveKivx() {
    WriteResult written = KivxWriter::save(*this, parts_, fileName_);
    if (!written) return written;
    fileName_ = written.file;
    // The file now holds what was read, and Save no longer replaces the one it came from.
    incomplete_ = false;
    incompleteReason_.clear();
    skippedLines_.clear();
    observer_.songSaved();
    return written;
}

WriteResult KivData::saveKivxAs(const std::string& name) {
    // The new name is kept only once the song is saved under it, so a failed Save As
    // leaves Save pointing at the file the song came from.
    const std::string previous = fileName_;
    fileName_ = name;
    WriteResult written = saveKivx();
    if (!written) fileName_ = previous;
    return written;
}

void KivData::addRealTime(double time, uint8_t status, uint8_t pitch, uint8_t velocity) {
    songStart_ = 0.0;
    uint8_t kind = noteTypeOf(status, velocity);
    uint8_t channel = status & CHANNEL_MASK;
    pitch &= DATA_MASK;
    velocity &= DATA_MASK;
    if ((status & KIND_MASK) != NOTE_ON && (status & KIND_MASK) != NOTE_OFF) return;
    if (kind == NOTE_ON) {
        // The take is built as a read song is: a part for each input channel (the input
        // is its one track), counted, coloured, and the pitch range grown by its notes.
        const size_t partsBefore = parts_.size();
        const int part = parts_.registerEvent(0, channel, true);
        if (parts_.size() != partsBefore) observer_.partAdded();
        highestPitch_ = std::max(highestPitch_, pitch);
        lowestPitch_ = std::min(lowestPitch_, pitch);
        KivEvent* on = pool_.add();
        KivEvent* off = pool_.add();
        for (KivEvent* e : {on, off}) {
            e->time = time;
            e->kivType = KT_NOTE;
            e->channel = channel;
            e->pitch = pitch;
            e->part = part;
        }
        on->noteType = NOTE_ON;
        on->velocity = velocity;
        off->noteType = NOTE_OFF;
        off->velocity = 0;
        on->other = off;
        off->other = on;
        if (!insert(on)) return;
        pendingNoteOff_.push_back(off);
        observer_.noteRecorded(on);
        // A recording with notes is a song the user may want to keep.
        upcall(hooks_.songEdited);
        return;
    }
    if (pendingNoteOff_.empty()) {
        dprintf("ERROR: KivData::addRealTime() pendingNoteOff is empty");
        return;
    }
    auto it = std::find_if(pendingNoteOff_.begin(), pendingNoteOff_.end(),
                           [&](KivEvent* e) { return e->pitch == pitch && e->channel == channel; });
    if (it == pendingNoteOff_.end()) {
        dprintf("ERROR: KivData::addRealTime() unmatched NOTE_OFF");
        return;
    }
    KivEvent* off = *it;
    pendingNoteOff_.erase(it);
    parts_.registerEvent(0, channel, false);
    insert(off);
    observer_.noteRecorded(off);
}

void KivData::endHeldNotes(double time) {
    for (KivEvent* off : pendingNoteOff_) {
        parts_.registerEvent(0, off->channel, false);
        off->time = std::max(time, off->other->time);
        if (insert(off)) observer_.noteRecorded(off);
    }
    pendingNoteOff_.clear();
    if (list_.empty()) return;
    // The note-to-note moves search from a cursor that a load sets.
    if (!current_) current_ = list_.front();
    songEnd_ = std::max(songEnd_, list_.back()->time);
    observer_.songSpanKnown(); // a song like any other from now on
}

bool KivData::isHeld(const KivEvent* noteOn) const {
    // A handful of keys at most: no index needed.
    return noteOn && noteOn->other &&
           std::find(pendingNoteOff_.begin(), pendingNoteOff_.end(), noteOn->other) !=
               pendingNoteOff_.end();
}

void KivData::updatePendingNoteOffs(double time) {
    // A held key sounds at time: its note ends just after it, as a note of a read song
    // that is playing does, so whatever asks whether a note sounds then (start < t < end)
    // counts it.
    const double heldEnd = std::nextafter(time, std::numeric_limits<double>::infinity());
    for (KivEvent* e : pendingNoteOff_)
        e->time = heldEnd;
    songEnd_ = time;
}
