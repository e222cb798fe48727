// Building the song from a reader's events: tick order, times, the store, note pairs.
#include "song/KivData.h"

#include "app/DiagnosticWindow.h"
#include "render/ColorManager.h"
#include "song/PartManager.h"

#include <algorithm>
#include <queue>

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

} // namespace

void KivData::buildSong(KivEventPool&& events) {
    size_t n = events.size();

    // Each track's events come in ascending ticks (unless its tick count wrapped), so
    // the vector is a few ascending runs: merge them, ties going to the earlier run,
    // which is what a multimap by ticks filled in vector order gives.
    std::vector<KivEvent*> tickOrder(n);
    {
        struct Run {
            size_t next, end;
        };
        std::vector<Run> runs;
        size_t start = 0;
        for (size_t i = 1; i < n; ++i) {
            if (events.at(i)->ticks < events.at(i - 1)->ticks) {
                runs.push_back(Run{start, i});
                start = i;
            }
        }
        if (n > 0) runs.push_back(Run{start, n});
        if (runs.size() <= 1) {
            for (size_t i = 0; i < n; ++i)
                tickOrder[i] = events.at(i);
        } else {
            struct Head {
                uint32_t ticks;
                uint32_t run;
            };
            auto later = [](const Head& a, const Head& b) {
                return a.ticks != b.ticks ? a.ticks > b.ticks : a.run > b.run;
            };
            std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
            for (size_t r = 0; r < runs.size(); ++r)
                heads.push(Head{events.at(runs[r].next)->ticks, uint32_t(r)});
            size_t out = 0;
            while (!heads.empty()) {
                Head head = heads.top();
                heads.pop();
                Run& run = runs[head.run];
                tickOrder[out++] = events.at(run.next++);
                if (run.next < run.end) heads.push(Head{events.at(run.next)->ticks, head.run});
            }
        }
    }

    deriveTrueTimings(tickOrder);
    dumpTickMap(tickOrder);

    list_.reserve(list_.size() + n);
    for (KivEvent* event : tickOrder)
        insert(event);
    std::vector<KivEvent*>().swap(tickOrder);
    ensureSorted();
    dumpList();

    songPools_.push_back(std::move(events));
    finishSong();
}

void KivData::deriveTrueTimings(const std::vector<KivEvent*>& tickOrder) {
    double elapsed = 0.0;
    uint32_t previous = 0;
    for (KivEvent* event : tickOrder) {
        uint32_t delta = event->ticks - previous;
        previous = event->ticks;
        elapsed += double(delta) * secondsPerTick;
        event->time = elapsed;
        if (event->kivType == KT_TEMPO) {
            if (timeDivisionMethod == 2) {
                secondsPerQuarter = event->usecs / 1e6;
                secondsPerTick = secondsPerQuarter / ticksPerQuarter;
            } else {
                dprintf("ERROR: Song::deriveTrueTimings() tempo change for non-beat-oriented time "
                        "division method (%d)\n",
                        timeDivisionMethod);
            }
        }
    }
}

void KivData::findNoteEnds() {
    ensureSorted();
    size_t n = list_.size();

    // Pairing, first in first out per part and pitch, in one pass: each note-off takes
    // the oldest waiting note-on of its part and pitch. This is the pairing that
    // scanning forward from every note-on to the first free note-off gives, in time
    // proportional to the song.
    std::vector<uint32_t> nextOn(n, NONE); // next note-on of the same part and pitch
    std::vector<uint32_t> match(n, NONE);  // position of a note-on's note-off
    {
        KeyTable keys;
        for (size_t i = 0; i < n; ++i) {
            KivEvent* event = list_[i].event;
            if (!event->isNote() || event->other) continue; // paired before: kept
            bool on = event->noteType == NOTE_ON;
            if (!on && event->noteType != NOTE_OFF) continue;
            KeyState& state = keys.find(uint64_t(uint32_t(event->part)) << 8 | event->pitch);
            if (on) {
                if (state.lastOn != NONE) nextOn[state.lastOn] = uint32_t(i);
                state.lastOn = uint32_t(i);
                if (state.pending++ == 0) state.head = uint32_t(i);
            } else if (state.pending > 0) {
                KivEvent* start = list_[state.head].event;
                start->other = event;
                event->other = start;
                match[state.head] = uint32_t(i);
                // The waiting note-ons are consecutive in the chain.
                state.head = --state.pending > 0 ? nextOn[state.head] : NONE;
            }
        }
    }

    // The messages, in the order a scan from every event in store order gives them.
    // A note-on meets every later note-on of its part and pitch before its note-off;
    // those lines grow with the square of a run of overlapping notes, and the log
    // keeps no more than a pool's worth between two refills anyway.
    int repeatedLines = DiagnosticWindow::POOL_SIZE;
    size_t partCount = partManager.size();
    for (size_t i = 0; i < n; ++i) {
        KivEvent* start = list_[i].event;
        if (uint32_t(start->part) >= partCount) {
            dprintf("ERROR: KivData::findNoteEnds start->part %d, partManager.size %d", start->part,
                    int(partCount));
            dprintf("start:%p ->time:%f ->type:%d", static_cast<void*>(start), start->time,
                    start->kivType);
        }
        if (!start->isNote()) continue;
        if (start->noteType == NOTE_ON) {
            uint32_t end = match[i] == NONE ? uint32_t(n) : match[i];
            for (uint32_t j = nextOn[i]; j != NONE && j < end && repeatedLines > 0;
                 j = nextOn[j], --repeatedLines) {
                const KivEvent* e = list_[j].event;
                dprintf(
                    "ERROR: two NOTE_ONs in a row, channel %d, part %d, pitch %d, ticks %d:%d)!!!",
                    e->channel, e->part, e->pitch, int(start->ticks), int(e->ticks));
            }
        } else if (start->noteType == NOTE_OFF) {
            if (!start->other) {
                dprintf("ERROR: KivData::findNoteEnds() unpaired note off");
                start->kivType = KT_DEAD;
                start->noteType = 0;
            }
        } else {
            dprintf("ERROR: Song::findNoteEnds() LOGIC ERROR 2\n");
        }
    }

    for (size_t i = 0; i < n; ++i) {
        KivEvent* event = list_[i].event;
        if (event->isNote() && !event->other) {
            dprintf("NUKING one-ended note");
            event->kivType = KT_DEAD;
            event->noteType = 0;
        }
    }
}

void KivData::finishSong() {
    findNoteEnds();
    colorManager.assignPartColors();
    ensureSorted();
    current = list_.empty() ? nullptr : list_.front().event;
}
