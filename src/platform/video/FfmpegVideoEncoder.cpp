/*
 * Encodes pictures and stereo sound and muxes them into an MP4 through FFmpeg's function pointers.
 * open() builds the muxer, both encoders and the file callbacks; writeFrame() and writeAudio()
 * then feed encode(), which passes finished packets to the muxer, whose bytes come back through
 * writePacket() and seekPacket() into file_. finish() drains both encoders, writes the trailer and
 * commits the file. The first failure sets failed_, which makes later writes return false until
 * the next open(), and close() frees the FFmpeg objects held in members.
 */
#include "platform/video/FfmpegVideoEncoder.h"

#include "core/LibraryLog.h"
#include "core/Log.h"
#include "platform/video/FfmpegLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::string reason(const FfmpegLibrary& ff, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff.av_strerror(code, text, sizeof text);
    return text;
}

constexpr int ioBufferSize = 1 << 16;
// An upper bound for the video encoder's threads: 16 hardware threads give 4, and a
// hardware_concurrency() of 0, meaning unknown, is raised to 1.
constexpr unsigned kMaxThreads = 4;

// FFmpeg's warnings and errors go into our log, once each; its chatter is dropped.
void ffmpegLog(void* object, int level, const char* format, va_list arguments) { // any thread
    // FFmpeg's levels fall as messages get graver, so a larger number than AV_LOG_WARNING is
    // information or debug output.
    if (level > AV_LOG_WARNING) return;
    std::string why;
    const FfmpegLibrary* ff = FfmpegLibrary::get(why); // there: it is what calls
    if (!ff) return;
    char line[512];
    int prefix = 1;
    ff->av_log_format_line2(object, level, format, arguments, line, sizeof line, &prefix);
    logLibraryMessage("FFmpeg", line);
}

void routeFfmpegLog(const FfmpegLibrary& ff) {
    // The callback is one setting for the whole process, so it is installed once however many
    // encoders are opened.
    static std::once_flag once;
    std::call_once(once, [&ff] { ff.av_log_set_callback(ffmpegLog); });
}

} // namespace

std::unique_ptr<VideoEncoder> makeVideoEncoder() {
    return std::make_unique<FfmpegVideoEncoder>();
}

FfmpegVideoEncoder::~FfmpegVideoEncoder() {
    // This class's own clean-up: no derived class is left to dispatch to.
    FfmpegVideoEncoder::abandon();
}

// Keeps and logs only the first failure, as later ones often just follow from it. The result is
// false in every case, so a caller can return it directly. A code of 0 means there is no FFmpeg
// error to spell out.
bool FfmpegVideoEncoder::fail(const std::string& what, int code) {
    if (!failed_) {
        error_ = code && ff_ ? what + ": " + reason(*ff_, code) : what;
        dprintf("ERROR: video export: %s", error_.c_str());
    }
    failed_ = true;
    return false;
}

bool FfmpegVideoEncoder::failWriting(int code) {
    if (!file_.result().ok()) return fail(file_.result().sentence());
    return fail("cannot write " + path_, code);
}

int FfmpegVideoEncoder::writePacket(void* opaque, uint8_t* data, int size) {
    auto& file = static_cast<FfmpegVideoEncoder*>(opaque)->file_;
    if (file.write(data, static_cast<size_t>(size))) return size;
    // FFmpeg expects a negative code for a failure. EIO stands in when the file has no error
    // number, because AVERROR(0) is 0 and would not read as one.
    return AVERROR(file.result().error ? file.result().error : EIO);
}

int64_t FfmpegVideoEncoder::seekPacket(void* opaque, int64_t offset, int whence) {
    auto& file = static_cast<FfmpegVideoEncoder*>(opaque)->file_;
    // AVSEEK_SIZE asks for the length only; the position must not move.
    if (whence & AVSEEK_SIZE) return static_cast<int64_t>(file.size());
    int64_t to = offset;
    // AVSEEK_FORCE is a flag added to whence, so it is masked off before the comparison. In a file
    // of 1000 bytes, SEEK_END with offset -100 gives 900; SEEK_SET leaves the offset as it is.
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR)
        to += static_cast<int64_t>(file.position());
    else if ((whence & ~AVSEEK_FORCE) == SEEK_END)
        to += static_cast<int64_t>(file.size());
    if (to < 0) return AVERROR(EINVAL);
    if (!file.seek(static_cast<uint64_t>(to)))
        return AVERROR(file.result().error ? file.result().error : EIO);
    return to;
}

bool FfmpegVideoEncoder::open(const std::string& path, const VideoFormat& format) {
    abandon();
    failed_ = false;
    error_.clear();
    std::string why;
    ff_ = FfmpegLibrary::get(why);
    if (!ff_) return fail("FFmpeg cannot be loaded: " + why);
    routeFfmpegLog(*ff_);
    path_ = path;
    format_ = format;
    videoPts_ = audioPts_ = 0;
    pendingLeft_.clear();
    pendingRight_.clear();
    // yuv420p keeps one colour sample for each 2 x 2 pixels: 1280 x 720 has colour planes of 640 x
    // 360, and an odd side would not halve.
    if (format.width <= 0 || format.height <= 0 || format.width % 2 || format.height % 2)
        return fail("the picture's width and height must be even numbers");
    if (format.framesPerSecond <= 0 || format.sampleRate <= 0)
        return fail("the frame rate and the sample rate must be positive");

    // FFmpeg writes into our file; the name it is given is where its second pass
    // (+faststart) reads back what it wrote.
    if (!file_.open(path)) return fail(file_.result().sentence());
    // From here on a failure returns without freeing: what was made stays in the members until
    // abandon(), finish(), the next open() or the destructor clears it.
    int code =
        ff_->avformat_alloc_output_context2(&output_, nullptr, "mp4", file_.readablePath().c_str());
    if (code < 0 || !output_) return fail("FFmpeg has no MP4 writer", code);
    // Both streams must exist before the header is written, and the header describes them from the
    // parameters copied in these two calls.
    if (!openVideo() || !openAudio()) return false;
    packet_ = ff_->av_packet_alloc();
    if (!packet_) return fail("out of memory");

    auto* buffer = static_cast<unsigned char*>(ff_->av_malloc(ioBufferSize));
    if (buffer)
        output_->pb = ff_->avio_alloc_context(buffer, ioBufferSize, 1, this, nullptr, writePacket,
                                              seekPacket);
    if (!output_->pb) {
        // Without a context nobody else owns the buffer, so it is freed here; av_free() also
        // accepts the null of a failed av_malloc().
        ff_->av_free(buffer);
        return fail("out of memory");
    }
    output_->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    // The index at the front, so a player can start before it has the whole file.
    ff_->av_dict_set(&options, "movflags", "+faststart", 0);
    // The muxer may change the streams' time bases here, which is why encode() rescales each
    // packet and does not assume the values set before.
    code = ff_->avformat_write_header(output_, &options);
    ff_->av_dict_free(&options);
    if (code < 0) return fail("cannot start " + path_, code);
    return true;
}

bool FfmpegVideoEncoder::openVideo() {
    const AVCodec* codec = ff_->avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = ff_->avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) return fail("this FFmpeg has no H.264 encoder");
    video_ = ff_->avcodec_alloc_context3(codec);
    if (!video_) return fail("out of memory");
    video_->width = format_.width;
    video_->height = format_.height;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick lasts one picture, so videoPts_ can simply count pictures.
    video_->time_base = AVRational{1, format_.framesPerSecond};
    video_->framerate = AVRational{format_.framesPerSecond, 1};
    // At most two seconds between key frames, 120 pictures at 60 per second, which bounds how much
    // a player must decode after a jump.
    video_->gop_size = 2 * format_.framesPerSecond;
    // The conversion below is BT.601 in limited range; say so, so players agree.
    video_->colorspace = AVCOL_SPC_SMPTE170M;
    video_->color_primaries = AVCOL_PRI_SMPTE170M;
    video_->color_trc = AVCOL_TRC_SMPTE170M;
    video_->color_range = AVCOL_RANGE_MPEG;
    // Each of x264's frame threads holds frames of its own: beyond a few, more threads
    // add memory but little speed.
    video_->thread_count =
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads));
    // MP4 keeps the codec's headers in the file's index and not in the stream. The flag has to be
    // set before avcodec_open2(), which produces those headers.
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // These options belong to libx264; another encoder is opened with its own defaults.
    if (std::strcmp(codec->name, "libx264") == 0) {
        // Flat colours and lines compress well; a fast preset keeps the export quicker
        // than the song.
        ff_->av_dict_set(&options, "preset", "veryfast", 0);
        ff_->av_dict_set(&options, "crf", "20", 0);
    }
    int code = ff_->avcodec_open2(video_, codec, &options);
    ff_->av_dict_free(&options);
    if (code < 0) return fail(std::string("cannot open the ") + codec->name + " encoder", code);

    videoStream_ = ff_->avformat_new_stream(output_, nullptr);
    if (!videoStream_) return fail("out of memory");
    videoStream_->time_base = video_->time_base;
    videoStream_->avg_frame_rate = video_->framerate;
    videoStream_->r_frame_rate = video_->framerate;
    // Must follow avcodec_open2(): only an opened encoder has the headers that are copied here.
    code = ff_->avcodec_parameters_from_context(videoStream_->codecpar, video_);
    if (code < 0) return fail("cannot set up the video stream", code);

    picture_ = ff_->av_frame_alloc();
    if (!picture_) return fail("out of memory");
    // av_frame_get_buffer() sizes the planes from these three fields, so they come first.
    picture_->format = video_->pix_fmt;
    picture_->width = video_->width;
    picture_->height = video_->height;
    code = ff_->av_frame_get_buffer(picture_, 0);
    if (code < 0) return fail("cannot allocate a picture", code);
    scaler_ = ff_->sws_getContext(format_.width, format_.height, AV_PIX_FMT_RGBA, format_.width,
                                  format_.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                  nullptr, nullptr);
    if (!scaler_) return fail("cannot convert RGBA to yuv420p");
    return true;
}

bool FfmpegVideoEncoder::openAudio() {
    const AVCodec* codec = ff_->avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail("this FFmpeg has no AAC encoder");
    audio_ = ff_->avcodec_alloc_context3(codec);
    if (!audio_) return fail("out of memory");
    // Planar float keeps left and right in separate planes, the same layout as the pending
    // vectors, so encodeAudioFrame() copies without interleaving.
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = format_.sampleRate;
    ff_->av_channel_layout_default(&audio_->ch_layout, 2);
    audio_->bit_rate = 192000;
    audio_->time_base = AVRational{1, format_.sampleRate};
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = ff_->avcodec_open2(audio_, codec, nullptr);
    if (code < 0) return fail("cannot open the AAC encoder", code);

    audioStream_ = ff_->avformat_new_stream(output_, nullptr);
    if (!audioStream_) return fail("out of memory");
    audioStream_->time_base = audio_->time_base;
    code = ff_->avcodec_parameters_from_context(audioStream_->codecpar, audio_);
    if (code < 0) return fail("cannot set up the audio stream", code);

    sound_ = ff_->av_frame_alloc();
    if (!sound_) return fail("out of memory");
    sound_->format = audio_->sample_fmt;
    sound_->sample_rate = audio_->sample_rate;
    // A frame_size of 0 means the encoder takes frames of any length; 1024 samples are used then.
    sound_->nb_samples = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    code = ff_->av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
    if (code >= 0) code = ff_->av_frame_get_buffer(sound_, 0);
    if (code < 0) return fail("cannot allocate a sound frame", code);
    return true;
}

bool FfmpegVideoEncoder::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    // An encoder refuses input while its output is full. The loop below empties it on every
    // successful call, so the next frame finds room.
    int code = ff_->avcodec_send_frame(codec, frame);
    if (code < 0) return fail("cannot encode", code);
    for (;;) {
        code = ff_->avcodec_receive_packet(codec, packet_);
        // Both codes end the loop normally: EAGAIN when the encoder wants more input, EOF when it
        // is drained after a null frame. One frame may yield no packet or several.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
        if (code < 0) return fail("cannot encode", code);
        // From ticks of the encoder to ticks of the stream: with 1/60 and 1/15360, time 60 becomes
        // 15360, one second in both.
        ff_->av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        code = ff_->av_interleaved_write_frame(output_, packet_); // takes the packet's data
        if (code < 0) return failWriting(code);
    }
    // Output is buffered, so a failed write can show up in the I/O context without any call above
    // returning it.
    if (output_->pb && output_->pb->error < 0) return failWriting(output_->pb->error);
    return true;
}

bool FfmpegVideoEncoder::writeFrame(const uint8_t* rgba) {
    if (failed_ || !scaler_) return false;
    // The encoder may still hold a reference to the last picture; this call then gives the frame
    // new buffers, so that picture is not overwritten.
    int code = ff_->av_frame_make_writable(picture_);
    if (code < 0) return fail("cannot allocate a picture", code);
    // OpenGL's rows run bottom to top: start at the last row and step backwards.
    const int stride = format_.width * 4;
    // At 1280 x 720 a row takes 5120 bytes, so reading starts at byte 719 * 5120 = 3681280 and
    // each next row lies 5120 bytes lower. The size_t cast keeps the product from overflowing an
    // int.
    const uint8_t* source[1] = {rgba + static_cast<size_t>(format_.height - 1) * stride};
    const int strides[1] = {-stride};
    ff_->sws_scale(scaler_, source, strides, 0, format_.height, picture_->data, picture_->linesize);
    picture_->pts = videoPts_++;
    return encode(video_, videoStream_, picture_);
}

bool FfmpegVideoEncoder::encodeAudioFrame(size_t samples) {
    // This may replace the buffers, so it comes before the data pointers are taken and before
    // nb_samples is shortened.
    int code = ff_->av_frame_make_writable(sound_);
    if (code < 0) return fail("cannot allocate a sound frame", code);
    // With 300 samples left for a frame of 1024, an encoder that allows a short last frame gets
    // nb_samples 300 and no padding; another gets 1024, of which 724 are zeros.
    const size_t size = static_cast<size_t>(sound_->nb_samples);
    // The last frame may be short where the encoder allows it, so the sound ends where
    // the pictures do.
    if (samples < size && (audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
        sound_->nb_samples = static_cast<int>(samples);
    auto* left = reinterpret_cast<float*>(sound_->data[0]);
    auto* right = reinterpret_cast<float*>(sound_->data[1]);
    std::copy_n(pendingLeft_.begin(), samples, left);
    std::copy_n(pendingRight_.begin(), samples, right);
    // A short last frame is padded with silence; the stream's duration says where it ends.
    std::fill(left + samples, left + sound_->nb_samples, 0.0f);
    std::fill(right + samples, right + sound_->nb_samples, 0.0f);
    pendingLeft_.erase(pendingLeft_.begin(), pendingLeft_.begin() + samples);
    pendingRight_.erase(pendingRight_.begin(), pendingRight_.begin() + samples);
    sound_->pts = audioPts_;
    // Counts the real samples, not the padding.
    audioPts_ += static_cast<int64_t>(samples);
    return encode(audio_, audioStream_, sound_);
}

bool FfmpegVideoEncoder::writeAudio(const float* left, const float* right, size_t frames) {
    if (failed_ || !audio_) return false;
    pendingLeft_.insert(pendingLeft_.end(), left, left + frames);
    pendingRight_.insert(pendingRight_.end(), right, right + frames);
    const size_t size = static_cast<size_t>(sound_->nb_samples);
    // With frames of 1024, 2500 new samples on an empty queue make two frames and leave 452 for
    // the next call or for finish().
    while (pendingLeft_.size() >= size)
        if (!encodeAudioFrame(size)) return false;
    return true;
}

bool FfmpegVideoEncoder::finish() {
    if (failed_ || !output_) {
        abandon();
        return false;
    }
    // The leftover sound has to go in before the null frames, since a drained encoder takes no
    // more input. The trailer comes after the last packet because it completes the index of all of
    // them.
    bool ok = (pendingLeft_.empty() || encodeAudioFrame(pendingLeft_.size())) &&
              encode(video_, videoStream_, nullptr) && encode(audio_, audioStream_, nullptr);
    if (ok) {
        int code = ff_->av_write_trailer(output_);
        if (code < 0)
            ok = !file_.result().ok() ? failWriting(code) : fail("cannot finish " + path_, code);
    }
    if (ok) {
        // The last bytes may still sit in the I/O buffer; they must reach file_ before commit().
        ff_->avio_flush(output_->pb);
        if (output_->pb->error < 0) ok = failWriting(output_->pb->error);
    }
    if (ok && !file_.commit()) ok = failWriting(0);
    if (!ok) {
        abandon();
        return false;
    }
    close();
    return true;
}

void FfmpegVideoEncoder::abandon() {
    close();
    file_.abandon();
}

void FfmpegVideoEncoder::close() {
    if (!ff_) return; // nothing of FFmpeg's was made without it
    if (output_ && output_->pb) {
        // FFmpeg may have replaced the buffer that open() allocated, so the current one is read
        // from the context, and freed before the context that points to it.
        ff_->av_freep(&output_->pb->buffer);
        ff_->avio_context_free(&output_->pb);
    }
    // This frees the streams as well, so their pointers are only cleared.
    if (output_) ff_->avformat_free_context(output_);
    output_ = nullptr;
    videoStream_ = audioStream_ = nullptr;
    // These calls accept a null object and set the member to null, so close() can run twice or
    // after an open() that stopped halfway.
    ff_->avcodec_free_context(&video_);
    ff_->avcodec_free_context(&audio_);
    ff_->av_frame_free(&picture_);
    ff_->av_frame_free(&sound_);
    ff_->av_packet_free(&packet_);
    // Takes the pointer by value, so the member is cleared by hand.
    ff_->sws_freeContext(scaler_);
    scaler_ = nullptr;
}
