// orvanel-tool record --device NAME --out FILE: records what a MIDI input plays into a
// .mid or .kivx file with the player's own recorder (its live play: the take starts at
// the first message, and every key still held at the end is released there).
//
// It ends after --seconds, or on SIGINT or SIGTERM, or when the input goes away, and
// writes what it has in each case. Exit status: 0 when the file was written and the
// recording ended as asked (after --seconds, or by a signal when no length was given,
// since that is how an open-ended recording is stopped); 130 or 143 when a signal cut a
// recording of a given length short (the file is still written); 1 when the input went
// away (the file is still written) or the file could not be written; 2 for a mistake on
// the command line.
#include "app/Application.h"
#include "core/Log.h"
#include "core/ReplacingFile.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "platform/Platform.h"
#include "platform/midi/MidiInputHandOver.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/RealMidiPlatform.h"
#include "render/Transport.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "song/KivxWriter.h"
#include "song/SmfWriter.h"
#include "tools/StopSignals.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

enum class Format { Smf, Kivx };

bool endsWith(const QString& name, const char* extension) {
    return name.endsWith(extension, Qt::CaseInsensitive);
}

bool parseLength(const QString& text, double& out) {
    std::string s = text.toStdString();
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out) && out > 0;
}

size_t noteCount(const KivData& song) {
    size_t notes = 0;
    for (const KivEvent* e = song.first(); e; e = song.next(e))
        notes += e->isNoteOn() ? 1 : 0;
    return notes;
}

// Why the recording ended.
enum class End { Length, Signal, InputLost };

// The player's frame loop without a window: every 10 ms the messages that came in are
// recorded and the run clock moves on (held notes stretch to now), until the length is
// reached, a signal asks to stop or the input goes away (then why in lost).
End listen(Application& app, double length, const char*& lost) {
    const auto started = std::chrono::steady_clock::now();
    auto next = started;
    for (;;) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        app.platform.runQueuedCalls(); // the input's messages, on this thread
        app.midiRun.update();
        ToolSession::afterOperation(app);
        if (StopSignals::caught()) return End::Signal;
        if ((lost = app.midiObject.inputLost())) return End::InputLost;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >=
            length)
            return End::Length;
    }
}

} // namespace

void addRecordOptions(QCommandLineParser& parser) {
    parser.addOption({"device", "Record from the MIDI input of this name (see devices).", "NAME"});
    parser.addOption(
        {"out", "Write the recording here: a .mid (Standard MIDI File) or a .kivx file.", "FILE"});
    parser.addOption({"seconds",
                      "Stop after S seconds (default: at SIGINT or SIGTERM, as Ctrl+C; then "
                      "the exit status is 0).",
                      "S"});
}

int runRecord(Application& app, QCommandLineParser& parser, const QStringList& arguments) {
    if (!arguments.isEmpty() || !parser.isSet("device") || !parser.isSet("out")) {
        std::fprintf(stderr, "usage: orvanel-tool record --device NAME --out FILE.mid|FILE.kivx "
                             "[--seconds S]\n");
        return 2;
    }
    const QString out = parser.value("out");
    Format format = Format::Smf;
    if (endsWith(out, ".kivx")) {
        format = Format::Kivx;
    } else if (!endsWith(out, ".mid") && !endsWith(out, ".midi")) {
        std::fprintf(stderr, "orvanel-tool record: --out names a .mid or a .kivx file\n");
        return 2;
    }
    double length = INFINITY;
    const bool timed = parser.isSet("seconds");
    if (timed && !parseLength(parser.value("seconds"), length)) {
        std::fprintf(stderr, "orvanel-tool record: --seconds takes a length above 0, as 12.5\n");
        return 2;
    }
    const std::string outFile = ToolSession::fileName(out);
    // A name that is no file to write (a pipe, a device, a folder) is refused at once,
    // before anything is played into it.
    if (const WriteResult refused = ReplacingFile::check(outFile); !refused) {
        std::fprintf(stderr, "orvanel-tool record: %s\n", refused.sentence().c_str());
        return 1;
    }

    app.midiObject.setDevices(std::make_unique<RealMidiPlatform>());
    app.midiObject.init();
    const std::string device = parser.value("device").toStdString();
    uint32_t index = 0;
    if (!app.midiObject.findIn(device.c_str(), index)) {
        std::fprintf(stderr, "orvanel-tool record: no MIDI input named '%s'; inputs:\n",
                     device.c_str());
        for (uint32_t i = 0; i < app.midiObject.getNumInDevices(); ++i)
            std::fprintf(stderr, "  %s\n", app.midiObject.inName(i));
        ToolSession::afterOperation(app);
        return 1;
    }
    if (!app.midiObject.setIn(index, app.midiManager.inputHandler()) ||
        app.transport.livePlay() != Transport::Outcome::Done) {
        std::fprintf(stderr, "orvanel-tool record: cannot open '%s'\n", device.c_str());
        app.midiObject.setIn(index, nullptr);
        ToolSession::afterOperation(app);
        return 1;
    }
    std::fprintf(stderr, "recording from %s%s\n", device.c_str(),
                 timed ? "" : " until SIGINT or SIGTERM (Ctrl+C)");
    std::fflush(stderr);

    const char* lost = nullptr;
    const End end = listen(app, length, lost);
    // What came in up to now is recorded; then the input closes and the take ends, its
    // held keys released at this moment.
    app.platform.runQueuedCalls();
    app.midiObject.setIn(index, nullptr);
    app.transport.stop();
    ToolSession::afterOperation(app);

    const WriteResult written = format == Format::Kivx
                                    ? KivxWriter::save(app.kivData, app.partManager, outFile)
                                    : SmfWriter::save(app.kivData, outFile);
    ToolSession::afterOperation(app);
    if (!written) {
        std::fprintf(stderr, "orvanel-tool record: %s\n", written.sentence().c_str());
        return 1;
    }
    const size_t notes = noteCount(app.kivData);
    const double seconds = app.kivData.size() ? app.kivData.getSongEnd() : 0.0;
    switch (end) {
    case End::Length:
        std::fprintf(stderr, "recorded %zu notes (%.3f s) in %s\n", notes, seconds,
                     qPrintable(out));
        return 0;
    case End::InputLost:
        std::fprintf(stderr, "orvanel-tool record: %s; %zu notes recorded in %s\n", lost, notes,
                     qPrintable(out));
        return 1;
    case End::Signal:
        break;
    }
    const int signal = StopSignals::caught();
    std::fprintf(stderr, "orvanel-tool record: stopped by %s; %zu notes (%.3f s) recorded in %s\n",
                 StopSignals::name(signal), notes, seconds, qPrintable(out));
    if (timed) return StopSignals::status();
    StopSignals::acknowledge();
    return 0;
}
