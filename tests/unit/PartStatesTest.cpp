// Mute and solo: which parts' notes the feeder sends, whatever the output, and what a
// change while playing does to the notes sounding.
#include "midi/PartStates.h"
#include "render/Transport.h"
#include "song/PartManager.h"
#include "support/MidiTestSupport.h"

#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

using Sent = RecorderOutputSink::Message;

struct SendCase {
    const char* name;
    std::vector<int> muted;
    std::vector<int> soloed;
    std::set<int> sent; // of parts 0, 1, 2
};

const std::vector<SendCase> kSendCases = {
    {"nothing set", {}, {}, {0, 1, 2}},
    {"one muted", {1}, {}, {0, 2}},
    {"all muted", {0, 1, 2}, {}, {}},
    {"one soloed", {}, {2}, {2}},
    {"two soloed", {}, {0, 2}, {0, 2}},
    {"a muted part stays silent when soloed", {0}, {0, 1}, {1}},
    {"mute beside a solo", {2}, {1}, {1}},
};

void apply(PartStates& states, const SendCase& c) {
    states.clear();
    for (int p : c.muted)
        states.setMuted(p, true);
    for (int p : c.soloed)
        states.setSoloed(p, true);
}

} // namespace

TEST(PartStates, MuteAndSoloDecideWhatIsSent) {
    PartStates states;
    for (const SendCase& c : kSendCases) {
        SCOPED_TRACE(c.name);
        apply(states, c);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(states.isSent(p), c.sent.count(p) == 1) << "part " << p;
        EXPECT_EQ(states.allSent(), c.sent.size() == 3);
    }
    states.clear();
    EXPECT_TRUE(states.isSent(0) && states.allSent() && !states.anySoloed());
}

TEST(PartStates, ThePartsPlayedByMeAreTheMutedOnesUntilChosen) {
    PartStates states;
    states.setMuted(1, true);
    EXPECT_FALSE(states.isPlayedByMe(0));
    EXPECT_TRUE(states.isPlayedByMe(1));
    EXPECT_FALSE(states.playedByMeChoice(1).has_value());

    states.setPlayedByMe(0, true);
    states.setPlayedByMe(1, false);
    EXPECT_TRUE(states.isPlayedByMe(0));
    EXPECT_FALSE(states.isPlayedByMe(1)) << "the choice holds over the mute";
    states.setMuted(1, false);
    states.setMuted(1, true);
    EXPECT_FALSE(states.isPlayedByMe(1));

    states.setPlayedByMe(1, std::nullopt);
    EXPECT_TRUE(states.isPlayedByMe(1)) << "back to following the mute";
    states.clear();
    EXPECT_FALSE(states.isPlayedByMe(0));
    EXPECT_FALSE(states.playedByMeChoice(0).has_value());
}

TEST(PartStates, APartNumberNoSongHasIsRefusedAndSent) {
    PartStates states;
    for (int p : {-1, static_cast<int>(PartStates::MAX_PARTS)}) {
        EXPECT_FALSE(states.setMuted(p, true));
        EXPECT_FALSE(states.setSoloed(p, true));
        EXPECT_FALSE(states.setPlayedByMe(p, true));
        EXPECT_TRUE(states.isSent(p));
    }
    EXPECT_TRUE(states.allSent());
    EXPECT_TRUE(states.setMuted(static_cast<int>(PartStates::MAX_PARTS) - 1, true));
}

namespace {

// Three parts, one per track and channel (part p plays channel p): a program change, a
// controller and notes each.
SmfBuilder threeParts(double seconds) {
    SmfBuilder smf(1, 96); // 120 bpm: 192 ticks a second
    const uint32_t ticks = static_cast<uint32_t>(seconds * 192);
    for (uint8_t p = 0; p < 3; ++p) {
        smf.track();
        smf.program(0, p, static_cast<uint8_t>(10 + p)).controller(0, p, 7, 100);
        smf.noteOn(0, p, static_cast<uint8_t>(60 + p), 90);
        smf.noteOff(ticks / 2, p, static_cast<uint8_t>(60 + p));
        smf.noteOn(0, p, static_cast<uint8_t>(70 + p), 90);
        smf.noteOff(ticks / 2, p, static_cast<uint8_t>(70 + p));
    }
    return smf;
}

bool isNote(const Sent& m) {
    const int kind = m.status & 0xF0;
    return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}

bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

class PartSending : public MidiPlayTest {
protected:
    // The channels whose notes were sent from message `from` on.
    std::set<int> noteChannels(size_t from) const {
        std::set<int> out;
        const std::vector<Sent> m = sent();
        for (size_t i = from; i < m.size(); ++i)
            if (isNote(m[i])) out.insert(m[i].status & 0x0F);
        return out;
    }
    // Just after the stream's stop, which ends with all notes off on channel 16.
    size_t afterSilence(size_t from) const {
        const std::vector<Sent> m = sent();
        for (size_t i = from; i < m.size(); ++i)
            if (m[i].status == 0xBF && m[i].data1 == 123) return i + 1;
        return m.size();
    }
    bool struck(int channel, int key, size_t from) const {
        const std::vector<Sent> m = sent();
        for (size_t i = from; i < m.size(); ++i)
            if (m[i].status == 0x90 + channel && m[i].data1 == key && m[i].data2 > 0) return true;
        return false;
    }
};

} // namespace

// The same decision holds for a whole play: the notes of the parts held back never reach
// the output, while the programs and controllers of every part still do.
TEST_F(PartSending, OnlyThePartsSentReachTheOutput) {
    ASSERT_TRUE(load(threeParts(1.0)));
    ASSERT_EQ(partManager.size(), 3u);
    for (const SendCase& c : kSendCases) {
        SCOPED_TRACE(c.name);
        apply(partStates, c);
        const size_t before = sent().size();
        playToEnd(0.0);
        modeManager.set(ModeManager::COMMAND);
        EXPECT_EQ(noteChannels(before), c.sent);
        std::set<int> programs;
        const std::vector<Sent> m = sent();
        for (size_t i = before; i < m.size(); ++i)
            if ((m[i].status & 0xF0) == 0xC0) programs.insert(m[i].status & 0x0F);
        EXPECT_EQ(programs, (std::set<int>{0, 1, 2}));
    }
}

// A part muted while playing falls silent at once (the stream is stopped, so nothing of
// it queued is played) and the others go on; unmuted, it is struck again where playback
// is. Nothing is left sounding.
TEST_F(PartSending, MutingWhilePlayingEndsThePartsNotesAtOnce) {
    ASSERT_TRUE(load(threeParts(40.0)));
    ASSERT_EQ(transport.play(), Transport::Outcome::Done);
    ASSERT_TRUE(waitFor([this] { return struck(0, 60, 0); }));

    const size_t before = sent().size();
    ASSERT_TRUE(transport.mutePart(0, true));
    EXPECT_EQ(transport.mode(), ModeManager::PLAY) << "playback goes on";
    ASSERT_TRUE(waitFor([&] { return struck(1, 61, afterSilence(before)); }));
    const size_t restart = afterSilence(before);
    bool ended = false;
    const std::vector<Sent> m = sent();
    for (size_t i = before; i < restart; ++i)
        ended = ended || (m[i].status == 0x80 && m[i].data1 == 60);
    EXPECT_TRUE(ended) << "the muted part's note is ended before playback goes on";
    EXPECT_EQ(noteChannels(restart).count(0), 0u);
    EXPECT_TRUE(struck(2, 62, restart)) << "the other parts sound on";

    const size_t unmuted = sent().size();
    ASSERT_TRUE(transport.mutePart(0, false));
    ASSERT_TRUE(waitFor([&] { return struck(0, 60, unmuted); }));
    transport.stop();
    ASSERT_TRUE(waitFor([this] { return midiObject.isStreamIdle(); }));
    int sounding[16][128] = {};
    for (const Sent& x : sent()) {
        const int ch = x.status & 0x0F, kind = x.status & 0xF0;
        if (kind == 0x90 && x.data2 > 0) ++sounding[ch][x.data1];
        if ((kind == 0x80 || (kind == 0x90 && x.data2 == 0)) && sounding[ch][x.data1] > 0)
            --sounding[ch][x.data1];
        if (kind == 0xB0 && x.data1 == 123)
            for (int& n : sounding[ch])
                n = 0;
    }
    for (const auto& channel : sounding)
        for (int n : channel)
            EXPECT_EQ(n, 0);
}
