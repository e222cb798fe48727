/*
 * Turns each logging call into a fixed-size record. The free functions find the installed log,
 * which formats on the caller's stack, then takes a record and appends it under mutex_, and tells
 * the listener once the lock is released. The main thread must call refill() regularly, as it
 * alone replaces used records and the list's spare capacity. owned_ is what frees records; the
 * other two lists only point at them.
 */
#include "core/Log.h"

#include "core/AppState.h"
#include "core/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <locale.h>
#include <string_view>
#include <system_error>

namespace {

const char* const FATAL_MARKER = "*** FATAL ERROR ***";

// Numbers in the log must not depend on the user's locale (Qt sets it from the
// environment), so every line is formatted in the C locale of this thread.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Formats into a whole record; a text that would not fit is cut to TEXT_LENGTH.
void formatLine(char (&text)[LogLine::SIZE], const char* format, va_list args) {
    locale_t c = cLocale();
    // uselocale affects the calling thread alone. If the C locale could not be made, the text is
    // formatted in the current one.
    locale_t old = c ? uselocale(c) : locale_t(0);
    int n = std::vsnprintf(text, sizeof text, format, args);
    if (c) uselocale(old);
    if (n < 0) text[0] = '\0';
}

// Judges the format, not its result: 199 characters pass, 200 do not. A long result is merely cut.
bool formatTooLong(const char* format) {
    return strnlen(format, LogLine::SIZE) >= size_t(LogLine::SIZE);
}

std::string_view trimmed(const LogLine* line) {
    // The view points into the record, so callers hold mutex_ until they have copied or written
    // it.
    std::string_view text(line->text, strnlen(line->text, Log::TEXT_LENGTH));
    const char* blanks = " \t\n\v\f\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

Log::Log(AppState& state) : appState_(state) {
    // Makes the locale now, so that the first logging thread need not create it.
    cLocale();
    refill();
}

Log::~Log() {
    for (LogLine* line : owned_)
        delete line;
}

void Log::notify() const {
    if (LogListener* listener = listener_.load()) listener->logChanged();
}

void Log::refill() {
    bool reportDrop = false;
    {
        MutexLock lock(mutex_);
        while (freeLines_.size() < size_t(POOL_SIZE)) {
            LogLine* line = new LogLine;
            line->text[0] = '\0';
            owned_.push_back(line);
            freeLines_.push_back(line);
        }
        // Appending a line must never reallocate the list.
        size_t needed = lines_.size() + POOL_SIZE + 1;
        // At most POOL_SIZE lines can be appended between refills, so that much room is enough.
        // With 1000 lines, 1201 places are needed; a capacity of 1200 grows to 2400, and doubling
        // keeps such copies rare.
        if (lines_.capacity() < needed) lines_.reserve(std::max(needed, 2 * lines_.capacity()));
        if (dropped_ > 0) {
            // Cannot be null, as the pool was filled just above under the same lock.
            LogLine* line = takeRecord();
            std::snprintf(line->text, sizeof line->text, "(%d log lines dropped)", dropped_);
            dropped_ = 0;
            append(line);
            reportDrop = true;
        }
    }
    // Called after the lock is released, because a listener may read the lines, and mutex_ cannot
    // be taken twice by one thread.
    if (reportDrop) notify();
}

LogLine* Log::takeRecord() {
    if (freeLines_.empty()) {
        ++dropped_;
        return nullptr;
    }
    LogLine* line = freeLines_.back();
    freeLines_.pop_back();
    return line;
}

void Log::append(LogLine* line) {
    lines_.push_back(line);
}

void Log::vlog(const char* format, va_list args) {
    if (!format) return;
    // An overlong format is a fatal error, not a cut line.
    if (formatTooLong(format)) {
        ::fatal("dprintf input too long");
        return;
    }
    char text[LogLine::SIZE];
    formatLine(text, format, args);
    // Every line is padded to the full width a line can have, so it is shown whole.
    size_t length = strnlen(text, TEXT_LENGTH);
    // "abc" gets 196 blanks, and the NUL goes in the last byte.
    std::memset(text + length, ' ', TEXT_LENGTH - length);
    text[TEXT_LENGTH] = '\0';
    {
        MutexLock lock(mutex_);
        LogLine* line = takeRecord();
        // The listener hears nothing of a dropped line until refill() reports the loss.
        if (!line) return;
        std::memcpy(line->text, text, sizeof text);
        append(line);
    }
    notify();
}

void Log::vfatal(const char* format, va_list args) {
    char text[LogLine::SIZE];
    // Writes the complaint itself, since calling fatal() from here could recurse.
    if (!format || formatTooLong(format))
        std::snprintf(text, sizeof text, "dprintf input too long");
    else
        formatLine(text, format, args);
    {
        // One lock covers both records, so no other thread's line comes between marker and
        // message. With a single record left, only the marker is kept.
        MutexLock lock(mutex_);
        if (LogLine* marker = takeRecord()) {
            std::snprintf(marker->text, sizeof marker->text, "%s", FATAL_MARKER);
            append(marker);
            if (LogLine* line = takeRecord()) {
                std::memcpy(line->text, text, sizeof text);
                append(line);
            }
        }
    }
    // Raised even when the pool could not take the message: the program must end.
    appState_.setFatalError();
    notify();
}

WriteResult Log::writeLog(const char* path) const {
    std::string text;
    {
        // Copies under the lock and writes after it: ReplacingFile may log a removed temporary
        // through dprintf, which would take mutex_ again and deadlock.
        MutexLock lock(mutex_);
        for (const LogLine* line : lines_) {
            text += trimmed(line);
            text += '\n';
        }
    }
    ReplacingFile file;
    return file.replace(path, text);
}

void Log::close() {
    // With no lines, an earlier kivlog.txt is left untouched.
    if (lineCount() == 0) return;
    const std::filesystem::path folder = appState_.getStateDirectory();
    std::error_code error;
    // The error is not checked here; if the folder is missing, writeLog fails and its sentence is
    // printed.
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path = folder / "kivlog.txt";
    const WriteResult written = writeLog(path.c_str());
    if (!written) std::fprintf(stderr, "orvanel: %s\n", written.sentence().c_str());
}

size_t Log::writeLines(std::FILE* out, size_t from) const {
    MutexLock lock(mutex_);
    for (size_t i = from; i < lines_.size(); ++i) {
        std::string_view text = trimmed(lines_[i]);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
    }
    // Pass this as the next from: after 5 lines it returns 5, the index of the first new one.
    return lines_.size();
}

std::vector<std::string> Log::copyLines() const {
    MutexLock lock(mutex_);
    std::vector<std::string> copy;
    copy.reserve(lines_.size());
    for (const LogLine* line : lines_)
        copy.emplace_back(trimmed(line));
    return copy;
}

size_t Log::lineCount() const {
    MutexLock lock(mutex_);
    return lines_.size();
}

size_t Log::freeCount() const {
    MutexLock lock(mutex_);
    return freeLines_.size();
}

void Log::reset() {
    {
        MutexLock lock(mutex_);
        // Both lists are emptied before the records they point at are deleted.
        lines_.clear();
        freeLines_.clear();
        for (LogLine* line : owned_)
            delete line;
        owned_.clear();
        dropped_ = 0;
    }
    // refill() takes mutex_ itself, so the block above must have ended.
    refill();
}

namespace {

// Not owned. Swapping the pointer does not wait for threads already using the old log, so they
// must be done before it is destroyed.
std::atomic<Log*> installedLog{nullptr};

void toStandardError(const char* prefix, const char* format, va_list args) {
    if (!format) return;
    std::fputs(prefix, stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

} // namespace

Log* Log::install(Log* log) {
    return installedLog.exchange(log);
}

Log* Log::installed() {
    return installedLog.load();
}

void vlogLine(const char* format, va_list args) {
    if (Log* log = installedLog.load())
        log->vlog(format, args);
    else
        toStandardError("", format, args);
}

void dprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogLine(format, args);
    va_end(args);
}

void fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Without a log there is no AppState to flag, so the message is only printed.
    if (Log* log = installedLog.load())
        log->vfatal(format, args);
    else
        toStandardError("*** FATAL ERROR *** ", format, args);
    va_end(args);
}
