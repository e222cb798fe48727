#pragma once

#include "platform/Font.h"
#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/ViewManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

class KivData;
class MidiObject;
class ModeManager;
class PartManager;
class ScopeManager;
class VideoEncoder;

// What to export: a display at a size and frame rate over a stretch of the song.
struct VideoExportSettings {
    std::optional<DisplayType> displayType = DisplayType::PIANO_ROLL; // none: a bad number
    int width = 1280;
    int height = 720;
    int framesPerSecond = 60;
    double from = 0.0;
    double to = std::numeric_limits<double>::infinity(); // clamped to the song's end
    std::string path;
    std::string soundFont; // the synthesizer's; empty for the system's
    // Song seconds a second of video shows: 0.5 makes a video twice as long, slower.
    double speed = 1.0;
};

struct VideoExportProgress {
    int64_t framesDone = 0;
    int64_t frameCount = 0;
    double elapsedSeconds = 0.0;
    double remainingSeconds = 0.0; // estimated from the pace so far
};

// A song as a video file: frame i shows song time from + i / fps, drawn by the window's
// displays on a clock of its own that steps exactly one frame at a time (so smoothing and
// decay evolve as in playback), and the built-in synthesizer renders the same stretch
// offline, each message at its exact sample. Picture and sound share one timeline, so a
// note's first frame and its onset in the sound are less than a frame apart.
//
// Everything the frames change is the export's own: scope, note history, displays,
// graphics context and offscreen OpenGL context, so it may run on a thread of its own
// while the window goes on painting. It reads the song store, which must not change
// until run returns.
class VideoExport {
public:
    enum class Outcome { Written, Cancelled, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string message; // why it failed, for the user
    };
    using ProgressCallback = std::function<void(const VideoExportProgress&)>; // export thread

    // Takes the colours, view settings and zoom the window has now, and the window's font
    // for the labels; reads the song and its parts. UI thread.
    VideoExport(const VideoExportSettings& settings, const Font& font,
                std::unique_ptr<VideoEncoder> encoder, const KivData& song,
                const PartManager& parts, const ModeManager& modes, const ScopeManager& scope,
                const ColorManager& colors, const ViewManager& view, const NoteHistory& history,
                const MidiObject& midi);
    ~VideoExport();
    VideoExport(const VideoExport&) = delete;
    VideoExport& operator=(const VideoExport&) = delete;

    // Checks the settings against the loaded song; the sentence says what is wrong.
    static bool check(const VideoExportSettings& settings, const KivData& song,
                      std::string& problem);

    // Writes the file; on any failure or cancel nothing is left at the path. Any one thread.
    Result run(const ProgressCallback& progress);
    void cancel() { cancelled_ = true; } // any thread

    // The stretch, after clamping to the song.
    double from() const { return from_; }
    // The settings' speed, or the song's own for one that is not a positive number.
    double speed() const { return settings_.speed > 0.0 ? settings_.speed : 1.0; }
    double to() const { return to_; }
    int64_t frameCount() const { return frameCount_; }

private:
    VideoExportSettings settings_;
    std::unique_ptr<VideoEncoder> encoder_;
    const KivData& kivData_;
    const PartManager& partManager_;
    const ModeManager& modeManager_;
    ColorManager colors_;
    ViewManager view_;
    NoteHistory history_;
    Font font_;
    double scopeDuration_ = 0.0;
    bool forceChannelOne_ = false;
    double from_ = 0.0;
    double to_ = 0.0;
    int64_t frameCount_ = 0;
    std::atomic<bool> cancelled_{false};
};
