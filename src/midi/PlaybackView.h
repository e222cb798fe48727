#pragma once

struct KivEvent;

// What a run needs of the picture above the MIDI layer: the scope it plays and moves,
// the frame pacing, the note history and the colouring. The drawing layer provides it.
// Main thread.
class PlaybackView {
public:
    virtual ~PlaybackView() = default;

    virtual double scopeStartTime() const = 0;
    virtual double scopeMidTime() const = 0;
    virtual double scopeEndTime() const = 0;
    virtual double songStartTime() const = 0;
    virtual double songEndTime() const = 0;
    virtual void gotoStart() = 0;
    virtual void setMidTime(double songTime) = 0;
    virtual void setDynamicScope(double songTime) = 0;
    // The notes in the scope, in order; null after the last.
    virtual const KivEvent* firstInScope() const = 0;
    virtual const KivEvent* nextInScope(const KivEvent* event) const = 0;

    virtual void startRendering() = 0;
    virtual void stopRendering() = 0;
    // The notes sounding at songTime; configureLiveDecay first for a live run.
    virtual void resetNoteHistory(double songTime) = 0;
    virtual void configureLiveDecay() = 0;
    // Live play colours the notes by pitch class.
    virtual void colorByPitchClass() = 0;
};
