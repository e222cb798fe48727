// orvanel-tool convert IN OUT.kivx: loads any song and saves it as a .kivx file.
#include "app/Application.h"
#include "song/KivData.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <cstdio>

int runConvert(Application& app, QCommandLineParser& /*parser*/, const QStringList& arguments) {
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: orvanel-tool convert IN OUT.kivx\n");
        return 2;
    }
    double seconds = 0.0;
    if (!ToolSession::loadSong(app, arguments[0], seconds).ok()) return 1;
    ToolSession::afterOperation(app);
    const std::string out = ToolSession::fileName(arguments[1]);
    const WriteResult written = app.kivData.saveKivxAs(out);
    if (!written) {
        std::fprintf(stderr, "orvanel-tool: %s\n", written.sentence().c_str());
        return 1;
    }
    // The name actually written (".kivx" is added when missing).
    std::printf("%s\n", app.kivData.getFileName().c_str());
    return 0;
}
