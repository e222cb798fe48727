// What the .kivx writer writes the reader reads back unchanged, and one bad value in a
// file costs its line, never the song's events.
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivxReader.h"
#include "song/KivxWriter.h"
#include "song/PartManager.h"

#include "support/RandomSong.h"
#include "support/SongFilesTest.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using EventKey = std::tuple<double, int, int, int, int, int, int>;

// The defaulted comparison is exact, doubles included, so it suits songs whose times are already
// rounded to the file's units. Freshly built songs need a tolerance.
struct Note {
    double on, off;
    int part, channel, pitch, velocity;
    bool operator==(const Note&) const = default;
};

class KivxIntegrityTest : public SongFilesTest {
protected:
    KivxIntegrityTest() : SongFilesTest("kivx-integrity") {}

    // Flattens the store, in its order, into values that outlive the next load, which replaces the
    // events themselves. The pairing of notes is not part of the key; notes() covers that.
    std::vector<EventKey> events() const {
        std::vector<EventKey> out;
        for (const KivEvent* e = kivData.first(); e; e = kivData.next(e))
            out.emplace_back(e->time, e->part, e->kivType, e->noteType, e->channel, e->pitch,
                             e->velocity);
        return out;
    }

    // Lists note-ons that have a partner, with the partner's time as the end. Unpaired notes are
    // left out, so a lost pairing shows up as a shorter list.
    std::vector<Note> notes() const {
        std::vector<Note> out;
        for (const KivEvent* e = kivData.first(); e; e = kivData.next(e))
            if (e->isNoteOn() && e->other)
                out.push_back(
                    {e->time, e->other->time, e->part, e->channel, e->pitch, e->velocity});
        return out;
    }
};

// A final line end adds no empty line, so joined() restores a text that ends in one.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

} // namespace

TEST_F(KivxIntegrityTest, OneBadSettingsValueCostsOnlyItsLine) {
    RandomSong::build(app, 7, {.parts = 8, .notesPerPart = 110, .wildTimes = false});
    const std::string good = KivxWriter::text(kivData, partManager);
    // The expected events are taken after a reload, not from the built song: the file rounds times
    // to its units, and the damaged texts below are compared exactly.
    KivxReader::loadText(kivData, partManager, good, "good.kivx");
    ASSERT_FALSE(kivData.isIncomplete());
    const std::vector<EventKey> expected = events();
    ASSERT_GT(expected.size(), 1800u);

    const std::vector<std::string> original = lines(good);
    // Among these are a decimal comma, numbers too large and too small for a double, and values
    // that parse but are out of range. The empty string stands for a value left out.
    const char* const badTokens[] = {"0,5", "abc",         "",    "1e400", "1e-400",
                                     "-1",  "99999999999", "nan", "inf"};
    int cases = 0;
    int colorPart = 0;
    // Settings lines come before EVENTS, and the loop ends there; damaged event lines have a test
    // of their own.
    for (size_t l = 0; l < original.size() && !original[l].starts_with("EVENTS"); ++l) {
        std::istringstream in(original[l]);
        std::vector<std::string> tokens;
        for (std::string t; in >> t;)
            tokens.push_back(t);
        // The records of the parts beyond the second repeat those of the first two.
        if (tokens[0] == "COLOR") colorPart = std::stoi(tokens[2]);
        // Token 2 of a COLOR line is its part number. A PART line carries no number of its own, so
        // it goes by the last COLOR line seen.
        if ((tokens[0] == "COLOR" || tokens[0] == "PART") && colorPart > 1) continue;
        // A track text has one number.
        const size_t values = tokens[0] == "TRACKTEXT" ? 3 : tokens.size();
        // Token 0 is the record's name and token 1 its number of values, as the 7 in COLOR 7, so
        // the values start at token 2.
        for (size_t v = 2; v < values; ++v) {
            for (const char* bad : badTokens) {
                std::vector<std::string> changed = tokens;
                if (*bad)
                    changed[v] = bad;
                else
                    changed.erase(changed.begin() + long(v));
                std::string line;
                for (const std::string& t : changed)
                    line += (line.empty() ? "" : " ") + t;
                // Each case starts again from the undamaged text, so exactly one line is bad at a
                // time.
                std::vector<std::string> text = original;
                text[l] = line;
                SCOPED_TRACE(line);
                KivxReader::loadText(kivData, partManager, joined(text), "bad.kivx");
                EXPECT_TRUE(kivData.isIncomplete());
                // Skipped lines are numbered from 1 while l counts from 0. The exact list also
                // proves that the neighbouring lines were accepted.
                EXPECT_EQ(kivData.skippedLines(), std::vector<size_t>{l + 1});
                ASSERT_EQ(events(), expected);
                ++cases;
            }
        }
    }
    // Guards against a loop that passes because it tested next to nothing: with nine tokens per
    // value, more than 150 cases need at least 17 values.
    EXPECT_GT(cases, 150);
}

TEST_F(KivxIntegrityTest, DamagedEventLinesCostOnlyThemselves) {
    const std::string head = "COLOR 7 1 0 0 1 0 0 1\nWIDTH 1 4\nEVENTS 4\n";
    struct Case {
        const char* name;
        const char* lines;
        size_t events;
        std::vector<size_t> skipped;
    } cases[] = {
        {"a bad line in the middle", "10 4 0 90 3c 64\n10 4 0 90 3c 6x\n10 4 0 80 3c 00\n", 2, {5}},
        {"two lines run together", "10 4 0 90 3c 64 10 4 0 80 3c 00\n", 2, {}},
        {"count wrong in the EVENTS line", "10 4 0 90 3c 64\n10 4 0 80 3c 00\n", 2, {}},
        {"a time beyond the range", "1000000000000001 4 0 90 3c 64\n10 4 0 80 3c 00\n", 1, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KivxReader::loadText(kivData, partManager, head + c.lines + "TONIC 1 5\n", "events.kivx");
        EXPECT_EQ(kivData.size(), c.events);
        EXPECT_EQ(kivData.skippedLines(), c.skipped);
        // The TONIC line follows the events directly; reading it shows that neither a damaged
        // event nor the wrong count makes the reader swallow the next record.
        EXPECT_EQ(colorManager.tonic(), 5);
    }
    // An EVENTS count that is not a number still has its lines read.
    KivxReader::loadText(kivData, partManager, "EVENTS 1,5\n0 4 0 90 3c 64\n5 4 0 80 3c 00\n",
                         "count.kivx");
    EXPECT_EQ(kivData.size(), 2u);
    EXPECT_TRUE(kivData.isIncomplete());
}

TEST_F(KivxIntegrityTest, EventsKeepThePartTheirLineNames) {
    // No PART records: COLOR 1 colours what the file calls part 1, and part 2, named only
    // by an event, has the default colours.
    KivxReader::loadText(kivData, partManager,
                         "COLOR 7 0 0 1 1 0 1 1\nCOLOR 7 1 0.66 1 1 0.66 1 1\nEVENTS 6\n"
                         "0 4 1 91 3c 64\n10 4 1 81 3c 00\n0 4 0 90 40 64\n10 4 0 80 40 00\n"
                         "0 4 2 92 41 64\n10 4 2 82 41 00\n",
                         "parts.kivx");
    ASSERT_EQ(partManager.size(), 3u);
    // Each status byte's low digit, the channel, was chosen equal to the part named on its line.
    // Part 1 comes first in the file, so numbering parts by first appearance would fail here.
    for (const KivEvent* e = kivData.first(); e; e = kivData.next(e))
        EXPECT_EQ(e->part, e->channel);
    EXPECT_EQ(colorManager.onPartHsl(1), Hsl(0.66, 1, 1));
    // Part 99 is not in the song, so its colours serve as the defaults to compare with.
    EXPECT_EQ(colorManager.onPartHsl(2), colorManager.onPartHsl(99));
    // Parts below the one a COLOR names keep the default colours too.
    KivxReader::loadText(kivData, partManager, "COLOR 7 3 0.5 1 1 0.5 1 1\nEVENTS 0\n",
                         "sparse.kivx");
    EXPECT_EQ(colorManager.onPartHsl(0), colorManager.onPartHsl(99));
    EXPECT_EQ(colorManager.onPartHsl(3), Hsl(0.5, 1, 1));
    // A refused PART record keeps its place, so the parts after it keep their numbers.
    KivxReader::loadText(kivData, partManager,
                         "PART 3 4 0 0\nPART 3 x 1 0\nPART 3 6 2 0\nEVENTS 2\n"
                         "0 4 2 92 41 64\n10 4 2 82 41 00\n",
                         "refused.kivx");
    ASSERT_EQ(partManager.size(), 3u);
    // Had the refused second record been dropped altogether, track 6 would have become part 1 and
    // the events of part 2 would have lost their track.
    EXPECT_EQ(partManager.getPart(2).track, 6u);
    EXPECT_EQ(kivData.first()->part, 2);
}

TEST_F(KivxIntegrityTest, RandomSongsRoundTripUnchanged) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // The stores are shared by all seeds, so the parts and colours of the previous song must
        // go before the next one is built.
        kivData.reset();
        partManager.reset();
        colorManager.reset();
        // The part count runs from 5 to 41, for instance 6 for seed 1 and 8 * 5 % 41 + 1 = 41 for
        // seed 8, so some songs have more parts than MIDI has channels.
        RandomSong::build(app, seed, {.parts = int(seed * 5 % 41) + 1, .notesPerPart = 40});
        const std::vector<Note> built = notes();
        const std::string a = (dir / "a.kivx").string(), b = (dir / "b.kivx").string(),
                          c = (dir / "c.kivx").string();
        ASSERT_TRUE(kivData.saveKivxAs(a));

        ASSERT_TRUE(kivData.load(a));
        EXPECT_FALSE(kivData.isIncomplete());
        const std::vector<Note> first = notes();
        ASSERT_EQ(first.size(), built.size());
        for (size_t i = 0; i < built.size(); ++i) {
            // Rounded to the nearest 0.0001 s, relative to the time's own precision.
            const double allowance = 0.00005 + std::abs(built[i].on) * 1e-15;
            ASSERT_NEAR(first[i].on, built[i].on, allowance) << i;
            ASSERT_NEAR(first[i].off, built[i].off, allowance + std::abs(built[i].off) * 1e-15);
            ASSERT_EQ(first[i].part, built[i].part);
            ASSERT_EQ(first[i].pitch, built[i].pitch);
        }
        ASSERT_TRUE(kivData.saveKivxAs(b));
        ASSERT_TRUE(kivData.load(b));
        // The first load already put the times on the file's grid, so from here on nothing may
        // change and the comparison is exact.
        EXPECT_EQ(notes(), first);
        ASSERT_TRUE(kivData.saveKivxAs(c));
        EXPECT_EQ(readText(b), readText(a)); // a loaded .kivx saves byte for byte
        EXPECT_EQ(readText(c), readText(b));
    }
}

TEST_F(KivxIntegrityTest, EmptyAndShortSongsSaveTheChosenWidth) {
    EXPECT_NE(KivxWriter::text(kivData, partManager).find("WIDTH 1 10\n"),
              std::string::npos); // the default
    // The events lie 30000 units, or 3 s, apart: a short song, for which the chosen width of 10
    // must still be written after the switch to the static scope.
    KivxReader::loadText(kivData, partManager,
                         "WIDTH 1 10\nEVENTS 2\n0 4 0 90 3c 64\n30000 4 0 80 3c 00\n", "w.kivx");
    scopeManager.setStaticScope();
    EXPECT_NE(KivxWriter::text(kivData, partManager).find("WIDTH 1 10\n"), std::string::npos);
}

TEST_F(KivxIntegrityTest, FarApartEventsKeepTheirTimes) {
    // More than 2^31 units apart, and past 2^32 units in all.
    KivxReader::loadText(kivData, partManager,
                         "EVENTS 3\n-20000 4 0 90 3e 40\n13981013281 4 0 80 3e 00\n"
                         "4294967296 2 0 ff\n",
                         "far.kivx");
    ASSERT_EQ(kivData.size(), 3u);
    // The ticks are the sum of the deltas: -20000 + 13981013281 + 4294967296 = 18275960577. The
    // last delta is exactly 2^32, so cutting it to 32 bits would leave 0.
    EXPECT_EQ(kivData.last()->ticks, 18275960577);
    // A song may start before zero: -20000 units of 0.0001 s are -2 s.
    EXPECT_DOUBLE_EQ(kivData.first()->time, -2.0);
    // Writing takes the differences of the ticks again, so the same three deltas must come back,
    // the negative first one included.
    const std::string text = KivxWriter::text(kivData, partManager);
    EXPECT_NE(text.find("-20000 4 0 90 3e 40\n13981013281 4 0 80 3e 00\n4294967296 2 0 ff\n"),
              std::string::npos)
        << text;
}
