#pragma once

#include "platform/Menu.h"
#include "platform/Messages.h"
#include "platform/WindowEvent.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// The state Platform keeps for every window and dialog; each implementation derives its
// own record from this one. Records live as long as the platform, so a stale handle is
// recognised (destroyed) instead of being followed into freed memory.
struct WindowRecord : WindowObject {
    std::string className;
    std::string title;
    std::string status; // the status bar's message; a top-level window's
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    DialogProcedure dialogProcedure = nullptr; // set for dialogs
    int resourceId = 0;                        // the dialog's template
    std::unique_ptr<Menu> menuBar;
    bool openGl = false;
    bool background = false;
    bool visible = false;
    bool destroyed = false;
    int showState = SW_SHOWNORMAL; // normal, minimised or maximised
    Rect normal;                   // the restored rectangle in screen pixels
    int scrollMin = 0;
    int scrollMax = 100;
    int scrollPos = 0;
    int scrollMarkFrom = 0; // a stretch of the bar's values shown marked, none when
    int scrollMarkTo = 0;   // scrollMarkTo <= scrollMarkFrom
    bool dialogEnded = false;
    std::intptr_t dialogResult = 0;
    std::atomic<bool> paintPending{false};
    std::atomic<int> invalidateCalls{0}; // every request, merged or not
    bool fullScreen = false;
    bool modified = false;                            // the title marks unsaved changes
    std::function<void(const std::string&)> fileDrop; // takes files dropped onto the window
};
