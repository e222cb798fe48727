/*
 * Loads FFmpeg at run time and serves one table of its function pointers. The first get() opens
 * the four libraries and fills the table by symbol name; the outcome, good or bad, stays in a
 * function-local static that later calls only read. One reason string is passed down through the
 * helpers, and the work stops at the first failure, so the string tells what went wrong first.
 */
#include "platform/video/FfmpegLibrary.h"

#include <dlfcn.h>
#include <memory>

namespace {

// The library of that name and major version, loaded for good.
void* openLibrary(const std::string& name, int major, std::string& why) {
    // The major version is part of the file name because the encoder reads and writes FFmpeg's
    // structs directly, and their layout holds only within one major version.
    const std::string file = name + ".so." + std::to_string(major);
    // RTLD_NOW binds the library's own symbols here, so an incomplete installation fails at load
    // and not in the middle of an export.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        why = error ? error : file + " cannot be loaded";
    }
    return library;
}

template <typename Function>
bool findFunction(void* library, const char* name, Function& function, std::string& why) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) why = std::string(name) + " is missing from FFmpeg";
    return function != nullptr;
}

struct Loaded {
    std::unique_ptr<FfmpegLibrary> library;
    std::string why;
};

} // namespace

const FfmpegLibrary* FfmpegLibrary::get(std::string& why) {
    // The language runs this initializer once even when threads race to it. A failure is kept too:
    // later calls get the same null and the same reason, without a new try.
    static const Loaded loaded = [] {
        Loaded result{std::make_unique<FfmpegLibrary>(), {}};
        if (!result.library->load(result.why)) result.library.reset();
        return result;
    }();
    why = loaded.why;
    return loaded.library.get();
}

bool FfmpegLibrary::load(std::string& why) {
    void* avutil = openLibrary("libavutil", LIBAVUTIL_VERSION_MAJOR, why);
    // Each library is tried only if the one before it opened, so a null avformat stands for a
    // failure anywhere in the chain, and why still holds that failure's text.
    void* swscale = avutil ? openLibrary("libswscale", LIBSWSCALE_VERSION_MAJOR, why) : nullptr;
    void* avcodec = swscale ? openLibrary("libavcodec", LIBAVCODEC_VERSION_MAJOR, why) : nullptr;
    void* avformat = avcodec ? openLibrary("libavformat", LIBAVFORMAT_VERSION_MAJOR, why) : nullptr;
    if (!avformat) return false;
// One token gives both the member and the symbol's name, so the two cannot drift apart.
#define ORVANEL_FIND(library, function) findFunction(library, #function, function, why)
    // The chain stops at the first function not found; get() then drops the partly filled table.
    return ORVANEL_FIND(avutil, av_channel_layout_copy) &&
           ORVANEL_FIND(avutil, av_channel_layout_default) && ORVANEL_FIND(avutil, av_dict_free) &&
           ORVANEL_FIND(avutil, av_dict_set) && ORVANEL_FIND(avutil, av_frame_alloc) &&
           ORVANEL_FIND(avutil, av_frame_free) && ORVANEL_FIND(avutil, av_frame_get_buffer) &&
           ORVANEL_FIND(avutil, av_frame_make_writable) && ORVANEL_FIND(avutil, av_free) &&
           ORVANEL_FIND(avutil, av_freep) && ORVANEL_FIND(avutil, av_log_format_line2) &&
           ORVANEL_FIND(avutil, av_log_set_callback) && ORVANEL_FIND(avutil, av_malloc) &&
           ORVANEL_FIND(avutil, av_strerror) && ORVANEL_FIND(avcodec, av_packet_alloc) &&
           ORVANEL_FIND(avcodec, av_packet_free) && ORVANEL_FIND(avcodec, av_packet_rescale_ts) &&
           ORVANEL_FIND(avcodec, avcodec_alloc_context3) &&
           ORVANEL_FIND(avcodec, avcodec_find_encoder) &&
           ORVANEL_FIND(avcodec, avcodec_find_encoder_by_name) &&
           ORVANEL_FIND(avcodec, avcodec_free_context) && ORVANEL_FIND(avcodec, avcodec_open2) &&
           ORVANEL_FIND(avcodec, avcodec_parameters_from_context) &&
           ORVANEL_FIND(avcodec, avcodec_receive_packet) &&
           ORVANEL_FIND(avcodec, avcodec_send_frame) &&
           ORVANEL_FIND(avformat, av_interleaved_write_frame) &&
           ORVANEL_FIND(avformat, av_write_trailer) &&
           ORVANEL_FIND(avformat, avformat_alloc_output_context2) &&
           ORVANEL_FIND(avformat, avformat_free_context) &&
           ORVANEL_FIND(avformat, avformat_new_stream) &&
           ORVANEL_FIND(avformat, avformat_write_header) &&
           ORVANEL_FIND(avformat, avio_alloc_context) &&
           ORVANEL_FIND(avformat, avio_context_free) && ORVANEL_FIND(avformat, avio_flush) &&
           ORVANEL_FIND(swscale, sws_freeContext) && ORVANEL_FIND(swscale, sws_getContext) &&
           ORVANEL_FIND(swscale, sws_scale);
#undef ORVANEL_FIND
}
