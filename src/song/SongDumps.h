#pragma once

#include "song/KivEvent.h"
#include "song/KivEventPool.h"

#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The diagnostic dumps of a load's event lists: dump.mevec.midi.txt (the reader's events
// in reading order), dump.tmap.txt (in tick order) and dump.list.txt (in store order),
// written into a directory as a song is built. With deferral on, the builder only notes
// what to dump, and the store has the dumps written later on a thread of low priority
// from its events as they are then; the files come out as a dump at once writes them.
class SongDumps {
public:
    SongDumps() = default;
    ~SongDumps() { finish(); }
    SongDumps(const SongDumps&) = delete;
    SongDumps& operator=(const SongDumps&) = delete;

    // Where the dumps go; empty (the default) writes none.
    void setDirectory(const std::string& directory) { directory_ = directory; }
    const std::string& directory() const { return directory_; }
    void setDeferred(bool on) { deferred_ = on; }
    // True when a dump asked for now is to be noted instead.
    bool defers() const { return deferred_ && !directory_.empty(); }
    bool isDeferred() const { return deferred_; }

    void dumpEventVector(const KivEventPool& events, const char* name);
    void dumpTickMap(const std::vector<KivEvent*>& tickOrder);
    void dumpList(const std::vector<KivEvent*>& list);
    // dump.tmap.txt and dump.list.txt of a list that is the tick order as it is.
    void dumpListAndTickMap(const std::vector<KivEvent*>& list);

    // Noting for later: the event vector is the store's pool of that number, the tick
    // map and list are the store's list.
    void deferEventVector(size_t pool);
    void deferListAndTickMap() { pending_.listAndTickMap = true; }
    // Before pairing makes a note dead: keeps what a deferred dump must show of it.
    void noteDying(const KivEvent* event) {
        if (pending_.any()) pending_.dead.push_back({event, event->kivType, event->noteType});
    }

    bool hasDeferred() const { return pending_.any(); }
    // Takes over what another store's load left to dump, as the song goes with it.
    void takeDeferred(SongDumps& other) {
        pending_ = std::move(other.pending_);
        other.pending_ = Pending{};
    }
    // Writes what was noted on a thread of its own, from the store's pools and list,
    // which must stay unchanged until finish. UI thread.
    void startDeferred(const std::vector<KivEventPool>& pools, const std::vector<KivEvent*>& list);
    // Waits until deferred dumps under way are written.
    void finish();
    // Waits for the dumps under way and forgets what was noted (the song is cleared).
    void discard();
    // Back to the constructed state (tests).
    void reset();

private:
    // What a load left to dump, with what the dumps must show of the events as they
    // were then: before pairing no note has a partner, and none is dead yet.
    struct DeadNote {
        const KivEvent* event;
        uint8_t kivType;
        uint8_t noteType;
    };
    struct Pending {
        bool eventVector = false; // dump.mevec.midi.txt of the store's pool `pool`
        size_t pool = 0;
        bool listAndTickMap = false; // dump.tmap.txt and dump.list.txt of the store's list
        std::vector<DeadNote> dead;
        bool any() const { return eventVector || listAndTickMap; }
    };
    void writeDeferred(const Pending& jobs, const std::vector<KivEventPool>& pools,
                       const std::vector<KivEvent*>& list) const;

    std::string directory_;
    bool deferred_ = false;
    Pending pending_;
    std::thread thread_; // writing deferred dumps
};
