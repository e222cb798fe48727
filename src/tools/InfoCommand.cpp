// orvanel-tool info FILE: what the store holds after loading FILE, as one JSON line.
#include "app/Application.h"
#include "render/ColorManager.h"
#include "render/ScopeManager.h"
#include "song/KivData.h"
#include "song/PartManager.h"
#include "tools/JsonWriter.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <cstdio>
#include <string>

namespace {

const char* formatName(int fileType) {
    switch (fileType) {
    case KivData::FT_MIDI:
        return "midi";
    case KivData::FT_KIVX:
        return "kivx";
    case KivData::FT_KIVDAT:
        return "kivdat";
    default:
        return "unknown";
    }
}

} // namespace

// Exit status is 2 for a wrong argument count, 1 when the load failed and 0 otherwise. A failed
// load still prints the whole object, with "ok" false and the counts taken from whatever the store
// then holds.
int runInfo(Application& app, QCommandLineParser& /*parser*/, const QStringList& arguments) {
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: orvanel-tool info FILE\n");
        return 2;
    }
    double seconds = 0.0;
    const LoadResult result = ToolSession::loadSong(app, arguments[0], seconds);
    const bool ok = result.ok();

    // One pass gathers both counts. A note is a note-on whose `other` is set, so a pair counts
    // once and an unpaired note-on not at all; this is the test runNotes prints by, so "notes"
    // equals its number of lines.
    size_t notes = 0, dead = 0;
    for (size_t i = 0; i < app.kivData.size(); ++i) {
        const KivEvent* event = app.kivData.at(i);
        if (event->isNoteOn() && event->other) ++notes;
        if (event->kivType == KT_DEAD) ++dead;
    }

    JsonWriter json;
    json.field("ok", ok);
    // Both keys are written on either path, as null after a success, so a reader finds the same
    // set of keys in every object.
    if (ok) {
        json.null("error");
        json.null("message");
    } else {
        json.field("error", result.technical);
        json.field("message", result.sentence);
    }
    json.field("format", formatName(app.kivData.getFileType()));
    // A song read incompletely lost lines of its file: these, numbered from 1.
    json.field("complete", !app.kivData.isIncomplete());
    std::string skipped = "[";
    for (size_t line : app.kivData.skippedLines()) {
        if (skipped.size() > 1) skipped += ',';
        skipped += std::to_string(line);
    }
    json.raw("skipped", skipped + "]");
    json.field("events", app.kivData.size());
    json.field("notes", notes);
    json.field("dead", dead);
    json.field("parts", app.partManager.size());
    json.field("partsWithNotes", app.partManager.countPartsWithNotes());
    json.field("songStart", app.kivData.getSongStart());
    json.field("songEnd", app.kivData.getSongEnd());
    json.field("highestPitch", int(app.kivData.getHighestPitch()));
    json.field("lowestPitch", int(app.kivData.getLowestPitch()));
    json.field("loadSeconds", seconds);
    // Off and on COLORREF (0x00BBGGRR) of each part, as the displays draw them.
    std::string colors = "[";
    for (size_t i = 0; i < app.partManager.size(); ++i) {
        // The longest entry is 39 characters, with a leading comma and two colours of eight
        // digits, so it fits with its terminator.
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s{\"off\":\"0x%06x\",\"on\":\"0x%06x\"}", i ? "," : "",
                      app.colorManager.offPartColor(int(i)), app.colorManager.onPartColor(int(i)));
        colors += entry;
    }
    json.raw("partColors", colors + "]");
    json.field("scopeStartTime", app.scopeManager.scopeStartTime());
    json.field("scopeEndTime", app.scopeManager.scopeEndTime());
    json.field("scopeMidTime", app.scopeManager.scopeMidTime());
    json.field("inScope", app.scopeManager.size());
    // Printed in one call once the object is complete, so that the output stays a single line.
    std::printf("%s\n", json.text().c_str());
    ToolSession::afterOperation(app);
    return ok ? 0 : 1;
}
