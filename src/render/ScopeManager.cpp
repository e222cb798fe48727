#include "render/ScopeManager.h"

#include <algorithm>
#include <cmath>

#include "core/Hook.h"
#include "core/Log.h"
#include "midi/ModeManager.h"
#include "render/ViewHooks.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

namespace {

bool isLivePlay(const ModeManager& modes) {
    const ModeManager::Mode mode = modes.get();
    return mode == ModeManager::LIVEPLAY || mode == ModeManager::LIVEPLAYPAUSE;
}

} // namespace

void ScopeManager::reset() {
    maxPitch_ = 127;
    minPitch_ = 0;
    scopeDuration_ = 0.0;
    scopeStartTime_ = 0.0;
    scopeEndTime_ = 0.0;
    scopeMidTime_ = 0.0;
    songStartTime_ = 0.0;
    songEndTime_ = 0.0;
    lastAppended_ = nullptr;
    list_.clear();
    index_.clear();
    queued_.clear();
    forgetEdges();
}

// ---- the list ----

// Only note-ons enter the list, each once.
bool ScopeManager::admits(const KivEvent* noteOn) const {
    if (!noteOn || !noteOn->isNoteOn()) return false;
    if (index_.count(noteOn)) {
        dprintf("ERROR: ScopeManager::insert() duplicate (%p, size %d)",
                static_cast<const void*>(noteOn), size() + static_cast<int>(queued_.size()));
        return false;
    }
    return true;
}

void ScopeManager::insert(const KivEvent* noteOn) {
    if (!admits(noteOn)) return;
    // Notes arrive in time order at the end (forward walks, live play), so the place is
    // searched from the back; ties go after the notes already there.
    auto pos = list_.end();
    while (pos != list_.begin() && (*std::prev(pos))->time > noteOn->time)
        --pos;
    index_.emplace(noteOn, list_.insert(pos, noteOn));
}

// A backward walk meets notes in descending order of their ends, not of their starts;
// they are gathered and merged in one pass when the walk ends. The result is the order
// inserting them one by one would give.
void ScopeManager::queue(const KivEvent* noteOn) {
    if (!admits(noteOn)) return;
    index_.emplace(noteOn, list_.end()); // placeholder until the merge
    queued_.push_back(noteOn);
}

void ScopeManager::flushQueued() {
    if (queued_.empty()) return;
    std::stable_sort(queued_.begin(), queued_.end(),
                     [](const KivEvent* a, const KivEvent* b) { return a->time < b->time; });
    // Every queued note starts before the old scope start, so the merge passes only the
    // notes that were sounding there.
    auto pos = list_.begin();
    for (const KivEvent* noteOn : queued_) {
        while (pos != list_.end() && (*pos)->time <= noteOn->time)
            ++pos;
        index_[noteOn] = list_.insert(pos, noteOn);
    }
    queued_.clear();
}

void ScopeManager::extract(const KivEvent* noteOn) {
    auto found = index_.find(noteOn);
    if (found == index_.end()) return;
    list_.erase(found->second);
    index_.erase(found);
}

const KivEvent* ScopeManager::firstInScope() const {
    return list_.empty() ? nullptr : list_.front();
}

const KivEvent* ScopeManager::nextInScope(const KivEvent* event) const {
    if (!event) return nullptr;
    auto found = index_.find(event);
    if (found == index_.end()) return nullptr;
    auto next = std::next(found->second);
    return next == list_.end() ? nullptr : *next;
}

bool ScopeManager::isSoundingAt(const KivEvent* noteOn, double t) {
    if (!noteOn || !noteOn->other) return false;
    return noteOn->time < t && t < noteOn->other->time;
}

// ---- store positions at the edges ----

void ScopeManager::forgetEdges() {
    startIndex_ = 0;
    endIndex_ = 0;
    startKnown_ = false;
    endKnown_ = false;
}

// The position of the first store event for which inside() holds, inside() being false
// before some point of the store and true from there on. A known position is only
// stepped over the events by which it is off; walks then go by position, without a
// search per event, so their cost does not grow with the song.
template <typename Inside>
static size_t seekPosition(const KivData& song, size_t hint, bool known, Inside inside) {
    const size_t n = song.size();
    if (!known || hint > n) {
        size_t lo = 0, hi = n;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (inside(song.at(mid)))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }
    size_t i = hint;
    while (i > 0 && inside(song.at(i - 1)))
        --i;
    while (i < n && !inside(song.at(i)))
        ++i;
    return i;
}

size_t ScopeManager::startPosition() {
    const double t = scopeStartTime_;
    startIndex_ = seekPosition(kivData_, startIndex_, startKnown_,
                               [t](const KivEvent* e) { return e->time >= t; });
    startKnown_ = true;
    return startIndex_;
}

size_t ScopeManager::endPosition() {
    const double t = scopeEndTime_;
    endIndex_ = seekPosition(kivData_, endIndex_, endKnown_,
                             [t](const KivEvent* e) { return e->time > t; });
    endKnown_ = true;
    return endIndex_;
}

// ---- the four edge walks ----

void ScopeManager::extendStart(double newStart) {
    if (kivData_.size() == 0) return;
    size_t i = startPosition();
    while (i > 0 && kivData_.at(i - 1)->time >= newStart) {
        const KivEvent* e = kivData_.at(--i);
        if (e->isNoteOff()) queue(e->other);
    }
    flushQueued();
    scopeStartTime_ = newStart;
    startIndex_ = i;
}

void ScopeManager::trimStart(double newStart) {
    const size_t n = kivData_.size();
    size_t i = startPosition();
    for (; i < n && kivData_.at(i)->time < newStart; ++i) {
        const KivEvent* e = kivData_.at(i);
        if (e->isNoteOff()) extract(e->other);
    }
    scopeStartTime_ = newStart;
    startIndex_ = i;
}

void ScopeManager::trimEnd(double newEnd) {
    size_t i = endPosition();
    while (i > 0 && kivData_.at(i - 1)->time > newEnd) {
        const KivEvent* e = kivData_.at(--i);
        if (e->isNoteOn()) extract(e);
    }
    scopeEndTime_ = newEnd;
    endIndex_ = i;
}

void ScopeManager::extendEnd(double newEnd) {
    const size_t n = kivData_.size();
    size_t i = endPosition();
    for (; i < n && kivData_.at(i)->time <= newEnd; ++i) {
        const KivEvent* e = kivData_.at(i);
        if (e->isNoteOn()) insert(e);
    }
    scopeEndTime_ = newEnd;
    endIndex_ = i;
}

// ---- moving the scope ----

void ScopeManager::reportPosition(double t) {
    if (!tellsWindow_) return;
    const double songSpan = songEndTime_ - songStartTime_;
    const double fraction = songSpan == 0.0 ? 0.0 : (t - songStartTime_) / songSpan;
    upcall(hooks_.scopeMoved, fraction);
}

void ScopeManager::setStaticScope() {
    if (kivData_.size() == 0) return;
    const double t0 = kivData_.firstNoteOnTime();
    const double span = kivData_.getSongEnd() - t0;
    // A song of span 0 still gets the smallest scope, so nothing downstream divides by a
    // zero span.
    scopeMidTime_ = t0;
    double half = scopeDuration_ == 0.0 ? DEFAULT_SPAN / 2.0 : scopeDuration_ / 2.0;
    if (!(half < span)) half = span;
    if (half < MIN_HALF_WIDTH) half = MIN_HALF_WIDTH;
    scopeStartTime_ = t0 - half;
    scopeEndTime_ = t0 + half;

    list_.clear();
    index_.clear();
    lastAppended_ = nullptr;
    const size_t n = kivData_.size();
    startKnown_ = false;
    size_t i = 0;
    for (; i < n && kivData_.at(i)->time <= scopeEndTime_; ++i) {
        const KivEvent* e = kivData_.at(i);
        if (!startKnown_ && e->time >= scopeStartTime_) {
            startIndex_ = i;
            startKnown_ = true;
        }
        if (e->isNoteOn()) insert(e);
    }
    if (!startKnown_) {
        startIndex_ = i;
        startKnown_ = true;
    }
    endIndex_ = i;
    endKnown_ = true;

    maxPitch_ = kivData_.getHighestPitch();
    minPitch_ = kivData_.getLowestPitch();
    if (maxPitch_ == minPitch_) {
        // One pitch: open the range a step each way so it never collapses to zero.
        if (maxPitch_ < 127) ++maxPitch_;
        if (minPitch_ > 0) --minPitch_;
    }
    songStartTime_ = kivData_.first()->time;
    songEndTime_ = kivData_.last()->time;
    reportPosition(scopeMidTime_);
}

void ScopeManager::setMidTime(double t) {
    if (std::isnan(t)) return; // would leave every edge comparison false for good
    if (t >= kivData_.getSongEnd()) t = kivData_.getSongEnd();
    if (kivData_.getSongStart() >= t) t = kivData_.getSongStart();

    const double half = 0.5 * scopeSpan();
    const double newStart = t - half;
    const double newEnd = t + half;
    scopeMidTime_ = t;
    // Each walk starts from the edges the walks before it left, so even a jump by more
    // than a whole span ends with exactly the overlapping notes.
    if (newStart < scopeStartTime_) extendStart(newStart);
    if (newEnd > scopeEndTime_) extendEnd(newEnd);
    if (newStart > scopeStartTime_) trimStart(newStart);
    if (newEnd < scopeEndTime_) trimEnd(newEnd);

    reportPosition(t);
    if (tellsWindow_) upcall(hooks_.redraw);
}

void ScopeManager::setDynamicScope(double t) {
    if (!std::isfinite(t)) return;
    forgetEdges(); // the store grows under the dynamic scope
    // 0 stands for the default; it is taken before the edges are set, so the first frame
    // of live play already has a span.
    if (scopeDuration_ == 0.0) scopeDuration_ = DEFAULT_SPAN / 2.0;
    scopeMidTime_ = t;
    scopeStartTime_ = t - scopeDuration_;
    scopeEndTime_ = t + scopeDuration_;

    if (kivData_.size() == 0) {
        maxPitch_ = 72;
        minPitch_ = 48;
        lastAppended_ = nullptr;
        return;
    }

    for (auto it = list_.begin(); it != list_.end(); ++it) {
        const KivEvent* off = (*it)->other;
        if (off && off->time < scopeStartTime_) {
            index_.erase(*it);
            list_.erase(it);
            break;
        }
    }

    if (!lastAppended_) {
        const KivEvent* first = kivData_.firstNoteOn();
        if (!first) {
            dprintf("ERROR: ScopeManager::setDynamicScope() kivData size=%d, but no Note Ons",
                    static_cast<int>(kivData_.size()));
            return;
        }
        insert(first);
        lastAppended_ = first;
    }
    for (const KivEvent* n = kivData_.nextNoteOn(lastAppended_); n; n = kivData_.nextNoteOn(n)) {
        insert(n);
        lastAppended_ = n;
    }

    for (const KivEvent* n : list_) {
        if (n->pitch > maxPitch_)
            maxPitch_ = n->pitch;
        else if (n->pitch < minPitch_)
            minPitch_ = n->pitch;
    }
}

// ---- queries ----

const KivEvent* ScopeManager::firstEventAtOrAfterTime(double t) {
    if (t < scopeStartTime_) {
        dprintf("ScopeManager::firstEventAtOrAfterTime() time is before scope");
        return nullptr;
    }
    // Walks the store itself from the scope's edge: starting from the first note in
    // scope would pass over the program changes and controllers before a later note.
    const size_t n = kivData_.size();
    size_t i = t <= scopeEndTime_ ? startPosition() : endPosition();
    while (i < n && kivData_.at(i)->time < t)
        ++i;
    return i < n ? kivData_.at(i) : nullptr;
}

NoteHit ScopeManager::nearestNote(double x, double y, double pitchTop, double yTop,
                                  double pitchBottom, double yBottom) const {
    NoteHit hit;
    const double span = scopeSpan();
    if (!(span > 0.0) || pitchTop == pitchBottom) return hit;
    const double tq = x * span + scopeStartTime_;
    const double pitchStep = (yBottom - yTop) / (pitchTop - pitchBottom);
    const double half = 0.5 * pitchStep;
    const double extra = (viewManager_.noteHeight() - 1.0) * half;

    for (const KivEvent* note : list_) {
        if (!note->other) continue;
        const double from = std::max(note->time, scopeStartTime_);
        const double to = std::min(note->other->time, scopeEndTime_);
        double xn = x;
        if (tq < from)
            xn = (from - scopeStartTime_) / span;
        else if (tq > to)
            xn = (to - scopeStartTime_) / span;
        const double yn0 =
            yBottom + (yTop - yBottom) * (note->pitch - pitchBottom) / (pitchTop - pitchBottom);
        const double a = yn0 - half - extra;
        const double b = yn0 + half + extra;
        const double yn = std::clamp(y, std::min(a, b), std::max(a, b));
        const double d = std::sqrt((xn - x) * (xn - x) + (yn - y) * (yn - y));
        if (d < hit.distance) // strictly: on a tie the earlier note stays
            hit = NoteHit{note, isSoundingAt(note, scopeMidTime_), xn, yn, d};
    }
    return hit;
}

// ---- navigation ----

void ScopeManager::gotoStart() {
    setMidTime(songStartTime_);
}

void ScopeManager::gotoEnd() {
    setMidTime(songEndTime_);
}

void ScopeManager::pageBack() {
    setMidTime(scopeMidTime_ - 0.5 * scopeSpan());
}

void ScopeManager::pageForward() {
    setMidTime(scopeMidTime_ + 0.5 * scopeSpan());
}

void ScopeManager::gotoFraction(double f) {
    setMidTime(songStartTime_ + f * (songEndTime_ - songStartTime_));
}

void ScopeManager::gotoScopeFraction(int32_t num, int32_t den) {
    if (den == 0) return;
    setMidTime(scopeStartTime_ + scopeSpan() * num / den);
}

void ScopeManager::gotoNextNote() {
    const KivEvent* n = kivData_.nearestNoteOn(scopeMidTime_);
    while (n && n->time < scopeMidTime_)
        n = kivData_.nextNoteOn(n);
    while (n && n->time == scopeMidTime_)
        n = kivData_.nextNoteOn(n);
    // The store's nearest-note cursor may rest on an event of another kind.
    if (n && !n->isNoteOn()) n = kivData_.nextNoteOn(n);
    if (n) setMidTime(n->time);
}

void ScopeManager::gotoPreviousNote() {
    const KivEvent* n = kivData_.nearestNoteOn(scopeMidTime_);
    while (n && n->time > scopeMidTime_)
        n = kivData_.prevNoteOn(n);
    while (n && n->time == scopeMidTime_)
        n = kivData_.prevNoteOn(n);
    if (n && !n->isNoteOn()) n = kivData_.prevNoteOn(n);
    if (n) setMidTime(n->time);
}

void ScopeManager::zoomIn() {
    if (isLivePlay(modeManager_)) {
        // The next setDynamicScope applies it. Never narrower than the smallest static
        // scope, so the span stays above zero.
        const double newDuration = std::max(scopeDuration_ / ZOOM_FACTOR, MIN_HALF_WIDTH);
        if (newDuration < scopeDuration_) scopeDuration_ = newDuration;
        return;
    }
    if (size() < ZOOM_IN_MIN_NOTES) return;
    const double half = scopeMidTime_ - scopeStartTime_;
    const double newHalf = std::max(half / ZOOM_FACTOR, MIN_HALF_WIDTH);
    if (!(newHalf < half)) return;
    trimStart(scopeMidTime_ - newHalf);
    trimEnd(scopeMidTime_ + newHalf);
    setMidTime(scopeMidTime_);
}

void ScopeManager::zoomOut() {
    if (isLivePlay(modeManager_)) {
        scopeDuration_ *= ZOOM_FACTOR;
        return;
    }
    const double newHalf = (scopeMidTime_ - scopeStartTime_) * ZOOM_FACTOR;
    extendStart(scopeMidTime_ - newHalf);
    extendEnd(scopeMidTime_ + newHalf);
    setMidTime(scopeMidTime_);
}
