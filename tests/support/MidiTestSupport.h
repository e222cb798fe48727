#pragma once

#include "platform/midi/ScriptedMidiPlatform.h"
#include "support/AppTest.h"

#include <string>
#include <vector>

class MidiObject;
class Platform;

// Gives the MIDI object a scripted MIDI platform with the given devices for one test, opens the
// lists on the MIDI object and leaves it closed afterwards.
class ScopedMidiDevices {
public:
    ScopedMidiDevices(MidiObject& midi, std::vector<std::string> inputs,
                      std::vector<std::string> outputs);
    ~ScopedMidiDevices();
    ScriptedMidiPlatform& devices() { return *platform_; }

private:
    MidiObject& midiObject_;
    ScriptedMidiPlatform* platform_;
};

// True when some line of the installed log contains text.
bool logHas(const std::string& text);
// Runs the scripted UI loop until nothing is queued (delivers MIDI input).
void pumpUi(Platform& ui);

#include "platform/midi/recorder/RecorderOutputSink.h"
#include "support/SmfBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

// A player of its own without a window, with a scripted input "Keys" and a recording
// output played `timeScale` times faster than real time.
class MidiPlayTest : public AppTest {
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
