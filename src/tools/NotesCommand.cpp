// orvanel-tool notes FILE: one line per paired note-on, in store order.
#include "app/Application.h"
#include "song/KivData.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <charconv>
#include <cstdio>
#include <string>

namespace {

// "%.6f %.6f %d %d %d %d", formatted in the C locale.
void formatNote(std::string& out, const KivEvent& on) {
    char digits[400]; // the longest fixed form of a double is about 330 characters
    auto fixed = [&](double value) {
        auto result =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
        out.append(digits, result.ec == std::errc() ? result.ptr : digits);
    };
    auto integer = [&](int value) {
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    out.clear();
    fixed(on.time);
    out += ' ';
    fixed(on.other->time);
    out += ' ';
    integer(on.part);
    out += ' ';
    integer(on.channel);
    out += ' ';
    integer(on.pitch);
    out += ' ';
    integer(on.velocity);
    out += '\n';
}

} // namespace

int runNotes(Application& app, QCommandLineParser& /*parser*/, const QStringList& arguments) {
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: orvanel-tool notes FILE\n");
        return 2;
    }
    double seconds = 0.0;
    const bool ok = ToolSession::loadSong(app, arguments[0], seconds).ok();
    std::string line;
    for (size_t i = 0; i < app.kivData.size(); ++i) {
        const KivEvent* event = app.kivData.at(i);
        if (!event->isNoteOn() || !event->other) continue;
        formatNote(line, *event);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
    ToolSession::afterOperation(app);
    return ok ? 0 : 1;
}
