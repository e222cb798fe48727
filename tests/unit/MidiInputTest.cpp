// What a MIDI input delivers, as the devices' threads hand it on: the parser that makes
// channel messages of the bytes (and skips what is none), and the hand-over's account
// of what it could not keep.
#include "platform/midi/MidiInputHandOver.h"
#include "platform/midi/MidiInputParser.h"

#include "platform/ScriptedPlatform.h"

#include "support/AppTest.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct ParseCase {
    const char* what;
    std::vector<Bytes> events; // as a device delivers them, one message or more each
    std::vector<Bytes> expected;
    uint32_t strayBytes;
    uint32_t truncatedMessages;
};

std::vector<Bytes> parse(MidiInputParser& parser, const std::vector<Bytes>& events) {
    std::vector<Bytes> messages;
    MidiInputParser::Message m;
    for (const Bytes& event : events) {
        for (uint8_t byte : event)
            if (parser.feed(byte, m)) messages.push_back({m.status, m.data1, m.data2});
        parser.endEvent();
    }
    return messages;
}

const ParseCase parseCases[] = {
    {"whole messages",
     {{0x90, 60, 100}, {0x80, 60, 0}, {0xC3, 5}},
     {{0x90, 60, 100}, {0x80, 60, 0}, {0xC3, 5, 0}},
     0,
     0},
    {"running status in one event",
     {{0x90, 60, 100, 64, 90, 60, 0}},
     {{0x90, 60, 100}, {0x90, 64, 90}, {0x90, 60, 0}},
     0,
     0},
    {"running status over events",
     {{0x91, 60, 100}, {62, 101}, {0xD1, 7}, {8}},
     {{0x91, 60, 100}, {0x91, 62, 101}, {0xD1, 7, 0}, {0xD1, 8, 0}},
     0,
     0},
    {"stray data bytes before any status", {{60, 100}, {0x90, 60, 100}}, {{0x90, 60, 100}}, 2, 0},
    {"a truncated message at the event's end",
     {{0x90, 60}, {0x90, 62, 100}},
     {{0x90, 62, 100}},
     0,
     1},
    {"a message cut by the next status", {{0x90, 60, 0x80, 60, 0}}, {{0x80, 60, 0}}, 0, 1},
    {"a status byte alone", {{0xB0}}, {}, 0, 0},
    {"real-time bytes inside a message", {{0x90, 0xF8, 60, 0xFE, 100}}, {{0x90, 60, 100}}, 0, 0},
    {"system exclusive passed over, ends running status",
     {{0x90, 60, 100}, {0xF0, 0x7E, 0x01, 0x02, 0xF7}, {62, 100}},
     {{0x90, 60, 100}},
     2,
     0},
    {"system exclusive over events",
     {{0xF0, 1, 2}, {3, 4, 0xF7}, {0x90, 1, 2}},
     {{0x90, 1, 2}},
     0,
     0},
    {"system common data passed over",
     {{0xF2, 1, 2}, {0xF3, 9}, {0x90, 1, 2}},
     {{0x90, 1, 2}},
     0,
     0},
    {"a truncated system common message", {{0xF2, 1}, {5}}, {}, 1, 1},
    {"an end of exclusive with no start", {{0xF7}, {0x90, 1, 2}}, {{0x90, 1, 2}}, 1, 0},
    {"an empty event", {{}, {0x90, 1, 2}}, {{0x90, 1, 2}}, 0, 0},
};

} // namespace

TEST(MidiInputParser, MakesChannelMessagesAndCountsWhatIsNone) {
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(c.what);
        MidiInputParser parser;
        EXPECT_EQ(parse(parser, c.events), c.expected);
        const MidiInputParser::Skipped skipped = parser.takeSkipped();
        EXPECT_EQ(skipped.strayBytes, c.strayBytes);
        EXPECT_EQ(skipped.truncatedMessages, c.truncatedMessages);
        EXPECT_FALSE(parser.takeSkipped().any()) << "a take starts the counts again";
    }
}

class MidiInputHandOverTest : public AppTest {};

// More than the hand-over holds arrives before the UI loop runs: what fits is delivered in
// order, and the log says how many were dropped and why.
TEST_F(MidiInputHandOverTest, AnOverflowIsCountedInTheLog) {
    std::vector<uint8_t> received;
    midiInputHandOver.setHandler(
        [&](uint8_t, uint8_t data1, uint8_t, double) { received.push_back(data1); });
    const size_t sent = MidiInputHandOver::kCapacity + 1000;
    std::thread device([&] {
        for (size_t i = 0; i < sent; ++i)
            midiInputHandOver.push(0x90, static_cast<uint8_t>(i % 128), 100, 0.0);
    });
    device.join();
    static_cast<ScriptedPlatform&>(platform).pump();
    ASSERT_EQ(received.size(), MidiInputHandOver::kCapacity);
    for (size_t i = 0; i < received.size(); ++i)
        ASSERT_EQ(received[i], i % 128);
    EXPECT_EQ(logged("ERROR: MIDI input: 1000 messages dropped, the UI was too slow"), 1);
}

// Bad bytes alone reach the log too, and a burst of them is said in one line a second,
// the rest when the input closes.
TEST_F(MidiInputHandOverTest, SkippedBytesAreLoggedAtMostOnceASecond) {
    midiInputHandOver.countSkipped(3, 1);
    static_cast<ScriptedPlatform&>(platform).pump();
    EXPECT_EQ(logged("MIDI input: skipped 3 stray data bytes and 1 truncated messages"), 1);
    for (int i = 0; i < 5; ++i) {
        midiInputHandOver.countSkipped(2, 0);
        static_cast<ScriptedPlatform&>(platform).pump();
    }
    EXPECT_EQ(logged("MIDI input: skipped"), 1);
    midiInputHandOver.reportLosses();
    EXPECT_EQ(logged("MIDI input: skipped 10 stray data bytes and 0 truncated messages"), 1);
}
