#pragma once

#include "platform/midi/MidiOutputSink.h"
#include "platform/midi/synth/WavWriter.h"

#include <cstddef>
#include <future>
#include <mutex>
#include <string>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

// The built-in synthesizer: FluidSynth with a General MIDI soundfont. Live, it plays
// through the first audio driver that opens (pulseaudio, alsa, jack) and takes no
// messages when none does. Rendering into memory or into a WAV file, each message is
// applied at its due time in samples, so the audio is exact whatever the thread's
// lateness; a file render takes the messages as fast as they come (offline) unless
// asked to keep real time. Pulled, the caller applies each message at the sample it
// chooses and takes the sound a block at a time (a video's sound track).
class SynthOutputSink : public MidiOutputSink {
public:
    enum class Mode { Live, Memory, File, Pull };
    // A file render ends once the sound has decayed below this (-60 dBFS), or after
    // the longest tail.
    static constexpr float kSilence = 0.001f;
    static constexpr double kLongestTail = 5.0;
    static constexpr const char* kDeviceName = "Built-in Synthesizer";
    static constexpr int kSampleRate = 44100;

    explicit SynthOutputSink(Mode mode);
    // File mode: renders into this WAV file, offline or in real time.
    SynthOutputSink(const std::string& wavPath, bool realtime);
    ~SynthOutputSink() override;
    SynthOutputSink(const SynthOutputSink&) = delete;
    SynthOutputSink& operator=(const SynthOutputSink&) = delete;

    // Loads the soundfont (the given path, or the first one found) and, live, opens the
    // audio driver. False, logged, when the synthesizer cannot be made at all. Live, the
    // soundfont and the driver come on a thread of their own, so that the window shows
    // its first picture meanwhile; the first message waits for them.
    bool open(const std::string& soundFont = std::string());

    void sendShort(uint8_t status, uint8_t data1, uint8_t data2, double dueSeconds,
                   double sentSeconds) override; // stream thread

    bool offline() const override { return mode_ == Mode::File && !realtime_; }

    // Memory mode: renders up to the given time and returns the interleaved stereo samples.
    std::vector<float> finish(double endSeconds); // any thread
    // File mode: renders up to endSeconds, then the tail until the sound has died away,
    // and puts the file in place. False, logged, when it could not be written.
    bool finishFile(double endSeconds); // any thread
    // Pull mode: the next frames of sound, left and right apart.
    void pull(float* left, float* right, size_t frames); // any thread
    // Lets go of a channel's instrument, and with samples loaded on use its samples, for
    // a song that plays no note on it; a later program change chooses one again.
    void releaseProgram(int channel); // any thread
    uint64_t framesWritten() const { return wav_.frames(); }
    // Why the file could not be written, after a failed open or finishFile.
    const WriteResult& fileResult() const { return wav_.result(); }
    double rms() const; // of everything rendered into the file

    const std::string& soundFontPath() const { return soundFontPath_; }
    const std::string& driverName() const { return driverName_; }

    // default-GM.sf2, then any other .sf2/.sf3 under /usr/share/sounds; empty if none.
    static std::string findSoundFont();
    // Whether path can be read and holds a SoundFont (.sf2 or .sf3); if not, why says
    // so in words for a message box.
    static bool canUseSoundFont(const std::string& path, std::string& why);

private:
    void loadSoundFont(const std::string& soundFont);
    void openAudioDriver();
    void waitUntilStarted();          // stream thread
    void renderUntil(double seconds); // caller holds mutex_
    // File mode: renders this many frames into the file; the block's peak.
    float renderToFile(size_t frames); // caller holds mutex_

    Mode mode_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    std::future<void> starting_; // live: the soundfont and the driver, until started_
    bool started_ = true;        // read and written on the stream thread after open
    std::string soundFontPath_;
    std::string driverName_;
    std::mutex mutex_;
    std::vector<float> samples_;
    size_t maxFrames_;
    std::string wavPath_;
    bool realtime_ = false;
    WavWriter wav_;
    uint64_t fileFrames_ = 0;
    double sumSquares_ = 0;
    bool fileFailed_ = false;
    static constexpr size_t kBlock = 512;
    float block_[kBlock * 2] = {};
};
