#pragma once

#include "core/WriteResult.h"
#include "song/KivEV.h"
#include "song/KivEvent.h"
#include "song/KivEventPool.h"
#include "song/LegacySettings.h"
#include "song/LoadResult.h"
#include "song/SongDumps.h"
#include "song/TimeBase.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PartManager;
class SongBuilder;
class SongObserver;
class SongSettings;
struct SongHooks;

// The song: every event of the loaded or recorded piece in one list ordered by time
// (equal times in insertion order), the song-level values and the readers' entry. A
// reader makes the song through a SongBuilder, which hands it over whole; live
// recording adds to it through addRealTime; everything else only reads it.
//
// Threads: loading, clearing and recording run on the UI thread; navigation may also
// run on the stream thread while nothing records or clears.
class KivData {
public:
    // File kinds of fileTypeOf.
    enum FileType { FT_NONE = 0, FT_OTHER = 1, FT_MIDI = 2, FT_KIVDAT = 3, FT_KIVX = 4 };

    // parts: the song's parts table; observer hears of loads, saves and recorded notes;
    // settings are the values a song file carries beside its events; hooks tell the
    // layers above of edits.
    KivData(PartManager& parts, SongObserver& observer, SongSettings& settings, SongHooks& hooks)
        : parts_(parts), observer_(observer), settings_(settings), hooks_(hooks) {}
    ~KivData();
    KivData(const KivData&) = delete;
    KivData& operator=(const KivData&) = delete;

    // Clears, strips quotes and loads the file by its extension; the result is the
    // reader's, with the file named and its sentence worded.
    LoadResult load(std::string name);
    LoadResult loadMidi(const std::string& name);
    LoadResult loadKivx(const std::string& name);
    LoadResult loadKivdat(const std::string& name);
    // Reads a Standard MIDI File held in memory, as loadMidi does a file.
    LoadResult loadMidiData(const uint8_t* data, size_t size);
    // Writes the song to fileName as a .kivx file (".kivx" added when missing); false,
    // with the old file and the file state kept, when it cannot be written.
    WriteResult saveKivx();
    WriteResult saveKivxAs(const std::string& name);

    void clear();
    // Back to the constructed state (tests).
    void reset();
    // Replaces the song with one another store has read (a load in the background):
    // clears this one, takes over the other's song, its parts, values and deferred
    // dumps, and leaves the other empty. The caller tells the observers of the load.
    void takeSong(KivData& loaded);
    // Gives a store about to read a song the values a load keeps from the last one.
    void carryValuesTo(KivData& next) const;

    static int fileTypeOf(const std::string& name);
    static void stripQuotes(std::string& name);
    // Kind of the file of the last load, FT_NONE before any.
    int getFileType() const { return fileType_; }
    // The song file last loaded or saved; empty for none.
    const std::string& getFileName() const { return fileName_; }
    // For a song read from a file that is not its own (a kept take): Save asks for a name.
    void forgetFileName() { fileName_.clear(); }

    // --- navigation ---

    size_t size() const { return list_.size(); }
    // The event at a position in store order; index must be below size().
    const KivEvent* at(size_t index) const { return list_[index]; }

    const KivEvent* first() const;
    const KivEvent* last() const;
    const KivEvent* next(const KivEvent* me) const;       // any thread
    const KivEvent* prev(const KivEvent* me) const;       // any thread
    const KivEvent* nextNoteOn(const KivEvent* me) const; // any thread
    const KivEvent* prevNoteOn(const KivEvent* me) const; // any thread
    const KivEvent* firstNoteOn() const;
    double firstNoteOnTime() const;
    const KivEvent* firstEventInRange(double t1, double t2) const;
    const KivEvent* lastEventInRange(double t1, double t2) const;
    const KivEvent* firstEventAtOrAfter(double t) const; // any thread
    // The note-on nearest to t, searched from the last one found (after a song is
    // built, from its first event). UI thread.
    const KivEvent* nearestNoteOn(double t) const;

    // --- song-level values ---

    double getSongStart() const { return songStart_; }
    double getSongEnd() const { return songEnd_; }
    uint8_t getHighestPitch() const { return highestPitch_; }
    uint8_t getLowestPitch() const { return lowestPitch_; }
    // The .kivx TEMPO number; clear keeps it.
    double getTempo() const { return tempo_; }
    void setTempo(double value) { tempo_ = value; }
    // The time base the last load left (clear keeps it).
    const TimeBase& timeBase() const { return timeBase_; }
    // The records and settings of the last legacy song; the settings are kept between
    // loads (a song without a settings file is timed by the last one read).
    const std::vector<KivEV>& legacyRecords() const { return legacyRecords_; }
    const LegacySettings& legacySettings() const { return legacySettings_; }

    // The values the song's file carries beside its events, as their owners hold them.
    const SongSettings& settings() const { return settings_; }

    // A reader that kept only part of its file marks the song, so that the title can
    // say so and Save can ask before it replaces the file. Cleared with the store.
    bool isIncomplete() const { return incomplete_; }
    const std::string& incompleteReason() const { return incompleteReason_; }
    // The lines of the file that the reader skipped, in file order (the first
    // maxSkippedLines of them).
    const std::vector<size_t>& skippedLines() const { return skippedLines_; }
    static constexpr size_t maxSkippedLines = 100000;

    // The start time of each bar, rising, from a MIDI file's time signatures; empty
    // for a song without them (the song is then measured in seconds). At most maxBars.
    const std::vector<double>& barStarts() const { return barStarts_; }
    static constexpr size_t maxBars = 100000;
    // Every beat of a song timed in beats (a MIDI file's), rising: the beats of its time
    // signatures, or of 4/4 without one, each timed by the tempo in force at it; empty
    // for a song timed in seconds. At most maxBeats.
    struct Beat {
        double time;
        bool barStart; // the first beat of its bar
    };
    const std::vector<Beat>& beats() const { return beats_; }
    static constexpr size_t maxBeats = 400000;

    // --- live recording ---

    // One message from the MIDI input during live play, at song time `time`.
    void addRealTime(double time, uint8_t status, uint8_t pitch, uint8_t velocity);
    // Each frame of live play: held notes end "now".
    void updatePendingNoteOffs(double time);
    // The end of a take: every key still held is released at time, so the take holds no
    // note-on without its note-off.
    void endHeldNotes(double time);
    // The note-offs of the keys held, in order of key press.
    size_t pendingNoteOffCount() const { return pendingNoteOff_.size(); }
    // The key of this note-on is still held: its note has no end yet.
    bool isHeld(const KivEvent* noteOn) const;
    const KivEvent* pendingNoteOff(size_t index) const { return pendingNoteOff_[index]; }

    // --- diagnostic dumps ---

    // Where dump.*.txt go; empty (the default) writes none. The player sets its
    // starting directory.
    void setDumpDirectory(const std::string& directory) { dumps_.setDirectory(directory); }
    const std::string& getDumpDirectory() const { return dumps_.directory(); }
    // The player shows a song before it writes the song's dumps (they are often larger
    // than the song): with deferral on, a load only notes what to dump, and
    // startDeferredDumps writes it on a thread of low priority. The tool leaves
    // deferral off.
    void setDeferDumps(bool on) { dumps_.setDeferred(on); }
    bool hasDeferredDumps() const { return dumps_.hasDeferred(); }
    void startDeferredDumps() { dumps_.startDeferred(songPools_, list_); } // UI thread
    // Waits until deferred dumps under way are written; clear() does so first.
    void finishDumps() { dumps_.finish(); }

private:
    friend class SongBuilder;
    friend class SongLoader; // a store of its own for a load, told as this one is
    static constexpr size_t NOT_FOUND = size_t(-1);

    // Takes over a builder's finished song, after the events already stored.
    void adopt(SongBuilder& song);
    // Puts a recorded event into list_ under its time, after every event of equal time;
    // a time that is not a number cannot be ordered: refused (logged).
    bool insert(KivEvent* event);
    // Index of me in list_, or NOT_FOUND; keyFound tells whether me's time is a key.
    size_t locate(const KivEvent* me, bool& keyFound) const;
    size_t lowerBound(double t) const; // first entry with time >= t
    size_t upperBound(double t) const; // first entry with time > t
    bool isNoteOnAt(size_t index) const { return list_[index]->isNoteOn(); }

    PartManager& parts_;
    SongObserver& observer_;
    SongSettings& settings_;
    SongHooks& hooks_;

    // The events in ascending time, equal times in insertion order. The key is the
    // event's time, which no code changes while the event is stored.
    std::vector<KivEvent*> list_;
    KivEventPool pool_;                   // recorded events
    std::vector<KivEventPool> songPools_; // events of the songs taken over
    // Position of the last event a walk reached: a walk in store order finds its next
    // event without a search. Only a hint, checked before use.
    mutable std::atomic<size_t> hint_{0};
    mutable const KivEvent* current_ = nullptr; // nearestNoteOn's last answer: search state
    std::vector<KivEvent*> pendingNoteOff_;     // note-offs of held keys while recording

    std::string fileName_;
    int fileType_ = FT_NONE;
    TimeBase timeBase_;
    double tempo_ = 0.0;
    uint8_t highestPitch_ = 0;
    uint8_t lowestPitch_ = 127;
    double songStart_ = 0.0;
    double songEnd_ = 0.0;
    std::vector<KivEV> legacyRecords_;
    LegacySettings legacySettings_;
    bool incomplete_ = false;
    std::string incompleteReason_; // the first reason given
    std::vector<size_t> skippedLines_;
    std::vector<double> barStarts_;
    std::vector<Beat> beats_;
    SongDumps dumps_;
};
