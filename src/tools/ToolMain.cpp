// orvanel-tool: the command-line companion of the player, built on the same code.
#include "core/LibraryLog.h"
#include "core/XdgPaths.h"
#include "tools/StopSignals.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Each command lives in its own file; add a line here for a new one.
const ToolCommand commands[] = {
    {"info", "FILE", "Load FILE and print what the song holds as one JSON line.", nullptr, runInfo},
    {"notes", "FILE", "Load FILE and print each note: start, end, part, channel, pitch, velocity.",
     nullptr, runNotes},
    {"convert", "IN OUT.kivx", "Load IN (any song) and save it as a .kivx file.", nullptr,
     runConvert},
    {"chords", "FILE [--json]",
     "Load FILE and print each change of the chord that sounds: its time and its name.",
     addChordsOptions, runChords},
    {"play", "FILE", "Play FILE in real time (--from, --to) to --record, --wav or --device.",
     addPlayOptions, runPlay},
    {"record", "--device NAME --out FILE",
     "Record from a MIDI input into a .mid or .kivx file until --seconds or Ctrl+C.",
     addRecordOptions, runRecord},
    {"devices", "", "List the MIDI inputs and outputs, one a line, with their MIDI system.",
     nullptr, runDevices},
    {"render", "FILE --out FILE.png",
     "Draw one frame of a display (or of all twelve) offscreen, as playback shows it.",
     addRenderOptions, runRender},
    {"export", "FILE --out FILE.mp4",
     "Export FILE as an MP4 video of one display with the built-in synthesizer's sound.",
     addExportOptions, runExport},
};

const ToolCommand* findCommand(const QString& name) {
    for (const ToolCommand& command : commands)
        if (name == command.name) return &command;
    return nullptr;
}

// orvanel-tool COMMAND --help: the command's own arguments and options, with their
// defaults, and the options every command takes.
QString commandHelp(const ToolCommand& command) {
    QCommandLineParser help;
    help.setApplicationDescription(command.description);
    help.addHelpOption();
    if (command.addOptions) command.addOptions(help);
    ToolSession::addOptions(help);
    const bool takesArguments = *command.arguments != '\0';
    help.addPositionalArgument(
        command.name,
        takesArguments ? QString("The command, then ") + command.arguments + "."
                       : QString("The command; it takes no arguments."),
        takesArguments ? QString("%1 %2").arg(command.name, command.arguments)
                       : QString(command.name));
    return help.helpText();
}

QString commandList() {
    QString text = "Commands:\n";
    for (const ToolCommand& command : commands)
        text += QString("  %1\n      %2\n")
                    .arg(QString("%1 %2").arg(command.name, command.arguments).trimmed(),
                         command.description);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    ToolSession::setRawArguments(argc, argv);
    // Drawing needs Qt's fonts and so a GUI application, on the offscreen platform (no
    // display server); the other commands start faster without one.
    bool drawing = false;
    for (int i = 1; i < argc; ++i)
        drawing |= std::strcmp(argv[i], "render") == 0 || std::strcmp(argv[i], "export") == 0;
    xdg::ensureRuntimeDirectory();
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawing ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName("orvanel-tool");
    QCoreApplication::setApplicationVersion("1.0");
    // Qt takes the locale from the environment; numbers we print or parse must not.
    std::setlocale(LC_NUMERIC, "C");

    QCommandLineParser parser;
    parser.setApplicationDescription("The command-line companion of Orvanel Player.\n\n" +
                                     commandList());
    parser.addHelpOption();
    parser.addVersionOption();
    ToolSession::addOptions(parser);
    parser.addPositionalArgument("command", "The command to run (see above).");
    parser.addPositionalArgument("arguments", "The command's arguments.", "[arguments...]");

    // A first pass finds the command, so that it can declare its own options.
    parser.parse(app.arguments());
    QStringList positional = parser.positionalArguments();
    const ToolCommand* command = positional.isEmpty() ? nullptr : findCommand(positional[0]);
    if (command && command->addOptions) command->addOptions(parser);
    // A mistake on the command line is a usage error (exit status 2), as for the
    // commands' own checks.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "orvanel-tool: %s\nTry 'orvanel-tool%s%s --help'.\n",
                     qPrintable(parser.errorText()), command ? " " : "",
                     command ? command->name : "");
        return 2;
    }
    if (parser.isSet("version")) {
        std::printf("orvanel-tool 1.0\n");
        return 0;
    }
    if (parser.isSet("help") || parser.isSet("help-all")) {
        std::printf("%s", qPrintable(command ? commandHelp(*command) : parser.helpText()));
        return 0;
    }

    positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    if (!command) {
        std::fprintf(stderr, "orvanel-tool: unknown command '%s'\n\n%s", qPrintable(positional[0]),
                     qPrintable(parser.helpText()));
        return 2;
    }
    StopSignals::install();
    return ToolSession::run(*command, parser, positional.mid(1));
}
