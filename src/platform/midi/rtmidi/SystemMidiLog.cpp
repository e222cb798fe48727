/*
 * Hands each message of the ALSA and JACK libraries to the library log under that library's name;
 * ALSA's arrives as a printf format with arguments and is put together first.
 */
#include "platform/midi/rtmidi/SystemMidiLog.h"

#include "core/LibraryLog.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <jack/jack.h>
#include <mutex>

namespace {

void alsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
               const char* format, ...) { // any thread
    char text[LibraryLog::kTextLength + 1];
    va_list args;
    va_start(args, format);
    // A longer message is cut to kTextLength characters; a null format gives an empty text.
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    logLibraryMessage("ALSA", text);
}

void jackMessage(const char* text) { // any thread
    logLibraryMessage("JACK", text);
}

} // namespace

void SystemMidiLog::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(alsaError);
        jack_set_error_function(jackMessage);
        jack_set_info_function(jackMessage);
    });
}
