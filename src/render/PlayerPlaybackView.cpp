/*
 * Forwards each playback request to the scope, pacing thread, note history or view manager, and
 * keeps no state of its own.
 */
#include "render/PlayerPlaybackView.h"

#include "render/NoteHistory.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"

double PlayerPlaybackView::scopeStartTime() const {
    return scopeManager_.scopeStartTime();
}

double PlayerPlaybackView::scopeMidTime() const {
    return scopeManager_.scopeMidTime();
}

double PlayerPlaybackView::scopeEndTime() const {
    return scopeManager_.scopeEndTime();
}

double PlayerPlaybackView::songStartTime() const {
    return scopeManager_.songStartTime();
}

double PlayerPlaybackView::songEndTime() const {
    return scopeManager_.songEndTime();
}

void PlayerPlaybackView::gotoStart() {
    scopeManager_.gotoStart();
}

// The scope clamps the time to the song's bounds and ignores NaN, so read scopeMidTime back for
// the position actually taken.
void PlayerPlaybackView::setMidTime(double songTime) {
    scopeManager_.setMidTime(songTime);
}

void PlayerPlaybackView::setDynamicScope(double songTime) {
    scopeManager_.setDynamicScope(songTime);
}

const KivEvent* PlayerPlaybackView::firstInScope() const {
    return scopeManager_.firstInScope();
}

// Null comes back at the end of the list, and also for an event that has left the scope, so moving
// the scope during a walk can end it early.
const KivEvent* PlayerPlaybackView::nextInScope(const KivEvent* event) const {
    return scopeManager_.nextInScope(event);
}

void PlayerPlaybackView::startRendering() {
    realTimeRenderingThread_.startRendering();
}

void PlayerPlaybackView::stopRendering() {
    realTimeRenderingThread_.stopRendering();
}

// The history seeds its counts from the notes in its scope, so move the scope to songTime first.
void PlayerPlaybackView::resetNoteHistory(double songTime) {
    noteHistory_.reset(songTime);
}

// This also zeroes the counts and levels.
void PlayerPlaybackView::configureLiveDecay() {
    noteHistory_.configure(DECAY_BAND_COUNT, decayTable);
}

void PlayerPlaybackView::colorByPitchClass() {
    viewManager_.setColoringMode(ViewManager::ColoringMode::BY_PITCH_CLASS);
}
