// orvanel-tool chords FILE [--json]: one line per change of the chord that sounds, its
// time in seconds and its name.
#include "app/Application.h"
#include "render/displays/ChordChanges.h"
#include "render/displays/PitchNames.h"
#include "tools/JsonWriter.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <charconv>
#include <cstdio>
#include <string>

namespace {

// Milliseconds, in the C locale.
std::string seconds(double t) {
    char digits[400]; // the longest fixed form of a double is about 330 characters
    // Three decimals, so 12.5 becomes "12.500". If the conversion failed, the text would be empty.
    const auto result =
        std::to_chars(digits, digits + sizeof digits, t, std::chars_format::fixed, 3);
    return {digits, result.ec == std::errc() ? result.ptr : digits};
}

std::string jsonLine(const ChordChanges::Change& change) {
    JsonWriter json;
    // seconds() has already formatted the number, so it goes in as raw text.
    json.raw("time", seconds(change.time));
    json.field("name", change.name);
    if (change.chord) {
        json.field("root", PitchNames::pitchClassNear(change.chord->root, change.centre));
        json.field("quality", change.chord->quality);
        json.field("bass", PitchNames::pitchClassNear(change.chord->bass, change.centre));
    } else {
        // The keys are written even without a chord, so each line has the same five.
        json.null("root");
        json.null("quality");
        json.null("bass");
    }
    return json.text();
}

} // namespace

void addChordsOptions(QCommandLineParser& parser) {
    parser.addOption({"json",
                      "Print each change as one line of JSON: time, name, root, quality and bass "
                      "(null for N.C.)."});
}

// Returns 2 for a wrong command line, 1 when the song did not load and 0 otherwise.
int runChords(Application& app, QCommandLineParser& parser, const QStringList& arguments) {
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: orvanel-tool chords FILE [--json]\n");
        return 2;
    }
    double loadSeconds = 0.0;
    // A failed load does not return here: the loop and afterOperation still run, and the exit
    // status reports the failure at the end.
    const bool ok = ToolSession::loadSong(app, arguments[0], loadSeconds).ok();
    const bool json = parser.isSet("json");
    std::string line;
    for (const ChordChanges::Change& change : ChordChanges::of(app.kivData, app.colorManager)) {
        if (json) {
            line = jsonLine(change);
        } else {
            // The plain form is the time, a space and the name, as in "12.500 C".
            line = seconds(change.time);
            line += ' ';
            line += change.name;
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // Pushes out the buffered lines before afterOperation runs.
    std::fflush(stdout);
    ToolSession::afterOperation(app);
    return ok ? 0 : 1;
}
