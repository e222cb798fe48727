#pragma once

#include "core/LibraryLog.h"
#include "core/LogListener.h"
#include "core/Mutex.h"
#include "core/WriteResult.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class AppState;

// glibc's fortified <stdio.h> may turn the POSIX dprintf(int, ...) into a macro,
// which would swallow our logging call; ours takes no file descriptor.
#ifdef dprintf
#undef dprintf
#endif

// One log line: a NUL-terminated text of at most 199 characters.
struct LogLine {
    static constexpr int SIZE = 200;
    char text[SIZE];
};

// The program's log. Lines are kept in memory for the whole run and written to
// kivlog.txt at shut-down. Logging never allocates: each line takes a record from a
// pool that the main thread refills; one mutex guards the pool and the line list,
// and whoever paints or copies the lines takes the same mutex. A viewer learns of new
// lines through the listener it sets.
class Log {
public:
    static constexpr int POOL_SIZE = 200;
    static constexpr int TEXT_LENGTH = LogLine::SIZE - 1;

    // state: the flags a fatal error raises, and the folder kivlog.txt goes to.
    explicit Log(AppState& state);
    // The log that dprintf and fatal write to, normally the application's; returns the
    // one installed before. Null sends their lines to standard error.
    static Log* install(Log* log);
    static Log* installed();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void vlog(const char* format, va_list args);   // any thread
    void vfatal(const char* format, va_list args); // any thread

    // Tops the pool up to POOL_SIZE records; main thread. Lines dropped while the
    // pool was empty are reported by one line, so the loss is never silent.
    void refill();

    // Writes kivlog.txt into the state folder (AppState::getStateDirectory), made
    // first if need be, when there is anything to write; says on standard error when
    // it cannot, as the log itself is what failed.
    void close();
    // Writes the lines, trimmed, one per line, to path (through ReplacingFile).
    WriteResult writeLog(const char* path) const;

    // Writes the lines from index `from` on, trimmed, to out and returns the number of
    // lines, so a caller can echo new lines as they come (the tool's --log). Any thread.
    size_t writeLines(std::FILE* out, size_t from) const;

    // Runs f(const std::vector<const LogLine*>&) under the log's lock; any thread.
    // Viewers paint from here; f must not log.
    template <typename F> void withLines(F&& f) const {
        MutexLock lock(mutex_);
        f(lines_);
    }
    std::vector<std::string> copyLines() const; // any thread; the stored texts
    size_t lineCount() const;                   // any thread
    size_t freeCount() const;                   // any thread

    // Called after every new line, on the thread that logged it; any thread.
    // The messages of the libraries we use, each logged once with its repeats counted.
    LibraryLog& library() { return library_; }

    void setListener(LogListener* listener) { listener_.store(listener); }
    // Unless another has been set since; for a listener about to go away.
    void removeListener(LogListener* listener) {
        listener_.compare_exchange_strong(listener, nullptr);
    }

    // Back to the constructed state: no lines, a full pool.
    void reset();

private:
    LogLine* takeRecord() REQUIRES(mutex_); // null when the pool is empty
    void append(LogLine* line) REQUIRES(mutex_);

    void notify() const;

    AppState& appState_;
    std::atomic<LogListener*> listener_{nullptr};
    LibraryLog library_;
    mutable Mutex mutex_;
    std::vector<const LogLine*> lines_ GUARDED_BY(mutex_);
    std::vector<LogLine*> freeLines_ GUARDED_BY(mutex_);
    // Every record ever made, for the destructor.
    std::vector<LogLine*> owned_ GUARDED_BY(mutex_);
    int dropped_ GUARDED_BY(mutex_) = 0;
};

// Formats one line in the manner of printf and appends it to the installed log; any
// thread. The log is reached from every layer and from C libraries' error handlers,
// which carry no context, so it is the one the application installs.
void dprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends "*** FATAL ERROR ***" and the formatted message, and raises the
// application's fatal-error flag so that the program ends in order; any thread.
void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// dprintf with its arguments as a va_list.
void vlogLine(const char* format, va_list args);
