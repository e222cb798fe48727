/*
 * Passes library messages to the log while holding back repeats. The free function picks the
 * installed log's table or standard error; the table cleans a message, looks it up under its
 * mutex, and either counts it or records and logs it. The difference between count and reported is
 * what a summary still owes.
 */
#include "core/LibraryLog.h"

#include "core/Log.h"

#include <cstdio>
#include <cstring>

void logLibraryMessage(const char* source, const char* text) {
    if (Log* log = Log::installed())
        log->library().message(source, text);
    else
        std::fprintf(stderr, "%s: %s\n", source ? source : "", text ? text : "");
}

namespace {

// The message as it is compared and logged: without surrounding blanks and line ends,
// cut to what fits.
void clean(const char* text, char (&out)[LibraryLog::kTextLength + 1]) {
    if (!text) text = "";
    while (*text == ' ' || *text == '\n' || *text == '\r' || *text == '\t')
        ++text;
    size_t n = strnlen(text, LibraryLog::kTextLength);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\n' || text[n - 1] == '\r' ||
                     text[n - 1] == '\t'))
        --n;
    std::memcpy(out, text, n);
    out[n] = '\0';
    // Inner line breaks become blanks, so a message stays one log line: "\n a\nb \n" ends as "a
    // b".
    for (size_t i = 0; i < n; ++i)
        if (out[i] == '\n' || out[i] == '\r' || out[i] == '\t') out[i] = ' ';
}

} // namespace

const LibraryLog::Entry* LibraryLog::find(const char* source, const char* text) const {
    for (int i = 0; i < used_; ++i)
        if (std::strncmp(entries_[i].source, source, sizeof entries_[i].source - 1) == 0 &&
            std::strcmp(entries_[i].text, text) == 0)
            return &entries_[i];
    return nullptr;
}

void LibraryLog::message(const char* source, const char* text) {
    char cleaned[kTextLength + 1];
    clean(text, cleaned);
    if (!cleaned[0]) return;
    if (!source) source = "";
    {
        MutexLock lock(mutex_);
        if (const Entry* known = find(source, cleaned)) {
            ++const_cast<Entry*>(known)->count;
            return;
        }
        if (used_ < kMessages) {
            Entry& e = entries_[used_++];
            std::snprintf(e.source, sizeof e.source, "%s", source);
            std::memcpy(e.text, cleaned, sizeof cleaned);
            e.count = 1;
            // The dprintf below logs this first arrival, so it is not owed to the summary.
            e.reported = 1;
        }
    }
    // Beyond the table's room a message is logged each time: rare, and never lost.
    dprintf("%s: %s", source, cleaned);
}

void LibraryLog::summarize() {
    MutexLock lock(mutex_);
    for (int i = 0; i < used_; ++i) {
        Entry& e = entries_[i];
        // With count 5 and reported 1 it logs 4 repeats; a second call logs nothing until more
        // arrive.
        if (e.count == e.reported) continue;
        dprintf("%s: %s (repeated %llu times)", e.source, e.text,
                static_cast<unsigned long long>(e.count - e.reported));
        e.reported = e.count;
    }
}

void LibraryLog::reset() {
    MutexLock lock(mutex_);
    // Old entries stay in place, but used_ bounds every lookup.
    used_ = 0;
}

uint64_t LibraryLog::count(const char* source, const char* text) const {
    char cleaned[kTextLength + 1];
    // Cleaned as in message(), so callers can pass the raw text.
    clean(text, cleaned);
    MutexLock lock(mutex_);
    const Entry* e = find(source ? source : "", cleaned);
    return e ? e->count : 0;
}
