#include "platform/midi/synth/SynthOutputSink.h"

#include "core/LibraryLog.h"
#include "core/Log.h"
#include "core/MidiConstants.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fluidsynth.h>
#include <system_error>

namespace {

void fluidLog(int, const char* message, void*) { // any thread
    logLibraryMessage("FluidSynth", message);
}

// FluidSynth reads a sound font's samples with an OpenMP team of a thread per processor
// whose waiting spins, taking the processor time the window needs while it starts. On the
// thread that loads in the background one is enough. Looked up, not linked: the OpenMP
// runtime is FluidSynth's, there only when it was built with it.
void loadWithOneOpenMpThread() {
    using SetThreads = void (*)(int);
    if (void* set = dlsym(RTLD_DEFAULT, "omp_set_num_threads"))
        reinterpret_cast<SetThreads>(set)(1);
}

// FluidSynth's log functions are global to the process, so they are set once for all sinks. A null
// function silences the info and debug levels.
void routeFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, fluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, fluidLog, nullptr);
        fluid_set_log_function(FLUID_WARN, fluidLog, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

} // namespace

SynthOutputSink::SynthOutputSink(Mode mode)
    : mode_(mode), maxFrames_(static_cast<size_t>(kSampleRate) * 60 * 30) {}

SynthOutputSink::SynthOutputSink(const std::string& wavPath, bool realtime)
    : mode_(Mode::File), maxFrames_(0), wavPath_(wavPath), realtime_(realtime) {}

SynthOutputSink::~SynthOutputSink() {
    // The starting thread uses the synth and the settings, and may still create the driver, so it
    // must end first. Then the order runs against creation: the driver pulls from the synth, and
    // the synth was built on the settings.
    if (starting_.valid()) starting_.wait();
    if (driver_) delete_fluid_audio_driver(driver_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

std::string SynthOutputSink::findSoundFont() {
    std::error_code ec;
    const std::filesystem::path preferred = "/usr/share/sounds/sf2/default-GM.sf2";
    if (std::filesystem::is_regular_file(preferred, ec)) return preferred.string();
    std::vector<std::string> found;
    std::filesystem::recursive_directory_iterator it(
        "/usr/share/sounds", std::filesystem::directory_options::skip_permission_denied, ec),
        end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if ((ext == ".sf2" || ext == ".sf3") && std::filesystem::is_regular_file(it->path(), ec))
            found.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting makes the choice the same on each run with the same
    // files.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

bool SynthOutputSink::canUseSoundFont(const std::string& path, std::string& why) {
    routeFluidLog();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = path + " cannot be read: " + std::strerror(errno) + ".";
        return false;
    }
    std::fclose(file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !fluid_is_soundfont(path.c_str())) {
        why = path + " is not a SoundFont file (.sf2 or .sf3).";
        return false;
    }
    return true;
}

bool SynthOutputSink::open(const std::string& soundFont) {
    routeFluidLog();
    settings_ = new_fluid_settings();
    if (!settings_) {
        dprintf("ERROR: SynthOutputSink::open() cannot create FluidSynth settings");
        return false;
    }
    fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
    fluid_settings_setint(settings_, "synth.reverb.active", 1);
    // An export pulls its sound offline: a sound font's samples are read as a program
    // takes them, so only the instruments the song plays take memory (a General MIDI
    // font is 140 MB whole).
    if (mode_ == Mode::Pull) fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        dprintf("ERROR: SynthOutputSink::open() cannot create the FluidSynth synthesizer");
        return false;
    }
    if (mode_ == Mode::File) {
        loadSoundFont(soundFont);
        driverName_ = "file";
        return wav_.open(wavPath_, kSampleRate);
    }
    if (mode_ == Mode::Pull) {
        loadSoundFont(soundFont);
        driverName_ = "pull";
        return true;
    }
    if (mode_ == Mode::Memory) {
        loadSoundFont(soundFont);
        driverName_ = "memory";
        samples_.reserve(static_cast<size_t>(kSampleRate) * 2 * 60);
        return true;
    }
    // A missing JACK server must not be started on our behalf (set here, before the
    // starting thread, as the environment is no place for two threads at once).
    setenv("JACK_NO_START_SERVER", "1", 0);
    started_ = false;
    try {
        starting_ = std::async(std::launch::async, [this, soundFont] {
            loadWithOneOpenMpThread();
            loadSoundFont(soundFont);
            openAudioDriver();
        });
    } catch (const std::system_error&) {
        loadSoundFont(soundFont); // no thread to be had: now, on this one
        openAudioDriver();
        started_ = true;
    }
    return true;
}

// Failing to find or load a soundfont is logged but not fatal: the synth stays usable and renders
// silence.
void SynthOutputSink::loadSoundFont(const std::string& soundFont) {
    soundFontPath_ = soundFont.empty() ? findSoundFont() : soundFont;
    if (soundFontPath_.empty()) {
        dprintf("Built-in Synthesizer: no soundfont found under /usr/share/sounds, playing "
                "silently");
    } else if (fluid_synth_sfload(synth_, soundFontPath_.c_str(), 1) == FLUID_FAILED) {
        dprintf("Built-in Synthesizer: cannot load soundfont %s, playing silently",
                soundFontPath_.c_str());
    } else {
        dprintf("Built-in Synthesizer: soundfont %s", soundFontPath_.c_str());
    }
}

// Takes the first driver that opens. If none does, driver_ stays null, and sendShort() then drops
// live messages.
void SynthOutputSink::openAudioDriver() {
    for (const char* name : {"pulseaudio", "alsa", "jack"}) {
        fluid_settings_setstr(settings_, "audio.driver", name);
        driver_ = new_fluid_audio_driver(settings_, synth_);
        if (driver_) {
            driverName_ = name;
            dprintf("Built-in Synthesizer: audio driver %s", name);
            return;
        }
        dprintf("Built-in Synthesizer: audio driver %s did not open", name);
    }
    dprintf("Built-in Synthesizer: no audio server answered (pulseaudio, alsa, jack), playing "
            "silently");
}

void SynthOutputSink::waitUntilStarted() {
    // Only a play started within a moment of start-up waits here, once.
    if (starting_.valid()) starting_.wait();
    started_ = true;
}

// Renders block by block through block_ and returns the largest absolute sample, which
// finishFile() uses to detect silence. A failed write does not stop the loop; fileFailed_
// remembers it for finishFile().
float SynthOutputSink::renderToFile(size_t frames) {
    float peak = 0;
    while (frames > 0) {
        int n = static_cast<int>(std::min(frames, kBlock));
        // Both channels share one buffer: left starts at 0, right at 1, each advancing by 2. n
        // counts frames, so 2 * n floats are filled.
        fluid_synth_write_float(synth_, n, block_, 0, 2, block_, 1, 2);
        for (int i = 0; i < 2 * n; ++i) {
            peak = std::max(peak, std::fabs(block_[i]));
            sumSquares_ += static_cast<double>(block_[i]) * block_[i];
        }
        if (!wav_.write(block_, n)) fileFailed_ = true;
        fileFrames_ += n;
        frames -= n;
    }
    return peak;
}

// Brings the rendered length up to a time, and does nothing if it is already there. At 0.5 s the
// target is 22050 frames; with 20000 done, 2050 more are rendered. A late or out-of-order message
// therefore applies at the current end.
void SynthOutputSink::renderUntil(double seconds) {
    if (seconds < 0) seconds = 0;
    if (mode_ == Mode::File) {
        auto target = static_cast<uint64_t>(seconds * kSampleRate);
        if (target > fileFrames_) renderToFile(target - fileFrames_);
        return;
    }
    // Beyond maxFrames_ the target stops growing, so messages still reach the synth but no more
    // sound is kept.
    size_t target = std::min(static_cast<size_t>(seconds * kSampleRate), maxFrames_);
    size_t have = samples_.size() / 2;
    if (target <= have) return;
    size_t frames = target - have;
    samples_.resize(target * 2);
    float* out = samples_.data() + have * 2;
    // FluidSynth renders in blocks; feed it modest chunks.
    while (frames > 0) {
        int n = static_cast<int>(std::min<size_t>(frames, 4096));
        fluid_synth_write_float(synth_, n, out, 0, 2, out, 1, 2);
        out += std::ptrdiff_t(n) * 2;
        frames -= n;
    }
}

void SynthOutputSink::sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                                double) { // stream thread
    // Must precede the driver_ test below, because until the starting thread is done a null
    // driver_ does not yet mean that none opened.
    if (!started_) waitUntilStarted();
    // With no audio output running, FluidSynth would only queue the events up (and
    // log "Ringbuffer full" for each one that no longer fits).
    if (!synth_ || (mode_ == Mode::Live && !driver_)) return;
    std::lock_guard lock(mutex_);
    // Sound up to the due time is rendered with the old state, so the message takes effect from
    // exactly that sample on.
    if (mode_ == Mode::Memory || mode_ == Mode::File) renderUntil(dueSeconds);
    int channel = status & CHANNEL_MASK;
    switch (status & KIND_MASK) {
    case NOTE_OFF:
        fluid_synth_noteoff(synth_, channel, data1);
        break;
    case NOTE_ON:
        // In MIDI a note on with velocity 0 means note off.
        if (data2)
            fluid_synth_noteon(synth_, channel, data1, data2);
        else
            fluid_synth_noteoff(synth_, channel, data1);
        break;
    case NOTE_AFTERTOUCH:
        fluid_synth_key_pressure(synth_, channel, data1, data2);
        break;
    case CONTROLLER:
        fluid_synth_cc(synth_, channel, data1, data2);
        break;
    case PROGRAM_CHANGE:
        fluid_synth_program_change(synth_, channel, data1);
        break;
    case CHANNEL_AFTERTOUCH:
        fluid_synth_channel_pressure(synth_, channel, data1);
        break;
    case PITCH_BEND:
        // Joins two 7-bit halves, low one first, into 0 to 16383: data 00 40 gives 64 << 7 = 8192,
        // the centre.
        fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7));
        break;
    default: // system messages carry no sound
        break;
    }
}

bool SynthOutputSink::finishFile(double endSeconds) {
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::File || !synth_) return false;
    renderUntil(endSeconds);
    // The releases and the reverb ring on after the last message; 10 ms blocks until
    // one is below the silence level.
    const size_t step = kSampleRate / 100;
    // A step is 441 frames, so the 5 s limit of 220500 frames allows at most 500 blocks. The quiet
    // block that ends the loop is already in the file.
    for (size_t tail = 0; tail < static_cast<size_t>(kLongestTail * kSampleRate); tail += step)
        if (renderToFile(step) < kSilence) break;
    return !fileFailed_ && wav_.finish();
}

double SynthOutputSink::rms() const {
    // Each frame added two squares to the sum, hence the 2.0; with nothing rendered the result is
    // 0.
    return fileFrames_ ? std::sqrt(sumSquares_ / (2.0 * fileFrames_)) : 0.0;
}

void SynthOutputSink::releaseProgram(int channel) {
    std::lock_guard lock(mutex_);
    if (synth_) fluid_synth_unset_program(synth_, channel);
}

void SynthOutputSink::pull(float* left, float* right, size_t frames) {
    std::lock_guard lock(mutex_);
    // The buffers are filled with silence in this case too, so the caller never reads
    // uninitialised samples.
    if (mode_ != Mode::Pull || !synth_) {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
        return;
    }
    while (frames > 0) {
        int n = static_cast<int>(std::min<size_t>(frames, 4096));
        // Left and right are separate buffers here, each with offset 0 and step 1.
        fluid_synth_write_float(synth_, n, left, 0, 1, right, 0, 1);
        left += n;
        right += n;
        frames -= n;
    }
}

std::vector<float> SynthOutputSink::finish(double endSeconds) {
    std::lock_guard lock(mutex_);
    if (synth_ && mode_ == Mode::Memory) renderUntil(endSeconds);
    // Returns a copy, so samples_ stays and a later call can extend it. Outside memory mode it is
    // empty.
    return samples_;
}
