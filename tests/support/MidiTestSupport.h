#pragma once

#include "platform/midi/ScriptedMidiPlatform.h"

#include <string>
#include <vector>

// Installs a scripted MIDI platform with the given devices for one test and leaves the
// MIDI objects and the log clean afterwards.
class ScopedMidiDevices {
public:
    ScopedMidiDevices(std::vector<std::string> inputs, std::vector<std::string> outputs);
    ~ScopedMidiDevices();
    ScriptedMidiPlatform& devices() { return *platform_; }

private:
    ScriptedMidiPlatform* platform_;
};

// True when some log line contains text.
bool logHas(const std::string& text);
// Runs the scripted UI loop until nothing is queued (delivers MIDI input).
void pumpUi();

#include "platform/midi/recorder/RecorderOutputSink.h"
#include "support/SmfBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

// A clean player without a window: store, scope, modes, run clock, feeder and MIDI
// objects back in their constructed state, a scripted input "Keys" and a recording
// output played `timeScale` times faster than real time.
class MidiPlayTest : public ::testing::Test {
protected:
    explicit MidiPlayTest(double timeScale = 20.0, std::vector<std::string> outputs = {"Recorder"});
    void SetUp() override;
    void TearDown() override;

    // Writes the song and loads it through KivData::load.
    bool load(const SmfBuilder& song);
    // Plays from song time `from` in mode "play" and waits until the feeder has fed the
    // song to its end and the stream has played it out.
    void playToEnd(double from);
    std::vector<RecorderOutputSink::Message> sent() const;
    // The messages sent that are not fillers (0xFE) nor the stop's all-notes-off.
    std::vector<RecorderOutputSink::Message> songMessages() const;

    std::unique_ptr<ScopedMidiDevices> midi;
    TempDir dir;
    double timeScale_;
    std::vector<std::string> outputs_;
};
