/*
 * Renders a stretch of a song to a video file, frame by frame and faster or slower than real time.
 * The constructor copies the view state and works out the stretch and frame count; run checks the
 * settings, opens synthesizer, encoder and offscreen surface, then draws each frame and queues its
 * read-back. A picture leaves the reader one frame later, is joined with the sound up to its end,
 * and goes to the encoding thread. Picture and sound times both come from a frame count, which
 * keeps them together. On failure or cancel the thread is stopped before the encoder is abandoned.
 */
#include "render/VideoExport.h"

#include "core/Hook.h"
#include "core/ReplacingFile.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "platform/gl/OffscreenSurface.h"
#include "platform/gl/PixelReader.h"
#include "platform/midi/synth/SynthOutputSink.h"
#include "platform/video/VideoEncoder.h"
#include "render/EncodingThread.h"
#include "render/GraphicsContext.h"
#include "render/ScopeManager.h"
#include "render/SongTimeLabel.h"
#include "render/ViewHooks.h"
#include "render/displays/DisplayTable.h"
#include "render/displays/FrameContext.h"
#include "song/KivData.h"
#include "song/PartManager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The messages in check spell out both limits as text, so a change here needs the same change
// there.
constexpr int kMaxSide = 16384;
constexpr int kMaxFramesPerSecond = 240;

// The song's sound over the stretch, a block at a time: every store event from the
// stretch's start is applied at its own sample. What was set before the start (the
// programs, controllers, bends) is applied first, and the notes sounding at the start
// are struck, so the first second sounds as it does within the song.
class StretchSound {
public:
    // Needs the song's events in time order. It leaves next_ at the first event at or after
    // `from`, where renderTo goes on.
    StretchSound(const KivData& song, SynthOutputSink& synth, double from, double speed,
                 bool forceChannelOne)
        : song_(song), synth_(synth), from_(from), speed_(speed),
          forceChannelOne_(forceChannelOne) {
        const size_t n = song_.size();
        // The sound font gives every channel an instrument at the start; those of channels
        // that never sound (often the drum kit) would only hold memory.
        std::array<bool, 16> played{};
        for (size_t i = 0; i < n; ++i)
            if (const KivEvent* e = song_.at(i); e->isNoteOn())
                played[forceChannelOne_ ? 0 : e->channel & 0x0F] = true;
        for (size_t channel = 0; channel < played.size(); ++channel)
            if (!played[channel]) synth_.releaseProgram(static_cast<int>(channel));
        // A note struck earlier is sent only when its other event lies after the start. With a
        // start at 10 s, a note from 9 to 11 s is struck, one from 8 to 9 s is skipped; channel
        // events are all sent, in order.
        for (; next_ < n && song_.at(next_)->time < from; ++next_) {
            const KivEvent* e = song_.at(next_);
            if (e->kivType == KT_CHANNEL || (e->isNoteOn() && e->other && e->other->time > from))
                send(e);
        }
    }

    // Renders up to sample `end` of the stretch into left and right.
    void renderTo(int64_t end, std::vector<float>& left, std::vector<float>& right) {
        const size_t frames = end > rendered_ ? static_cast<size_t>(end - rendered_) : 0;
        left.resize(frames);
        right.resize(frames);
        size_t done = 0;
        const size_t n = song_.size();
        for (; next_ < n; ++next_) {
            const KivEvent* e = song_.at(next_);
            // Song time becomes video time before samples: at speed 0.5, an event 1 s after the
            // start falls 2 s into the sound.
            const int64_t at =
                std::llround((e->time - from_) / speed_ * SynthOutputSink::kSampleRate);
            // An event exactly at `end` belongs to the next block; next_ still points at it, so
            // the next call sends it first.
            if (at >= end) break;
            // Sound up to the event is rendered before the event is sent, so it takes effect at
            // its own sample. Events on the same sample are sent with no rendering between them.
            if (at > rendered_) {
                const size_t count = static_cast<size_t>(at - rendered_);
                synth_.pull(left.data() + done, right.data() + done, count);
                done += count;
                rendered_ = at;
            }
            if (e->kivType == KT_NOTE || e->kivType == KT_CHANNEL) send(e);
        }
        // The rest of the block after its last event; without events, this is the whole block.
        synth_.pull(left.data() + done, right.data() + done, frames - done);
        rendered_ = std::max(rendered_, end);
    }

private:
    void send(const KivEvent* e) {
        const uint8_t channel = forceChannelOne_ ? 0 : e->channel;
        synth_.sendShort(static_cast<uint8_t>(e->noteType | channel), e->pitch, e->velocity, 0, 0);
    }

    const KivData& song_;
    SynthOutputSink& synth_;
    double from_;
    double speed_;
    bool forceChannelOne_;
    size_t next_ = 0;
    int64_t rendered_ = 0;
};

} // namespace

// Runs before check has seen the settings, so it must cope with bad ones: the inner max keeps the
// clamp's bounds in order, and a zero frame rate or empty stretch leaves frameCount_ at 0.
VideoExport::VideoExport(const VideoExportSettings& settings, const Font& font,
                         std::unique_ptr<VideoEncoder> encoder, const KivData& song,
                         const PartManager& parts, const ModeManager& modes,
                         const ScopeManager& scope, const ColorManager& colors,
                         const ViewManager& view, const NoteHistory& history,
                         const MidiObject& midi)
    : settings_(settings), encoder_(std::move(encoder)), kivData_(song), partManager_(parts),
      modeManager_(modes), colors_(colors), view_(view), history_(history), font_(font),
      scopeDuration_(scope.scopeDuration()), forceChannelOne_(midi.getForceChannelOne()) {
    // Glyphs come from Qt's fonts, which need a GUI application made on this thread.
    OffscreenSurface::ensureGuiApplication();
    const double end = kivData_.getSongEnd();
    from_ = std::clamp(settings.from, 0.0, std::max(0.0, end));
    to_ = std::min(settings.to, end);
    // From 10 to 12 s at speed 0.5 and 60 frames a second gives 2 / 0.5 * 60 = 240 frames. A
    // stretch shorter than half a frame still gets one.
    if (settings.framesPerSecond > 0 && to_ > from_)
        frameCount_ =
            std::max<int64_t>(1, std::llround((to_ - from_) / speed() * settings.framesPerSecond));
}

// Defined here because the header only declares VideoEncoder, and the unique_ptr needs the whole
// type to delete it.
VideoExport::~VideoExport() = default;

// The first failing test supplies the sentence, and `problem` is untouched on success. The negated
// comparisons also refuse NaN. An infinite end passes, since the constructor cuts it to the song's
// end.
bool VideoExport::check(const VideoExportSettings& s, const KivData& song, std::string& problem) {
    const double end = song.getSongEnd();
    if (song.size() == 0)
        problem = "no song is loaded";
    else if (!s.displayType)
        problem = "the display type must be a number from 0 to 11";
    else if (s.width < 2 || s.height < 2 || s.width > kMaxSide || s.height > kMaxSide ||
             s.width % 2 || s.height % 2)
        problem = "the size must be even numbers of pixels from 2 to 16384";
    else if (s.framesPerSecond < 1 || s.framesPerSecond > kMaxFramesPerSecond)
        problem = "the frame rate must be from 1 to 240 frames a second";
    else if (!(s.from >= 0.0) || !(s.from < end))
        problem = "the start must lie within the song (0 to " + std::to_string(end) + " s)";
    else if (!(s.to > s.from))
        problem = "the end must come after the start";
    else if (!(s.speed >= 0.25 && s.speed <= 2.0))
        problem = "the speed must be from 0.25 to 2";
    else if (s.path.empty())
        problem = "no file name was given";
    else if (const WriteResult refused = ReplacingFile::check(s.path); !refused)
        problem = refused.sentence();
    else
        return true;
    return false;
}

VideoExport::Result VideoExport::run(const ProgressCallback& progress) {
    const auto started = std::chrono::steady_clock::now();
    // Frames still on their way to the encoder are dropped before it lets go of the file.
    std::optional<EncodingThread> encoding;
    // The message is taken by value, so text from encoder_->error() is copied before abandon runs.
    // This may be called before the encoder is opened or the thread is started.
    auto failed = [&](std::string message) {
        if (encoding) encoding->stop();
        encoder_->abandon();
        return Result{Outcome::Failed, std::move(message)};
    };
    std::string problem;
    if (!check(settings_, kivData_, problem)) return failed(problem);

    // In pull mode the sound is made as StretchSound asks for samples, so its pace follows the
    // frames and not a clock.
    SynthOutputSink synth(SynthOutputSink::Mode::Pull);
    if (!synth.open(settings_.soundFont))
        return failed("the built-in synthesizer could not be started");
    VideoFormat format{settings_.width, settings_.height, settings_.framesPerSecond,
                       SynthOutputSink::kSampleRate};
    if (!encoder_->open(settings_.path, format)) return failed(encoder_->error());

    OffscreenSurface surface;
    GraphicsContext canvas;
    if (!surface.create(settings_.width, settings_.height))
        return failed("no offscreen OpenGL context could be made");

    // No window hooks: the export's scope moves without telling the window.
    ViewHooks quiet;
    ScopeManager scope(kivData_, modeManager_, quiet, view_);
    scope.setTellsWindow(false);
    scope.setScopeDuration(scopeDuration_);
    scope.setStaticScope();
    scope.setMidTime(from_);
    history_.reset(from_, scope, from_);
    DisplayTable displays;
    const Palette palette = Palette::against(colors_.backgroundColor());
    const NoteHit hover;
    DisplayExtents extents;
    StretchSound sound(kivData_, synth, from_, speed(), forceChannelOne_);

    const int fps = settings_.framesPerSecond;
    const int64_t rate = SynthOutputSink::kSampleRate;
    // Drawing, reading back and encoding overlap: frame i is drawn and its read queued
    // while frame i - 1's pixels go, with the sound that follows them, to the encoding
    // thread, which is still encoding earlier frames.
    encoding.emplace(*encoder_, static_cast<size_t>(settings_.width) * settings_.height * 4);
    PixelReader reader;
    int64_t handedOver = 0;
    // Passes on one queued picture with the sound up to that picture's end. Returns nothing on
    // success, otherwise the error text; no frame from acquire means that encoding has failed.
    auto handOver = [&]() -> std::optional<std::string> {
        EncodingThread::Frame* frame = encoding->acquire();
        if (!frame) return encoder_->error();
        if (!reader.take(frame->rgba.data())) return "the picture could not be read back";
        ++handedOver;
        // Block ends are rounded from the running count, so rounding errors don't add up. With a
        // rate of 44100 and 24 frames a second, the first two blocks end at 1838 and 3675: 1838
        // samples, then 1837.
        sound.renderTo(std::llround(static_cast<double>(handedOver) * rate / fps), frame->left,
                       frame->right);
        encoding->submit(frame);
        return std::nullopt;
    };
    for (int64_t i = 0; i < frameCount_; ++i) {
        // Looked at once per frame, so a cancel takes effect before the next frame is drawn; one
        // that arrives during the last frame comes too late, and the file is still written.
        if (cancelled_) {
            encoding->stop();
            reader.release();
            encoder_->abandon();
            return Result{Outcome::Cancelled, {}};
        }
        // From the frame number, not by adding up steps, so no rounding drifts.
        const double t = from_ + static_cast<double>(i) * speed() / fps;
        // Frame 90 from 10 s, at speed 0.5 and 60 frames a second, shows 10 + 90 * 0.5 / 60 =
        // 10.75 s. Scope and history must both be moved to this time before the display paints.
        scope.setMidTime(t);
        history_.advanceTo(t);
        if (!canvas.beginFrame(&surface, &font_, 0, 0, settings_.width, settings_.height))
            return failed("no offscreen OpenGL context could be made");
        canvas.fillRect(GlRect{-1.0, -1.0, 1.0, 1.0}, colors_.backgroundColor());
        FrameContext frame{canvas,
                           settings_.width,
                           settings_.height,
                           ModeManager::PLAY,
                           scope.scopeMidTime(),
                           i == 0 ? 0.0 : speed() / fps,
                           scope,
                           kivData_,
                           partManager_,
                           colors_,
                           view_,
                           history_,
                           palette,
                           0.0,
                           hover,
                           extents};
        // check has refused settings without a display type, so there is a value to dereference.
        // The time label comes afterwards to lie on top.
        displays.paint(*settings_.displayType, frame);
        if (view_.showSongTime()) SongTimeLabel::draw(canvas, scope.scopeMidTime(), palette.grey);
        canvas.swap();
        if (!reader.start(settings_.width, settings_.height))
            return failed("the picture could not be read back");
        // One read is left in flight so that drawing need not wait for it. Frame 0 hands over
        // nothing; from frame 1 on, each pass hands over the frame before.
        if (reader.queued() > 1)
            if (const std::optional<std::string> error = handOver()) return failed(*error);

        if (progress) {
            VideoExportProgress p;
            p.framesDone = i + 1;
            p.frameCount = frameCount_;
            p.elapsedSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // Counts drawn frames, not encoded ones: 100 of 400 frames in 20 s leaves 20 / 100 *
            // 300 = 60 s. framesDone is at least 1 here.
            p.remainingSeconds = p.elapsedSeconds / p.framesDone * (frameCount_ - p.framesDone);
            progress(p);
        }
    }
    // The last frame is still queued after the loop and must go to the thread before the reader is
    // released.
    while (reader.queued() > 0)
        if (const std::optional<std::string> error = handOver()) return failed(*error);
    reader.release();
    // The thread has to finish its frames before the encoder is told to complete the file.
    if (!encoding->finish()) return failed(encoder_->error());
    if (!encoder_->finish()) return Result{Outcome::Failed, encoder_->error()};
    return Result{Outcome::Written, {}};
}
