#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// What the user chose for a video export.
struct ExportChoice {
    int displayType = 0;
    int width = 1280;
    int height = 720;
    int framesPerSecond = 60;
    double from = 0.0;
    double to = std::numeric_limits<double>::infinity();
    std::string path;
};

// The player's dialogs of a video export: the settings, then a progress dialog that
// stays up while the export runs on a thread of its own and can cancel it. Two
// implementations: Qt's, and a scripted one (the default) for tests. UI thread.
class ExportDialogs {
public:
    using Report = std::function<void(int64_t done, int64_t total, double secondsLeft)>;
    using Work = std::function<void(const Report& report)>; // export thread

    virtual ~ExportDialogs() = default;
    // Shows the choice as it is and lets the user change it; false when cancelled. The
    // choice holds what the dialog showed when it closed, also when cancelled.
    virtual bool askSettings(WindowHandle owner, const std::vector<std::string>& displayNames,
                             double songEnd, ExportChoice& choice) = 0;
    // Runs work on another thread and returns once it has finished; meanwhile a modal
    // progress dialog shows its reports and the window goes on painting. Cancel calls
    // cancel (on the UI thread), after which work is expected to return soon.
    virtual void runWithProgress(WindowHandle owner, const Work& work,
                                 const std::function<void()>& cancel) = 0;
};

// For tests: answers the settings dialog with a prepared choice (the user's edits) and
// Export (or Cancel), and
// runs the work on a thread while it waits; cancelAfter > 0 cancels at that frame.
class ScriptedExportDialogs : public ExportDialogs {
public:
    bool answer = true;
    bool edit = true;      // false: the dialog closes as it was shown
    ExportChoice choice;   // what the user sets in the dialog
    ExportChoice proposed; // what the dialog showed when it opened last
    int64_t cancelAfter = 0;
    int settingsShown = 0;
    int64_t lastDone = 0;

    bool askSettings(WindowHandle owner, const std::vector<std::string>& displayNames,
                     double songEnd, ExportChoice& choice) override;
    void runWithProgress(WindowHandle owner, const Work& work,
                         const std::function<void()>& cancel) override;
};
