// orvanel-tool render FILE --display N --time T --size WxH --out FILE.png: one frame of a
// display, drawn offscreen by the player's own painters, written as a PNG.
#include "render/OffscreenRenderer.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Large enough for any screen, small enough that a typo cannot ask for gigabytes.
constexpr int kMaxSide = 16384;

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
                 "usage: orvanel-tool render FILE [--display N] [--time T] [--size WxH] "
                 "--out FILE.png\n",
                 problem);
    return 2;
}

} // namespace

void addRenderOptions(QCommandLineParser& parser) {
    parser.addOption(
        {"display", "Display type to draw, 0 to 11 (default 0, the piano roll).", "N", "0"});
    parser.addOption(
        {"time", "Song time in seconds at the middle of the picture (default: the first note).",
         "T"});
    parser.addOption({"size", "Picture size in pixels (default 800x600).", "WxH", "800x600"});
    parser.addOption({"out", "The PNG file to write.", "FILE.png"});
}

int runRender(QCommandLineParser& parser, const QStringList& arguments) {
    if (arguments.size() != 1) return usage("one song FILE is needed");
    if (!parser.isSet("out")) return usage("--out FILE.png is needed");
    const std::string out = ToolSession::fileName(parser.value("out"));

    int display = 0;
    if (!parseNumber(parser.value("display").toStdString(), display) || display < 0 || display > 11)
        return usage("--display must be a whole number from 0 to 11");
    int width = 0, height = 0;
    if (!parseSize(parser.value("size").toStdString(), width, height))
        return usage("--size must be WIDTHxHEIGHT, each from 1 to 16384");
    double time = 0.0;
    const bool moveTo = parser.isSet("time");
    if (moveTo && (!parseNumber(parser.value("time").toStdString(), time) || !std::isfinite(time)))
        return usage("--time must be a number of seconds");

    double seconds = 0.0;
    if (!ToolSession::loadSong(arguments[0], seconds).ok()) return 1;
    ToolSession::afterOperation();
    viewManager.setDisplayType(display);
    if (moveTo) scopeManager.setMidTime(time);

    OffscreenRenderer renderer;
    if (!renderer.drawFrame(width, height)) {
        std::fprintf(stderr, "orvanel-tool render: no offscreen OpenGL context\n");
        return 1;
    }
    if (!renderer.read().writePng(out)) {
        std::fprintf(stderr, "orvanel-tool render: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
