// orvanel-tool play FILE: plays a stretch of the song in real time through the player's
// own run clock, feeder and device layer, to a recorder, into a WAV file or to a device.
#include "app/DiagnosticWindow.h"
#include "app/KivApp.h"
#include "midi/MidiObject.h"
#include "midi/MidiRun.h"
#include "midi/ModeManager.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/midi/RealMidiPlatform.h"
#include "platform/midi/ScriptedMidiPlatform.h"
#include "platform/midi/synth/SynthOutputSink.h"
#include "platform/midi/synth/WavFile.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kRecorderName = "Recording Device";

// One output: the built-in synthesizer rendering into memory.
class WavPlatform : public MidiPlatform {
public:
    std::vector<std::string> inputNames() override { return {}; }
    std::vector<std::string> outputNames() override { return {SynthOutputSink::kDeviceName}; }
    std::unique_ptr<MidiOutputSink> openOutput(unsigned index) override {
        if (index != 0) return nullptr;
        auto synth = std::make_unique<SynthOutputSink>(SynthOutputSink::Mode::Memory);
        if (!synth->open()) return nullptr;
        return synth;
    }
    std::unique_ptr<MidiInputPort> openInput(unsigned) override { return nullptr; }
};

bool parseSeconds(const QString& text, double& out) {
    std::string s = text.toStdString();
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out) && out >= 0;
}

// Runs the player's frame loop without a window: one update every 10 ms until the run
// has ended.
void runUntilCommandMode() {
    auto next = std::chrono::steady_clock::now();
    while (modeManager.get() != ModeManager::COMMAND && !kivApp.isFatalError()) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        midiRun.update();
    }
}

// Lateness of the sends: the 99th percentile and the largest, in milliseconds.
void reportTiming(const std::vector<RecorderOutputSink::Message>& messages) {
    std::vector<double> late;
    late.reserve(messages.size());
    for (const auto& m : messages)
        late.push_back(std::fabs(m.sentMs - m.dueMs));
    if (late.empty()) return;
    std::sort(late.begin(), late.end());
    size_t within05 = std::upper_bound(late.begin(), late.end(), 0.5) - late.begin();
    std::fprintf(stderr,
                 "%zu messages; send - due: 99th percentile %.3f ms, max %.3f ms, %.2f %% "
                 "within 0.5 ms\n",
                 late.size(), late[std::min(late.size() - 1, late.size() * 99 / 100)], late.back(),
                 100.0 * within05 / late.size());
}

} // namespace

void addPlayOptions(QCommandLineParser& parser) {
    parser.addOption({"from", "Start at song time T (seconds; default 0).", "T"});
    parser.addOption({"to", "Stop at song time T (seconds; default the song's end).", "T"});
    parser.addOption({"record", "Record every message sent, with due and send times.", "OUT.txt"});
    parser.addOption({"wav", "Render the built-in synthesizer into a WAV file.", "OUT.wav"});
    parser.addOption({"device", "Play to the MIDI output of this name.", "NAME"});
}

int runPlay(QCommandLineParser& parser, const QStringList& arguments) {
    const int modes = parser.isSet("record") + parser.isSet("wav") + parser.isSet("device");
    if (arguments.size() != 1 || modes != 1) {
        std::fprintf(stderr, "usage: orvanel-tool play FILE [--from T] [--to T] "
                             "(--record OUT.txt | --wav OUT.wav | --device NAME)\n");
        return 2;
    }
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

    ScriptedMidiPlatform* recorderPlatform = nullptr;
    std::string outputName;
    if (parser.isSet("record")) {
        auto p = std::make_unique<ScriptedMidiPlatform>();
        p->setDevices({}, {kRecorderName});
        recorderPlatform = p.get();
        installMidiPlatform(std::move(p));
        outputName = kRecorderName;
    } else if (parser.isSet("wav")) {
        installMidiPlatform(std::make_unique<WavPlatform>());
        outputName = SynthOutputSink::kDeviceName;
    } else {
        installMidiPlatform(std::make_unique<RealMidiPlatform>());
        outputName = parser.value("device").toStdString();
    }
    midiObject.init();
    uint32_t index = 0;
    if (!midiObject.findOut(outputName.c_str(), index)) {
        std::fprintf(stderr, "orvanel-tool play: no MIDI output named '%s'; outputs:\n",
                     outputName.c_str());
        for (uint32_t i = 0; i < midiObject.getNumOutDevices(); ++i)
            std::fprintf(stderr, "  %s\n", midiObject.outName(i));
        ToolSession::afterOperation();
        return 1;
    }
    if (!midiObject.setOut(index, true)) {
        std::fprintf(stderr, "orvanel-tool play: cannot open '%s'\n", outputName.c_str());
        ToolSession::afterOperation();
        return 1;
    }

    double seconds = 0.0;
    const bool loaded = ToolSession::loadSong(arguments[0], seconds).ok();
    if (!loaded || kivData.size() == 0) {
        if (loaded)
            std::fprintf(stderr, "orvanel-tool play: %s holds no events to play\n",
                         qPrintable(arguments[0]));
        midiObject.reset();
        ToolSession::afterOperation();
        return 1;
    }
    ToolSession::afterOperation();
    if (from > kivData.getSongEnd()) {
        std::fprintf(stderr, "orvanel-tool play: --from %g is past the song's end (%g s)\n", from,
                     kivData.getSongEnd());
        midiObject.reset();
        return 2;
    }

    scopeManager.setMidTime(from);
    midiRun.setPlayLimit(to);
    const double start = scopeManager.scopeMidTime();
    modeManager.set(ModeManager::PLAY);
    runUntilCommandMode();
    // The run ends at the first frame past its end; what was played ends there.
    const double played =
        std::max(0.0, std::min(midiRun.getSongTime(), midiRun.getEndSongTime()) - start);
    ToolSession::afterOperation();

    int status = 0;
    if (recorderPlatform) {
        auto recorder = recorderPlatform->recorder();
        // The stop's note-offs and all-notes-off come from the stream thread.
        midiObject.setOut(index, false);
        reportTiming(recorder->messages());
        if (!recorder->writeText(parser.value("record").toStdString())) status = 1;
    } else if (parser.isSet("wav")) {
        auto* synth = dynamic_cast<SynthOutputSink*>(midiObject.outputSink());
        // Let the stop's note-offs reach the synthesizer, then keep a second of release.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<float> audio = synth ? synth->finish(played + 1.0) : std::vector<float>();
        midiObject.setOut(index, false);
        std::string out = parser.value("wav").toStdString();
        if (!WavFile::write(out, audio, SynthOutputSink::kSampleRate)) {
            status = 1;
        } else {
            std::fprintf(stderr, "wrote %s: %zu frames, RMS %.4f\n", out.c_str(), audio.size() / 2,
                         WavFile::rms(audio));
        }
    }
    ToolSession::afterOperation();
    std::fprintf(stderr, "played %.3f s from %.3f s\n", played, start);
    return status;
}
