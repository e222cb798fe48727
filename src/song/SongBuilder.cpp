#include "song/SongBuilder.h"
#include "core/MidiConstants.h"

#include "core/Log.h"
#include "song/KivData.h"
#include "song/MidiEvent.h"
#include "song/PartManager.h"
#include "song/SongDumps.h"
#include "song/SongObserver.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Events of one part and pitch in findNoteEnds, kept by an open-addressing table:
// a song may have any number of parts.
struct KeyState {
    uint64_t key = 0;
    uint32_t lastOn = UINT32_MAX; // latest note-on of the key, to chain the next to it
    uint32_t head = UINT32_MAX;   // oldest note-on still waiting for its note-off
    uint32_t pending = 0;         // note-ons waiting; they follow one another in the chain
    bool used = false;
};

class KeyTable {
public:
    KeyState& find(uint64_t key) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t mask = slots_.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            KeyState& slot = slots_[i];
            if (!slot.used) {
                slot.used = true;
                slot.key = key;
                ++count_;
                return slot;
            }
            if (slot.key == key) return slot;
        }
    }

private:
    static size_t hash(uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return size_t(key);
    }
    void grow() {
        std::vector<KeyState> old = std::move(slots_);
        slots_.assign(old.empty() ? 256 : old.size() * 2, KeyState{});
        count_ = 0;
        for (const KeyState& slot : old)
            if (slot.used) find(slot.key) = slot;
    }

    std::vector<KeyState> slots_;
    size_t count_ = 0;
};

constexpr uint32_t NONE = UINT32_MAX;

// Scratch space for one value per event, not initialised.
template <typename T> std::unique_ptr<T[]> largeArray(size_t n) {
    std::unique_ptr<T[]> array = std::make_unique_for_overwrite<T[]>(n);
    KivEventPool::adviseHugePages(array.get(), n * sizeof(T));
    return array;
}

} // namespace

namespace {

// The head of one ascending run of the reader's events in the tick merge.
struct RunHead {
    uint32_t ticks;
    uint32_t run;
    bool before(const RunHead& other) const {
        return ticks != other.ticks ? ticks < other.ticks : run < other.run;
    }
};

// A binary min-heap of run heads whose top is replaced in place: one sift per event.
class RunHeap {
public:
    void push(RunHead head) {
        heads_.push_back(head);
        for (size_t i = heads_.size() - 1; i > 0;) {
            size_t parent = (i - 1) / 2;
            if (!heads_[i].before(heads_[parent])) break;
            std::swap(heads_[i], heads_[parent]);
            i = parent;
        }
    }
    bool empty() const { return heads_.empty(); }
    const RunHead& top() const { return heads_.front(); }
    void replaceTop(RunHead head) {
        heads_.front() = head;
        siftDown();
    }
    void popTop() {
        heads_.front() = heads_.back();
        heads_.pop_back();
        if (!heads_.empty()) siftDown();
    }

private:
    void siftDown() {
        size_t n = heads_.size();
        for (size_t i = 0;;) {
            size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && heads_[child + 1].before(heads_[child])) ++child;
            if (!heads_[child].before(heads_[i])) break;
            std::swap(heads_[i], heads_[child]);
            i = child;
        }
    }
    std::vector<RunHead> heads_;
};

} // namespace

void SongBuilder::buildSong() {
    fromTicks_ = true;
    KivEventPool& events = events_;
    std::vector<uint32_t>& ticks = ticks_;
    size_t n = events.size();

    // Each track's events come in ascending ticks (unless its tick count wrapped), so
    // the reader's vector is a few ascending runs: merge them, ties going to the
    // earlier run, which is the order of a multimap by ticks filled in vector order.
    std::vector<KivEvent*> tickOrder;
    tickOrder.reserve(n);
    // The list holds pointers, and their size is what is asked for.
    KivEventPool::adviseHugePages(tickOrder.data(),
                                  n * sizeof(KivEvent*)); // NOLINT(bugprone-sizeof-expression)
    {
        // The merge reads the ticks from a compact copy, not from the records.
        if (ticks.size() != n) {
            ticks.resize(n);
            for (size_t i = 0; i < n; ++i)
                ticks[i] = events.at(i)->ticks;
        }
        struct Run {
            size_t next, end;
        };
        std::vector<Run> runs;
        size_t start = 0;
        for (size_t i = 1; i < n; ++i) {
            if (ticks[i] < ticks[i - 1]) {
                runs.push_back(Run{start, i});
                start = i;
            }
        }
        if (n > 0) runs.push_back(Run{start, n});
        uint32_t low = UINT32_MAX, high = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            low = std::min(low, ticks[runs[r].next]);
            high = std::max(high, ticks[runs[r].end - 1]);
        }
        if (runs.size() <= 1) {
            for (size_t i = 0; i < n; ++i)
                tickOrder.push_back(events.at(i));
        } else if (size_t(high - low) < n) {
            // Many events over few ticks (a dense song): a counting sort, stable in
            // vector order, is cheaper than merging event by event.
            std::vector<uint32_t> slot(size_t(high - low) + 2, 0);
            for (size_t i = 0; i < n; ++i)
                ++slot[ticks[i] - low + 1];
            for (size_t t = 1; t < slot.size(); ++t)
                slot[t] += slot[t - 1];
            tickOrder.resize(n);
            for (size_t i = 0; i < n; ++i)
                tickOrder[slot[ticks[i] - low]++] = events.at(i);
        } else {
            RunHeap heap;
            for (size_t r = 0; r < runs.size(); ++r)
                heap.push(RunHead{ticks[runs[r].next], uint32_t(r)});
            while (!heap.empty()) {
                uint32_t r = heap.top().run;
                Run& run = runs[r];
                tickOrder.push_back(events.at(run.next++));
                if (run.next < run.end)
                    heap.replaceTop(RunHead{ticks[run.next], r});
                else
                    heap.popTop();
            }
        }
    }

    scratch_ = std::move(ticks);

    const double startSecondsPerTick = timeBase_.secondsPerTick;
    TickSpan span;
    bool rising = deriveTrueTimings(tickOrder, span);
    mapBars(span, startSecondsPerTick);
    // When the store is empty and the times rise, the store's list will be the tick
    // order itself, and the tick map and the list can be dumped together below.
    bool dumpTogether = rising && song_.size() == 0 && !dumps_.directory().empty();
    if (!dumpTogether) dumps_.dumpTickMap(tickOrder);

    // Times rise with ticks unless a tempo was negative; a time that is not a number
    // cannot be ordered and is left out.
    if (!rising) {
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            if (std::isnan(tickOrder[i]->time)) continue;
            tickOrder[kept++] = tickOrder[i];
        }
        if (kept < n) {
            dprintf("ERROR: KivData::buildSong() %u events have no time", unsigned(n - kept));
            tickOrder.resize(kept);
        }
    }
    list_ = std::move(tickOrder);
    sorted_ = rising;
    if (!sorted_) {
        std::stable_sort(list_.begin(), list_.end(),
                         [](const KivEvent* x, const KivEvent* y) { return x->time < y->time; });
        sorted_ = true;
    }
    if (dumpTogether && dumps_.defers())
        dumps_.deferListAndTickMap();
    else if (dumpTogether)
        dumps_.dumpListAndTickMap(list_);
    else
        dumps_.dumpList(list_);

    finishSong(PartColours::Assign);
}

bool SongBuilder::deriveTrueTimings(const std::vector<KivEvent*>& tickOrder, TickSpan& span) {
    double elapsed = 0.0;
    uint32_t previous = 0;
    bool rising = true;
    for (KivEvent* event : tickOrder) {
        uint32_t delta = event->ticks - previous;
        previous = event->ticks;
        span.lastTick = std::max(span.lastTick, double(event->ticks));
        double before = elapsed;
        elapsed += double(delta) * timeBase_.secondsPerTick;
        if (!(elapsed >= before)) rising = false; // also when not a number
        event->time = elapsed;
        if (event->kivType == KT_TEMPO) {
            span.tempos.push_back(event);
            if (timeBase_.timeDivisionMethod == 2) {
                timeBase_.secondsPerQuarter = event->usecs / 1e6;
                timeBase_.secondsPerTick = timeBase_.secondsPerQuarter / timeBase_.ticksPerQuarter;
            } else {
                dprintf("ERROR: Song::deriveTrueTimings() tempo change for non-beat-oriented time "
                        "division method (%d)\n",
                        timeBase_.timeDivisionMethod);
            }
        }
    }
    return rising;
}

void SongBuilder::mapBars(const TickSpan& span, double secondsPerTick) {
    // Frame-based ticks have no quarter notes to count bars in.
    if (timeBase_.timeDivisionMethod != 2) return;
    const double ticksPerQuarter = timeBase_.ticksPerQuarter;

    // The tempo in force from each tempo change on, as deriveTrueTimings applied it.
    struct Tempo {
        double ticks, time, secondsPerTick;
    };
    std::vector<Tempo> tempos{{0.0, 0.0, secondsPerTick}};
    for (const KivEvent* event : span.tempos)
        if (std::isfinite(event->time))
            tempos.push_back(
                {double(event->ticks), event->time, event->usecs / 1e6 / ticksPerQuarter});
    size_t tempo = 0;
    // Beats come in rising ticks, so the tempo they fall in only moves forward.
    auto secondsAt = [&](double ticks) {
        while (tempo + 1 < tempos.size() && tempos[tempo + 1].ticks <= ticks)
            ++tempo;
        const Tempo& t = tempos[tempo];
        return t.time + (ticks - t.ticks) * t.secondsPerTick;
    };

    // A song without time signatures is numbered in seconds, but still has beats: MIDI
    // counts it in 4/4.
    const bool hasSignatures = !timeSignatures_.empty();
    std::stable_sort(
        timeSignatures_.begin(), timeSignatures_.end(),
        [](const TimeSignature& a, const TimeSignature& b) { return a.ticks < b.ticks; });
    // Before the first time signature, bars are of four quarter notes.
    if (timeSignatures_.empty() || timeSignatures_.front().ticks > 0)
        timeSignatures_.insert(timeSignatures_.begin(), TimeSignature{0, 4, 2});
    const double lastTick = span.lastTick;
    bool full = false;
    for (size_t i = 0; i < timeSignatures_.size() && !full; ++i) {
        const TimeSignature& signature = timeSignatures_[i];
        const double start = signature.ticks;
        const bool last = i + 1 == timeSignatures_.size();
        const double end = last ? std::max(lastTick, start) : timeSignatures_[i + 1].ticks;
        // A later signature at the same tick replaces this one.
        if (!last && end == start) continue;
        const double beatTicks = ticksPerQuarter * 4.0 / double(1u << signature.power);
        // Counted from the start, so that no rounding adds up.
        for (double k = 0; !full; ++k) {
            const double bar = start + k * signature.numerator * beatTicks;
            if (k > 0 && bar >= end) break;
            if (hasSignatures) barStarts_.push_back(secondsAt(bar));
            for (int b = 0; b < signature.numerator && beats_.size() < KivData::maxBeats; ++b) {
                const double ticks = bar + b * beatTicks;
                if ((k > 0 || b > 0) && ticks >= end) break;
                beats_.push_back({secondsAt(ticks), b == 0});
            }
            full = hasSignatures ? barStarts_.size() >= KivData::maxBars
                                 : beats_.size() >= KivData::maxBeats;
        }
    }
    if (barStarts_.size() >= KivData::maxBars)
        dprintf("WARNING: SongBuilder::mapBars() kept the first %u bars",
                unsigned(KivData::maxBars));
}

void SongBuilder::findNoteEnds() {
    size_t n = list_.size();
    size_t partCount = parts_.size();

    // Pairing, first in first out per part and pitch, in one pass: each note-off takes
    // the oldest waiting note-on of its part and pitch. This is the pairing that
    // scanning forward from every note-on to the first free note-off gives, in time
    // proportional to the song.
    //
    // nextOn and match are written for every note-on as it is met, and read for
    // note-ons only.
    // The next note-on of the same part and pitch; in the tick keys' space when the
    // song build left it.
    std::unique_ptr<uint32_t[]> ownNextOn;
    if (scratch_.size() < n) ownNextOn = largeArray<uint32_t>(n);
    uint32_t* nextOn = ownNextOn ? ownNextOn.get() : scratch_.data();
    auto match = largeArray<uint32_t>(n); // position of the note-off
    auto report = largeArray<uint8_t>(n); // what each event has to say
    std::fill_n(report.get(), n, uint8_t(0));
    enum : uint8_t { BAD_PART = 1, REPEAT = 2, UNPAIRED_OFF = 4, OTHER_STATUS = 8 };
    bool anyReport = false;
    size_t unpaired = 0; // note-ons still waiting, notes of another status
    {
        // The usual parts and pitches by index; anything else by hash.
        std::vector<KeyState> dense(partCount <= 128 ? partCount * 256 : 0);
        KeyTable sparse;
        for (size_t i = 0; i < n; ++i) {
            KivEvent* event = list_[i];
            bool badPart = uint32_t(event->part) >= partCount;
            if (badPart) {
                report[i] |= BAD_PART;
                anyReport = true;
            }
            if (!event->isNote() || event->other) continue; // paired before: kept
            bool on = event->noteType == NOTE_ON;
            if (!on && event->noteType != NOTE_OFF) {
                report[i] |= OTHER_STATUS;
                anyReport = true;
                ++unpaired;
                continue;
            }
            size_t slot = size_t(uint32_t(event->part)) * 256 + event->pitch;
            KeyState& state =
                !badPart && slot < dense.size()
                    ? dense[slot]
                    : sparse.find(uint64_t(uint32_t(event->part)) << 8 | event->pitch);
            if (on) {
                nextOn[i] = NONE;
                match[i] = NONE;
                if (state.lastOn != NONE) nextOn[state.lastOn] = uint32_t(i);
                if (state.pending++ > 0) {
                    // The waiting note-ons end with the previous one, and each meets
                    // this one before its note-off. Each was marked when the note-on
                    // after it came, so marking the last one marks them all.
                    report[state.lastOn] |= REPEAT;
                    anyReport = true;
                } else {
                    state.head = uint32_t(i);
                }
                state.lastOn = uint32_t(i);
                ++unpaired;
            } else if (state.pending > 0) {
                KivEvent* start = list_[state.head];
                start->other = event;
                event->other = start;
                match[state.head] = uint32_t(i);
                // The waiting note-ons are consecutive in the chain.
                state.head = --state.pending > 0 ? nextOn[state.head] : NONE;
                --unpaired;
            } else {
                report[i] |= UNPAIRED_OFF;
                anyReport = true;
            }
        }
    }
    if (!anyReport && unpaired == 0) return;

    // The messages, in the order a scan from every event in store order gives them.
    // A note-on meets every later note-on of its part and pitch before its note-off;
    // those lines grow with the square of a run of overlapping notes, and the log
    // keeps no more than a pool's worth between two refills anyway.
    int repeatedLines = Log::POOL_SIZE;
    for (size_t i = 0; anyReport && i < n; ++i) {
        uint8_t what = report[i];
        if (!what) continue;
        KivEvent* start = list_[i];
        if (what & BAD_PART) {
            dprintf("ERROR: KivData::findNoteEnds start->part %d, partManager.size %d", start->part,
                    int(partCount));
            dprintf("start:%p ->time:%f ->type:%d", static_cast<void*>(start), start->time,
                    start->kivType);
        }
        if (what & REPEAT) {
            uint32_t end = match[i] == NONE ? uint32_t(n) : match[i];
            for (uint32_t j = nextOn[i]; j != NONE && j < end && repeatedLines > 0;
                 j = nextOn[j], --repeatedLines) {
                const KivEvent* e = list_[j];
                dprintf("ERROR: two NOTE_ONs in a row, channel %d, part %d, pitch %d, ticks "
                        "%d:%d)!!!",
                        e->channel, e->part, e->pitch, int(start->ticks), int(e->ticks));
            }
        }
        if (what & UNPAIRED_OFF) {
            dprintf("ERROR: KivData::findNoteEnds() unpaired note off");
            dumps_.noteDying(start);
            start->kivType = KT_DEAD;
            start->noteType = 0;
        }
        if (what & OTHER_STATUS) dprintf("ERROR: Song::findNoteEnds() LOGIC ERROR 2\n");
    }

    for (size_t i = 0; unpaired > 0 && i < n; ++i) {
        KivEvent* event = list_[i];
        if (event->isNote() && !event->other) {
            dprintf("NUKING one-ended note");
            dumps_.noteDying(event);
            event->kivType = KT_DEAD;
            event->noteType = 0;
        }
    }
}

SongBuilder::SongBuilder(KivData& song)
    : song_(song), parts_(song.parts_), dumps_(song.dumps_), timeBase_(song.timeBase_) {}

SongSettings& SongBuilder::settings() {
    return song_.settings_;
}

LegacySettings& SongBuilder::legacySettings() {
    return song_.legacySettings_;
}

void SongBuilder::setLegacyRecords(std::vector<KivEV>&& records) {
    song_.legacyRecords_ = std::move(records);
}

const std::vector<KivEV>& SongBuilder::legacyRecords() const {
    return song_.legacyRecords_;
}

void SongBuilder::markIncomplete(const std::string& why) {
    if (!incomplete_) incompleteReason_ = why;
    incomplete_ = true;
}

void SongBuilder::markSkippedLine(size_t line, const std::string& why) {
    markIncomplete(why);
    if (skippedLines_.size() < KivData::maxSkippedLines &&
        (skippedLines_.empty() || skippedLines_.back() < line))
        skippedLines_.push_back(line);
}

void SongBuilder::expectEvents(size_t count) {
    ticks_.reserve(count);
    KivEventPool::adviseHugePages(ticks_.data(), ticks_.capacity() * sizeof(uint32_t));
}

void SongBuilder::addMidiEvent(uint32_t track, uint32_t ticks, uint8_t kivType,
                               const MidiEvent& event, int32_t value) {
    KivEvent* record = events_.add();
    record->usecs = value;
    record->ticks = ticks;
    record->kivType = kivType;
    record->channel = event.status & CHANNEL_MASK;
    record->pitch = event.data1;
    record->velocity = kivType == KT_TEMPO ? 0 : event.data2;
    record->noteType = noteTypeOf(event.status, event.data2);
    record->part = parts_.registerEvent(track, record->channel, record->noteType == NOTE_ON);
    if (kivType == KT_CHANNEL && (event.status & KIND_MASK) == PROGRAM_CHANGE)
        parts_.noteProgram(static_cast<size_t>(record->part), event.data1 & DATA_MASK);
    if (record->isNoteOn()) {
        if (record->pitch > highestPitch_) highestPitch_ = record->pitch;
        if (record->pitch < lowestPitch_) lowestPitch_ = record->pitch;
    }
    ticks_.push_back(ticks);
}

void SongBuilder::addTimeSignature(uint32_t ticks, uint8_t numerator, uint8_t power) {
    timeSignatures_.push_back({ticks, numerator, power});
}

void SongBuilder::dumpEventVector(const char* name) {
    // The store keeps the events as the next of its pools.
    if (dumps_.defers())
        dumps_.deferEventVector(song_.songPools_.size());
    else
        dumps_.dumpEventVector(events_, name);
}

bool SongBuilder::insert(KivEvent* event) {
    if (std::isnan(event->time)) {
        dprintf("ERROR: SongBuilder::insert() event time is not a number");
        return false;
    }
    if (!list_.empty() && event->time < list_.back()->time) sorted_ = false;
    list_.push_back(event);
    return true;
}

void SongBuilder::finishSong(PartColours colours) {
    if (finished_) return;
    finished_ = true;
    // Both kinds of event, in one stable order: equal times stay in insertion order.
    if (!sorted_)
        std::stable_sort(list_.begin(), list_.end(),
                         [](const KivEvent* x, const KivEvent* y) { return x->time < y->time; });
    sorted_ = true;
    // Events in seconds give the song's pitch range with every note, on or off, as it
    // stands once the maker has filled them in; from ticks, the note-ons gave it.
    if (!fromTicks_)
        for (const KivEvent* e : list_)
            if (e->isNote()) {
                highestPitch_ = std::max(highestPitch_, e->pitch);
                lowestPitch_ = std::min(lowestPitch_, e->pitch);
            }
    findNoteEnds();
    std::vector<uint32_t>().swap(scratch_);
    if (colours == PartColours::Assign) song_.observer_.partsAssigned();
    song_.adopt(*this);
}
