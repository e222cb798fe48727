#pragma once

#include "core/WriteResult.h"
#include "song/KivEV.h"
#include "song/KivEvent.h"
#include "song/KivEventPool.h"
#include "song/LegacySettings.h"
#include "song/LoadResult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class ByteReader;
class MidiEvent;
class PartManager;
class SongObserver;
class SongSettings;
struct Upcalls;

// The song: every event of the loaded or recorded piece in one list ordered by time
// (equal times in insertion order), the song-level values and the readers' entry.
//
// Threads: loading, clearing and inserting run on the UI thread; navigation may also
// run on the stream thread while nothing inserts or clears.
class KivData {
public:
    // File kinds of fileTypeOf.
    enum FileType { FT_NONE = 0, FT_OTHER = 1, FT_MIDI = 2, FT_KIVDAT = 3, FT_KIVX = 4 };

    // parts: the song's parts table; observer hears of loads, saves and recorded notes;
    // settings are the values a song file carries beside its events; hooks carry the
    // calls up to the windows.
    KivData(PartManager& parts, SongObserver& observer, SongSettings& settings, Upcalls& hooks)
        : parts_(parts), observer_(observer), settings_(settings), upcalls_(hooks) {}
    ~KivData();
    KivData(const KivData&) = delete;
    KivData& operator=(const KivData&) = delete;

    // Clears, strips quotes and loads the file by its extension; the result is the
    // reader's, with the file named and its sentence worded.
    LoadResult load(std::string name);
    LoadResult loadMidi(const std::string& name);
    LoadResult loadKivx(const std::string& name);
    LoadResult loadKivdat(const std::string& name);
    // Writes the song to fileName as a .kivx file (".kivx" added when missing); false,
    // with the old file and the file state kept, when it cannot be written.
    WriteResult saveKivx();
    WriteResult saveKivxAs(const std::string& name);
    // Reads a Standard MIDI File held in memory, as loadMidi does a file.
    LoadResult loadMidiData(const uint8_t* data, size_t size);

    void clear();
    // Back to the constructed state (tests).
    void reset();

    static int fileTypeOf(const std::string& name);
    static void stripQuotes(std::string& name);
    // Kind of the file of the last load, FT_NONE before any.
    int getFileType() const { return fileType_; }

    // --- the store ---

    // A fresh record owned by the store (all zero, part -1), valid until clear.
    KivEvent* newEvent() { return pool_.add(); }
    // Puts a record from newEvent into list_ under its time, after every event of
    // equal time. A time that is not a number cannot be ordered: refused (logged).
    bool insert(KivEvent* event);

    size_t size() const { return list_.size(); }
    // The event at a position in store order; index must be below size().
    KivEvent* at(size_t index) {
        ensureSorted();
        return list_[index];
    }

    KivEvent* first();
    KivEvent* last();
    KivEvent* next(const KivEvent* me);       // any thread
    KivEvent* prev(const KivEvent* me);       // any thread
    KivEvent* nextNoteOn(const KivEvent* me); // any thread
    KivEvent* prevNoteOn(const KivEvent* me); // any thread
    KivEvent* firstNoteOn();
    double firstNoteOnTime();
    KivEvent* firstEventInRange(double t1, double t2);
    KivEvent* lastEventInRange(double t1, double t2);
    KivEvent* firstEventAtOrAfter(double t); // any thread
    KivEvent* nearestNoteOn(double t);

    double getSongStart() const { return songStart; }
    double getSongEnd() const { return songEnd; }
    uint8_t getHighestPitch() const { return highestPitch; }
    uint8_t getLowestPitch() const { return lowestPitch; }
    double getTempo() const { return tempo; }

    // A reader that kept only part of its file (it ended early, or lines were skipped)
    // marks the song, so that the title can say so and Save can ask before it replaces
    // the file. Cleared with the store.
    void markIncomplete(const std::string& why);
    bool isIncomplete() const { return incomplete_; }
    const std::string& incompleteReason() const { return incompleteReason_; }
    // A line of the file that the reader skipped (numbered from 1); marks the song
    // incomplete.
    void markSkippedLine(size_t line, const std::string& why);
    // The skipped lines in file order (the first maxSkippedLines of them).
    const std::vector<size_t>& skippedLines() const { return skippedLines_; }
    static constexpr size_t maxSkippedLines = 100000;
    void setTempo(double value) { tempo = value; }

    // --- building a song from a reader's events ---

    // Orders the events by tick, derives their times, fills list_ and pairs the notes;
    // the store takes the records over.
    // ticks, when the reader has them, are the events' ticks in vector order: they
    // spare a pass over the records.
    void buildSong(KivEventPool&& events, std::vector<uint32_t>&& ticks = {});
    // Sets the time of every event, given in tick order, through the tempo changes;
    // true when every time is a number and none is below the one before.
    bool deriveTrueTimings(const std::vector<KivEvent*>& tickOrder);
    // Links every note-on with the note-off that ends it; notes left without a
    // partner become KT_DEAD.
    void findNoteEnds();
    void finishSong();
    // Appends the record of one MIDI file event to events and registers its part.
    void addMidiEvent(KivEventPool& events, uint32_t track, uint32_t ticks, uint8_t kivType,
                      const MidiEvent& event, int32_t value);

    // --- live recording ---

    // One message from the MIDI input during live play, at song time `time`.
    void addRealTime(double time, uint8_t status, uint8_t pitch, uint8_t velocity);
    // Each frame of live play: held notes end "now".
    void updatePendingNoteOffs(double time);

    // --- diagnostic dumps ---

    // Where dump.*.txt go; empty (the default) writes none. The player sets its
    // starting directory.
    void setDumpDirectory(const std::string& directory) { dumpDirectory_ = directory; }
    const std::string& getDumpDirectory() const { return dumpDirectory_; }
    void dumpEventVector(const KivEventPool& events, const char* name);
    void dumpTickMap(const std::vector<KivEvent*>& tickOrder);
    void dumpList();
    // dump.tmap.txt and dump.list.txt of a store that holds the tick order as it is.
    void dumpListAndTickMap();
    // The player shows a song before it writes the song's dumps (they are often larger
    // than the song): with deferral on, a load only notes what to dump, and
    // startDeferredDumps writes it on a thread of low priority. The files come out as a
    // load without deferral writes them. The tool leaves deferral off.
    void setDeferDumps(bool on) { deferDumps_ = on; }
    bool hasDeferredDumps() const { return pending_.any(); }
    void startDeferredDumps(); // UI thread
    // Waits until deferred dumps under way are written; clear() does so first.
    void finishDumps();

    // --- members the readers and the recorder use directly ---

    std::vector<KivEvent*> pendingNoteOff; // note-offs of held keys while recording
    KivEvent* current = nullptr;           // cursor of nearestNoteOn
    KivEvent* rangeCursor = nullptr;       // cursor of firstEventInRange
    KivEvent* lastRangeCursor = nullptr;   // cursor of lastEventInRange
    std::string fileName;
    int32_t timeDivisionMethod = 0; // 2: ticks per quarter note, 1: frames
    double ticksPerQuarter = 0.0;
    double secondsPerQuarter = 0.0;
    double secondsPerTick = 0.0;
    double tempo = 0.0; // the .kivx TEMPO tag; clear keeps it
    uint8_t highestPitch = 0;
    uint8_t lowestPitch = 127;
    double songStart = 0.0;
    double songEnd = 0.0;
    // The records and settings of the last legacy song; the settings are kept between
    // loads (a song without a settings file is timed by the last one read).
    std::vector<KivEV> legacyRecords;
    LegacySettings legacySettings;

    SongSettings& settings() { return settings_; }
    PartManager& parts() { return parts_; }

private:
    PartManager& parts_;
    SongObserver& observer_;
    SongSettings& settings_;
    Upcalls& upcalls_;
    static constexpr size_t NOT_FOUND = size_t(-1);

    // What a load left to dump, with what the dumps must show of the events as they
    // were then: before pairing no note has a partner, and none is dead yet.
    struct DeadNote {
        const KivEvent* event;
        uint8_t kivType;
        uint8_t noteType;
    };
    struct PendingDumps {
        bool eventVector = false; // dump.mevec.midi.txt of songPools_[pool]
        size_t pool = 0;
        bool listAndTickMap = false; // dump.tmap.txt and dump.list.txt of list_
        std::vector<DeadNote> dead;
        bool any() const { return eventVector || listAndTickMap; }
    };
    void writeDeferredDumps(const PendingDumps& jobs);
    // Before findNoteEnds makes a note dead: keeps what a deferred dump must show.
    void noteDying(const KivEvent* event) {
        if (pending_.any()) pending_.dead.push_back({event, event->kivType, event->noteType});
    }

    LoadResult readMidi(ByteReader& in);
    // Index of me in list_, or NOT_FOUND; keyFound tells whether me's time is a key.
    size_t locate(const KivEvent* me, bool& keyFound);
    size_t lowerBound(double t) const; // first entry with time >= t
    size_t upperBound(double t) const; // first entry with time > t
    // Merges the entries inserted out of order into the ordered part of list_.
    void ensureSorted() {
        if (sortedCount_ != list_.size()) sortUnsorted();
    }
    void sortUnsorted();
    bool isNoteOnAt(size_t index) const { return list_[index]->isNoteOn(); }

    // The events in ascending time, equal times in insertion order. The key is the
    // event's time, which no code changes while the event is stored.
    std::vector<KivEvent*> list_;
    size_t sortedCount_ = 0;              // list_ is ordered up to here; the rest is not merged yet
    KivEventPool pool_;                   // records made by newEvent
    std::vector<KivEventPool> songPools_; // records taken over by buildSong
    std::vector<uint32_t> scratch_;       // buildSong's tick keys, then findNoteEnds' chain
    // Position of the last event a walk reached: a walk in store order finds its next
    // event without a search. Only a hint, checked before use.
    mutable std::atomic<size_t> hint_{0};
    std::string dumpDirectory_;
    int fileType_ = FT_NONE;
    bool deferDumps_ = false;
    PendingDumps pending_;
    std::thread dumpThread_; // writing deferred dumps
    bool incomplete_ = false;
    std::string incompleteReason_; // the first reason given
    std::vector<size_t> skippedLines_;
};
