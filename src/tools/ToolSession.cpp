#include "tools/ToolSession.h"

#include "app/DiagnosticWindow.h"
#include "song/KivData.h"

#include <QCommandLineParser>
#include <QFile>
#include <chrono>

std::vector<std::string> ToolSession::rawArguments_;
bool ToolSession::echoLog_ = false;
size_t ToolSession::echoed_ = 0;
size_t ToolSession::loadFrom_ = 0;

void ToolSession::addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption("log", "Write the log lines to standard error."));
    parser.addOption(QCommandLineOption(
        "dumps", "Write dump.mevec.midi.txt, dump.tmap.txt and dump.list.txt into DIR.", "DIR"));
}

void ToolSession::start(const QCommandLineParser& parser) {
    echoLog_ = parser.isSet("log");
    if (parser.isSet("dumps")) kivData.setDumpDirectory(fileName(parser.value("dumps")));
    echoed_ = diagnosticWindow.lineCount();
}

void ToolSession::setRawArguments(int argc, char** argv) {
    rawArguments_.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string ToolSession::fileName(const QString& argument) {
    // Qt decodes the command line as UTF-8, which loses bytes that are not; find the
    // argument (or an option's "=value") it came from.
    for (const std::string& raw : rawArguments_) {
        if (QString::fromLocal8Bit(raw) == argument) return raw;
        size_t equals = raw.find('=');
        if (raw.rfind("--", 0) == 0 && equals != std::string::npos &&
            QString::fromLocal8Bit(raw.substr(equals + 1)) == argument)
            return raw.substr(equals + 1);
    }
    return QFile::encodeName(argument).toStdString();
}

bool ToolSession::loadSong(const QString& path, double& seconds) {
    loadFrom_ = diagnosticWindow.lineCount();
    auto begin = std::chrono::steady_clock::now();
    bool ok = kivData.load(fileName(path));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    afterOperation();
    return ok;
}

namespace {

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

} // namespace

std::string ToolSession::firstError() {
    std::vector<std::string> lines = diagnosticWindow.copyLines();
    for (size_t i = loadFrom_; i < lines.size(); ++i)
        if (lines[i].find("ERROR") != std::string::npos ||
            lines[i].find("UNIMPLEMENTED") != std::string::npos)
            return trimmed(lines[i]);
    return loadFrom_ < lines.size() ? trimmed(lines[loadFrom_]) : "";
}

void ToolSession::afterOperation() {
    diagnosticWindow.refill();
    if (echoLog_) {
        echoed_ = diagnosticWindow.writeLines(stderr, echoed_); // returns the line count
        std::fflush(stderr);
    }
}
