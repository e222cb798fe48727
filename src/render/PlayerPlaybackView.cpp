#include "render/PlayerPlaybackView.h"

#include "render/NoteHistory.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"

double PlayerPlaybackView::scopeStartTime() const {
    return scopeManager.scopeStartTime();
}

double PlayerPlaybackView::scopeMidTime() const {
    return scopeManager.scopeMidTime();
}

double PlayerPlaybackView::scopeEndTime() const {
    return scopeManager.scopeEndTime();
}

double PlayerPlaybackView::songStartTime() const {
    return scopeManager.songStartTime();
}

double PlayerPlaybackView::songEndTime() const {
    return scopeManager.songEndTime();
}

void PlayerPlaybackView::gotoStart() {
    scopeManager.gotoStart();
}

void PlayerPlaybackView::setMidTime(double songTime) {
    scopeManager.setMidTime(songTime);
}

void PlayerPlaybackView::setDynamicScope(double songTime) {
    scopeManager.setDynamicScope(songTime);
}

KivEvent* PlayerPlaybackView::firstInScope() const {
    return scopeManager.firstInScope();
}

KivEvent* PlayerPlaybackView::nextInScope(const KivEvent* event) const {
    return scopeManager.nextInScope(event);
}

void PlayerPlaybackView::startRendering() {
    realTimeRenderingThread.startRendering();
}

void PlayerPlaybackView::stopRendering() {
    realTimeRenderingThread.stopRendering();
}

void PlayerPlaybackView::resetNoteHistory(double songTime) {
    noteHistory.reset(songTime);
}

void PlayerPlaybackView::configureLiveDecay() {
    noteHistory.configure(DECAY_BAND_COUNT, decayTable);
}

void PlayerPlaybackView::colorByPitchClass() {
    viewManager.setColoringMode(ViewManager::ColoringMode::BY_PITCH_CLASS);
}
