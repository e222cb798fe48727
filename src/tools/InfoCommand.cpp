// orvanel-tool info FILE: what the store holds after loading FILE, as one JSON line.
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

int runInfo(QCommandLineParser& /*parser*/, const QStringList& arguments) {
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: orvanel-tool info FILE\n");
        return 2;
    }
    double seconds = 0.0;
    const LoadResult result = ToolSession::loadSong(arguments[0], seconds);
    const bool ok = result.ok();

    size_t notes = 0, dead = 0;
    for (size_t i = 0; i < kivData.size(); ++i) {
        const KivEvent* event = kivData.at(i);
        if (event->isNoteOn() && event->other) ++notes;
        if (event->kivType == KT_DEAD) ++dead;
    }

    JsonWriter json;
    json.field("ok", ok);
    if (ok) {
        json.null("error");
        json.null("message");
    } else {
        json.field("error", result.technical);
        json.field("message", result.sentence);
    }
    json.field("format", formatName(kivData.getFileType()));
    // A song read incompletely lost lines of its file: these, numbered from 1.
    json.field("complete", !kivData.isIncomplete());
    std::string skipped = "[";
    for (size_t line : kivData.skippedLines())
        skipped += (skipped.size() > 1 ? "," : "") + std::to_string(line);
    json.raw("skipped", skipped + "]");
    json.field("events", kivData.size());
    json.field("notes", notes);
    json.field("dead", dead);
    json.field("parts", partManager.size());
    json.field("partsWithNotes", partManager.countPartsWithNotes());
    json.field("songStart", kivData.getSongStart());
    json.field("songEnd", kivData.getSongEnd());
    json.field("highestPitch", int(kivData.getHighestPitch()));
    json.field("lowestPitch", int(kivData.getLowestPitch()));
    json.field("loadSeconds", seconds);
    // Off and on COLORREF (0x00BBGGRR) of each part, as the displays draw them.
    std::string colors = "[";
    for (size_t i = 0; i < partManager.size(); ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s{\"off\":\"0x%06x\",\"on\":\"0x%06x\"}", i ? "," : "",
                      colorManager.offPartColor(int(i)), colorManager.onPartColor(int(i)));
        colors += entry;
    }
    json.raw("partColors", colors + "]");
    json.field("scopeStartTime", scopeManager.scopeStartTime());
    json.field("scopeEndTime", scopeManager.scopeEndTime());
    json.field("scopeMidTime", scopeManager.scopeMidTime());
    json.field("inScope", scopeManager.size());
    std::printf("%s\n", json.text().c_str());
    ToolSession::afterOperation();
    return ok ? 0 : 1;
}
