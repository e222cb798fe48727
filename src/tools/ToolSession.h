#pragma once

#include "song/LoadResult.h"

#include <QStringList>

#include <string>
#include <vector>

class Application;
class QCommandLineParser;
struct ToolCommand;
class QString;

// What every command of the tool shares: the --log and --dumps options, loading a
// song through the store as the player does, and the log's upkeep between steps.
class ToolSession {
public:
    // Declares --log and --dumps.
    static void addOptions(QCommandLineParser& parser);
    // Runs the command on a program of its own, built here, and returns its status.
    static int run(const ToolCommand& command, QCommandLineParser& parser,
                   const QStringList& arguments);
    // Applies them; call once, after parsing.
    static void start(Application& app, const QCommandLineParser& parser);

    // Loads a song with KivData::load; seconds gets the wall time of the load. A load
    // that failed, or kept only part of the file, is told on standard error in the
    // words the player's message box uses.
    static LoadResult loadSong(Application& app, const QString& path, double& seconds);

    // After each operation: refills the log's pool, and with --log copies the new
    // lines to standard error.
    static void afterOperation(Application& app);

    // Keeps the command line's bytes, for fileName; call first thing in main.
    static void setRawArguments(int argc, char** argv);
    // A command-line argument as the file name the system uses: the bytes as they were
    // given, so that a name that is not valid UTF-8 still opens its file.
    static std::string fileName(const QString& argument);

    // --soundfont FILE of play and export: the built-in synthesizer's sound font.
    static void addSoundFontOption(QCommandLineParser& parser);
    // The file of --soundfont (empty when not given) in path; false, said on standard
    // error, when it cannot be used.
    static bool soundFont(const QCommandLineParser& parser, const char* command, std::string& path);

private:
    static std::vector<std::string> rawArguments_;
    static bool echoLog_;
    static size_t echoed_; // log lines already copied to standard error
};
