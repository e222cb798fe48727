// The store: insertion, ordering and navigation.
#include "song/KivData.h"
#include "song/SongObserver.h"

#include "core/Log.h"
#include "core/Upcalls.h"
#include "song/PartManager.h"

#include <algorithm>
#include <cmath>

bool KivData::insert(KivEvent* event) {
    if (std::isnan(event->time)) {
        dprintf("ERROR: KivData::insert() event time is not a number");
        return false;
    }
    // Appending in time order keeps list_ ordered; anything else is merged in at the
    // next read, so a reader that stores events out of order costs n log n, not n^2.
    bool inOrder =
        sortedCount_ == list_.size() && (list_.empty() || !(event->time < list_.back()->time));
    list_.push_back(event);
    if (inOrder) sortedCount_ = list_.size();
    return true;
}

void KivData::sortUnsorted() {
    auto byTime = [](const KivEvent* a, const KivEvent* b) { return a->time < b->time; };
    auto middle = list_.begin() + std::ptrdiff_t(sortedCount_);
    // Both steps are stable: equal times stay in insertion order.
    std::stable_sort(middle, list_.end(), byTime);
    std::inplace_merge(list_.begin(), middle, list_.end(), byTime);
    sortedCount_ = list_.size();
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

size_t KivData::locate(const KivEvent* me, bool& keyFound) {
    ensureSorted();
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

KivEvent* KivData::first() {
    ensureSorted();
    return list_.empty() ? nullptr : list_.front();
}

KivEvent* KivData::last() {
    ensureSorted();
    return list_.empty() ? nullptr : list_.back();
}

KivEvent* KivData::next(const KivEvent* me) {
    if (!me) return nullptr;
    bool keyFound = false;
    size_t i = locate(me, keyFound);
    if (!keyFound) {
        dprintf("ERROR: unable to find me time %02.8f", me->time);
        return nullptr;
    }
    if (i == NOT_FOUND || i + 1 >= list_.size()) return nullptr;
    KivEvent* result = list_[i + 1];
    if (result == me) {
        dprintf("ERROR: duplicate me in KivData");
        return nullptr;
    }
    hint_.store(i + 1, std::memory_order_relaxed);
    return result;
}

KivEvent* KivData::prev(const KivEvent* me) {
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

KivEvent* KivData::nextNoteOn(const KivEvent* me) {
    KivEvent* event = next(me);
    while (event && !event->isNoteOn())
        event = next(event);
    return event;
}

KivEvent* KivData::prevNoteOn(const KivEvent* me) {
    KivEvent* event = prev(me);
    while (event && !event->isNoteOn())
        event = prev(event);
    return event;
}

KivEvent* KivData::firstNoteOn() {
    KivEvent* event = first();
    if (event && !event->isNoteOn()) event = nextNoteOn(event);
    return event;
}

double KivData::firstNoteOnTime() {
    KivEvent* event = firstNoteOn();
    return event ? event->time : 0.0;
}

// The cursors of the range queries are kept as the store's interface has them, but
// the answers come from a binary search: the same events, in logarithmic time
// whatever the cursor holds.

KivEvent* KivData::firstEventInRange(double t1, double t2) {
    ensureSorted();
    size_t i = lowerBound(t1);
    KivEvent* result = nullptr;
    if (i < list_.size() && !(list_[i]->time > t2)) result = list_[i];
    rangeCursor = result;
    return result;
}

KivEvent* KivData::firstEventAtOrAfter(double t) {
    ensureSorted();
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

KivEvent* KivData::lastEventInRange(double t1, double t2) {
    ensureSorted();
    size_t end = upperBound(t2); // events before end have time <= t2
    if (end == 0) return nullptr;
    size_t from = lowerBound(t1);
    if (from >= list_.size()) return nullptr;
    // With nothing in [t1, t2], the first event after t1 is the answer.
    KivEvent* result = from < end ? list_[end - 1] : list_[from];
    lastRangeCursor = result;
    return result;
}

KivEvent* KivData::nearestNoteOn(double t) {
    if (!current) return nullptr;
    bool keyFound = false;
    size_t ci = locate(current, keyFound);
    if (ci == NOT_FOUND) {
        dprintf("ERROR: unable to find me time %02.8f", current->time);
        return nullptr;
    }
    KivEvent* before = current;
    KivEvent* after = current;
    if (current->time > t) {
        // The last note-on at or before t; when there is none, the walk back from
        // current ends at the earliest note-on before it.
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
    } else if (current->time < t) {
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
    KivEvent* result = (after->time - t) <= (t - before->time) ? after : before;
    current = result;
    return result;
}

void KivData::clear() {
    // Dumps under way read the events; the last song's are written whole.
    finishDumps();
    pending_ = PendingDumps();
    // A pending note-off must not outlive the note-on it points to.
    pendingNoteOff.clear();
    // Nor the window's note under the pointer.
    fileName.clear();
    parts_.clear();
    observer_.songCleared();
    list_.clear();
    list_.shrink_to_fit();
    sortedCount_ = 0;
    pool_.clear();
    songPools_.clear();
    std::vector<uint32_t>().swap(scratch_);
    hint_.store(0, std::memory_order_relaxed);
    current = nullptr;
    rangeCursor = nullptr;
    lastRangeCursor = nullptr;
    highestPitch = 0;
    lowestPitch = 127;
    songStart = 0.0;
    songEnd = 0.0;
    incomplete_ = false;
    incompleteReason_.clear();
    skippedLines_.clear();
}

void KivData::markIncomplete(const std::string& why) {
    if (!incomplete_) incompleteReason_ = why;
    incomplete_ = true;
}

void KivData::markSkippedLine(size_t line, const std::string& why) {
    markIncomplete(why);
    if (skippedLines_.size() < maxSkippedLines &&
        (skippedLines_.empty() || skippedLines_.back() < line))
        skippedLines_.push_back(line);
}

void KivData::reset() {
    clear();
    deferDumps_ = false;
    pendingNoteOff.clear();
    timeDivisionMethod = 0;
    ticksPerQuarter = 0.0;
    secondsPerQuarter = 0.0;
    secondsPerTick = 0.0;
    tempo = 0.0;
    legacyRecords.clear();
    legacySettings.reset();
    dumpDirectory_.clear();
    fileType_ = FT_NONE;
}
