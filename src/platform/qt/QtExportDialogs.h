#pragma once

#include "platform/video/ExportDialogs.h"

// The export's dialogs on Qt Widgets: a form for the settings, and a window-modal
// QProgressDialog while the export thread runs.
class QtExportDialogs : public ExportDialogs {
public:
    bool askSettings(WindowHandle owner, const std::vector<std::string>& displayNames,
                     double songEnd, ExportChoice& choice) override;
    void runWithProgress(WindowHandle owner, const Work& work,
                         const std::function<void()>& cancel) override;
};
