// File > "Export video...": the settings dialog, then the export on a thread of its own
// behind a progress dialog, while the window goes on painting.

#include "ui/MainWindow.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "midi/MidiObject.h"
#include "midi/ModeManager.h"
#include "platform/Platform.h"
#include "platform/midi/MidiPlatform.h"
#include "platform/video/ExportDialogs.h"
#include "platform/video/VideoEncoder.h"
#include "render/Transport.h"
#include "render/VideoExport.h"
#include "render/ViewManager.h"
#include "song/KivData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// In the order of their numbers, as the View menu lists them.
const std::vector<std::string> kDisplayNames = {
    "piano roll (KIV)", "pitch class (WHEEL)",   "intervals (DYAD)",    "interval + pitch (ZUDE)",
    "shapes",           "tonality staff (D12)",  "tonality compass",    "tonality compass+bars",
    "triads (LATTICE)", "part sequence (LINES)", "part motion (BALLS)", "part trajectory (WEDGES)"};

} // namespace

void MainWindow::exportVideo() {
    if (kivData_.size() == 0) return;
    // The export reads the store; playback and live play would change what it reads.
    transport_.stop();

    const std::string song = kivData_.getFileName();
    ExportChoice choice =
        exportMemory_.proposal(song, kivData_.getSongEnd(), viewManager_.displayTypeNumber());
    const bool accepted =
        exportDialogs_.askSettings(hwnd, kDisplayNames, kivData_.getSongEnd(), choice);
    exportMemory_.remember(song, choice);
    if (!accepted) return;

    VideoExportSettings settings;
    settings.displayType = displayTypeFromNumber(choice.displayType);
    settings.width = choice.width;
    settings.height = choice.height;
    settings.framesPerSecond = choice.framesPerSecond;
    settings.from = choice.from;
    settings.to = choice.to;
    settings.path = choice.path;
    settings.soundFont = midiObject_.devices().soundFont();
    std::string problem;
    if (!VideoExport::check(settings, kivData_, problem)) {
        const std::string text = "Cannot export the video: " + problem + ".";
        platform_.messageBox(hwnd, text.c_str(), appState_.programName(), MB_OK | MB_ICONWARNING);
        return;
    }

    // The progress dialog keeps the mouse and keys from the window; MIDI keyboard
    // commands (open, play, live play) are set aside too, so the song stays as it is.
    // The input goes back to the window when the loan ends, on every way out.
    const MidiInputHandOver::Loan midiInput = midiObject_.borrowInput();
    VideoExport exporter(settings, font, makeVideoEncoder(), kivData_, partManager_, modeManager_,
                         scopeManager_, colorManager_, viewManager_, noteHistory_, midiObject_);
    VideoExport::Result result;
    exportDialogs_.runWithProgress(
        hwnd,
        [&](const ExportDialogs::Report& report) {
            result = exporter.run([&](const VideoExportProgress& p) {
                report(p.framesDone, p.frameCount, p.remainingSeconds);
            });
        },
        [&] { exporter.cancel(); });

    switch (result.outcome) {
    case VideoExport::Outcome::Written: {
        dprintf("Exported video %s", settings.path.c_str());
        const std::string text =
            "The video is written to " + settings.path + ".\n\nOpen the folder it is in?";
        if (platform_.messageBox(hwnd, text.c_str(), "Video exported",
                                 MB_YESNO | MB_ICONQUESTION) == IDYES)
            platform_.openFolder(std::filesystem::path(settings.path).parent_path().string());
        break;
    }
    case VideoExport::Outcome::Cancelled:
        dprintf("Video export cancelled");
        break;
    case VideoExport::Outcome::Failed: {
        dprintf("ERROR: video export failed: %s", result.message.c_str());
        const std::string text = "The video could not be exported: " + result.message + ".";
        platform_.messageBox(hwnd, text.c_str(), appState_.programName(), MB_OK | MB_ICONERROR);
        break;
    }
    }
}
