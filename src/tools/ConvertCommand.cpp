// orvanel-tool convert IN OUT.kivx: loads any song and saves it as a .kivx file.
#include "song/KivData.h"
#include "tools/ToolCommand.h"
#include "tools/ToolSession.h"

#include <QCommandLineParser>
#include <cstdio>

int runConvert(QCommandLineParser& /*parser*/, const QStringList& arguments) {
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: orvanel-tool convert IN OUT.kivx\n");
        return 2;
    }
    double seconds = 0.0;
    if (!ToolSession::loadSong(arguments[0], seconds).ok()) return 1;
    ToolSession::afterOperation();
    const std::string out = ToolSession::fileName(arguments[1]);
    if (!kivData.saveKivxAs(out)) {
        std::fprintf(stderr, "orvanel-tool: cannot save %s\n", out.c_str());
        return 1;
    }
    // The name actually written (".kivx" is added when missing).
    std::printf("%s\n", kivData.fileName.c_str());
    return 0;
}
