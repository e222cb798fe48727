// MidiObject and its stream segments on the scripted MIDI devices.
#include "midi/MidiObject.h"
#include "core/AppState.h"
#include "core/Log.h"
#include "midi/MidiStreamSegment.h"
#include "platform/midi/MidiStream.h"
#include "platform/midi/recorder/RecorderOutputSink.h"
#include "support/MidiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// Runs MidiObject and its stream segments against scripted devices and recorder sinks, so that
// what was sent can be read back. On output, queue() collects short messages, send() passes them
// to the stream, and the tag set beforehand returns through outDone() when the buffer is finished.
// On input, an injected message waits until the UI loop is pumped and then reaches the handler.
// Buffers come back on the stream's thread, so those tests use atomics and poll up to a deadline.
TEST(MidiStreamSegment, HoldsAtMost170EventsAndStaysFullWhileTheStreamHoldsIt) {
    MidiStreamSegment s;
    for (int i = 0; i < 170; ++i)
        ASSERT_TRUE(s.append({1, 0, 0x90}));
    EXPECT_FALSE(s.append({1, 0, 0x90}));
    // 170 events of 12 bytes each make 2040; the refused 171st added nothing.
    EXPECT_EQ(s.getBytesUsed(), 2040u);

    MidiStream stream(std::make_unique<RecorderOutputSink>(), nullptr, nullptr);
    ASSERT_EQ(s.send(&stream, 7), MMSYSERR_NOERROR);
    s.clear(); // still playing: refused
    EXPECT_EQ(s.getBytesUsed(), 2040u);
    EXPECT_TRUE(s.isPrepared());
    // The second argument of send() travels in the header's user field, which lets a returned
    // buffer be told from others.
    EXPECT_EQ(s.getHeader()->user, 7u);
    stream.stop();
    s.clear();
    EXPECT_EQ(s.getBytesUsed(), 0u);
    EXPECT_FALSE(s.isPrepared());
}

TEST(MidiStreamSegment, AnEmptySegmentIsSentAsAZeroLengthBuffer) {
    MidiStreamSegment s;
    s.clear(); // never sent: just the counts
    EXPECT_EQ(s.getBytesUsed(), 0u);
    // Declared before the stream and so destroyed after it, because the callback keeps a pointer
    // to it.
    std::atomic<int> done{0};
    MidiStream stream(
        std::make_unique<RecorderOutputSink>(),
        [](void* c, MidiStreamHeader* h) {
            if (h->bytesRecorded == 0) ++*static_cast<std::atomic<int>*>(c);
        },
        &done);
    ASSERT_EQ(s.send(&stream, 0), MMSYSERR_NOERROR);
    // A deadline generous for a loaded machine; the stream thread hands it back at once.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         done == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(done, 1);
}

// Named apart from the class under test, which takes the suite's name.
class MidiObjectTest : public AppTest {};

TEST_F(MidiObjectTest, ErrorNames) {
    EXPECT_STREQ(MidiObject::errorName(7), "MMSYSERR_NOMEM");
    EXPECT_STREQ(MidiObject::errorName(5), "MMSYSERR_INVALHANDLE");
    EXPECT_STREQ(MidiObject::errorName(65), "MIDIERR_STILLPLAYING");
    // An unknown code is shown in hexadecimal, without a 0x.
    EXPECT_STREQ(MidiObject::errorName(0x1234), "Unknown MM ERROR 1234");
}

TEST_F(MidiObjectTest, WithoutDevicesNothingOpensAndStopDoesNothing) {
    ScopedMidiDevices devices(midiObject, {}, {});
    EXPECT_FALSE(midiObject.setIn(0, [](uint8_t, uint8_t, uint8_t, double) {}));
    EXPECT_FALSE(midiObject.setOut(0, true));
    EXPECT_FALSE(midiObject.isInOpen());
    EXPECT_EQ(midiObject.inName(0), nullptr);
    midiObject.stop();
    EXPECT_FALSE(midiObject.send()) << "no stream: the send fails, it is not fatal";
    EXPECT_FALSE(appState.isFatalError());
}

TEST_F(MidiObjectTest, ListsFindsAndReopensOutputs) {
    ScopedMidiDevices devices(midiObject, {"Keys"}, {"Port A", "Built-in Synthesizer"});
    EXPECT_EQ(midiObject.getNumOutDevices(), 2u);
    uint32_t index = 9;
    EXPECT_TRUE(midiObject.findOut("Built-in Synthesizer", index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(midiObject.findOut("built-in synthesizer", index)) << "case-sensitive";
    EXPECT_TRUE(midiObject.findIn("Keys", index));
    EXPECT_EQ(index, 0u);

    ASSERT_TRUE(midiObject.setOut(0, true));
    ASSERT_TRUE(midiObject.setOut(1, true));
    EXPECT_TRUE(logHas("ERROR: MidiObject::setOut(), device already open (closing it)"));
    EXPECT_TRUE(midiObject.isOutOpen());
    // False closes whatever is open: the number given is 0, while device 1 is the open one.
    EXPECT_TRUE(midiObject.setOut(0, false));
    EXPECT_FALSE(midiObject.isOutOpen());

    devices.devices().setFailing({"Port A"});
    EXPECT_FALSE(midiObject.setOut(0, true));
    EXPECT_TRUE(logHas("ERROR: MidiObject::setOut, midiStreamOpen returned"));
}

namespace {
struct DoneCounter : MidiObject::OutDoneListener {
    std::atomic<uint32_t> lastTag{0};
    std::atomic<int> calls{0};
    void outDone(uint32_t tag) override {
        // The tag is stored before the count goes up, so a thread that has seen the new count also
        // reads the right tag.
        lastTag = tag;
        ++calls;
    }
};
} // namespace

TEST_F(MidiObjectTest, QueuesOnlyValidShortMessages) {
    DoneCounter done; // outlives the devices, whose end closes the stream
    ScopedMidiDevices devices(midiObject, {}, {"Out"});
    ASSERT_TRUE(midiObject.setOut(0, true));
    midiObject.setOutDoneListener(&done);
    midiObject.setSendTag(42);
    // Each row holds the message queued, the force setting, and the message expected at the sink.
    // Data bytes are cut to seven bits: 200 becomes 72 and 255 becomes 127.
    struct Case {
        uint8_t status, d1, d2;
        bool force;
        uint8_t sentStatus, sentD1, sentD2;
    } cases[] = {
        {0x99, 36, 100, true, 0x90, 36, 100},  // forced onto channel 1
        {0x99, 36, 100, false, 0x99, 36, 100}, // left alone
        {0xFF, 0x51, 3, true, 0xFE, 0, 0},     // meta event: a placeholder
        {0xF0, 1, 2, false, 0xFE, 0, 0},       // other system events too
        {0x05, 60, 0, false, 0xFE, 0, 0},      // a dead event's data byte status
        {0x90, 200, 255, false, 0x90, 72, 127},
    };
    for (const Case& c : cases) {
        // The setting changes between messages of one buffer, so it has to take effect in queue(),
        // not later in send().
        midiObject.setForceChannelOne(c.force);
        ASSERT_TRUE(midiObject.queue(10, c.status, c.d1, c.d2));
    }
    ASSERT_TRUE(midiObject.send());
    auto recorder = devices.devices().recorder();
    ASSERT_TRUE(recorder->waitFor(6, 60.0));
    auto m = recorder->messages();
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m[i].status, cases[i].sentStatus) << i;
        EXPECT_EQ(m[i].data1, cases[i].sentD1) << i;
        EXPECT_EQ(m[i].data2, cases[i].sentD2) << i;
        // Deltas add up over the buffer. If the three placeholders were dropped, the last message
        // would be due at 30 ms instead of 60.
        EXPECT_DOUBLE_EQ(m[i].dueMs, 10.0 * (i + 1)) << "placeholders keep their delta";
    }
    // A deadline generous for a loaded machine; the stream thread hands it back at once.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         done.calls == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.lastTag, 42u);
}

TEST_F(MidiObjectTest, InputReachesTheHandlerOnTheUiLoop) {
    ScopedMidiDevices devices(midiObject, {"Keys"}, {});
    // Static, so that the handler can reach it without a capture; it is cleared because it would
    // outlive a single run of the test.
    static std::vector<std::vector<uint8_t>> got;
    got.clear();
    auto handler = [](uint8_t s, uint8_t d1, uint8_t d2, double) { got.push_back({s, d1, d2}); };
    ASSERT_TRUE(midiObject.setIn(0, handler));
    EXPECT_FALSE(midiObject.setIn(0, handler));
    EXPECT_TRUE(logHas("MidiObject::setIn() attempt to overwrite preexisting callback"));
    devices.devices().inject(0x90, 62, 70, 1.0);
    pumpUi(platform);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{0x90, 62, 70}));
    // A null handler closes the input, after which inject() finds nobody to deliver to and returns
    // false.
    EXPECT_TRUE(midiObject.setIn(0, nullptr));
    EXPECT_EQ(devices.devices().openInputs(), 0);
    EXPECT_FALSE(devices.devices().inject(0x90, 62, 70, 2.0));
}
