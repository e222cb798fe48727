// The MIDI stand-in: the timed stream player, the recorder, the built-in synthesizer
// rendering into memory, and the hand-over of input to the UI thread.
#include "platform/midi/MidiStream.h"
#include "core/Clock.h"
#include "platform/Platform.h"
#include "platform/ScriptedPlatform.h"
#include "platform/midi/MidiInputHandOver.h"
#include "platform/midi/NullOutputSink.h"
#include "platform/midi/recorder/RecorderFileSink.h"
#include "platform/midi/recorder/RecorderOutputSink.h"
#include "platform/midi/synth/SynthOutputSink.h"
#include "platform/midi/synth/WavWriter.h"

#include "support/MidiTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// Forwards to a recorder the test keeps after the stream is gone.
class SharedSink : public MidiOutputSink {
public:
    explicit SharedSink(std::shared_ptr<RecorderOutputSink> r) : r_(std::move(r)) {}
    void sendShort(uint8_t s, uint8_t d1, uint8_t d2, double due, double sent) override {
        r_->sendShort(s, d1, d2, due, sent);
    }

private:
    // Shared, because the stream owns the sink through a unique_ptr while the test goes on reading
    // the recorder.
    std::shared_ptr<RecorderOutputSink> r_;
};

// A sink that places messages on their own time and so takes them early.
class EarlySink : public SharedSink {
public:
    using SharedSink::SharedSink;
    // In seconds: a message due at 300 ms may be handed over from 100 ms on.
    double lookAheadSeconds() const override { return 0.2; }
};

// Owns the events that its header points to. Add every event before prepare(), since a later add()
// may move the vector's storage and leave the header pointing at freed memory. Keep the buffer
// alive until the stream has returned it.
struct Buffer {
    MidiStreamHeader header;
    std::vector<MidiStreamEvent> events;

    void add(uint32_t delta, uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0) {
        // Status goes in the low byte, then the two data bytes: 0x90, 60, 100 becomes 0x643C90.
        events.push_back({delta, 0, uint32_t(status) | uint32_t(d1) << 8 | uint32_t(d2) << 16});
    }
    MidiStreamHeader* prepare() {
        header.data = reinterpret_cast<const uint8_t*>(events.data());
        // An event is three 32-bit words, 12 bytes, so 41 events give 492.
        header.bufferLength = header.bytesRecorded = uint32_t(events.size() * 12);
        header.flags = MidiStreamHeader::MHDR_PREPARED;
        return &header;
    }
};

// Records the returned buffers in order. The callback runs on the stream's thread while the test
// polls count(), hence the mutex. Tests read the list directly only after the last expected
// callback has been counted.
struct DoneLog {
    std::mutex mutex;
    std::vector<std::pair<MidiStreamHeader*, bool>> done; // header, the other was queued
    // Set this before the stream starts, as the callback reads it. When the returned header is
    // this one itself, the flag recorded is false.
    MidiStreamHeader* other = nullptr;
    static void callback(void* context, MidiStreamHeader* h) {
        DoneLog* self = static_cast<DoneLog*>(context);
        std::lock_guard lock(self->mutex);
        bool otherQueued = self->other && self->other != h &&
                           (self->other->flags.load() & MidiStreamHeader::MHDR_INQUEUE);
        self->done.push_back({h, otherQueued});
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return done.size();
    }
};

// Generous: a loaded machine under the sanitizers may take seconds for what is 75 ms here.
bool waitUntil(const std::function<bool()>& f, double seconds = 60.0) {
    double end = clockSeconds() + seconds;
    while (!f()) {
        // The condition is tried before the clock is looked at, so one that already holds succeeds
        // even with no time left.
        if (clockSeconds() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(MidiStream, PlaysBuffersOnAbsoluteDeadlinesAndReturnsEachInOrder) {
    auto recorder = std::make_shared<RecorderOutputSink>();
    DoneLog log;
    MidiStream stream(std::make_unique<SharedSink>(recorder), &DoneLog::callback, &log);
    Buffer a, b;
    // Many 1 ms steps: a relative sleep would drift by the sum of their lateness.
    for (int i = 0; i < 40; ++i)
        a.add(1, 0x90, 60, 100);
    a.add(10, 0x80, 60, 0);
    // A buffer's deltas go on from the end of the one before: 40 steps of 1 ms, then 10, then 25
    // make this event due at 75 ms.
    b.add(25, 0xFE);
    log.other = &b.header;
    // Both buffers are queued before restart(), so the second is sure to be waiting when the first
    // comes back.
    ASSERT_EQ(stream.out(a.prepare()), MMSYSERR_NOERROR);
    ASSERT_EQ(stream.out(b.prepare()), MMSYSERR_NOERROR);
    EXPECT_FALSE(a.header.isDone());
    stream.restart();
    ASSERT_TRUE(waitUntil([&] { return log.count() == 2; }));
    ASSERT_EQ(log.done[0].first, &a.header);
    EXPECT_TRUE(log.done[0].second) << "the next buffer is queued when one comes back";
    EXPECT_EQ(log.done[1].first, &b.header);
    EXPECT_TRUE(a.header.isDone() && b.header.isDone());

    auto m = recorder->messages();
    // 40 note-ons, the note-off and the 0xFE placeholder, which reaches the sink like other
    // messages.
    ASSERT_EQ(m.size(), 42u);
    EXPECT_DOUBLE_EQ(m[39].dueMs, 40.0);
    EXPECT_DOUBLE_EQ(m[40].dueMs, 50.0);
    EXPECT_DOUBLE_EQ(m[41].dueMs, 75.0);
    // Never early and in order; how late depends on the machine's load, so it is not checked.
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_GE(m[i].sentMs, m[i].dueMs - 0.01) << i;
        if (i > 0) {
            EXPECT_GE(m[i].sentMs, m[i - 1].sentMs) << i;
        }
    }
}

TEST(MidiStream, HandsMessagesOverAsEarlyAsTheSinkLooksAhead) {
    auto recorder = std::make_shared<RecorderOutputSink>();
    DoneLog log;
    MidiStream stream(std::make_unique<EarlySink>(recorder), &DoneLog::callback, &log);
    Buffer a;
    a.add(300, 0x90, 60, 100);
    a.add(100, 0x80, 60, 0);
    stream.out(a.prepare());
    stream.restart();
    ASSERT_TRUE(waitUntil([&] { return log.count() == 1; }));
    auto m = recorder->messages();
    ASSERT_EQ(m.size(), 2u);
    for (size_t i = 0; i < m.size(); ++i) {
        // 200 ms is the sink's look-ahead; the extra 0.01 ms leaves room for rounding.
        EXPECT_GE(m[i].sentMs, m[i].dueMs - 200.01) << i;
        // A wake-up 200 ms late would be needed to miss this.
        EXPECT_LT(m[i].sentMs, m[i].dueMs) << i;
    }
    EXPECT_DOUBLE_EQ(m[1].dueMs, 400.0);
}

TEST(MidiStream, StopReturnsEveryBufferAtOnceAndSilencesWhatSounds) {
    auto recorder = std::make_shared<RecorderOutputSink>();
    DoneLog log;
    MidiStream stream(std::make_unique<SharedSink>(recorder), &DoneLog::callback, &log);
    Buffer a, b;
    a.add(0, 0x91, 64, 90);
    a.add(0, 0x95, 70, 90);
    a.add(0, 0x95, 71, 90);
    a.add(0, 0x85, 71, 0); // already ended: not silenced again
    // Far enough ahead that this event and the second buffer are still pending when stop() is
    // called.
    a.add(5000, 0x91, 64, 0);
    b.add(5000, 0xFE);
    stream.out(a.prepare());
    stream.out(b.prepare());
    stream.restart();
    // The four events at time 0 must have been played first, or there would be no sounding notes
    // for stop() to end.
    ASSERT_TRUE(recorder->waitFor(4, 60.0));
    stream.stop();
    EXPECT_TRUE(a.header.isDone());
    EXPECT_TRUE(b.header.isDone());
    // The four played, a note-off for each of the two notes still sounding (64 on 0x91, 70 on
    // 0x95), and one controller message for each of the 16 channels.
    ASSERT_TRUE(recorder->waitFor(4 + 2 + 16, 60.0));
    auto m = recorder->messages();
    ASSERT_EQ(m.size(), 22u);
    EXPECT_EQ(m[4].status, 0x81);
    EXPECT_EQ(m[4].data1, 64);
    EXPECT_EQ(m[5].status, 0x85);
    EXPECT_EQ(m[5].data1, 70);
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(m[6 + ch].status, 0xB0 | ch);
        EXPECT_EQ(m[6 + ch].data1, 123);
    }
    EXPECT_EQ(log.count(), 0u) << "stopped buffers come back without a done call";

    // The stream plays again from a fresh clock.
    recorder->clear();
    Buffer c;
    c.add(3, 0x90, 1, 1);
    stream.out(c.prepare());
    stream.restart();
    ASSERT_TRUE(waitUntil([&] { return log.count() == 1; }));
    // Time counts from the new restart(): the earlier playing adds nothing to the 3 ms.
    EXPECT_DOUBLE_EQ(recorder->messages().at(0).dueMs, 3.0);
}

TEST(MidiStream, StopSendsWhatWasAlreadyDue) {
    auto recorder = std::make_shared<RecorderOutputSink>();
    MidiStream stream(std::make_unique<SharedSink>(recorder), nullptr, nullptr);
    Buffer a;
    a.add(0, 0x90, 60, 100);
    a.add(1, 0x80, 60, 0);
    stream.out(a.prepare());
    stream.restart();
    // Takes the clock past the note-off's 1 ms. Whether the stream's thread or stop() sends it, it
    // has to come ahead of the controller messages.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stream.stop();
    ASSERT_TRUE(recorder->waitFor(2 + 16, 60.0));
    auto m = recorder->messages();
    EXPECT_EQ(m[1].status, 0x80) << "the due note-off is sent, not lost to the stop";
    // A controller message directly after the note-off shows that the note was not ended a second
    // time.
    EXPECT_EQ(m[2].status, 0xB0);
}

TEST(MidiStream, RefusesBadHeaders) {
    MidiStream stream(std::make_unique<RecorderOutputSink>(), nullptr, nullptr);
    Buffer a;
    a.add(0, 0x90, 1, 1);
    MidiStreamHeader* h = a.prepare();
    h->flags = 0;
    EXPECT_EQ(stream.out(h), MIDIERR_UNPREPARED);
    h->flags = MidiStreamHeader::MHDR_PREPARED;
    // The flags are valid again, so the size alone is refused: 24 bytes recorded in a buffer of 12
    // would have the stream read one event past its end.
    h->bytesRecorded = h->bufferLength + 12;
    EXPECT_EQ(stream.out(h), MMSYSERR_INVALPARAM);
    EXPECT_EQ(stream.out(nullptr), MMSYSERR_INVALPARAM);
}

TEST(RecorderOutputSink, WritesDueAndSentMillisecondsWithThreeDecimals) {
    RecorderOutputSink r;
    // Times go in as seconds and come out as milliseconds: 0.0130004 s is 13.0004 ms, written as
    // 13.000. The message bytes are written in hexadecimal, so 60 becomes 3c.
    r.sendShort(0x90, 60, 100, 0.0125, 0.0130004);
    r.sendShort(0xFE, 0, 0, 2.5, 2.5);
    TempDir dir; // test processes run in parallel, also from other checkouts
    std::string path = dir.file("recorder.txt");
    ASSERT_TRUE(r.writeText(path));
    std::ifstream in(path);
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_EQ(l1, "12.500 13.000 90 3c 64");
    EXPECT_EQ(l2, "2500.000 2500.000 fe 00 00");
}

// The file recorder keeps every message whatever their number (the in-memory one
// stops at its capacity), in the order sent, and fails loudly when the disk does.
namespace {
// With a program of its own, whose log takes the sink's errors; named apart from the
// class under test.
class RecorderFileSinkTest : public AppTest {};
} // namespace

TEST_F(RecorderFileSinkTest, StreamsEveryMessageToItsFile) {
    TempDir dir;
    std::string path = dir.file("record.txt");
    auto summary = std::make_shared<RecorderFileSink::Summary>();
    const size_t count = (1 << 18) + 1000;
    {
        // No close() is called here; leaving the block destroys the sink, which finishes the file
        // and the summary. The summary is shared so that it can be read afterwards.
        RecorderFileSink sink(path, summary);
        ASSERT_TRUE(sink.isOpen());
        for (size_t i = 0; i < count; ++i)
            sink.sendShort(0x90, i % 128, 64, i / 1000.0, i / 1000.0 + 0.0002);
        EXPECT_FALSE(std::filesystem::exists(path)) << "in place only once closed";
    }
    EXPECT_TRUE(summary->ok);
    EXPECT_EQ(summary->messages, count);
    EXPECT_EQ(summary->lateMs.size(), count);
    std::ifstream in(path);
    std::string line, last;
    size_t lines = 0;
    while (std::getline(in, line)) {
        if (lines == 1) {
            EXPECT_EQ(line, "1.000 1.200 90 01 40");
        }
        last = line;
        ++lines;
    }
    EXPECT_EQ(lines, count);
    // The last index is 263143, which is also its due time in milliseconds. Its data byte is
    // 263143 % 128 = 103, or 67 in hexadecimal.
    EXPECT_EQ(last, "263143.000 263143.200 90 67 40");
}

TEST_F(RecorderFileSinkTest, AMessageItCannotWriteFailsTheRecording) {
    TempDir dir;
    std::string path = dir.file("record.txt");
    auto summary = std::make_shared<RecorderFileSink::Summary>();
    // A file size limit stands in for a full disk: writes beyond it fail with EFBIG.
    struct sigaction ignore {
    }, old{};
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the sink can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the saved value can be
    // put back without privileges.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    bool ok;
    {
        RecorderFileSink sink(path, summary);
        ASSERT_TRUE(sink.isOpen());
        // At 21 characters or more a line this is over 2 MB, well past the 4096 bytes allowed.
        for (int i = 0; i < 100000; ++i)
            sink.sendShort(0x90, 60, 64, i / 1000.0, i / 1000.0);
        // The result is kept and checked after the limit is lifted, because the limit holds for
        // every file this process writes.
        ok = sink.close();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(summary->ok);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Neither a partial recording nor a temporary file stays behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(summary->result.sentence(), "cannot write " + path + ": File too large");
    EXPECT_TRUE(logHas("ERROR: RecorderFileSink: cannot write " + path + ": File too large"));

    RecorderFileSink nowhere(dir.file("no/such/folder/record.txt"));
    EXPECT_FALSE(nowhere.isOpen());
    EXPECT_FALSE(nowhere.close());
}

// Rendering into a file: offline (the stream does not wait), each message at its due
// sample, and a tail that ends once the release has died away, well before 5 s.
TEST(SynthOutputSink, RendersIntoAFileWithTheReleaseTail) {
    TempDir dir;
    std::string path = dir.file("song.wav");
    SynthOutputSink synth(path, false);
    EXPECT_TRUE(synth.offline());
    std::string font = std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")
                           ? "/usr/share/sounds/sf2/TimGM6mb.sf2"
                           : std::string();
    ASSERT_TRUE(synth.open(font));
    if (synth.soundFontPath().empty()) GTEST_SKIP() << "no soundfont on this machine";
    synth.sendShort(0xC0, 0, 0, 0.0, 0.0);
    // The due time of 0.5 s places the note in the file; the sent time of 0.0 has no bearing on
    // it.
    synth.sendShort(0x90, 60, 110, 0.5, 0.0);
    synth.sendShort(0x80, 60, 0, 1.0, 0.0);
    ASSERT_TRUE(synth.finishFile(1.0));
    const uint64_t frames = synth.framesWritten();
    EXPECT_GT(frames, uint64_t(1.05 * 44100)) << "the release is kept";
    // The song's 1 s plus a full 5 s of tail would make 6 s, so staying below 5.9 s shows that the
    // tail ended early.
    EXPECT_LT(frames, uint64_t(5.9 * 44100)) << "ends once silent";
    // A 44-byte header, then 4 bytes a frame: two channels of 16 bits.
    ASSERT_EQ(std::filesystem::file_size(path), 44 + frames * 4);

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    auto sample = [&](uint64_t frame) {
        int16_t v;
        // Reads the first channel only, and copies the bytes because the position in a char buffer
        // need not be aligned for int16_t.
        std::memcpy(&v, bytes.data() + 44 + frame * 4, 2);
        return std::abs(v) / 32767.0;
    };
    auto peak = [&](double from, double to) {
        double p = 0;
        for (uint64_t f = uint64_t(from * 44100); f < uint64_t(to * 44100) && f < frames; ++f)
            p = std::max(p, sample(f));
        return p;
    };
    EXPECT_LT(peak(0.0, 0.49), 1e-3) << "silent before the note";
    EXPECT_GT(peak(0.5, 1.0), 0.02) << "audible while it sounds";
    EXPECT_LT(peak(frames / 44100.0 - 0.01, frames / 44100.0), 2e-3) << "faded out at the end";
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
}

TEST(SynthOutputSink, RendersNotesIntoMemoryAtTheirDueTimes) {
    SynthOutputSink synth(SynthOutputSink::Mode::Memory);
    // The small soundfont keeps the test quick where it is installed.
    std::string font = std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")
                           ? "/usr/share/sounds/sf2/TimGM6mb.sf2"
                           : std::string();
    ASSERT_TRUE(synth.open(font));
    if (synth.soundFontPath().empty()) GTEST_SKIP() << "no soundfont on this machine";
    synth.sendShort(0xC0, 0, 0, 0.0, 0.0);
    synth.sendShort(0x90, 60, 110, 0.5, 0.0);
    synth.sendShort(0x80, 60, 0, 1.0, 0.0);
    std::vector<float> s = synth.finish(1.5);
    // The length is exactly what finish() was asked for, in interleaved stereo, with no tail of
    // its own added as in the file case.
    ASSERT_EQ(s.size(), size_t(1.5 * SynthOutputSink::kSampleRate) * 2);
    auto rms = [&](double from, double to) {
        double sum = 0;
        // The doubling comes after the rounding to whole frames, so both ends fall on a frame's
        // first channel.
        const size_t a = size_t(from * 44100) * 2, b = size_t(to * 44100) * 2;
        for (size_t i = a; i < b; ++i)
            sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(b - a));
    };
    EXPECT_LT(rms(0.0, 0.49), 1e-4) << "silent before the note";
    EXPECT_GT(rms(0.5, 1.0), 0.005) << "audible while it sounds";

    TempDir dir;
    std::string path = dir.file("synth.wav");
    WavWriter wav;
    ASSERT_TRUE(wav.open(path, SynthOutputSink::kSampleRate));
    // The count is in frames, half the number of floats. Each float becomes a 16-bit sample, hence
    // 2 bytes a value in the size below.
    ASSERT_TRUE(wav.write(s.data(), s.size() / 2));
    ASSERT_TRUE(wav.finish());
    EXPECT_EQ(std::filesystem::file_size(path), 44 + s.size() * 2);
}

namespace {
struct Received {
    uint8_t status, data1, data2;
    double arrival;
    std::thread::id thread;
};
// Global because receive() is a plain function, and without a lock because deliveries happen
// inside pump(), on the test's own thread.
std::vector<Received> received;
void receive(uint8_t s, uint8_t d1, uint8_t d2, double arrival) {
    received.push_back({s, d1, d2, arrival, std::this_thread::get_id()});
}
} // namespace

TEST(MidiInputHandOver, DeliversOnTheUiLoopInArrivalOrder) {
    ScriptedPlatform scripted;
    MidiInputHandOver midiInputHandOver(scripted);
    received.clear();
    midiInputHandOver.setHandler(&receive);
    std::thread device([&midiInputHandOver] {
        for (int i = 0; i < 50; ++i)
            midiInputHandOver.push(0x90, i, 100, 1.0 + i);
    });
    // After the join all 50 messages have been pushed, so an empty list shows that push() stores
    // them and does not call the handler.
    device.join();
    EXPECT_TRUE(received.empty()) << "nothing runs on the device thread";
    scripted.pump();
    ASSERT_EQ(received.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(received[i].data1, i);
        EXPECT_EQ(received[i].arrival, 1.0 + i);
        EXPECT_EQ(received[i].thread, std::this_thread::get_id());
    }
}

// A device that went away while open: the stream plays on into nothing, buffers still
// come back, and the old sink hears nothing more.
TEST(MidiStream, AReplacedSinkTakesTheRestOfTheStream) {
    auto recorder = std::make_shared<RecorderOutputSink>();
    std::atomic<int> returned{0};
    MidiStream stream(
        std::make_unique<SharedSink>(recorder),
        [](void* context, MidiStreamHeader*) { ++*static_cast<std::atomic<int>*>(context); },
        &returned);
    // Packed as status, note, velocity from the low byte up: 0x403C90 is a note-on for note 60 at
    // velocity 64, and the note-off follows 20 ms later.
    MidiStreamEvent events[2] = {{0, 0, 0x403C90}, {20, 0, 0x003C80}};
    MidiStreamHeader header;
    header.data = reinterpret_cast<const uint8_t*>(events);
    header.bufferLength = header.bytesRecorded = sizeof events;
    header.flags = MidiStreamHeader::MHDR_PREPARED;
    ASSERT_EQ(stream.out(&header), MMSYSERR_NOERROR);
    stream.restart();
    // The old sink must have the note-on before it is replaced, so that the swap falls between the
    // two events.
    ASSERT_TRUE(recorder->waitFor(1, 5.0));
    stream.replaceSink(std::make_unique<NullOutputSink>());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (returned.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(returned.load(), 1);
    EXPECT_TRUE(stream.isIdle());
    // Just the note-on: the note-off went to the new sink, and the swap sent the old one no
    // silencing messages.
    EXPECT_EQ(recorder->size(), 1u);
}
