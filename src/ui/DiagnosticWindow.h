#pragma once

#include "core/LogListener.h"
#include "platform/Messages.h"
#include "ui/Window.h"

class ViewManager;
class Log;
class Platform;
struct WindowHooks;

// The small top-level window that shows the newest lines of the log in a fixed-pitch
// font, shown or hidden by the view setting "viewManager.showDiagnosticWindow".
class DiagnosticWindow : public Window, public LogListener {
public:
    DiagnosticWindow(Configuration& config, Log& log, Platform& platform, WindowHooks& calls,
                     ViewManager& view, WindowRegistry& registry);
    ~DiagnosticWindow() override;

    // Created hidden or shown by Application::init, with the title "Diagnostics", the class
    // "DIAG" and the placement keys "diagnosticWindow.*".
    void create(InstanceHandle instance, int showCommand);
    void showOrHide(); // as the view setting says
    LResult handle(WindowHandle window, const WindowEvent& event) override;
    LResult onPaint(WindowHandle window, const PaintEvent& event) override;
    // Hides the window: it is never destroyed, as the log lives for the whole run.
    LResult onClose(WindowHandle window, const CloseEvent& event) override;
    LResult onOtherEvent(WindowHandle window, const WindowEvent& event) override;
    void paint(); // the newest lines that fit, from the top
    // Asks the window to repaint; any thread.
    void invalidate();
    void logChanged() override; // repaints
    // Saves the placement; the log itself is written by Log::close.
    void close();

    FontHandle font = nullptr;
    int fontHeight = 12;
    int linePitch = 14; // pixels from one row to the next

    // Back to the constructed state.
    void reset();

private:
    Log& kivLog_;
    WindowHooks& hooks_;
    ViewManager& viewManager_;
    WindowRegistry& windowRegistry_;
};
