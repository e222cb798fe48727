/*
 * Decodes a whole media file into memory so that tests can inspect its pictures and sound. Reading
 * opens the container and a decoder for the best stream of each kind, copies the stream facts,
 * then feeds packets to the matching decoder and collects the frames after each one. At the end
 * both decoders are flushed for frames they still hold. Failures are reported through ok and error
 * in the returned value, not by exceptions.
 */
#include "support/DecodedVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

// Owns its codec context, so a decoder that opened only partly is still released on an early
// return. Copying one would free the context twice.
struct Decoder {
    AVCodecContext* context = nullptr;
    int stream = -1;
    ~Decoder() { avcodec_free_context(&context); }
    bool open(AVFormatContext* input, AVMediaType type) {
        stream = av_find_best_stream(input, type, -1, -1, nullptr, 0);
        if (stream < 0) return false;
        const AVCodecParameters* parameters = input->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        context = avcodec_alloc_context3(codec);
        // The codec is tested first, since the lookup gives null when no decoder is available for
        // the stream.
        return codec && context && avcodec_parameters_to_context(context, parameters) >= 0 &&
               avcodec_open2(context, codec, nullptr) >= 0;
    }
};

} // namespace

// Takes the last picture that starts no later than t, relying on pictures being in time order.
// With pictures at 0, 1/60 and 2/60, a t of 0.02 gives the second. The slack of 1e-6 absorbs
// rounding when t is a frame's own time. Null means t lies before the first picture; the pointer
// holds only while pictures is unchanged.
const DecodedVideo::Picture* DecodedVideo::pictureAt(double t) const {
    const Picture* shown = nullptr;
    for (const Picture& p : pictures)
        if (p.time <= t + 1e-6) shown = &p;
    return shown;
}

DecodedVideo DecodedVideo::read(const std::string& path) {
    DecodedVideo video;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        video.error = "cannot open " + path;
        return video;
    }
    // Declared before the decoders, so it is destroyed after them and the input is closed last, on
    // early returns too.
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeInput(&input,
                                                                              avformat_close_input);
    avformat_find_stream_info(input, nullptr);
    Decoder picture, sound;
    if (!picture.open(input, AVMEDIA_TYPE_VIDEO) || !sound.open(input, AVMEDIA_TYPE_AUDIO)) {
        video.error = "a video and an audio stream are needed";
        return video;
    }
    const AVStream* videoStream = input->streams[picture.stream];
    const AVStream* audioStream = input->streams[sound.stream];
    video.videoCodec = avcodec_get_name(videoStream->codecpar->codec_id);
    video.audioCodec = avcodec_get_name(audioStream->codecpar->codec_id);
    video.pixelFormat =
        av_get_pix_fmt_name(static_cast<AVPixelFormat>(videoStream->codecpar->format));
    video.width = videoStream->codecpar->width;
    video.height = videoStream->codecpar->height;
    video.framesPerSecond = av_q2d(videoStream->avg_frame_rate);
    // FFmpeg gives this in microseconds, so 2500000 becomes 2.5.
    video.duration = input->duration / static_cast<double>(AV_TIME_BASE);
    video.sampleRate = audioStream->codecpar->sample_rate;

    // The size stays the same; only the pixel format changes, to four bytes a pixel.
    SwsContext* toRgb =
        sws_getContext(video.width, video.height, picture.context->pix_fmt, video.width,
                       video.height, AV_PIX_FMT_RGB0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool soundStarted = false;
    // One packet may yield no frame or several, so this takes frames until the decoder asks for
    // more input or reports its end.
    auto drain = [&](Decoder& decoder) {
        while (avcodec_receive_frame(decoder.context, frame) >= 0) {
            const AVStream* stream = input->streams[decoder.stream];
            // Timestamps count in the stream's own time base: at 1/15360, a value of 256 is 1/60
            // s.
            const double time = frame->best_effort_timestamp * av_q2d(stream->time_base);
            if (&decoder == &picture) {
                Picture p;
                p.time = time;
                p.pixels.resize(static_cast<size_t>(video.width) * video.height);
                // The scaler writes straight into the vector, with rows packed without padding:
                // 640 bytes for a width of 160.
                uint8_t* data[1] = {reinterpret_cast<uint8_t*>(p.pixels.data())};
                int strides[1] = {video.width * 4};
                sws_scale(toRgb, frame->data, frame->linesize, 0, video.height, data, strides);
                for (uint32_t& c : p.pixels)
                    c &= 0x00FFFFFF; // RGB0 in memory reads as 0x00BBGGRR
                video.pictures.push_back(std::move(p));
            } else {
                // Only the first frame's time is kept; later samples are placed by their count at
                // the sample rate.
                if (!soundStarted) video.soundStart = time;
                soundStarted = true;
                const int channels = frame->ch_layout.nb_channels;
                for (int i = 0; i < frame->nb_samples; ++i) {
                    float sum = 0.0f;
                    // Planar sound has one array per channel, and the mean mixes them to mono: 0.5
                    // and 0.1 give 0.3.
                    for (int c = 0; c < channels; ++c)
                        sum += reinterpret_cast<const float*>(frame->extended_data[c])[i];
                    video.sound.push_back(sum / channels);
                }
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        Decoder* decoder = packet->stream_index == picture.stream ? &picture
                           : packet->stream_index == sound.stream ? &sound
                                                                  : nullptr;
        if (decoder && avcodec_send_packet(decoder->context, packet) >= 0) drain(*decoder);
        av_packet_unref(packet);
    }
    for (Decoder* decoder : {&picture, &sound}) {
        // A null packet starts the flush. Without it, pictures held back for reordering would be
        // missing from the end.
        avcodec_send_packet(decoder->context, nullptr);
        drain(*decoder);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(toRgb);
    // The mixing above reads samples as planar float, so ok depends on that format; every earlier
    // return leaves ok false.
    video.ok = sound.context->sample_fmt == AV_SAMPLE_FMT_FLTP;
    if (!video.ok) video.error = "the sound is not planar float";
    return video;
}
