#pragma once

#include "platform/midi/MidiOutputSink.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

// The built-in synthesizer: FluidSynth with a General MIDI soundfont. Live, it plays
// through the first audio driver that opens (pulseaudio, alsa, jack) and plays silently
// when none does. Rendering into memory, each message is applied at its due time in
// samples, so the audio is exact whatever the thread's lateness.
class SynthOutputSink : public MidiOutputSink {
public:
    enum class Mode { Live, Memory };
    static constexpr const char* kDeviceName = "Built-in Synthesizer";
    static constexpr int kSampleRate = 44100;

    explicit SynthOutputSink(Mode mode);
    ~SynthOutputSink() override;
    SynthOutputSink(const SynthOutputSink&) = delete;
    SynthOutputSink& operator=(const SynthOutputSink&) = delete;

    // Loads the soundfont (the given path, or the first one found) and, live, opens the
    // audio driver. False, logged, when the synthesizer cannot be made at all.
    bool open(const std::string& soundFont = std::string());

    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                   double sentSeconds) override; // stream thread

    // Memory mode: renders up to the given time and returns the interleaved stereo samples.
    std::vector<float> finish(double endSeconds); // any thread

    const std::string& soundFontPath() const { return soundFontPath_; }
    const std::string& driverName() const { return driverName_; }

    // default-GM.sf2, then any other .sf2/.sf3 under /usr/share/sounds; empty if none.
    static std::string findSoundFont();

private:
    void renderUntil(double seconds); // caller holds mutex_

    Mode mode_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    std::string soundFontPath_;
    std::string driverName_;
    std::mutex mutex_;
    std::vector<float> samples_;
    size_t maxFrames_;
};
