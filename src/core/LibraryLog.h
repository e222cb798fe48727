#pragma once

#include "core/Mutex.h"

#include <cstddef>
#include <cstdint>

// Messages of the libraries we use (FluidSynth, ALSA, JACK, RtMidi) on their way into
// the log: each distinct message is logged once, its repeats are only counted, and
// summarize() logs how often each one came again. A library with no audio server can
// repeat one line thousands of times a second; this keeps our own lines readable.
// Nothing here allocates, so it may be called from any library thread.
class LibraryLog {
public:
    static constexpr int kMessages = 64;
    static constexpr int kTextLength = 150;

    // source: the library's name; text: its message, trailing line ends are dropped.
    void message(const char* source, const char* text); // any thread
    // Logs the repeat counts not reported yet; main thread, before the log is written.
    void summarize();
    void reset();

    // How many times this message came, 0 if never; for tests.
    uint64_t count(const char* source, const char* text) const;

private:
    struct Entry {
        char source[16];
        char text[kTextLength + 1];
        uint64_t count;
        uint64_t reported;
    };
    const Entry* find(const char* source, const char* text) const REQUIRES(mutex_);

    mutable Mutex mutex_;
    Entry entries_[kMessages] GUARDED_BY(mutex_) = {};
    int used_ GUARDED_BY(mutex_) = 0;
};

// A library's message into the library log of the installed log (Log::install); the
// libraries' callbacks come without a context of ours. Any thread.
void logLibraryMessage(const char* source, const char* text);
