#pragma once

#include <string>

class QCommandLineParser;
class QString;

// What every command of the tool shares: the --log and --dumps options, loading a
// song through the store as the player does, and the log's upkeep between steps.
class ToolSession {
public:
    // Declares --log and --dumps.
    static void addOptions(QCommandLineParser& parser);
    // Applies them; call once, after parsing.
    static void start(const QCommandLineParser& parser);

    // Loads a song with KivData::load; seconds gets the wall time of the load.
    static bool loadSong(const QString& path, double& seconds);
    // The first error line logged since the last load began (trimmed), or the first
    // line at all, or "".
    static std::string firstError();

    // After each operation: refills the log's pool, and with --log copies the new
    // lines to standard error.
    static void afterOperation();

    // A command-line argument as the file name the system uses.
    static std::string fileName(const QString& argument);

private:
    static bool echoLog_;
    static size_t echoed_;   // log lines already copied to standard error
    static size_t loadFrom_; // first log line of the last load
};
