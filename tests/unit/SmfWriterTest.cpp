// Export MIDI: a take written as a Standard MIDI File reads back note for note, through
// our reader and through midicsv.
#include "song/SmfWriter.h"
#include "core/Log.h"
#include "song/KivData.h"
#include "song/KivEvent.h"

#include "support/AppTest.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One note as written: channel, pitch, velocity, onset and end in milliseconds.
using Note = std::tuple<int, int, int, long, long>;

std::vector<Note> notesOf(const KivData& song) {
    std::vector<Note> notes;
    for (const KivEvent* e = song.first(); e; e = song.next(e))
        if (e->isNoteOn() && e->other)
            notes.emplace_back(e->channel, e->pitch, e->velocity, std::lround(e->time * 1000),
                               std::lround(e->other->time * 1000));
    return notes;
}

class SmfWriterTest : public AppTest {};

TEST_F(SmfWriterTest, ATakeReadsBackNoteForNoteWithItsChannels) {
    // A take: a chord on channel 1, a drum on channel 10, a key held to the end.
    kivData.addRealTime(0.0, 0x90, 60, 100);
    kivData.addRealTime(0.0, 0x90, 64, 90);
    kivData.updatePendingNoteOffs(0.25);
    kivData.addRealTime(0.25, 0x80, 60, 0);
    kivData.addRealTime(0.26, 0x99, 36, 127);
    kivData.updatePendingNoteOffs(0.5);
    kivData.addRealTime(0.5, 0x89, 36, 0);
    kivData.addRealTime(0.5, 0x90, 64, 0);
    kivData.addRealTime(1.0, 0x90, 67, 1);
    kivData.endHeldNotes(1.5);
    const std::vector<Note> written = notesOf(kivData);
    ASSERT_EQ(written.size(), 4u);

    TempDir dir;
    const std::string file = dir.file("take.mid");
    ASSERT_TRUE(SmfWriter::save(kivData, file));
    ASSERT_TRUE(kivData.load(file).ok());
    EXPECT_EQ(notesOf(kivData), written);

    if (std::system("command -v midicsv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no midicsv";
    const std::string command = "midicsv '" + file + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string csv;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get()))
        csv.append(buffer, n);
    // Format 1 with the tempo track and one track per channel; the notes at 1920 ticks
    // a second.
    EXPECT_NE(csv.find("0, 0, Header, 1, 3, 960"), std::string::npos) << csv;
    std::istringstream lines(csv);
    std::vector<std::tuple<int, int, int, long>> onsets;
    for (std::string line; std::getline(lines, line);) {
        int track = 0;
        long tick = 0;
        int channel = 0;
        int pitch = 0;
        int velocity = 0;
        if (std::sscanf(line.c_str(), "%d, %ld, Note_on_c, %d, %d, %d", &track, &tick, &channel,
                        &pitch, &velocity) == 5 &&
            velocity > 0)
            onsets.emplace_back(channel, pitch, velocity, std::lround(tick * 1000.0 / 1920));
    }
    std::sort(onsets.begin(), onsets.end(),
              [](const auto& a, const auto& b) { return std::get<3>(a) < std::get<3>(b); });
    ASSERT_EQ(onsets.size(), written.size()) << csv;
    for (size_t i = 0; i < written.size(); ++i) {
        const auto& [channel, pitch, velocity, on, off] = written[i];
        EXPECT_EQ(onsets[i], std::make_tuple(channel, pitch, velocity, on)) << i;
    }
}

} // namespace
