#include "midi/MidiRun.h"

#include "core/Clock.h"
#include "core/Upcalls.h"
#include "midi/MidiPlayback.h"
#include "midi/ModeManager.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/NoteHistory.h"

#include <algorithm>

void MidiRun::reset() {
    *this = MidiRun();
}

void MidiRun::begin(double start, double end) {
    startSongTime = start;
    songTime = start;
    endSongTime = end;
    frameInterval = 0.0;
    // The first event fed is the store's first of any kind at or after the start, so
    // controllers and program changes before the first note are not skipped.
    if (!silent) midiPlayback.setNextMeToPlay(kivData.firstEventAtOrAfter(start));
    noteHistory.reset(start);
    startClock = lastUpdateClock = clockSeconds();
    realTimeRenderingThread.startRendering();
    if (!silent) midiPlayback.startMidiOutFeed(start, end);
}

void MidiRun::startPlay() {
    if (kivData.size() == 0) return;
    // At the end nothing is left to play: Play plays the song again from its start.
    if (scopeManager.scopeMidTime() >= std::min(scopeManager.songEndTime(), playLimit))
        scopeManager.gotoStart();
    begin(scopeManager.scopeMidTime(), std::min(scopeManager.songEndTime(), playLimit));
}

void MidiRun::startPlayView() {
    if (kivData.size() == 0) return;
    begin(std::max(scopeManager.scopeStartTime(), scopeManager.songStartTime()),
          std::min(scopeManager.scopeEndTime(), playLimit));
}

void MidiRun::startLive() {
    noteHistory.configure(DECAY_BAND_COUNT, decayTable);
    kivData.clear();
    viewManager.setColoringMode(1);
    startClock = lastUpdateClock = clockSeconds();
    startSongTime = songTime = 0.0;
    scopeManager.setDynamicScope(0.0);
    noteHistory.reset(0.0);
    endSongTime = LIVE_END;
    frameInterval = 0.0;
    realTimeRenderingThread.startRendering();
}

void MidiRun::resumeLive() {
    startClock = lastUpdateClock = clockSeconds();
    startSongTime = songTime;
    viewManager.setColoringMode(1);
    noteHistory.reset(startSongTime);
    endSongTime = LIVE_END;
    frameInterval = 0.0;
    realTimeRenderingThread.startRendering();
}

void MidiRun::stop() {
    realTimeRenderingThread.stopRendering();
    int32_t mode = modeManager.get();
    // A pause keeps the song time of its own moment, not that of the last frame.
    if (mode == ModeManager::LIVEPLAYPAUSE) songTime = clockSeconds() - startClock + startSongTime;
    if (mode != ModeManager::LIVEPLAY && mode != ModeManager::LIVEPLAYPAUSE) midiPlayback.stop();
}

void MidiRun::update() {
    double now = clockSeconds();
    frameInterval = now - lastUpdateClock;
    lastUpdateClock = now;
    int32_t mode = modeManager.get();
    // A paused live run keeps its song time until it resumes.
    if (mode == ModeManager::LIVEPLAYPAUSE || mode == ModeManager::COMMAND) return;
    songTime = now - startClock + startSongTime;
    if (songTime <= endSongTime) {
        if (mode == ModeManager::PLAY) {
            scopeManager.setMidTime(songTime);
        } else if (mode == ModeManager::LIVEPLAY) {
            kivData.updatePendingNoteOffs(songTime);
            scopeManager.setDynamicScope(songTime);
        }
        return;
    }
    modeManager.set(ModeManager::COMMAND);
    if (mode != ModeManager::PLAYVIEW) scopeManager.setMidTime(songTime);
}

double MidiRun::currentTime() const {
    return modeManager.get() == ModeManager::PLAYVIEW ? songTime : scopeManager.scopeMidTime();
}

void MidiRun::liveInput(uint8_t status, uint8_t data1, uint8_t data2, double arrival) {
    double time = arrival - startClock + startSongTime;
    kivData.addRealTime(time, status, data1, data2);
}
