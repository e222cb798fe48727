#pragma once

#include <QStringList>

class QCommandLineParser;

// One command of orvanel-tool. addOptions declares the command's own options (may be
// null); run gets the parsed command line and the arguments after the command's
// name, and returns the exit status.
struct ToolCommand {
    const char* name;
    const char* arguments;   // for the help text, e.g. "FILE"
    const char* description; // one line
    void (*addOptions)(QCommandLineParser& parser);
    int (*run)(QCommandLineParser& parser, const QStringList& arguments);
};

// The commands, each in its own file.
int runInfo(QCommandLineParser& parser, const QStringList& arguments);
int runNotes(QCommandLineParser& parser, const QStringList& arguments);
int runConvert(QCommandLineParser& parser, const QStringList& arguments);
void addPlayOptions(QCommandLineParser& parser);
int runPlay(QCommandLineParser& parser, const QStringList& arguments);
int runDevices(QCommandLineParser& parser, const QStringList& arguments);
void addRenderOptions(QCommandLineParser& parser);
int runRender(QCommandLineParser& parser, const QStringList& arguments);
void addExportOptions(QCommandLineParser& parser);
int runExport(QCommandLineParser& parser, const QStringList& arguments);
