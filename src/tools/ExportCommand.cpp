// orvanel-tool export FILE --out FILE.mp4: the song as a video of one display, with the
// built-in synthesizer's sound, made offline (faster than playing it, on this machine).
#include "app/Application.h"
#include "core/ReplacingFile.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "platform/video/VideoEncoder.h"
#include "render/ColorManager.h"
#include "render/NoteHistory.h"
#include "render/ScopeManager.h"
#include "render/VideoExport.h"
#include "render/ViewManager.h"
#include "render/displays/DisplayType.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "tools/PictureOptions.h"
#include "tools/StopSignals.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"
#include "ui/MainWindow.h"

#include <QCommandLineParser>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <system_error>
#include <unistd.h>

namespace {

// Accepts the text only when the number uses all of it. from_chars stops at the first character
// that does not fit, so "60x" leaves ptr short of end and is refused; an empty text, a leading
// space or plus sign and a number out of range fail too. The decimal point is a dot in each
// locale.
template <typename T> bool parseNumber(const QString& argument, T& value) {
    const std::string text = argument.toStdString();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parseSize(const QString& text, int& width, int& height) {
    // For "1280x720" x is 4, so the parts are "1280" and "720". Requiring x > 0 refuses both a
    // missing separator (-1) and a missing width (0). A second x fails in the height. Range and
    // evenness are not looked at here.
    const qsizetype x = text.indexOf('x', 0, Qt::CaseInsensitive);
    return x > 0 && parseNumber(text.left(x), width) && parseNumber(text.mid(x + 1), height);
}

// Returns the exit status for a wrong command line, so that callers can write return usage(...).
int usage(const char* problem) {
    std::fprintf(stderr,
                 "orvanel-tool export: %s\n"
                 "usage: orvanel-tool export FILE --out FILE.mp4 [--display N] [--size WxH] "
                 "[--fps F] [--from T] [--to T] [--speed F] [--labels on|off] "
                 "[--background RRGGBB]\n",
                 problem);
    return 2;
}

// One line a tenth of the way into a log, a line kept up to date on a terminal.
class ProgressReport {
public:
    // Asks about stderr because the report goes there; stdout may be redirected by itself.
    explicit ProgressReport() : terminal_(isatty(STDERR_FILENO)) {}

    void operator()(const VideoExportProgress& p) {
        // Multiplying first keeps the whole percents, and the division rounds down: 599 of 600
        // frames gives 99, so 100 appears only with the last frame. frameCount must not be zero.
        const int percent = static_cast<int>(100 * p.framesDone / p.frameCount);
        const bool last = p.framesDone == p.frameCount;
        // A terminal gets a line for each new percent, a log one for each new ten. shown_ starts
        // at -1 and -1 / 10 is 0, so a log skips 0 to 9 and begins at 10 when the percents rise
        // one by one; 11 to 19 are skipped in turn.
        if (percent == shown_ || (!terminal_ && percent / 10 == shown_ / 10 && !last)) return;
        shown_ = percent;
        // On a terminal the carriage return overwrites the previous report and just the last one
        // ends the line; in a log each report is a line of its own.
        std::fprintf(stderr, "%sexport: %3d %%, %lld of %lld frames, about %.0f s left%s",
                     terminal_ ? "\r" : "", percent, static_cast<long long>(p.framesDone),
                     static_cast<long long>(p.frameCount), std::ceil(p.remainingSeconds),
                     terminal_ && !last ? "" : "\n");
        std::fflush(stderr);
    }

private:
    bool terminal_;
    int shown_ = -1;
};

} // namespace

void addExportOptions(QCommandLineParser& parser) {
    parser.addOption({"out", "The video file to write (H.264 and AAC in MP4).", "FILE.mp4"});
    parser.addOption(
        {"display", "Display type, 0 to 11 (default: the song's or the settings' type).", "N"});
    parser.addOption(
        {"size", "Picture size in pixels, even numbers (default 1280x720).", "WxH", "1280x720"});
    // Defaults go through the same parsing in runExport as typed values. --display and --to have
    // none, because there isSet decides what happens without them.
    parser.addOption({"fps", "Frames a second (default 60).", "F", "60"});
    PictureOptions::add(parser);
    parser.addOption({"from", "Start at song time T (seconds; default 0).", "T", "0"});
    parser.addOption({"to", "End at song time T (seconds; default the song's end).", "T"});
    parser.addOption(
        {"speed", "Play the song at F times its own speed, 0.25 to 2 (default 1).", "F", "1"});
    ToolSession::addSoundFontOption(parser);
}

// Returns 0 once the video is written, 2 for a wrong command line, 1 for other failures and
// StopSignals::status() after a stop by signal. What can be checked without the song is checked
// before it loads, so a mistyped option does not cost a load.
int runExport(Application& app, QCommandLineParser& parser, const QStringList& arguments) {
    // Where the kernel backs memory with huge pages unasked, each 2 MB stretch that is
    // touched at all is resident whole: the small malloc arenas of an export's many
    // threads (encoder, renderer, synthesizer) would hold megabytes they never use.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    if (arguments.size() != 1) return usage("one song FILE is needed");
    if (!parser.isSet("out")) return usage("--out FILE.mp4 is needed");
    VideoExportSettings settings;
    settings.path = ToolSession::fileName(parser.value("out"));
    const bool display = parser.isSet("display");
    // A placeholder when --display is absent; the view's own type replaces it after the load.
    int displayNumber = 0;
    if (display && !parseNumber(parser.value("display"), displayNumber))
        return usage("--display must be a whole number from 0 to 11");
    // A number that names no type is refused by the settings' check, after the song loads.
    settings.displayType = displayTypeFromNumber(displayNumber);
    if (!parseSize(parser.value("size"), settings.width, settings.height))
        return usage("--size must be WIDTHxHEIGHT, as 1280x720");
    if (!parseNumber(parser.value("fps"), settings.framesPerSecond))
        return usage("--fps must be a whole number of frames a second");
    // from_chars also reads "inf" and "nan" as numbers, hence the isfinite tests. Without --to,
    // settings.to keeps its initial value.
    if (!parseNumber(parser.value("from"), settings.from) || !std::isfinite(settings.from) ||
        (parser.isSet("to") &&
         (!parseNumber(parser.value("to"), settings.to) || !std::isfinite(settings.to))))
        return usage("--from and --to take seconds, as 12.5");
    // Only the form is tested here, not the range the message names.
    if (!parseNumber(parser.value("speed"), settings.speed) || !std::isfinite(settings.speed))
        return usage("--speed takes a factor from 0.25 to 2, as 0.5");
    if (!ToolSession::soundFont(parser, "export", settings.soundFont)) return 1;

    PictureOptions look;
    std::string lookProblem;
    if (!look.parse(parser, lookProblem)) return usage(lookProblem.c_str());
    // A name that is no file to write (a pipe, a device, a folder) is refused at once.
    if (const WriteResult refused = ReplacingFile::check(settings.path); !refused) {
        std::fprintf(stderr, "orvanel-tool export: %s\n", refused.sentence().c_str());
        return 1;
    }

    double seconds = 0.0;
    if (!ToolSession::loadSong(app, arguments[0], seconds).ok()) return 1;
    ToolSession::afterOperation(app);
    // Applied after the load, because a song file can carry colours of its own that would
    // otherwise replace the ones asked for.
    look.apply(app);
    // Read only now, as the loaded song may have chosen the display.
    if (!display) settings.displayType = app.viewManager.displayType();
    std::string problem;
    if (!VideoExport::check(settings, app.kivData, problem)) {
        // An empty song is no mistake in the options, so it gets its own message and status 1 in
        // place of the usage text.
        if (app.kivData.size() == 0) {
            std::fprintf(stderr, "orvanel-tool export: %s holds no events\n",
                         qPrintable(arguments[0]));
            return 1;
        }
        return usage(problem.c_str());
    }

    VideoExport exporter(settings, app.mainWindow.font, makeVideoEncoder(), app.kivData,
                         app.partManager, app.modeManager, app.scopeManager, app.colorManager,
                         app.viewManager, app.noteHistory, app.midiObject);
    ProgressReport report;
    const VideoExport::Result result = exporter.run([&](const VideoExportProgress& p) {
        // The signal is polled at each progress report, so a stop takes hold at the next report
        // and not in the middle of a frame's work.
        if (StopSignals::caught()) exporter.cancel();
        report(p);
    });
    ToolSession::afterOperation(app);
    // A signal that comes once the video is written does not count as a stop: the outcome is
    // Written, and the command goes on to report success.
    if (const int signal = StopSignals::caught();
        signal && result.outcome != VideoExport::Outcome::Written) {
        std::fprintf(stderr, "orvanel-tool export: stopped by %s; no video was written\n",
                     StopSignals::name(signal));
        return StopSignals::status();
    }
    if (result.outcome != VideoExport::Outcome::Written) {
        std::fprintf(stderr, "orvanel-tool export: %s; no video was written\n",
                     result.message.c_str());
        return 1;
    }
    // The length is that of the video, not of the stretch of song: 600 frames at 60 a second are
    // 10.000 s, which at --speed 2 cover about 20 s of the song. The cast keeps the fraction, so
    // 90 frames give 1.500.
    std::fprintf(stderr, "wrote %s: %lld frames, %.3f s from %.3f s\n",
                 qPrintable(parser.value("out")), static_cast<long long>(exporter.frameCount()),
                 static_cast<double>(exporter.frameCount()) / settings.framesPerSecond,
                 exporter.from());
    return 0;
}
