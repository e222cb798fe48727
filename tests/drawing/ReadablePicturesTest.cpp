// What makes every display readable: labels where they belong, marks that stay visible
// on a light background, nothing cut by the window's edge, held notes that stay on the
// staff and drums that are not drawn as a melody.
#include "drawing/OffscreenFrame.h"
#include "drawing/TestFrame.h"
#include "support/AppTest.h"
#include "support/SmfBuilder.h"

#include "render/displays/DisplayTable.h"
#include "render/displays/DisplayType.h"
#include "render/displays/PitchNames.h"
#include "render/displays/TonalityStaff.h"
#include "render/displays/TonalityState.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double NOW = 10.3;

enum class Song { Band, FewPitches };

// Brightness apart from the background in some channel: a mark, not a faint trace.
bool isMark(uint32_t pixel, uint32_t background) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((background >> shift) & 0xFF);
        if (std::abs(a - b) > 40) return true;
    }
    return false;
}

int marks(const OffscreenSurface::Image& image, uint32_t background) {
    int n = 0;
    for (uint32_t p : image.pixels)
        n += isMark(p, background);
    return n;
}

class ReadablePictures : public AppTest {
protected:
    // A melody, chords, a bass and a drum part (on MIDI channel 10), 0 .. 20 s; or three
    // pitches alone.
    void makeSong(Song kind) {
        if (kind == Song::FewPitches) {
            for (int i = 0; i < 40; ++i)
                song.note(0, 60 + 2 * (i % 3), i * 0.5, i * 0.5 + 0.45);
        } else {
            const int melody[] = {72, 74, 76, 79, 77, 76, 74, 72};
            for (int i = 0; i < 80; ++i)
                song.note(0, melody[i % 8], i * 0.25, i * 0.25 + 0.2);
            for (int i = 0; i < 10; ++i)
                for (int pitch : {60, 64, 67})
                    song.note(1, pitch + (i % 2) * 5, i * 2.0, i * 2.0 + 1.9);
            for (int i = 0; i < 40; ++i)
                song.note(2, 36 + (i % 4) * 2, i * 0.5, i * 0.5 + 0.4);
            for (int i = 0; i < 80; ++i)
                song.note(9, i % 2 ? 42 : 36, i * 0.25, i * 0.25 + 0.1);
        }
        song.finish();
        // Part names as a track name and General MIDI would give them.
        partManager.setTrackText(0, "Melody");
        partManager.noteProgram(1, 48);
        scopeManager.setMidTime(NOW);
    }

    void setBackground(bool white) {
        colorManager.setBackgroundHsl(Hsl(0.0, 0.0, white ? 1.0 : 0.0));
    }

    // One frame of a display on a fresh table, after a second of frames so that the
    // smoothed displays have something to show.
    OffscreenSurface::Image draw(DisplayType type, int width, int height,
                                 std::vector<GraphicsContext::DrawnLabel>* log = nullptr) {
        OffscreenFrame frame(graphics, width, height);
        EXPECT_TRUE(frame.ok());
        DisplayTable table;
        history.reset(NOW);
        for (int i = 0; i < 50; ++i) {
            graphics.fillRect(GlRect{-1, -1, 1, 1}, colorManager.backgroundColor());
            table.paint(type, test.context(width, height, history, NOW - 0.5 + i * 0.01));
        }
        graphics.fillRect(GlRect{-1, -1, 1, 1}, colorManager.backgroundColor());
        graphics.setLabelLog(log);
        table.paint(type, test.context(width, height, history, NOW));
        graphics.setLabelLog(nullptr);
        return frame.read();
    }

    TestSong song{app};
    TestFrame test{app};
    NoteHistory history{kivData, scopeManager, colorManager, modeManager, app.clock};

    void SetUp() override { history.configure(DECAY_BAND_COUNT, decayTable); }
};

TEST_F(ReadablePictures, LabelsDifferFromAPictureWithoutThemWhereTheyStand) {
    makeSong(Song::Band);
    for (DisplayType type : ALL_DISPLAY_TYPES) {
        const int number = displayTypeToNumber(type);
        viewManager.setShowLabels(false);
        const auto off = draw(type, 1280, 720);
        viewManager.setShowLabels(true);
        std::vector<GraphicsContext::DrawnLabel> labels;
        const auto on = draw(type, 1280, 720, &labels);
        ASSERT_FALSE(labels.empty()) << "display " << number;
        int changed = 0;
        for (const auto& label : labels) {
            const int x0 = static_cast<int>((label.box.x0 + 1.0) * 640);
            const int x1 = static_cast<int>((label.box.x1 + 1.0) * 640);
            const int y0 = static_cast<int>((1.0 - label.box.y0) * 360);
            const int y1 = static_cast<int>((1.0 - label.box.y1) * 360);
            // At least 12 pixels high, and inside the window.
            EXPECT_GE(y1 - y0, 12) << "display " << number << " " << label.text;
            EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= 1280 && y1 <= 720)
                << "display " << number << " " << label.text;
            for (int y = std::max(y0, 0); y < std::min(y1, 720); ++y)
                for (int x = std::max(x0, 0); x < std::min(x1, 1280); ++x)
                    changed += on.at(x, y) != off.at(x, y);
        }
        EXPECT_GT(changed, 20 * static_cast<int>(labels.size())) << "display " << number;
    }
}

TEST_F(ReadablePictures, NamesTheCOfARowBesideItAndTheTonicAtTheWheelsTop) {
    makeSong(Song::Band);
    ASSERT_TRUE(colorManager.setTonic(67)); // G: F sharp, not G flat
    std::vector<GraphicsContext::DrawnLabel> labels;
    draw(DisplayType::PIANO_ROLL, 1280, 720, &labels);
    // The centre of C4's row, from the extents the roll publishes for the pointer.
    const DisplayExtents& e = test.extents;
    const double c4 = 1.0 - 2.0 * (e.yTop + (e.yBottom - e.yTop) * (60 - e.pitchTop) /
                                                (e.pitchBottom - e.pitchTop));
    const auto named = [&](const std::string& text) {
        return std::find_if(labels.begin(), labels.end(),
                            [&](const auto& l) { return l.text == text; });
    };
    auto c4Label = named("C4");
    ASSERT_NE(c4Label, labels.end());
    EXPECT_NEAR((c4Label->box.y0 + c4Label->box.y1) / 2, c4, 2.0 / 720);
    EXPECT_LT(c4Label->box.x0, -0.98);
    EXPECT_NE(named("C3"), labels.end());
    EXPECT_NE(named("0:10"), labels.end());

    for (DisplayType type : {DisplayType::PITCH_CLASS_WHEEL, DisplayType::INTERVALS}) {
        labels.clear();
        draw(type, 1280, 720, &labels);
        ASSERT_GE(labels.size(), 12u);
        const auto top = std::max_element(labels.begin(), labels.begin() + 12,
                                          [](auto& a, auto& b) { return a.box.y0 < b.box.y0; });
        EXPECT_EQ(top->text, "G") << displayTypeToNumber(type);
        EXPECT_NEAR((top->box.x0 + top->box.x1) / 2, 0.0, 2.0 / 1280);
        EXPECT_NE(named("F\u266F"), labels.end());
        EXPECT_EQ(named("G\u266D"), labels.end());
    }
}

TEST_F(ReadablePictures, EveryDisplayNamesTheChordInTheBottomRightCorner) {
    makeSong(Song::Band);
    // At NOW: the bass's C, the chords' F A C, the melody's D, and the drums' F sharp,
    // which is no part of the chord.
    const auto chordLabels = [](const std::vector<GraphicsContext::DrawnLabel>& labels) {
        std::vector<GlRect> boxes;
        for (const auto& l : labels)
            if (l.text == "Dm7/C") boxes.push_back(l.box);
        return boxes;
    };
    std::vector<GraphicsContext::DrawnLabel> labels;
    for (DisplayType type : ALL_DISPLAY_TYPES) {
        const int number = displayTypeToNumber(type);
        labels.clear();
        draw(type, 640, 360, &labels);
        const std::vector<GlRect> boxes = chordLabels(labels);
        ASSERT_EQ(boxes.size(), 1u) << "display " << number;
        // Four pixels in from the right and bottom edges.
        EXPECT_NEAR(boxes[0].x1, 1.0 - 8.0 / 640, 1.0 / 640) << "display " << number;
        EXPECT_NEAR(boxes[0].y1, -1.0 + 8.0 / 360, 1.0 / 360) << "display " << number;
    }
    viewManager.setShowLabels(false);
    labels.clear();
    draw(DisplayType::PIANO_ROLL, 640, 360, &labels);
    EXPECT_TRUE(chordLabels(labels).empty());
}

TEST_F(ReadablePictures, EveryDisplayKeepsItsMarksOnAWhiteBackground) {
    makeSong(Song::Band);
    for (DisplayType type : ALL_DISPLAY_TYPES) {
        setBackground(false);
        const int onBlack = marks(draw(type, 1280, 720), 0x000000);
        setBackground(true);
        const int onWhite = marks(draw(type, 1280, 720), 0xFFFFFF);
        EXPECT_GE(onWhite, onBlack * 6 / 10) << "display " << displayTypeToNumber(type);
        EXPECT_GT(onBlack, 1000) << "display " << displayTypeToNumber(type);
    }
}

TEST_F(ReadablePictures, NoMarkTouchesTheWindowsEdge) {
    viewManager.setShowNowLine(false); // it runs from edge to edge
    struct Size {
        int w, h;
    };
    for (Song kind : {Song::Band, Song::FewPitches}) {
        TestSong::resetAll(app);
        makeSong(kind);
        viewManager.setShowLabels(false);
        viewManager.setShowNowLine(false);
        for (const Size size : {Size{1024, 768}, Size{1280, 540}, Size{540, 960}}) {
            for (DisplayType type : ALL_DISPLAY_TYPES) {
                const int n = displayTypeToNumber(type);
                const auto image = draw(type, size.w, size.h);
                const std::string where = "display " + std::to_string(n) + " at " +
                                          std::to_string(size.w) + "x" + std::to_string(size.h) +
                                          (kind == Song::FewPitches ? ", few pitches" : "");
                // The staff's lines run from edge to edge in their colours; its notes are
                // white and grey.
                const auto mark = [&](uint32_t p) {
                    if (type != DisplayType::TONALITY_STAFF) return isMark(p, 0);
                    const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
                    return std::max({r, g, b}) > 40 &&
                           std::max({r, g, b}) - std::min({r, g, b}) < 24;
                };
                int rows = 0, left = 0, right = 0;
                for (int x = 0; x < size.w; ++x)
                    rows += mark(image.at(x, 0)) + mark(image.at(x, size.h - 1));
                for (int y = 0; y < size.h; ++y) {
                    left += mark(image.at(0, y));
                    right += mark(image.at(size.w - 1, y));
                }
                EXPECT_EQ(rows, 0) << where;
                // Time runs out at the left of these, and at both sides of the piano-roll
                // layouts; the others have no time axis.
                const bool scrollsLeft = n == 3 || n == 4 || n == 7;
                const bool scrollsBoth = n == 0 || n >= 9;
                if (!scrollsLeft && !scrollsBoth) {
                    EXPECT_EQ(left, 0) << where;
                }
                if (!scrollsBoth) {
                    EXPECT_EQ(right, 0) << where;
                }
            }
        }
    }
}

TEST_F(ReadablePictures, TheStaffKeepsANoteHeldForTenSecondsVisible) {
    song.note(0, 60, 0.0, 30.0);
    song.note(0, 67, 0.0, 30.0);
    song.finish();
    scopeManager.setMidTime(10.5);
    OffscreenFrame frame(graphics, 400, 300);
    ASSERT_TRUE(frame.ok());
    TonalityState state;
    TonalityStaff staff{state};
    viewManager.setShowLabels(false);
    staff.paint(test.context(400, 300, history, 10.5));
    const auto image = frame.read();
    // The diamond of 60 at the left end of the pitch axis, white.
    const PixelBox white = findColor(image, 0xFFFFFF, 8);
    ASSERT_FALSE(white.empty());
    EXPECT_GE(white.bottom - white.top + 1, 3);
}

TEST_F(ReadablePictures, PartDisplaysJoinAMelodyButNotTheDrums) {
    // Two drum notes (channel 10) and two melody notes, each pair well within the rest
    // that breaks a line.
    song.note(9, 40, 9.0, 9.1);
    song.note(9, 50, 9.5, 9.6);
    song.note(0, 60, 9.0, 9.2);
    song.note(0, 70, 9.5, 9.7);
    song.finish();
    viewManager.setShowLabels(false);
    viewManager.setShowNowLine(false);
    scopeManager.setMidTime(9.25);
    for (DisplayType type :
         {DisplayType::PART_SEQUENCE, DisplayType::PART_MOTION, DisplayType::PART_TRAJECTORY}) {
        const auto image = draw(type, 640, 480);
        const DisplayExtents& e = test.extents;
        const auto yOf = [&](double pitch) {
            const double f =
                e.yTop + (e.yBottom - e.yTop) * (pitch - e.pitchTop) / (e.pitchBottom - e.pitchTop);
            return static_cast<int>(f * 480);
        };
        const double S = scopeManager.scopeStartTime(), E = scopeManager.scopeEndTime();
        const auto xOf = [&](double t) { return static_cast<int>((t - S) / (E - S) * 640); };
        // Between the notes, clear of their discs: the melody's line, and nothing of the
        // drums.
        const int x0 = xOf(9.2), x1 = xOf(9.3);
        int melody = 0, drums = 0;
        for (int x = x0; x < x1; ++x) {
            for (int y = yOf(69); y < yOf(61); ++y)
                melody += isMark(image.at(x, y), 0);
            for (int y = yOf(49); y < yOf(41); ++y)
                drums += isMark(image.at(x, y), 0);
        }
        EXPECT_GT(melody, 0) << displayTypeToNumber(type);
        EXPECT_EQ(drums, 0) << displayTypeToNumber(type);
    }
}

// A song with a time signature is measured in bars along the top, each number at its
// bar's start and never over its neighbour.
TEST_F(ReadablePictures, TimeAxesNumberTheBarsOfASongWithATimeSignature) {
    // 3/4 at 120 bpm (bars of 1.5 s), from tick 1152 (6 s) twice as fast in 4/4.
    SmfBuilder smf(1, 96);
    smf.track().meta(0, 0x58, {3, 2, 24, 8}).tempo(1152, 250000).meta(0, 0x58, {4, 2, 24, 8});
    smf.track();
    for (int i = 0; i < 160; ++i)
        smf.noteOn(i == 0 ? 0 : 48, 0, static_cast<uint8_t>(48 + i % 24), 90)
            .noteOff(48, 0, 48 + i % 24);
    const std::vector<uint8_t> data = smf.bytes();
    ASSERT_TRUE(kivData.loadMidiData(data.data(), data.size()));
    ASSERT_GT(kivData.barStarts().size(), 20u);
    ASSERT_DOUBLE_EQ(kivData.barStarts()[1], 1.5);
    colorManager.defaultBackground();
    // Close up at the start, further on, and the whole song at once (crowded).
    struct View {
        double duration, mid;
    };
    for (const View view : {View{10.0, 3.0}, View{10.0, 12.0}, View{200.0, 20.0}}) {
        const double mid = view.mid;
        scopeManager.setScopeDuration(view.duration);
        scopeManager.setStaticScope();
        scopeManager.setMidTime(mid);
        for (DisplayType type :
             {DisplayType::PIANO_ROLL, DisplayType::INTERVAL_AND_PITCH, DisplayType::PART_SEQUENCE,
              DisplayType::PART_MOTION, DisplayType::PART_TRAJECTORY}) {
            const int n = displayTypeToNumber(type);
            std::vector<GraphicsContext::DrawnLabel> labels;
            draw(type, 1280, 720, &labels);
            // The numbers along the top, left to right.
            std::vector<GraphicsContext::DrawnLabel> numbers;
            for (const auto& label : labels) {
                EXPECT_EQ(label.text.find(':'), std::string::npos) << n << " " << label.text;
                if (!label.text.empty() &&
                    std::all_of(label.text.begin(), label.text.end(), ::isdigit))
                    numbers.push_back(label);
            }
            ASSERT_GE(numbers.size(), 2u) << n;
            for (size_t i = 1; i < numbers.size(); ++i)
                EXPECT_LT(numbers[i - 1].box.x1, numbers[i].box.x0) << n << " " << numbers[i].text;
            if (view.duration > 100.0) {
                EXPECT_LT(numbers.size(), kivData.barStarts().size() / 2) << n;
                EXPECT_EQ(numbers.front().text, "1") << n;
            }
            if (type != DisplayType::PIANO_ROLL || mid != 3.0) continue;
            const auto two = std::find_if(numbers.begin(), numbers.end(),
                                          [](const auto& l) { return l.text == "2"; });
            ASSERT_NE(two, numbers.end());
            const double S = scopeManager.scopeStartTime(), E = scopeManager.scopeEndTime();
            EXPECT_NEAR((two->box.x0 + two->box.x1) / 2, -1.0 + 2.0 * (1.5 - S) / (E - S),
                        2.0 / 1280);
        }
    }
}

} // namespace
