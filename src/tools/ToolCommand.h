#pragma once

#include <QStringList>

class Application;
class QCommandLineParser;

// One command of orvanel-tool. addOptions declares the command's own options (may be
// null); run gets the parsed command line and the arguments after the command's
// name, and returns the exit status.
struct ToolCommand {
    const char* name;
    const char* arguments;   // for the help text, e.g. "FILE"
    const char* description; // one line
    void (*addOptions)(QCommandLineParser& parser);
    int (*run)(Application& app, QCommandLineParser& parser, const QStringList& arguments);
};

// The commands, each in its own file.
int runInfo(Application& app, QCommandLineParser& parser, const QStringList& arguments);
int runNotes(Application& app, QCommandLineParser& parser, const QStringList& arguments);
int runConvert(Application& app, QCommandLineParser& parser, const QStringList& arguments);
void addChordsOptions(QCommandLineParser& parser);
int runChords(Application& app, QCommandLineParser& parser, const QStringList& arguments);
void addPlayOptions(QCommandLineParser& parser);
int runPlay(Application& app, QCommandLineParser& parser, const QStringList& arguments);
void addRecordOptions(QCommandLineParser& parser);
int runRecord(Application& app, QCommandLineParser& parser, const QStringList& arguments);
int runDevices(Application& app, QCommandLineParser& parser, const QStringList& arguments);
void addRenderOptions(QCommandLineParser& parser);
int runRender(Application& app, QCommandLineParser& parser, const QStringList& arguments);
void addExportOptions(QCommandLineParser& parser);
int runExport(Application& app, QCommandLineParser& parser, const QStringList& arguments);
