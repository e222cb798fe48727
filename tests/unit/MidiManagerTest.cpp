// Device selection: the stored names, the preferred synthesizer, refused devices and
// the force-channel-1 setting.
#include "midi/MidiManager.h"
#include "core/Configuration.h"
#include "midi/MidiObject.h"
#include "platform/midi/RealMidiPlatform.h"
#include "support/MidiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Checks which MIDI devices midiManager opens and which names it leaves in the configuration. Each
// test puts a scripted device list in place before init(), and any stored names are written
// between the two, because init() chooses from both. Results are read back through the manager's
// index and open state, through midiObject, and through the stored keys. stored() turns a missing
// key into "(none)", so a comparison fails readably instead of building a string from null.
class DeviceSelection : public AppTest {
protected:
    std::string stored(const char* key) const {
        const char* v = configuration.getString(key);
        return v ? v : "(none)";
    }
};
} // namespace

TEST_F(DeviceSelection, FirstRunOpensTheBuiltInSynthesizerAndTheFirstInput) {
    ScopedMidiDevices midi(midiObject, {"Keys", "Pads"}, {"Port A", "Built-in Synthesizer"});
    midiManager.init();
    EXPECT_EQ(midiManager.getOutDevice(), 1u);
    EXPECT_TRUE(midiManager.isOutOpen());
    EXPECT_EQ(stored("midiManager.outDevice"), "Built-in Synthesizer");
    EXPECT_EQ(midiManager.getInDevice(), 0u);
    EXPECT_TRUE(midiManager.isInOpen());
    EXPECT_EQ(stored("midiManager.inDevice"), "Keys");
    // Starts as the opposite of what is expected, so the check below also proves that getBool()
    // wrote the value.
    bool force = true;
    EXPECT_TRUE(configuration.getBool("midiManager.forceChannelOnePlayback", force));
    EXPECT_FALSE(force);
}

TEST_F(DeviceSelection, AStoredNameThatIsGoneFallsBackToTheFirstDevice) {
    ScopedMidiDevices midi(midiObject, {"Keys", "Pads"}, {"Port A", "Built-in Synthesizer"});
    configuration.setString("midiManager.outDevice", "Unplugged Port");
    configuration.setString("midiManager.inDevice", "Pads");
    midiManager.init();
    // The first device by position, although the built-in synthesizer is there at index 1: the
    // preference seen on a first run does not apply once some name was stored.
    EXPECT_EQ(midiManager.getOutDevice(), 0u);
    EXPECT_EQ(stored("midiManager.outDevice"), "Port A");
    EXPECT_EQ(midiManager.getInDevice(), 1u);
}

TEST_F(DeviceSelection, YokeDevicesAreRefusedAndFailuresLogged) {
    ScopedMidiDevices midi(midiObject, {"MIDI Yoke 1"}, {"Port A", "Out to MIDI Yoke 2"});
    midiManager.init();
    EXPECT_TRUE(logHas("Sorry, we do not open Yoke devices"));
    EXPECT_FALSE(midiManager.isInOpen());
    EXPECT_FALSE(midiObject.isInOpen());
    midiManager.selectOut(1);
    EXPECT_FALSE(midiManager.isOutOpen());
    EXPECT_FALSE(midiObject.isOutOpen()) << "nothing stays open on that side";
    // The index reads 0, not the refused 1, although nothing is open on the output side.
    EXPECT_EQ(midiManager.getOutDevice(), 0u);

    midi.devices().setFailing({"Port A"});
    midiManager.selectOut(0);
    EXPECT_TRUE(logHas("unable to open MIDI Out device Port A (0)"));
    midiManager.selectOut(7); // no such device: nothing opens, nothing is fatal
    EXPECT_FALSE(midiManager.isOutOpen());
}

TEST_F(DeviceSelection, ForceChannelOneIsStoredAndAppliesToTheNextMessage) {
    ScopedMidiDevices midi(midiObject, {}, {"Out"});
    midiManager.init();
    midiManager.setForceChannelOnePlayback(true);
    bool force = false;
    EXPECT_TRUE(configuration.getBool("midiManager.forceChannelOnePlayback", force));
    EXPECT_TRUE(force);
    ASSERT_TRUE(midiObject.queue(0, 0x99, 36, 100));
    // The status is the low byte of the event word. Forcing clears its channel nibble and keeps
    // the kind of message: 0x99 becomes 0x90.
    EXPECT_EQ(midiObject.queuedEvent(0).event & 0xFF, 0x90u);
}

// Two MIDI systems offering the same port name: only those names get their system's
// prefix, and a name stored before the prefix was needed still opens the device.
TEST_F(DeviceSelection, APortNameTwoSystemsShareIsPrefixedAndStillMatchesItsStoredName) {
    const std::string alsa = "ALSA", jack = "JACK";
    EXPECT_EQ(RealMidiPlatform::shownNames({{alsa, "Synth"}, {jack, "Synth"}, {jack, "keys:out"}}),
              (std::vector<std::string>{"ALSA: Synth", "JACK: Synth", "keys:out"}));
    EXPECT_EQ(RealMidiPlatform::shownNames({{jack, "a"}, {jack, "a"}}),
              (std::vector<std::string>{"a", "a"}))
        << "one system's own duplicates are not told apart by a prefix";

    ScopedMidiDevices midi(midiObject, {"JACK: Keys"},
                           {"Port A", "JACK: Synth", "Built-in Synthesizer"});
    // Stored without a prefix, this has to find "JACK: Synth" at index 1. Index 0 would mean the
    // fallback to the first device, index 2 a match on part of a name.
    configuration.setString("midiManager.outDevice", "Synth");
    configuration.setString("midiManager.inDevice", "Keys");
    midiManager.init();
    EXPECT_EQ(midiManager.getOutDevice(), 1u);
    EXPECT_TRUE(midiManager.isOutOpen());
    EXPECT_EQ(midiManager.getInDevice(), 0u);
    uint32_t index = 99;
    // Only a missing prefix is forgiven: a different one does not match, nor does a shortened
    // name.
    EXPECT_FALSE(midiObject.findOut("Other: Synth", index));
    EXPECT_FALSE(midiObject.findOut("Synt", index));
}
