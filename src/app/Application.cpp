#include "app/Application.h"

#include "core/Hook.h"

#include "core/AppState.h"
#include "core/Configuration.h"
#include "core/LibraryLog.h"
#include "core/Log.h"
#include "midi/MidiManager.h"
#include "midi/MidiObject.h"
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "platform/ScriptedPlatform.h"
#include "platform/midi/MidiPlatform.h"
#include "render/ColorManager.h"
#include "render/RealTimeRenderingThread.h"
#include "render/Transport.h"
#include "render/ViewManager.h"
#include "render/displays/DisplayType.h"
#include "resources/Resources.h"
#include "song/KivData.h"
#include "song/KivxWriter.h"
#include "ui/DiagnosticWindow.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"

#include <ctime>
#include <filesystem>
#include <optional>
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

Application::Application(std::unique_ptr<Platform> windows, std::unique_ptr<ExportDialogs> exports)
    : ownPlatform_(windows ? std::move(windows) : std::make_unique<ScriptedPlatform>()),
      ownExportDialogs_(exports ? std::move(exports) : std::make_unique<ScriptedExportDialogs>()),
      platform(*ownPlatform_), exportDialogs(*ownExportDialogs_),
      previousLog_(Log::install(&kivLog)) {}

Application::~Application() {
    stopThreads();
    Log::install(previousLog_);
}

void Application::stopThreads() {
    // No frame requests after this point, and no thread of ours left to run into the
    // objects as they are destroyed.
    fileStateManager.cancelLoading();
    realTimeRenderingThread.stop();
    midiObject.stop();
    // Dumps still being written are finished, so that they are whole.
    kivData.finishDumps();
    midiObject.waitSegmentsDone();
    midiObject.reset();
}

void Application::init(void* instance, int showCommand, const char* commandLine) {
    const char* appTitle = appState.programName();
    if (appState.getMode() != 1 && appState.getMode() != 2)
        fatal("invalid application mode %d", appState.getMode());
    dprintf("%s  %s starting (built %s %s)", appTitle, timeOfDay().c_str(), __DATE__, __TIME__);

    loadSettings();
    useDumpFolder();
    // The song is read while the window is built; its first picture waits for it.
    const std::string song = commandLine ? commandLine : "";
    if (!song.empty() && fileStateManager.loadsInBackground())
        fileStateManager.openSong(song, FileStateManager::Opening::CommandLine);
    // Told on a device's thread; the devices are closed on ours.
    midiObject.devices().setDeviceLostHandler(
        [this] { platform.runOnUiThread([this] { closeLostDevices(); }); });
    midiObject.init();
    midiManager.init();
    // The metronome's loudness is a setting of its own, kept at its default until changed.
    int metronomeVolume = ClickTrack::DEFAULT_VOLUME;
    if (configuration.getInt("midiRun.metronomeVolume", metronomeVolume))
        transport.setMetronomeVolume(metronomeVolume);
    else
        configuration.setInt("midiRun.metronomeVolume", metronomeVolume);
    viewManager.load();
    fileStateManager.recentFiles().load();

    diagnosticWindow.create(instance, showCommand);
    diagnosticWindow.showOrHide();
    mainWindow.create(instance, appTitle, showCommand);

    colorManager.loadHarmonicColors();

    realTimeRenderingThread.start();
    realTimeRenderingThread.stopRendering();

    menuManager.updateChecks();
    dprintf("Starting directory: %s", appState.getStartingDirectory().c_str());

    // Read in the foreground only once the window is there to show it.
    if (!song.empty() && !fileStateManager.loadsInBackground())
        fileStateManager.openSong(song, FileStateManager::Opening::CommandLine);
    std::error_code error;
    if (std::filesystem::is_regular_file(unsavedTakeFile(), error))
        platform.runOnUiThread([this] { offerUnsavedTake(); });
}

std::filesystem::path Application::unsavedTakeFile() const {
    return std::filesystem::path(appState.getStateDirectory()) / "unsaved-take.kivx";
}

void Application::keepUnsavedTake() {
    if (!kivData.getFileName().empty() || kivData.size() == 0 || !fileStateManager.isEdited())
        return;
    std::error_code error;
    std::filesystem::create_directories(appState.getStateDirectory(), error);
    const std::string path = unsavedTakeFile().string();
    const WriteResult kept = KivxWriter::save(kivData, partManager, path);
    if (kept)
        dprintf("The take that was not saved is kept in %s", path.c_str());
    else
        dprintf("ERROR: the take that was not saved is lost: %s", kept.sentence().c_str());
}

void Application::offerUnsavedTake() {
    const std::string path = unsavedTakeFile().string();
    const bool open =
        platform.messageBox(mainWindow.hwnd, "Open the take that was not saved?",
                            appState.programName(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    // Ended by a signal before an answer came: the take stays for the next start.
    if (platform.modalLoopsEnded()) return;
    // Asked once: kept in memory from here on, or let go.
    if (open && !fileStateManager.isEdited() && fileStateManager.loadSong(path)) {
        // A take has no name of its own: Save asks for one, and Exit asks before it goes.
        kivData.forgetFileName();
        fileStateManager.setEdited();
        mainWindow.setTitleSuffix("");
        mainWindow.invalidateAll();
    }
    std::error_code error;
    std::filesystem::remove(path, error);
}

void Application::endOnRequest(int signal) {
    dprintf("Ending on signal %d, as File > Exit does without its questions", signal);
    // Stopping the stream sends note-offs for what sounds and all-notes-off on every
    // channel; live play ends and its take stays in the store.
    transport.stop();
    keepUnsavedTake();
    appState.setRequestExit();
    // A signal that comes while a dialog is up ends that dialog's loop first; the window
    // it belongs to is still in use below it, so it goes with the rest at the end.
    if (!platform.endModalLoops() && mainWindow.hwnd) platform.destroyWindow(mainWindow.hwnd);
    // The request came between two messages (from the event loop's wait): the loop
    // hears of it through a message of its own.
    platform.postQuitMessage(0);
}

std::string Application::startOnDisplay(int number) {
    const std::optional<DisplayType> type = displayTypeFromNumber(number);
    if (!type) {
        std::string told = "there is no display ";
        told += std::to_string(number);
        told += " (they are 0 to 11); display ";
        told += std::to_string(viewManager.displayTypeNumber()) + " is shown";
        return tellAtStart(told);
    }
    viewManager.setDisplayType(*type);
    menuManager.updateChecks();
    return {};
}

std::string Application::startLivePlay(const std::string& input) {
    std::string why;
    if (!input.empty() && !midiManager.selectInNamed(input, why)) {
        upcall(hooks.updateChecks);
        return tellAtStart("Live Play: " + why);
    }
    upcall(hooks.updateChecks);
    if (transport.livePlay() == Transport::Outcome::Done) return {};
    return tellAtStart(midiManager.isInOpen()
                           ? "Live Play could not start"
                           : "Live Play: no MIDI input is open (choose one under MIDI > MIDI In)");
}

std::string Application::tellAtStart(const std::string& text) {
    dprintf("%s", text.c_str());
    mainWindow.showStatus(text);
    return text;
}

void Application::closeLostDevices() {
    ModeManager::Mode mode = modeManager.get();
    bool live = mode == ModeManager::LIVEPLAY || mode == ModeManager::LIVEPLAYPAUSE;
    if ((midiObject.outputLost() && transport.isPlaying()) || (midiObject.inputLost() && live))
        transport.stop();
    for (const std::string& text : midiManager.closeLostDevices())
        mainWindow.showStatus(text);
    upcall(hooks.updateChecks);
}

int Application::run() {
    Platform& p = platform;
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

void Application::useDumpFolder() {
    // The loader's dumps only when asked for: --dumps, else the setting kivData.dumps
    // naming a folder. They are written once the song is on the screen.
    std::string dumps = dumpFolder_;
    if (dumps.empty()) {
        const char* setting = configuration.getString("kivData.dumps");
        if (setting)
            dumps = setting;
        else
            configuration.setString("kivData.dumps", "");
    }
    if (!dumps.empty()) {
        std::error_code made;
        std::filesystem::create_directories(dumps, made);
        dprintf("The loader's dumps go to %s", dumps.c_str());
    }
    kivData.setDumpDirectory(dumps);
    kivData.setDeferDumps(true);
}

void Application::loadSettings() {
    const std::filesystem::path own = settingsFile();
    configuration.load(own.c_str());
    // An older set-up keeps its kivcfg.txt in the folder the program is started from:
    // read it after our own, so that what it says still holds.
    std::filesystem::path local =
        std::filesystem::path(appState.getStartingDirectory()) / Configuration::FILE_NAME;
    std::error_code error;
    if (std::filesystem::is_regular_file(local, error) &&
        !std::filesystem::equivalent(local, own, error)) {
        dprintf("Settings also read from %s", local.c_str());
        configuration.load(local.c_str());
    }
}

std::filesystem::path Application::settingsFile() const {
    return std::filesystem::path(appState.getConfigDirectory()) / Configuration::FILE_NAME;
}

void Application::close() {
    stopThreads();
    midiObject.devices().setDeviceLostHandler(nullptr);

    mainWindow.savePlacement();
    kivLog.library().summarize();
    // Room for the closing line whatever came before it; a drop is reported first.
    kivLog.refill();
    dprintf("%s  Orvanel closing", timeOfDay().c_str());
    kivLog.close();
    diagnosticWindow.close();
    std::error_code error;
    std::filesystem::create_directories(appState.getConfigDirectory(), error);
    configuration.write(settingsFile().c_str());
}
