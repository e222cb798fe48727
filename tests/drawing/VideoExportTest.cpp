// The video export read back through FFmpeg: the file's streams, and that pictures and
// sound keep one timeline.
#include "render/VideoExport.h"
#include "drawing/OffscreenFrame.h"
#include "drawing/TestSong.h"
#include "midi/MidiObject.h"
#include "platform/video/VideoEncoder.h"
#include "render/NoteHistory.h"
#include "support/AppTest.h"
#include "support/DecodedVideo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Both sides are even on purpose: yuv420p stores colour at half resolution in each direction, and
// an odd width is one of the settings the export must refuse.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// One frame lasts 1/60 s, about 16.7 ms, which is the tolerance of the timing checks below.
constexpr int kFps = 60;

// Each match adds one, as nearColor's result counts as 0 or 1. The wide tolerance of 40 leaves
// room for the colour shifts of lossy video coding.
int countNear(const DecodedVideo::Picture& p, COLORREF color) {
    int n = 0;
    for (uint32_t c : p.pixels)
        n += nearColor(c, color, 40);
    return n;
}

// The times from and to are seconds of the song, not of the video. Speed is left at its default,
// so a test that needs another one sets it on the returned value.
VideoExportSettings settings(const std::string& path, double from, double to) {
    VideoExportSettings s;
    s.displayType = DisplayType::PIANO_ROLL;
    s.width = kWidth;
    s.height = kHeight;
    s.framesPerSecond = kFps;
    s.from = from;
    s.to = to;
    s.path = path;
    return s;
}

// The song is built on the base class's app, which is constructed before it and destroyed after
// it. The temporary folder is new for each test, so the checks that count its entries see just
// what that test wrote.
class VideoExportTest : public AppTest {
protected:
    void SetUp() override {
        OffscreenSurface::ensureGuiApplication();
        // Isolated notes at times that fall between frames, each well after the last
        // one's sound has died away.
        for (double t : onsets)
            song.note(0, 60, t, t + 0.15);
        // The last note ends at 3.05 + 0.15 = 3.2 s, which is where the sync test expects the song
        // to end.
        song.finish();
    }

    // Each call makes a new exporter and encoder, so successive exports in one test share just the
    // program's own state and the folder.
    VideoExport::Result exportVideo(const VideoExportSettings& s) {
        const Font font{"Arial", 20, 700};
        VideoExport exporter(s, font, makeVideoEncoder(), kivData, partManager, modeManager,
                             scopeManager, colorManager, viewManager, noteHistory, midiObject);
        return exporter.run(nullptr);
    }

    // Neighbouring onsets are at least 0.881 s apart. With notes of 0.15 s that leaves about 0.73
    // s between one note's end and the next start, more than the 0.3 s of quiet the sync test
    // needs to tell two sounds apart.
    static constexpr double onsets[] = {0.30, 1.237, 2.118, 3.05};
    TestSong song{app};
    TempDir dir;
};

TEST_F(VideoExportTest, WritesH264AndAacOfTheStretch) {
    const std::string path = dir.file("song.mp4");
    ASSERT_EQ(exportVideo(settings(path, 0.5, 3.0)).outcome, VideoExport::Outcome::Written);
    const DecodedVideo video = DecodedVideo::read(path);
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(video.videoCodec, "h264");
    EXPECT_EQ(video.audioCodec, "aac");
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.width, kWidth);
    EXPECT_EQ(video.height, kHeight);
    EXPECT_DOUBLE_EQ(video.framesPerSecond, kFps);
    EXPECT_NEAR(video.duration, 2.5, 1.0 / kFps);
    // The stretch from 0.5 to 3.0 s is 2.5 s long, and 2.5 * 60 = 150 pictures.
    EXPECT_EQ(video.pictures.size(), 150u);
    EXPECT_NEAR(video.sound.size() / double(video.sampleRate), 2.5, 1.0 / kFps);
    float peak = 0.0f;
    for (float s : video.sound)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.01f) << "the notes at 1.237 and 2.118 s should sound";
    // Only the file: no temporary left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Each note's first bright frame and the first sample of its sound above a threshold
// are at most one frame apart, from the start of the song and from a start within it,
// and at half speed, where a second of video shows half a second of the song.
TEST_F(VideoExportTest, NoteFramesAndSoundOnsetsAreWithinAFrame) {
    // Starting at 0.9 s skips the note at 0.30 s, so that run expects three onsets and the other
    // two expect four.
    const struct { double from, speed; } runs[] = {{0.0, 1.0}, {0.9, 1.0}, {0.0, 0.5}};
    for (const auto [from, speed] : runs) {
        SCOPED_TRACE(testing::Message() << from << " at " << speed);
        const std::string path = dir.file("sync.mp4");
        // The end asked for lies past the song's last note, so these runs also check that the
        // export is cut at the song's end.
        VideoExportSettings chosen = settings(path, from, 3.6);
        chosen.speed = speed;
        ASSERT_EQ(exportVideo(chosen).outcome, VideoExport::Outcome::Written);
        const DecodedVideo video = DecodedVideo::read(path);
        ASSERT_TRUE(video.ok) << video.error;

        // Collects the song time of each change from dark to bright; was keeps a note that stays
        // lit over many frames from counting again. At half speed a picture at 0.6 s of video
        // gives 0.6 * 0.5 + 0 = 0.3 s of the song.
        std::vector<double> bright;
        bool was = false;
        for (const DecodedVideo::Picture& p : video.pictures) {
            const bool is = countNear(p, TestSong::ON) > 20;
            if (is && !was) bright.push_back(p.time * speed + from);
            was = is;
        }
        float peak = 0.0f;
        for (float s : video.sound)
            peak = std::max(peak, std::fabs(s));
        // Taken relative to the loudest sample, so the detection doesn't depend on the overall
        // volume.
        const float threshold = 0.05f * peak;
        std::vector<double> sounding;
        // Start of the current quiet stretch in song seconds, or -1 while the sound is above the
        // threshold. A waveform dips below the threshold in every cycle, so a short dip must not
        // count as the end of a note.
        double quietSince = -1.0;
        for (size_t i = 0; i < video.sound.size(); ++i) {
            // Uses the same conversion to song time as the pictures, with soundStart added because
            // the first sample need not lie at time zero.
            const double t = (video.soundStart + double(i) / video.sampleRate) * speed + from;
            if (std::fabs(video.sound[i]) > threshold) {
                // A new onset after at least 0.3 s below the threshold.
                if (quietSince >= 0.0 && t - quietSince > 0.3) sounding.push_back(t);
                // A sound already present in the first sample has no quiet before it, so the rule
                // above would miss it.
                if (sounding.empty() && i == 0) sounding.push_back(t);
                quietSince = -1.0;
            } else if (quietSince < 0.0) {
                // Set just by the first quiet sample, so that the whole length of the quiet is
                // measured.
                quietSince = t;
            }
        }
        std::vector<double> expected;
        for (double t : onsets)
            if (t >= from) expected.push_back(t);
        // The stretch ends with the song, at 3.2 s.
        EXPECT_NEAR(video.duration, (std::min(3.6, kivData.getSongEnd()) - from) / speed,
                    1.0 / kFps);
        // These must stop the test on a mismatch, because the loop below indexes all three lists
        // with the same k.
        ASSERT_EQ(bright.size(), expected.size());
        ASSERT_EQ(sounding.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            // One video frame covers speed / kFps seconds of the song, about 8.3 ms at half speed;
            // the 1e-9 absorbs rounding.
            EXPECT_LE(std::fabs(bright[k] - sounding[k]), speed / kFps + 1e-9)
                << "note at " << expected[k] << ": frame " << bright[k] << ", sound "
                << sounding[k];
            // Comparing picture with sound alone would miss both being late by the same amount, so
            // the picture is also held against the written note.
            EXPECT_NEAR(bright[k], expected[k], speed / kFps + 1e-9);
        }
    }
}

TEST_F(VideoExportTest, RefusesBadSettingsAndLeavesNothingOnFailure) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the case that needs the
        // test's folder gets its path in the loop instead.
        void (*change)(VideoExportSettings&);
    };
    const Case cases[] = {
        {"odd width", [](VideoExportSettings& s) { s.width = 161; }},
        {"no height", [](VideoExportSettings& s) { s.height = 0; }},
        {"no frame rate", [](VideoExportSettings& s) { s.framesPerSecond = 0; }},
        {"no display type", [](VideoExportSettings& s) { s.displayType = std::nullopt; }},
        {"start past the end", [](VideoExportSettings& s) { s.from = 10.0; }},
        {"end before start", [](VideoExportSettings& s) { s.to = 0.2; }},
        {"speed out of range", [](VideoExportSettings& s) { s.speed = 3.0; }},
        {"no folder", [](VideoExportSettings&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A valid stretch within the song, so the one thing each case changes is what makes the
        // export fail. The path given here is replaced at once.
        VideoExportSettings s = settings(dir.path(), 0.5, 2.0);
        s.path = dir.file("bad.mp4");
        if (std::string(c.what) == "no folder") s.path = dir.file("missing/song.mp4");
        c.change(s);
        const VideoExport::Result result = exportVideo(s);
        EXPECT_EQ(result.outcome, VideoExport::Outcome::Failed);
        EXPECT_FALSE(result.message.empty());
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST_F(VideoExportTest, CancelledExportLeavesNoFileAndKeepsAnOldOne) {
    const std::string path = dir.file("song.mp4");
    {
        // Three bytes stand in for an earlier export; the size check at the end shows that they
        // were not overwritten.
        std::FILE* old = std::fopen(path.c_str(), "w");
        std::fputs("old", old);
        std::fclose(old);
    }
    const Font font{"Arial", 20, 700};
    // Built here rather than through exportVideo, because the progress callback needs the exporter
    // itself to cancel it.
    VideoExport exporter(settings(path, 0.0, 3.0), font, makeVideoEncoder(), kivData, partManager,
                         modeManager, scopeManager, colorManager, viewManager, noteHistory,
                         midiObject);
    // The stretch has 3.0 * 60 = 180 frames, so cancelling at 30 lands well inside the run.
    const VideoExport::Result result = exporter.run([&](const VideoExportProgress& p) {
        if (p.framesDone == 30) exporter.cancel();
    });
    EXPECT_EQ(result.outcome, VideoExport::Outcome::Cancelled);
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Channels that play no note let go of their instruments; the drum channel, and channel
// one when every note is sent there, still sound.
class VideoExportChannelTest : public AppTest,
                               public testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(VideoExportChannelTest, TheChannelThatPlaysSounds) {
    const auto [part, forceChannelOne] = GetParam();
    OffscreenSurface::ensureGuiApplication();
    TestSong song{app};
    song.note(part, 60, 0.1, 0.4);
    song.finish();
    midiObject.setForceChannelOne(forceChannelOne);
    TempDir dir;
    const std::string path = dir.file("song.mp4");
    const Font font{"Arial", 20, 700};
    // The stretch ends with the note, which sounds from 0.1 to 0.4 s.
    VideoExport exporter(settings(path, 0.0, 0.4), font, makeVideoEncoder(), kivData, partManager,
                         modeManager, scopeManager, colorManager, viewManager, noteHistory,
                         midiObject);
    const VideoExport::Outcome outcome = exporter.run(nullptr).outcome;
    // Put back before the first assertion, which would leave the test early on a failure.
    midiObject.setForceChannelOne(false);
    ASSERT_EQ(outcome, VideoExport::Outcome::Written);
    const DecodedVideo video = DecodedVideo::read(path);
    ASSERT_TRUE(video.ok) << video.error;
    float peak = 0.0f;
    for (float s : video.sound)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.01f);
}

// Parts count from zero, so 9 is the drum channel, MIDI channel 10. The second pair writes its
// note on part 5 but has it sent to channel one.
INSTANTIATE_TEST_SUITE_P(Channels, VideoExportChannelTest,
                         testing::Values(std::pair{9, false}, std::pair{5, true}));

} // namespace
