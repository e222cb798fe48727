/*
 * Gives a command of the tool its surroundings: run builds a new Application, applies the options,
 * lets the command work, then closes the log and settles the exit status. The option flags, the
 * raw arguments and the echo position are static, so they are shared by every call in the process.
 * setRawArguments has to come before start, because start already turns the --dumps directory into
 * a file name through fileName.
 */
#include "tools/ToolSession.h"

#include "app/Application.h"
#include "core/LibraryLog.h"
#include "core/Log.h"
#include "platform/midi/synth/SynthOutputSink.h"
#include "song/KivData.h"
#include "tools/StopSignals.h"
#include "tools/ToolCommand.h"

#include <QCommandLineParser>
#include <QFile>
#include <chrono>
#include <cstdio>

std::vector<std::string> ToolSession::rawArguments_;
bool ToolSession::echoLog_ = false;
size_t ToolSession::echoed_ = 0;

void ToolSession::addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption("log", "Write the log lines to standard error."));
    parser.addOption(QCommandLineOption(
        "dumps", "Write dump.mevec.midi.txt, dump.tmap.txt and dump.list.txt into DIR.", "DIR"));
}

int ToolSession::run(const ToolCommand& command, QCommandLineParser& parser,
                     const QStringList& arguments) {
    Application app;
    start(app, parser);
    int status = command.run(app, parser, arguments);
    // Comes before afterOperation, so that whatever the summary adds to the log can still be
    // echoed by --log.
    app.kivLog.library().summarize();
    afterOperation(app);
    // A command that runs long says itself what its stop left; the others end here.
    if (const int signal = StopSignals::caught();
        signal && status < 128 && !StopSignals::acknowledged()) {
        // A status of 128 or more is left as the command returned it; a smaller one, even 0, gives
        // way to the signal's.
        std::fprintf(stderr, "orvanel-tool: stopped by %s\n", StopSignals::name(signal));
        status = StopSignals::status();
    }
    return status;
}

void ToolSession::start(Application& app, const QCommandLineParser& parser) {
    echoLog_ = parser.isSet("log");
    if (parser.isSet("dumps")) app.kivData.setDumpDirectory(fileName(parser.value("dumps")));
    // Lines logged before this point count as already copied, so --log starts with what comes
    // after.
    echoed_ = app.kivLog.lineCount();
}

void ToolSession::setRawArguments(int argc, char** argv) {
    // Skips the program name; with argc 0 the range is empty.
    rawArguments_.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string ToolSession::fileName(const QString& argument) {
    // Qt decodes the command line as UTF-8, which loses bytes that are not; find the
    // argument (or an option's "=value") it came from.
    for (const std::string& raw : rawArguments_) {
        if (QString::fromLocal8Bit(raw) == argument) return raw;
        size_t equals = raw.find('=');
        // For "--dumps=out" the part after the first '=' is compared, so "out" matches.
        if (raw.rfind("--", 0) == 0 && equals != std::string::npos &&
            QString::fromLocal8Bit(raw.substr(equals + 1)) == argument)
            return raw.substr(equals + 1);
    }
    // Reached when no kept argument decodes to this text, for instance a name made by the program
    // itself.
    return QFile::encodeName(argument).toStdString();
}

void ToolSession::addSoundFontOption(QCommandLineParser& parser) {
    parser.addOption({"soundfont",
                      "The built-in synthesizer's sound font, .sf2 or .sf3 (default: the "
                      "system's General MIDI one).",
                      "FILE"});
}

bool ToolSession::soundFont(const QCommandLineParser& parser, const char* command,
                            std::string& path) {
    path.clear();
    if (!parser.isSet("soundfont")) return true;
    path = fileName(parser.value("soundfont"));
    std::string why;
    if (SynthOutputSink::canUseSoundFont(path, why)) return true;
    std::fprintf(stderr, "orvanel-tool %s: %s\n", command, why.c_str());
    return false;
}

LoadResult ToolSession::loadSong(Application& app, const QString& path, double& seconds) {
    auto begin = std::chrono::steady_clock::now();
    LoadResult result = app.kivData.load(fileName(path));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Runs after the clock is read, so log upkeep is not part of seconds, and before the message,
    // so echoed log lines precede it.
    afterOperation(app);
    if (result.kind != LoadResult::Kind::Loaded) {
        std::fprintf(stderr, "orvanel-tool: %s\n", result.sentence.c_str());
        std::fflush(stderr);
    }
    return result;
}

void ToolSession::afterOperation(Application& app) {
    app.kivLog.refill();
    if (echoLog_) {
        echoed_ = app.kivLog.writeLines(stderr, echoed_); // returns the line count
        std::fflush(stderr);
    }
}
