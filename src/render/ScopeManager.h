#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

class KivData;
class ModeManager;
class ViewManager;
struct KivEvent;
struct ViewHooks;

// What ScopeManager::nearestNote found under a point of the piano roll.
struct NoteHit {
    const KivEvent* note = nullptr; // nearest note-on, null when none
    bool sounding = false;          // isSoundingAt(note, scopeMidTime_)
    double x = 0.5;                 // nearest point of the note, fraction of the scope span
    double y = 0.5;                 // nearest point of the note, caller's vertical units
    double distance = 2.0;          // from the query point to that point
};

// The scope: the stretch of song time the displays show, and the notes that fall into
// it. The static scope (a loaded song) holds exactly the notes overlapping
// [scopeStartTime_, scopeEndTime_] and is moved by setMidTime, which visits only the
// store events between the old and the new edges. The dynamic scope (live play) takes
// notes as they are recorded and drops them once they have ended before the start.
//
// The list is kept in ascending note-on time, equal times in insertion order. Each note
// is indexed by its event, so extraction, the duplicate check and nextInScope take
// constant time; a note enters at the end of the list, or, when the start moves back,
// through one merge past the notes sounding at the old start. None of it grows with
// the number of notes in view.
//
// Window thread only; the MIDI keyboard and live recording paths reach it serialised
// with painting.
class ScopeManager {
public:
    using List = std::list<const KivEvent*>;

    static constexpr double DEFAULT_SPAN = 10.0;
    static constexpr double MIN_HALF_WIDTH = 0.1;
    static constexpr double ZOOM_FACTOR = 1.2;
    static constexpr int ZOOM_IN_MIN_NOTES = 10;

    ScopeManager(const KivData& song, const ModeManager& modes, ViewHooks& calls,
                 const ViewManager& view)
        : kivData_(song), modeManager_(modes), hooks_(calls), viewManager_(view) {}
    ScopeManager(const ScopeManager&) = delete;
    ScopeManager& operator=(const ScopeManager&) = delete;

    // Back to the constructed state: no notes, all times 0, pitch range 0..127.
    void reset();

    void setScopeDuration(double duration) { scopeDuration_ = duration; }
    double scopeDuration() const { return scopeDuration_; }

    void setStaticScope();
    // A scope of its own (a video export's, on another thread) moves without telling the
    // window: no scroll position, no repaint.
    void setTellsWindow(bool on) { tellsWindow_ = on; }
    void setMidTime(double t);
    void setDynamicScope(double t);

    // Iteration. notes() is the direct way for displays; firstInScope/nextInScope
    // give the same order one event at a time.
    const List& notes() const { return list_; }
    const KivEvent* firstInScope() const;
    const KivEvent* nextInScope(const KivEvent* event) const;
    int size() const { return static_cast<int>(list_.size()); }
    bool contains(const KivEvent* event) const { return index_.count(event) != 0; }

    const KivEvent* firstEventAtOrAfterTime(double t);
    NoteHit nearestNote(double x, double y, double pitchTop, double yTop, double pitchBottom,
                        double yBottom) const;
    static bool isSoundingAt(const KivEvent* noteOn, double t);

    void gotoStart();
    void gotoEnd();
    void pageBack();
    void pageForward();
    void gotoFraction(double f);
    void gotoScopeFraction(int32_t num, int32_t den);
    void gotoNextNote();
    void gotoPreviousNote();
    void zoomIn();
    void zoomOut();

    double scopeStartTime() const { return scopeStartTime_; }
    double scopeEndTime() const { return scopeEndTime_; }
    double scopeMidTime() const { return scopeMidTime_; }
    double songStartTime() const { return songStartTime_; }
    double songEndTime() const { return songEndTime_; }
    uint8_t maxPitch() const { return maxPitch_; }
    uint8_t minPitch() const { return minPitch_; }
    double scopeSpan() const { return scopeEndTime_ - scopeStartTime_; }

private:
    bool admits(const KivEvent* noteOn) const;
    void insert(const KivEvent* noteOn);
    void extract(const KivEvent* noteOn);
    void queue(const KivEvent* noteOn);
    void flushQueued();

    void extendStart(double newStart);
    void trimStart(double newStart);
    void trimEnd(double newEnd);
    void extendEnd(double newEnd);

    size_t startPosition();
    size_t endPosition();
    void forgetEdges();
    void reportPosition(double t);

    const KivData& kivData_;
    const ModeManager& modeManager_;
    ViewHooks& hooks_;
    const ViewManager& viewManager_;
    uint8_t maxPitch_ = 127;
    uint8_t minPitch_ = 0;
    double scopeDuration_ = 0.0;
    double scopeStartTime_ = 0.0;
    double scopeEndTime_ = 0.0;
    double scopeMidTime_ = 0.0;
    double songStartTime_ = 0.0;
    double songEndTime_ = 0.0;
    const KivEvent* lastAppended_ = nullptr;

    List list_;
    std::unordered_map<const KivEvent*, List::iterator> index_;

    // Note-ons found by a backward walk, merged into the list when the walk ends.
    std::vector<const KivEvent*> queued_;

    // Store positions at the edges, so a walk starts without a search: the first event
    // at or after the start and the first event after the end. Only hints, checked
    // against the neighbouring events before each walk.
    size_t startIndex_ = 0;
    size_t endIndex_ = 0;
    bool startKnown_ = false;
    bool endKnown_ = false;
    bool tellsWindow_ = true;
};
