// orvanel-tool play FILE: plays a stretch of the song through the player's own run clock,
// feeder and device layer: in real time to a recorder or a device, or into a WAV file
// offline (as fast as the synthesizer renders) or, with --realtime, in real time.
#include "app/Application.h"
#include "core/AppState.h"
#include "core/Log.h"
#include "core/ReplacingFile.h"
#include "midi/ClickTrack.h"
#include "midi/MidiObject.h"
#include "midi/MidiPlayback.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "midi/PartStates.h"
#include "platform/ScriptedPlatform.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/RealMidiPlatform.h"
#include "platform/midi/recorder/RecorderFileSink.h"
#include "platform/midi/synth/SynthOutputSink.h"
#include "render/Transport.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "tools/StopSignals.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Serves both as the only name the recorder's platform lists and as the name runPlay then looks
// up, so the two cannot differ.
const char* kRecorderName = "Recording Device";

// One output, made by the given function: the recorder or the synthesizer into a file.
class SingleOutputPlatform : public MidiPlatform {
public:
    using Open = std::function<std::unique_ptr<MidiOutputSink>()>;
    SingleOutputPlatform(std::string name, Open open)
        : name_(std::move(name)), open_(std::move(open)) {}
    std::vector<std::string> inputNames() override { return {}; }
    std::vector<std::string> outputNames() override { return {name_}; }
    // The list of outputs has one entry, so index 0 is the only one that opens. A null from the
    // function means that opening failed.
    std::unique_ptr<MidiOutputSink> openOutput(unsigned index) override {
        return index == 0 ? open_() : nullptr;
    }
    std::unique_ptr<MidiInputPort> openInput(unsigned, MidiInputHandOver&) override {
        return nullptr;
    }

private:
    std::string name_;
    // Called by openOutput, not by the constructor, so installing the platform does not yet create
    // the file.
    Open open_;
};

// The whole text must be one finite number of at least 0: "12.5" passes, while "12.5s", "-1",
// "inf" and an empty text fail. from_chars ignores the locale, so the decimal sign is a point
// everywhere. `out` may have been changed even when the result is false, so callers must give up
// then. It also reads the speed factor and the number of loop passes.
bool parseSeconds(const QString& text, double& out) {
    std::string s = text.toStdString();
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out) && out >= 0;
}

// An offline run: the stream plays without waiting, each returned buffer has the next
// one fed, so the run is over once the stream has nothing left; then it is stopped as
// the run clock would stop it.
void runOffline(Application& app) {
    while (app.transport.mode() != ModeManager::COMMAND && !app.appState.isFatalError() &&
           !StopSignals::caught()) {
        // An idle stream is the normal end of an offline run; the loop's own conditions cover a
        // run that ended otherwise, a fatal error and a signal.
        if (app.midiObject.isStreamIdle()) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Reached from every way out of the loop, a signal included.
    app.transport.stop();
}

// Runs the player's frame loop without a window: one update every 10 ms until the run
// has ended, or its output stopped working by itself (then stopped; the reason). The
// input's messages are taken on the way, as the player's message loop takes them; a
// play that waits for the user says when it holds and when it goes on.
const char* runUntilCommandMode(Application& app) {
    // Frames are due at fixed moments counted from here. A frame that takes 3 ms is followed by a
    // sleep of 7, so the work does not stretch the period, and after a slow frame the next ones
    // follow without sleeping until they have caught up.
    auto next = std::chrono::steady_clock::now();
    // Null when the application runs on another kind of platform; there is then nothing to pump.
    auto* ui = dynamic_cast<ScriptedPlatform*>(&app.platform);
    bool held = false;
    while (app.transport.mode() != ModeManager::COMMAND && !app.appState.isFatalError() &&
           !StopSignals::caught()) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        // Asked before the update, so that a run whose output is gone is stopped and not advanced
        // once more.
        if (const char* lost = app.midiObject.outputLost()) {
            app.transport.stop();
            return lost;
        }
        if (ui) ui->pump();
        app.midiRun.update();
        // `held` remembers the last state reported, so a line is printed only when the state
        // changes and not at each frame.
        if (app.midiRun.isHolding() != held) {
            held = !held;
            std::fprintf(stderr, "wait for me: %s at %.3f s (%s)\n", held ? "waiting" : "went on",
                         app.midiRun.getSongTime(), app.midiRun.waitRule().counts().c_str());
        }
    }
    // Null only says that the output was not lost: the run may have ended, met a fatal error or
    // been interrupted. In the last two cases this function has not called stop.
    return nullptr;
}

// A comma-separated list of part numbers, as "2,5".
bool parseParts(const QString& text, std::vector<int>& out) {
    // Blanks around a number are accepted, so "2, 5" gives 2 and 5. An empty item, as in "2,,5",
    // fails the whole list, and `out` then keeps the numbers read before it. Whether a part exists
    // is not known here; runPlay checks that once the song is loaded.
    for (const QString& item : text.split(',')) {
        const std::string s = item.trimmed().toStdString();
        int part = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), part);
        if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || part < 0) return false;
        out.push_back(part);
    }
    return true;
}

// Lateness of the sends: the 99th percentile and the largest, in milliseconds.
void reportTiming(std::vector<double> late) {
    // The index and back() below need at least one element.
    if (late.empty()) return;
    std::sort(late.begin(), late.end());
    // upper_bound points past the values equal to 0.5, so a message exactly 0.5 ms late counts as
    // within.
    size_t within05 = std::upper_bound(late.begin(), late.end(), 0.5) - late.begin();
    // The percentile is an element of the sorted list, not an interpolation: 200 messages give
    // index 198, and a single message gives index 0.
    std::fprintf(stderr,
                 "%zu messages; send - due: 99th percentile %.3f ms, max %.3f ms, %.2f %% "
                 "within 0.5 ms\n",
                 late.size(), late[std::min(late.size() - 1, late.size() * 99 / 100)], late.back(),
                 100.0 * within05 / late.size());
}

// After SIGINT or SIGTERM: playback stops and the stop's note-offs and all-notes-off
// reach the output before it closes; a WAV file not finished is dropped, a recording
// keeps what it has. One line says so.
int stopped(Application& app, const QCommandLineParser& parser, uint32_t output, int signal,
            const RecorderFileSink::Summary& recording) {
    // The real-time loop leaves on a signal without stopping the transport, so it has to be done
    // here.
    app.transport.stop();
    // The wait for the last messages is limited to one second, so an output that never becomes
    // idle cannot keep the program from ending.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!app.midiObject.isStreamIdle() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // `recording` refers to the summary shared with the sink, so the output is closed before the
    // lines below read its final state.
    app.midiObject.setOut(output, false);
    ToolSession::afterOperation(app);
    const char* name = StopSignals::name(signal);
    if (parser.isSet("wav"))
        std::fprintf(stderr, "orvanel-tool play: stopped by %s; no WAV file was written\n", name);
    else if (parser.isSet("record") && recording.ok)
        std::fprintf(stderr, "orvanel-tool play: stopped by %s; %zu messages recorded in %s\n",
                     name, recording.messages, qPrintable(parser.value("record")));
    else if (parser.isSet("record"))
        std::fprintf(stderr, "orvanel-tool play: stopped by %s; %s\n", name,
                     recording.result.sentence().c_str());
    else
        std::fprintf(stderr, "orvanel-tool play: stopped by %s\n", name);
    // The status comes from the signal handling, not from the 0, 1 and 2 that runPlay uses
    // elsewhere.
    return StopSignals::status();
}

} // namespace

// Only the speed and the metronome volume have default values here. runPlay therefore reads and
// checks these two without isSet, while it tests the others with isSet first; a new option without
// a default needs the same test.
void addPlayOptions(QCommandLineParser& parser) {
    parser.addOption({"from", "Start at song time T (seconds; default 0).", "T"});
    parser.addOption({"to", "Stop at song time T (seconds; default the song's end).", "T"});
    parser.addOption({"record", "Record every message sent, with due and send times.", "OUT.txt"});
    parser.addOption(
        {"wav", "Render the built-in synthesizer into a WAV file, offline.", "OUT.wav"});
    parser.addOption({"realtime", "With --wav: render in real time, as playing would."});
    parser.addOption({"device", "Play to the MIDI output of this name.", "NAME"});
    parser.addOption(
        {"loop", "Play the stretch from --from to --to N times (0: until stopped).", "N"});
    parser.addOption(
        {"speed", "Play at F times the song's own speed, 0.25 to 2 (default 1).", "F", "1"});
    parser.addOption(
        {"mute", "Send no notes of these parts (numbers as 'notes' prints them).", "P,Q"});
    parser.addOption({"solo", "Send the notes of these parts only.", "P,Q"});
    parser.addOption({"metronome", "Click every beat (percussion channel 10, key 76 on a bar's "
                                   "first beat, 77 on the others), after a count-in of one bar."});
    parser.addOption({"metronome-volume", "The velocity of the accented click, 1 to 127.", "V",
                      QString::number(ClickTrack::DEFAULT_VOLUME)});
    parser.addOption({"wait-for-me",
                      "Hold at each note of the parts played by me (the muted ones) until the "
                      "input has played it, after a count-in of one bar; with --input."});
    parser.addOption({"input", "Listen to the MIDI input of this name; with --device.", "NAME"});
    ToolSession::addSoundFontOption(parser);
}

// Works in a fixed order: check the options, install and open the devices, load the song, check
// what depends on it, set up the transport, play, then finish and close the output. Bad options or
// values that do not fit the song return 2, failures of files, devices or playback return 1, and a
// caught signal returns its own status. A new early return after the output has been opened should
// reset midiObject, as the ones below do.
int runPlay(Application& app, QCommandLineParser& parser, const QStringList& arguments) {
    // Each isSet adds 0 or 1, so the sum is 1 only when exactly one destination is given.
    const int modes = parser.isSet("record") + parser.isSet("wav") + parser.isSet("device");
    if (arguments.size() != 1 || modes != 1) {
        std::fprintf(stderr, "usage: orvanel-tool play FILE [--from T] [--to T] [--loop N] "
                             "[--speed F] [--mute P,Q] [--solo P,Q] [--metronome "
                             "[--metronome-volume V]] (--record OUT.txt | --wav OUT.wav | "
                             "--device NAME [--input NAME [--wait-for-me]])\n");
        return 2;
    }
    std::vector<int> muted, soloed;
    if ((parser.isSet("mute") && !parseParts(parser.value("mute"), muted)) ||
        (parser.isSet("solo") && !parseParts(parser.value("solo"), soloed))) {
        std::fprintf(stderr, "orvanel-tool play: --mute and --solo take part numbers, as 2,5\n");
        return 2;
    }
    // Infinity stands for no --to. The comparison below then holds for any start, but code that
    // needs a real end has to take the smaller of `to` and the song's end.
    double from = 0.0, to = INFINITY;
    if ((parser.isSet("from") && !parseSeconds(parser.value("from"), from)) ||
        (parser.isSet("to") && !parseSeconds(parser.value("to"), to))) {
        std::fprintf(stderr, "orvanel-tool play: --from and --to take seconds, as 12.5\n");
        return 2;
    }
    if (from >= to) {
        std::fprintf(stderr, "orvanel-tool play: --to (%g) must come after --from (%g)\n", to,
                     from);
        return 2;
    }

    double speed = 1.0;
    // The transport's limits are in hundredths; dividing by 100.0 keeps the fraction that an
    // integer division would drop.
    if (!parseSeconds(parser.value("speed"), speed) || speed < Transport::MIN_SPEED / 100.0 ||
        speed > Transport::MAX_SPEED / 100.0) {
        std::fprintf(stderr, "orvanel-tool play: --speed takes a factor from 0.25 to 2\n");
        return 2;
    }
    bool volumeRead = false;
    const int metronomeVolume = parser.value("metronome-volume").toInt(&volumeRead);
    if (!volumeRead || metronomeVolume < 1 || metronomeVolume > 127) {
        std::fprintf(stderr, "orvanel-tool play: --metronome-volume takes a velocity from 1 to "
                             "127\n");
        return 2;
    }
    int passes = 0;
    const bool looping = parser.isSet("loop");
    if (looping) {
        // Read as a double, so "3" and "3.0" both pass and 2.5 is refused by the comparison with
        // its floor. The upper limit of a million keeps the cast to int in range.
        double n = 0.0;
        if (!parseSeconds(parser.value("loop"), n) || n != std::floor(n) || n > 1e6) {
            std::fprintf(stderr, "orvanel-tool play: --loop takes a count of passes, as 3\n");
            return 2;
        }
        passes = static_cast<int>(n);
        // A count of 0 means no end. An offline run finishes only when the stream runs dry, so it
        // is refused here; with --realtime it is allowed, and a signal ends it.
        if (passes == 0 && parser.isSet("wav") && !parser.isSet("realtime")) {
            std::fprintf(stderr, "orvanel-tool play: --loop 0 plays until stopped; an offline "
                                 "--wav needs a count\n");
            return 2;
        }
    }

    if (parser.isSet("input") && !parser.isSet("device")) {
        std::fprintf(stderr, "orvanel-tool play: --input goes with --device\n");
        return 2;
    }
    // Together with the check above, this makes --wait-for-me depend on --input, and --input on
    // --device.
    if (parser.isSet("wait-for-me") && !parser.isSet("input")) {
        std::fprintf(stderr, "orvanel-tool play: --wait-for-me needs an --input to wait for\n");
        return 2;
    }
    if (parser.isSet("realtime") && !parser.isSet("wav")) {
        std::fprintf(stderr, "orvanel-tool play: --realtime goes with --wav\n");
        return 2;
    }
    std::string soundFont;
    if (!ToolSession::soundFont(parser, "play", soundFont)) return 1;
    const bool offline = parser.isSet("wav") && !parser.isSet("realtime");
    // Shared with the sink, which belongs to the output and goes away with it; the summary has to
    // outlive it, because it is read after the output is closed.
    auto recording = std::make_shared<RecorderFileSink::Summary>();
    auto wavOpened = std::make_shared<WriteResult>(); // why the WAV file could not be made
    // Does not own the sink. It is set when the WAV output opens and may be used only while that
    // output stays open.
    SynthOutputSink* synth = nullptr;
    std::string outputName;
    std::string outputFile; // --record or --wav
    if (parser.isSet("record") || parser.isSet("wav")) {
        outputFile = ToolSession::fileName(parser.value(parser.isSet("record") ? "record" : "wav"));
        // A name that is no file to write (a pipe, a device, a folder) is refused at once.
        const WriteResult refused = ReplacingFile::check(outputFile);
        if (!refused) {
            std::fprintf(stderr, "orvanel-tool play: %s\n", refused.sentence().c_str());
            return 1;
        }
    }
    if (parser.isSet("record")) {
        app.midiObject.setDevices(std::make_unique<SingleOutputPlatform>(
            kRecorderName, [path = outputFile, recording]() -> std::unique_ptr<MidiOutputSink> {
                auto sink = std::make_unique<RecorderFileSink>(path, recording);
                // A null sink makes the opening fail. The reason is looked up afterwards in the
                // shared summary.
                if (!sink->isOpen()) return nullptr;
                return sink;
            }));
        outputName = kRecorderName;
    } else if (parser.isSet("wav")) {
        bool realtime = !offline;
        app.midiObject.setDevices(std::make_unique<SingleOutputPlatform>(
            SynthOutputSink::kDeviceName,
            [path = outputFile, realtime, soundFont, &synth,
             wavOpened]() -> std::unique_ptr<MidiOutputSink> {
                auto sink = std::make_unique<SynthOutputSink>(path, realtime);
                // The sink is destroyed when this returns null, so its result is copied out first
                // for the message printed after setOut.
                if (!sink->open(soundFont)) {
                    *wavOpened = sink->fileResult();
                    return nullptr;
                }
                // `synth` is captured by reference, so this sets runPlay's own variable; the
                // function must therefore not be called once runPlay has returned.
                synth = sink.get();
                return sink;
            }));
        outputName = SynthOutputSink::kDeviceName;
    } else {
        app.midiObject.setDevices(std::make_unique<RealMidiPlatform>());
        app.midiObject.devices().setSoundFont(soundFont);
        outputName = parser.value("device").toStdString();
    }
    app.midiObject.init();
    uint32_t index = 0;
    // `index` is filled in here and used again to open the output and, at each later setOut, to
    // close it.
    if (!app.midiObject.findOut(outputName.c_str(), index)) {
        std::fprintf(stderr, "orvanel-tool play: no MIDI output named '%s'; outputs:\n",
                     outputName.c_str());
        for (uint32_t i = 0; i < app.midiObject.getNumOutDevices(); ++i)
            std::fprintf(stderr, "  %s\n", app.midiObject.outName(i));
        ToolSession::afterOperation(app);
        return 1;
    }
    if (parser.isSet("input")) {
        uint32_t in = 0;
        const std::string inputName = parser.value("input").toStdString();
        if (!app.midiObject.findIn(inputName.c_str(), in)) {
            std::fprintf(stderr, "orvanel-tool play: no MIDI input named '%s'; inputs:\n",
                         inputName.c_str());
            for (uint32_t i = 0; i < app.midiObject.getNumInDevices(); ++i)
                std::fprintf(stderr, "  %s\n", app.midiObject.inName(i));
            ToolSession::afterOperation(app);
            return 1;
        }
        app.midiManager.selectIn(in);
        // selectIn's outcome is learned by asking whether an input is open now, so a failure ends
        // the command before any output is opened.
        if (!app.midiManager.isInOpen()) {
            std::fprintf(stderr, "orvanel-tool play: cannot open '%s'\n", inputName.c_str());
            ToolSession::afterOperation(app);
            return 1;
        }
    }
    // Opening comes before loading, so an output that cannot be used is reported without first
    // reading the song.
    if (!app.midiObject.setOut(index, true)) {
        // A recorder or WAV failure has a stored reason, which is printed; when the result chosen
        // here holds none, the general line names the output.
        const WriteResult& why = parser.isSet("record") ? recording->result : *wavOpened;
        if (!why)
            std::fprintf(stderr, "orvanel-tool play: %s\n", why.sentence().c_str());
        else
            std::fprintf(stderr, "orvanel-tool play: cannot open '%s'\n", outputName.c_str());
        ToolSession::afterOperation(app);
        return 1;
    }

    double seconds = 0.0;
    const bool loaded = ToolSession::loadSong(app, arguments[0], seconds).ok();
    // A song that loads but has no events also ends with status 1, and with a message of its own,
    // since there would be nothing to play.
    if (!loaded || app.kivData.size() == 0) {
        if (loaded)
            std::fprintf(stderr, "orvanel-tool play: %s holds no events to play\n",
                         qPrintable(arguments[0]));
        app.midiObject.reset();
        ToolSession::afterOperation(app);
        return 1;
    }
    ToolSession::afterOperation(app);
    // Can be tested only now that the song's length is known. A start exactly at the end is
    // accepted.
    if (from > app.kivData.getSongEnd()) {
        std::fprintf(stderr, "orvanel-tool play: --from %g is past the song's end (%g s)\n", from,
                     app.kivData.getSongEnd());
        app.midiObject.reset();
        return 2;
    }

    // A song of 4 parts accepts 0 to 3. Negative numbers were refused by parseParts, so the cast
    // to size_t cannot wrap. Both lists are checked in full before the first part is muted or
    // soloed.
    for (const std::vector<int>* list : {&muted, &soloed})
        for (int part : *list)
            if (static_cast<size_t>(part) >= app.partManager.size()) {
                std::fprintf(stderr,
                             "orvanel-tool play: the song has no part %d (it has %zu, numbered "
                             "from 0)\n",
                             part, app.partManager.size());
                app.midiObject.reset();
                return 2;
            }
    for (int part : muted)
        app.transport.mutePart(part, true);
    for (int part : soloed)
        app.transport.soloPart(part, true);

    // Position, limit, speed, metronome and waiting are all set before play is called, so the run
    // starts with them in place.
    app.transport.seekTo(from);
    app.transport.setPlayLimit(to);
    app.transport.setSpeedFactor(speed);
    app.transport.setMetronomeVolume(metronomeVolume);
    app.transport.setMetronome(parser.isSet("metronome"));
    app.transport.setWaitForMe(parser.isSet("wait-for-me"));
    // Read back from the transport after the seek, and used from here on in place of `from`: as
    // the start of the loop, as the base for the time played and in the last line printed.
    const double start = app.transport.position();
    // A loop needs a finite end, hence the smaller value: without --to, a song of 90 s loops up to
    // 90.
    if (looping) app.transport.setLoop(start, std::min(to, app.kivData.getSongEnd()), passes);
    app.transport.play();
    // In song seconds; the stream took them at the speed.
    double played = 0.0;
    const char* lost = nullptr;
    if (offline) {
        runOffline(app);
        // An offline run is measured by how far the stream was fed, not by the clock. The maximum
        // keeps a feed time before the start from giving a negative length.
        played = std::max(0.0, app.midiPlayback.getFeedTime() - start);
    } else {
        lost = runUntilCommandMode(app);
        // The run ends at the first frame past its end; what was played ends there.
        played = std::max(0.0, std::min(app.midiRun.getSongTime(), app.midiRun.getEndSongTime()) -
                                   start);
    }
    if (looping) played = passes * app.transport.loop().length();
    ToolSession::afterOperation(app);
    // Tested before the WAV file is finished, so an interrupted render never reaches finishFile.
    if (const int signal = StopSignals::caught())
        return stopped(app, parser, index, signal, *recording);

    int status = 0;
    if (lost) {
        std::fprintf(stderr, "orvanel-tool play: %s\n", lost);
        status = 1;
    }
    // finishFile takes a length in file time, so the song seconds are divided by the speed: a
    // count-in of 2 s and 10 s played at speed 2 make 6 s. The stream must be idle first, or the
    // stop's last messages would still be on their way.
    if (parser.isSet("wav")) {
        // Once the stop's note-offs have reached the synthesizer, what rings on is the tail.
        while (!app.midiObject.isStreamIdle())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The count-in comes before the song's first moment.
        bool ok = synth && synth->finishFile((app.midiRun.getCountIn() + played) / speed);
        if (!ok) {
            status = 1;
            // A null `synth` means that the output never opened, and the reason is then in
            // wavOpened.
            const WriteResult& why = synth ? synth->fileResult() : *wavOpened;
            if (!why)
                std::fprintf(stderr, "orvanel-tool play: %s\n", why.sentence().c_str());
            else
                std::fprintf(stderr, "orvanel-tool play: cannot write %s\n", outputFile.c_str());
        } else {
            std::fprintf(stderr, "wrote %s: %llu frames, RMS %.4f\n",
                         qPrintable(parser.value("wav")),
                         static_cast<unsigned long long>(synth->framesWritten()), synth->rms());
        }
        // Closed only after the frames and the level have been read through `synth`, which points
        // to the sink of this output.
        app.midiObject.setOut(index, false);
    } else {
        // The stop's note-offs and all-notes-off come from the stream thread; closing
        // the output closes the recording.
        app.midiObject.setOut(index, false);
        if (parser.isSet("record")) {
            // The summary is read only after the close above. The times are passed by value, so
            // the sorting does not touch the recording's own order.
            reportTiming(recording->lateMs);
            if (!recording->ok) {
                // A stored failure is printed in its own words; otherwise ok being false is
                // reported as messages that could not be written. Either way the status is 1.
                if (!recording->result)
                    std::fprintf(stderr, "orvanel-tool play: %s\n",
                                 recording->result.sentence().c_str());
                else
                    std::fprintf(stderr, "orvanel-tool play: could not write every message to %s\n",
                                 outputFile.c_str());
                status = 1;
            }
        }
    }
    // Printed for whichever destination was used, provided that the run has a summary of its
    // waiting.
    if (app.midiRun.hasWaitSummary())
        std::fprintf(stderr, "wait for me: %s\n",
                     app.midiRun.waitRule().counts(app.midiRun.getHeldSeconds()).c_str());
    ToolSession::afterOperation(app);
    // This is song time without the count-in, not time on the clock: 10 s played at speed 2 are
    // reported as 10 although they last 5.
    std::fprintf(stderr, "played %.3f s from %.3f s\n", played, start);
    return status;
}
