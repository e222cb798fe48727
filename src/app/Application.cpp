#include "app/Application.h"

#include "core/AppState.h"
#include "core/Configuration.h"
#include "core/LibraryLog.h"
#include "core/Log.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "render/ColorManager.h"
#include "render/RealTimeRenderingThread.h"
#include "render/ViewManager.h"
#include "resources/Resources.h"
#include "song/KivData.h"
#include "ui/DiagnosticWindow.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The local time of day as "hh:mm:ss".
std::string timeOfDay() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return "??:??:??";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace

Application::Application() : previousLog_(Log::install(&kivLog)) {}

Application::~Application() {
    stopThreads();
    Log::install(previousLog_);
}

void Application::stopThreads() {
    // No frame requests after this point, and no thread of ours left to run into the
    // objects as they are destroyed.
    realTimeRenderingThread.stop();
    midiObject.stop();
    // Dumps still being written are finished, so that they are whole.
    kivData.finishDumps();
    midiObject.waitSegmentsDone();
    midiObject.reset();
}

void Application::init(void* instance, int showCommand, const char* commandLine) {
    const char* appTitle = appState.title();
    if (appState.getMode() != 1 && appState.getMode() != 2)
        fatal("invalid application mode %d", appState.getMode());
    dprintf("%s  %s starting (built %s %s)", appTitle, timeOfDay().c_str(), __DATE__, __TIME__);

    configuration.load();
    midiObject.init();
    midiManager.init();
    viewManager.load();

    diagnosticWindow.create(instance, showCommand);
    diagnosticWindow.showOrHide();
    mainWindow.create(instance, appTitle, showCommand);

    colorManager.loadHarmonicColors();

    realTimeRenderingThread.start();
    realTimeRenderingThread.stopRendering();

    menuManager.updateChecks();
    dprintf("Starting directory: %s", appState.getStartingDirectory().c_str());

    // The dumps of a load land beside kivlog.txt, written once the song is on the
    // screen; kivData.writeDumps 0 turns them off.
    bool writeDumps = true;
    if (!configuration.getBool("kivData.writeDumps", writeDumps))
        configuration.setBool("kivData.writeDumps", writeDumps);
    kivData.setDumpDirectory(writeDumps ? appState.getStartingDirectory() : std::string());
    kivData.setDeferDumps(true);
    if (commandLine && *commandLine) {
        const LoadResult result = kivData.load(commandLine);
        if (result.ok())
            mainWindow.invalidateAll();
        else
            dprintf("ERROR: unable to load %s", commandLine);
        // From the message loop, once the window is up.
        if (result.kind != LoadResult::Kind::Loaded)
            platform().runOnUiThread([this, result] { fileStateManager.reportLoad(result); });
    }
}

int Application::run() {
    Platform& p = platform();
    const AcceleratorTable* accelerators = Resources::accelerators(IDR_ACCELERATORS);
    Message message;
    int exitCode = 0;
    for (;;) {
        if (!p.getMessage(message)) {
            exitCode = static_cast<int>(message.wParam);
            break;
        }
        if (!p.translateAccelerator(message.window, accelerators, message)) {
            p.translateMessage(message);
            p.dispatchMessage(message);
        }
        if (appState.isRequestExit()) p.postQuitMessage(0);
        if (appState.isFatalError()) break;
        // The pool is topped up at every pass, not only when the log window paints: a
        // hidden window would otherwise lose every line after the 200th.
        kivLog.refill();
    }
    // A fatal error must reach the caller of the process as a failure.
    return appState.isFatalError() ? 1 : exitCode;
}

void Application::close() {
    std::error_code error;
    std::filesystem::current_path(appState.getStartingDirectory(), error);

    stopThreads();

    mainWindow.savePlacement();
    libraryLog.summarize();
    // Room for the closing line whatever came before it; a drop is reported first.
    kivLog.refill();
    dprintf("%s  Orvanel closing", timeOfDay().c_str());
    kivLog.close();
    diagnosticWindow.close();
    configuration.write();
}
