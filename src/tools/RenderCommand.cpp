// orvanel-tool render FILE --display N --time T --size WxH --out FILE.png: one frame of a
// display, drawn offscreen by the player's own painters, written as a PNG. The frame is
// the one playback shows at T: the seconds before it are played first, silently, on a
// simulated clock (--warmup), so the state displays carry from frame to frame is there.
#include "app/Application.h"
#include "core/Clock.h"
#include "core/ReplacingFile.h"
#include "midi/MidiRun.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/Transport.h"
#include "render/ViewManager.h"
#include "render/displays/DisplayTable.h"
#include "render/displays/DisplayType.h"
#include "song/KivData.h"
#include "tools/PictureOptions.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"
#include "ui/MainWindow.h"
#include "ui/OffscreenRenderer.h"

#include <QCommandLineParser>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Large enough for any screen, small enough that a typo cannot ask for gigabytes.
constexpr int kMaxSide = 16384;
// The pacing of playback; and a warm-up long enough for the slowest memory (10 s), short
// enough that a typo cannot run for hours.
constexpr double kFramesPerSecond = 100.0;
constexpr double kMaxWarmup = 600.0;

template <typename T> bool parseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseNumber(text.substr(0, x), width) && parseNumber(text.substr(x + 1), height) &&
           width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

int usage(const char* problem) {
    std::fprintf(stderr,
                 "orvanel-tool render: %s\n"
                 "usage: orvanel-tool render FILE [--display N|all] [--time T] [--warmup S] "
                 "[--size WxH] [--labels on|off] [--background RRGGBB] --out FILE.png|DIR\n",
                 problem);
    return 2;
}

// The size of the frames of the warm-up, which no one sees.
constexpr int kWarmupWidth = 64;
constexpr int kWarmupHeight = 48;

struct Frame {
    int width = 0;
    int height = 0;
    double time = 0.0;
    double warmup = 0.0;
};

// The silent play that carries the displays' state up to the frame's time: it starts
// warmup seconds before the time (or at the song start) and takes `frames` steps of 1/100 s
// over `span`. With nothing to play (no song, or the time at the start) the transport is
// left at the time and frames is 0.
struct Warmup {
    double span = 0.0;
    int frames = 0;
};

Warmup startWarmup(Application& app, const Frame& frame) {
    app.transport.seekTo(frame.time);
    const double target = app.transport.position();
    app.transport.seekTo(target - frame.warmup);
    Warmup warmup;
    warmup.span = target - app.transport.position();
    warmup.frames = static_cast<int>(std::ceil(warmup.span * kFramesPerSecond - 1e-9));
    if (app.kivData.size() == 0 || warmup.frames <= 0) {
        app.transport.seekTo(target);
        warmup.frames = 0;
    }
    return warmup;
}

// Draws display `type` at the frame's time into the renderer, as playback shows it: a
// fresh set of displays, then a silent play from warmup seconds before the time (or from
// the song start) to the time, every frame through the window's frame path at 100 frames
// a second on a simulated clock. Leaves the program in command mode.
bool drawAt(Application& app, OffscreenRenderer& renderer, DisplayType type, const Frame& frame) {
    app.mainWindow.displays = DisplayTable();
    app.viewManager.setDisplayType(type);
    const Warmup warmup = startWarmup(app, frame);
    const double span = warmup.span;
    const int frames = warmup.frames;
    if (frames <= 0) {
        return renderer.drawFrame(frame.width, frame.height);
    }

    SimulatedClock clock(app.clock, 0.0);
    app.midiRun.setSilent(true);
    app.transport.play();
    bool drawn = true;
    for (int i = 1; i <= frames && drawn; ++i) {
        // Steps of span / frames, so the last frame falls on the time itself. The frames
        // before it only carry the displays' state forward: they are drawn small, as no
        // one sees them, and only the last one at the picture's size.
        clock.advance(span * i / frames - clock.now());
        const bool last = i == frames;
        drawn = renderer.drawRunFrame(last ? frame.width : kWarmupWidth,
                                      last ? frame.height : kWarmupHeight);
    }
    app.transport.stop();
    app.midiRun.setSilent(false);
    return drawn;
}

// Every display type as drawAt would draw it, from one warm-up run: each type keeps its
// own displays (so no type's state sees another's frames), all of them are painted into
// every small warm-up frame, and only the last frame is drawn at full size, once a type.
// The warm-up frames are neither rasterised nor finished (no one sees them, and waiting
// for the rasteriser at each is what cost the time). `picture` takes each type's
// finished frame.
bool drawAllAt(Application& app, OffscreenRenderer& renderer, const Frame& frame,
               const std::function<void(DisplayType)>& picture) {
    std::array<DisplayTable, DISPLAY_TYPE_COUNT> tables;
    std::array<GraphicsContext::PainterState, DISPLAY_TYPE_COUNT> states;
    states.fill(app.graphics.painterState());
    // Paints one type's display with its own table and painter state in the window's place.
    auto paintType = [&](DisplayType type) {
        const auto n = static_cast<size_t>(displayTypeToNumber(type));
        std::swap(app.mainWindow.displays, tables[n]);
        app.graphics.setPainterState(states[n]);
        app.viewManager.setDisplayType(type);
        app.mainWindow.paintDisplay();
        states[n] = app.graphics.painterState();
        std::swap(app.mainWindow.displays, tables[n]);
    };
    auto lastFrame = [&] {
        for (DisplayType type : ALL_DISPLAY_TYPES) {
            if (!renderer.begin(frame.width, frame.height)) return false;
            paintType(type);
            app.graphics.swap();
            picture(type);
        }
        return true;
    };

    const Warmup warmup = startWarmup(app, frame);
    const double span = warmup.span;
    const int frames = warmup.frames;
    if (frames <= 0) {
        return lastFrame();
    }

    SimulatedClock clock(app.clock, 0.0);
    app.midiRun.setSilent(true);
    app.transport.play();
    bool drawn = true;
    for (int i = 1; i <= frames && drawn; ++i) {
        clock.advance(span * i / frames - clock.now());
        // The run clock steps once a frame, whatever number of displays share it.
        app.midiRun.update();
        if (i == frames) {
            // What the warm-up left is drawn into its own small surface before the
            // surface changes size.
            app.graphics.setRasterizing(true);
            app.graphics.swap();
            drawn = lastFrame();
            break;
        }
        drawn = renderer.begin(kWarmupWidth, kWarmupHeight);
        app.graphics.setRasterizing(false);
        if (drawn)
            for (DisplayType type : ALL_DISPLAY_TYPES)
                paintType(type);
    }
    app.transport.stop();
    app.midiRun.setSilent(false);
    return drawn;
}

std::string displayFileName(DisplayType type) {
    char name[32];
    std::snprintf(name, sizeof name, "display-%02d.png", displayTypeToNumber(type));
    return name;
}

// Any thread.
bool writePicture(const OffscreenSurface::Image& image, const std::string& out) {
    const WriteResult written = image.writePng(out);
    if (written) return true;
    std::fprintf(stderr, "orvanel-tool render: %s\n", written.sentence().c_str());
    return false;
}

bool writeFrame(OffscreenRenderer& renderer, const std::string& out) {
    return writePicture(renderer.read(), out);
}

int noContext() {
    std::fprintf(stderr, "orvanel-tool render: no offscreen OpenGL context\n");
    return 1;
}

// A name that is not a file to write (a folder, a pipe, a device) is refused before the
// song is even read.
bool mayWrite(const std::string& out) {
    const WriteResult refused = ReplacingFile::check(out);
    if (refused) return true;
    std::fprintf(stderr, "orvanel-tool render: %s\n", refused.sentence().c_str());
    return false;
}

} // namespace

void addRenderOptions(QCommandLineParser& parser) {
    parser.addOption({"display",
                      "Display type to draw, 0 to 11 (default 0, the piano roll), or all: one "
                      "PNG per type, display-00.png to display-11.png in the folder --out.",
                      "N", "0"});
    parser.addOption(
        {"time", "Song time in seconds at the middle of the picture (default: the first note).",
         "T"});
    parser.addOption({"warmup",
                      "Seconds of playback run before T, so the picture is the one playback "
                      "shows (default 3; 0 draws T alone).",
                      "S", "3"});
    parser.addOption({"size", "Picture size in pixels (default 800x600).", "WxH", "800x600"});
    parser.addOption({"out", "The PNG file to write (a folder with --display all).", "OUT"});
    PictureOptions::add(parser);
}

int runRender(Application& app, QCommandLineParser& parser, const QStringList& arguments) {
    if (arguments.size() != 1) return usage("one song FILE is needed");
    if (!parser.isSet("out")) return usage("--out FILE.png is needed");
    const std::string out = ToolSession::fileName(parser.value("out"));

    const std::string displayText = parser.value("display").toStdString();
    const bool all = displayText == "all";
    int number = 0;
    const std::optional<DisplayType> display =
        parseNumber(displayText, number) ? displayTypeFromNumber(number) : std::nullopt;
    if (!all && !display) return usage("--display must be a whole number from 0 to 11, or all");
    Frame frame;
    if (!parseSize(parser.value("size").toStdString(), frame.width, frame.height))
        return usage("--size must be WIDTHxHEIGHT, each from 1 to 16384");
    const bool moveTo = parser.isSet("time");
    if (moveTo && (!parseNumber(parser.value("time").toStdString(), frame.time) ||
                   !std::isfinite(frame.time)))
        return usage("--time must be a number of seconds");
    if (!parseNumber(parser.value("warmup").toStdString(), frame.warmup) ||
        !(frame.warmup >= 0.0 && frame.warmup <= kMaxWarmup))
        return usage("--warmup must be a number of seconds from 0 to 600");

    PictureOptions look;
    std::string problem;
    if (!look.parse(parser, problem)) return usage(problem.c_str());
    if (!all && !mayWrite(out)) return 1;
    double seconds = 0.0;
    if (!ToolSession::loadSong(app, arguments[0], seconds).ok()) return 1;
    ToolSession::afterOperation(app);
    look.apply(app);
    // Without --time, the picture the song opens with.
    if (!moveTo) frame.time = app.transport.position();

    if (all) {
        std::error_code error;
        std::filesystem::create_directories(out, error);
        if (!std::filesystem::is_directory(out, error)) {
            std::fprintf(stderr, "orvanel-tool render: cannot make the folder %s%s%s\n",
                         out.c_str(), error ? ": " : "", error ? error.message().c_str() : "");
            return 1;
        }
        for (DisplayType type : ALL_DISPLAY_TYPES)
            if (!mayWrite((std::filesystem::path(out) / displayFileName(type)).string())) return 1;
    }
    OffscreenRenderer renderer{app.graphics, app.mainWindow, app.colorManager};
    if (!all) {
        const bool drawn = drawAt(app, renderer, *display, frame);
        ToolSession::afterOperation(app);
        if (!drawn) return noContext();
        return writeFrame(renderer, out) ? 0 : 1;
    }
    // Each picture is compressed on a thread of its own while the next one is drawn.
    std::vector<std::future<bool>> written;
    const bool drawn = drawAllAt(app, renderer, frame, [&](DisplayType type) {
        written.push_back(
            std::async(std::launch::async,
                       [image = renderer.read(),
                        path = (std::filesystem::path(out) / displayFileName(type)).string()] {
                           return writePicture(image, path);
                       }));
    });
    ToolSession::afterOperation(app);
    bool ok = true;
    for (std::future<bool>& picture : written)
        ok = picture.get() && ok;
    if (!drawn) return noContext();
    return ok ? 0 : 1;
}
