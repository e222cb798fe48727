/*
 * Lets MIDI tests run against scripted devices and read back what was sent to them.
 * ScopedMidiDevices puts such devices into a MidiObject for its own lifetime, and MidiPlayTest
 * holds one from SetUp to TearDown. A test loads a song, plays it to the end, then reads the
 * recorded messages; it must do so before TearDown, when the devices go.
 */
#include "support/MidiTestSupport.h"

#include "core/Log.h"
#include "midi/MidiObject.h"
#include "platform/Platform.h"
#include "platform/ScriptedPlatform.h"

#include <memory>

ScopedMidiDevices::ScopedMidiDevices(MidiObject& midi, std::vector<std::string> inputs,
                                     std::vector<std::string> outputs)
    : midiObject_(midi) {
    midiObject_.reset();
    auto p = std::make_unique<ScriptedMidiPlatform>();
    p->setDevices(std::move(inputs), std::move(outputs));
    // Taken before the move empties p. The pointer doesn't own the platform, so it must not be
    // used once the devices are replaced.
    platform_ = p.get();
    midiObject_.setDevices(std::move(p));
    midiObject_.init();
}

// The reset comes first, so that MidiObject lets go of the scripted devices before they are taken
// away.
ScopedMidiDevices::~ScopedMidiDevices() {
    midiObject_.reset();
    midiObject_.setDevices(nullptr);
}

// Without an installed log the answer is false, the same as for text that was not found.
bool logHas(const std::string& text) {
    const Log* log = Log::installed();
    if (!log) return false;
    for (const std::string& line : log->copyLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Does nothing on a platform that isn't scripted.
void pumpUi(Platform& ui) {
    if (auto* scripted = dynamic_cast<ScriptedPlatform*>(&ui)) scripted->pump();
}

#include "core/Clock.h"
#include "midi/MidiManager.h"
#include "midi/MidiPlayback.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include <chrono>
#include <thread>

MidiPlayTest::MidiPlayTest(double timeScale, std::vector<std::string> outputs)
    : timeScale_(timeScale), outputs_(std::move(outputs)) {}

void MidiPlayTest::SetUp() {
    midi =
        std::make_unique<ScopedMidiDevices>(midiObject, std::vector<std::string>{"Keys"}, outputs_);
    midi->devices().setTimeScale(timeScale_);
    // An empty list of outputs is allowed and leaves the test without an open output.
    if (!outputs_.empty()) {
        ASSERT_TRUE(midiObject.setOut(0, true));
    }
}

void MidiPlayTest::TearDown() {
    // Playback is left before the devices it plays to are removed.
    modeManager.set(ModeManager::COMMAND);
    midi.reset();
}

bool MidiPlayTest::load(const SmfBuilder& song) {
    std::string path = dir.file("song.mid");
    return song.write(path) && kivData.load(path);
}

// Both waits share one deadline of 60 seconds. Reaching it ends the wait without a failure here,
// so the caller's own checks have to notice missing messages.
void MidiPlayTest::playToEnd(double from) {
    scopeManager.setMidTime(from);
    modeManager.set(ModeManager::PLAY);
    ASSERT_EQ(modeManager.get(), ModeManager::PLAY);
    const double end = clockSeconds() + 60.0; // a deadline, generous for a loaded machine
    while (!midiPlayback.fedToEnd() && clockSeconds() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The last two buffers play out: waited for, as a loaded machine may take far longer
    // than their playing time.
    auto playedOut = [this] { return midiObject.segmentsDone(); };
    while (!playedOut() && clockSeconds() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Gives an empty list when there is no recorder.
std::vector<RecorderOutputSink::Message> MidiPlayTest::sent() const {
    auto r = midi->devices().recorder();
    return r ? r->messages() : std::vector<RecorderOutputSink::Message>();
}

std::vector<RecorderOutputSink::Message> MidiPlayTest::songMessages() const {
    std::vector<RecorderOutputSink::Message> out;
    // Drops active sensing (0xFE) and all-notes-off, controller 123 on any channel: 0xB5 & 0xF0 is
    // 0xB0, so channel 6 matches too.
    for (const auto& m : sent())
        if (m.status != 0xFE && !((m.status & 0xF0) == 0xB0 && m.data1 == 123)) out.push_back(m);
    return out;
}
