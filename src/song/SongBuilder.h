#pragma once

#include "song/KivData.h"
#include "song/KivEV.h"
#include "song/KivEvent.h"
#include "song/KivEventPool.h"
#include "song/TimeBase.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class LegacySettings;
class MidiEvent;
class PartManager;
class SongDumps;
class SongSettings;

// Makes a song for the store. A reader hands it the events it reads, either stamped in
// file ticks (addMidiEvent, then buildSong: the events are merged by tick, timed through
// the tempo changes and paired) or already in seconds (newEvent and insert, then
// finishSong: the events are ordered and paired), with the parts and the song-level
// values; the finished song goes to the store, after any events the store holds. A
// builder makes one song; one that is never finished leaves the store as it was.
class SongBuilder {
public:
    explicit SongBuilder(KivData& song);
    SongBuilder(const SongBuilder&) = delete;
    SongBuilder& operator=(const SongBuilder&) = delete;

    PartManager& parts() { return parts_; }
    SongSettings& settings();
    // The legacy settings live in the store from load to load.
    LegacySettings& legacySettings();
    // The records of a legacy song go to the store at once, song or no song.
    void setLegacyRecords(std::vector<KivEV>&& records);
    const std::vector<KivEV>& legacyRecords() const;

    // The time base of the file ticks, from the store's until the reader sets it.
    TimeBase& timeBase() { return timeBase_; }
    void setTempo(double tempo) { tempo_ = tempo; }
    // A reader that kept only part of its file (it ended early, or lines were skipped)
    // marks the song.
    void markIncomplete(const std::string& why);
    // A line of the file that the reader skipped (numbered from 1); marks the song
    // incomplete.
    void markSkippedLine(size_t line, const std::string& why);

    // --- events stamped in file ticks ---

    // Room for about this many events (only what is used is ever touched).
    void expectEvents(size_t count);
    // Appends the record of one MIDI file event and registers its part.
    void addMidiEvent(uint32_t track, uint32_t ticks, uint8_t kivType, const MidiEvent& event,
                      int32_t value);
    // A time signature at ticks: bars of numerator beats of 4 / 2^power quarter notes
    // from there on. The song gets a bar map when it has one.
    void addTimeSignature(uint32_t ticks, uint8_t numerator, uint8_t power);
    // dump.mevec.<name>.txt of the events so far, now or, with deferral, once the song
    // is on the screen.
    void dumpEventVector(const char* name);
    // Orders the events by tick, derives their times, pairs the notes, lets the layers
    // above colour the parts and hands the song over.
    void buildSong();

    // --- events in seconds ---

    // A fresh record (all zero, part -1); it stays valid as long as the song.
    KivEvent* newEvent() { return events_.add(); }
    // Adds a record from newEvent to the song after every event of equal time; its
    // fields may still be filled in until the song is finished, when every note takes
    // its pitch into the song's pitch range. A time that is not a number cannot be
    // ordered: refused (logged).
    bool insert(KivEvent* event);
    // The events inserted so far.
    size_t size() const { return list_.size(); }

    // Who colours the parts once the notes are paired: the layers above (a song read
    // from ticks), or the song's own file (a .kivx) or maker.
    enum class PartColours { Assign, FromSong };
    // Orders the inserted events, pairs the notes and hands the song over.
    void finishSong(PartColours colours);

private:
    friend class KivData;

    // What the timing pass gathers for the bars, so that they need no pass of their own
    // over every event: the tempo changes in tick order, and the latest tick.
    struct TickSpan {
        std::vector<const KivEvent*> tempos;
        double lastTick = 0.0;
    };
    // Sets the time of every event, given in tick order, through the tempo changes;
    // true when every time is a number and none is below the one before.
    bool deriveTrueTimings(const std::vector<KivEvent*>& tickOrder, TickSpan& span);
    // The start time of every bar and beat from the time signatures, timed as
    // deriveTrueTimings times the events (secondsPerTick: the tempo it started from).
    void mapBars(const TickSpan& span, double secondsPerTick);
    // Links every note-on with the note-off that ends it; notes left without a partner
    // become KT_DEAD.
    void findNoteEnds();

    KivData& song_;
    PartManager& parts_;
    SongDumps& dumps_;
    TimeBase timeBase_;
    std::optional<double> tempo_;
    uint8_t highestPitch_ = 0;
    uint8_t lowestPitch_ = 127;
    bool incomplete_ = false;
    std::string incompleteReason_; // the first reason given
    std::vector<size_t> skippedLines_;
    struct TimeSignature {
        uint32_t ticks;
        uint8_t numerator;
        uint8_t power;
    };
    std::vector<TimeSignature> timeSignatures_; // in reading order
    std::vector<double> barStarts_;
    std::vector<KivData::Beat> beats_;

    KivEventPool events_;           // the records, in reading order
    std::vector<uint32_t> ticks_;   // the ticks of the records, in the same order
    std::vector<KivEvent*> list_;   // the song in store order
    bool sorted_ = true;            // list_ is in time order
    bool fromTicks_ = false;        // buildSong made list_
    std::vector<uint32_t> scratch_; // buildSong's tick keys, then findNoteEnds' chain
    bool finished_ = false;
};
