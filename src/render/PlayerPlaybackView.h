/*
 * Lets playback code drive the display through the PlaybackView interface, without depending on
 * the rendering classes behind it.
 */
#pragma once

#include "midi/PlaybackView.h"

class NoteHistory;
class RealTimeRenderingThread;
class ScopeManager;
class ViewManager;

// A run's view of the scope, the pacing thread, the note history and the colouring.
class PlayerPlaybackView : public PlaybackView {
public:
    // Only references are kept, so the four objects must outlive this view.
    PlayerPlaybackView(ScopeManager& scope, RealTimeRenderingThread& pacing, NoteHistory& history,
                       ViewManager& view)
        : scopeManager_(scope), realTimeRenderingThread_(pacing), noteHistory_(history),
          viewManager_(view) {}

    double scopeStartTime() const override;
    double scopeMidTime() const override;
    double scopeEndTime() const override;
    double songStartTime() const override;
    double songEndTime() const override;
    void gotoStart() override;
    void setMidTime(double songTime) override;
    // Unlike setMidTime, this takes in notes newly added to the store and asks for no redraw
    // itself.
    void setDynamicScope(double songTime) override;
    const KivEvent* firstInScope() const override;
    const KivEvent* nextInScope(const KivEvent* event) const override;
    // Start and stop post a message to the pacing thread and return without waiting for it to act.
    void startRendering() override;
    void stopRendering() override;
    void resetNoteHistory(double songTime) override;
    void configureLiveDecay() override;
    void colorByPitchClass() override;

private:
    ScopeManager& scopeManager_;
    RealTimeRenderingThread& realTimeRenderingThread_;
    NoteHistory& noteHistory_;
    ViewManager& viewManager_;
};
