/*
 * Shows the tail of the log in a window. create wires two view hooks and the log listener to this
 * object; from then on a log change only invalidates the window, and the text is read from the log
 * when the paint event arrives. The window handle is the shared state: showOrHide and invalidate
 * do nothing while it is null.
 */
#include "ui/DiagnosticWindow.h"

#include "core/Hook.h"
#include "core/Log.h"
#include "platform/Platform.h"
#include "render/ViewManager.h"
#include "ui/WindowHooks.h"
#include "ui/WindowRegistry.h"

#include <cstring>

void DiagnosticWindow::logChanged() {
    invalidate();
}

void DiagnosticWindow::invalidate() {
    WindowHandle window = hwnd;
    if (window) platform_.invalidateRect(window, nullptr, false);
}

DiagnosticWindow::DiagnosticWindow(Configuration& config, Log& log, Platform& platform,
                                   WindowHooks& calls, ViewManager& view, WindowRegistry& registry)
    : Window(config, platform), kivLog_(log), hooks_(calls), viewManager_(view),
      windowRegistry_(registry) {}

// Lines logged later in the shut-down must not reach a window that is gone.
DiagnosticWindow::~DiagnosticWindow() {
    kivLog_.removeListener(this);
}

void DiagnosticWindow::create(InstanceHandle instance, int showCommand) {
    font = platform_.createFont(fontHeight, 0, "Courier");
    // The bool is ignored, since showOrHide reads the view setting itself.
    hooks_.view.showDiagnostics = [this](bool) { showOrHide(); };
    hooks_.view.diagnosticsChanged = [this] { invalidate(); };
    kivLog_.setListener(this);
    Window::create(instance, "Diagnostics", 0, 0, 0, 0, windowRegistry_.procedure(), showCommand,
                   windowRegistry_, "diagnosticWindow", true);
}

void DiagnosticWindow::showOrHide() {
    WindowHandle window = hwnd;
    if (window)
        platform_.showWindow(window, viewManager_.showDiagnosticWindow() ? SW_SHOW : SW_HIDE);
}

LResult DiagnosticWindow::handle(WindowHandle window, const WindowEvent& event) {
    // Stored before the event is dispatched, because paint and the other members reach the window
    // through hwnd.
    hwnd = window;
    return Window::handle(window, event);
}

LResult DiagnosticWindow::onPaint(WindowHandle window, const PaintEvent& event) {
    paint();
    kivLog_.refill();
    return Window::onOtherEvent(window, event);
}

LResult DiagnosticWindow::onClose(WindowHandle, const CloseEvent&) {
    viewManager_.setShowDiagnosticWindow(false);
    upcall(hooks_.updateChecks);
    // The event is not passed on, because the default handling of a close destroys the window.
    return 0;
}

LResult DiagnosticWindow::onOtherEvent(WindowHandle window, const WindowEvent& event) {
    return platform_.defWindowProc(window, event);
}

void DiagnosticWindow::paint() {
    WindowHandle window = hwnd;
    Platform& p = platform_;
    PaintContext* context = p.beginPaint(window);
    if (!context) return;
    Rect client;
    p.getClientRect(window, client);
    FontHandle old = context->selectFont(font);
    // Only whole rows count: with a linePitch of 14, a height of 145 gives 10 rows, and of 50
    // lines the drawing starts at index 40. A client area without height gives 0 rows and draws
    // nothing.
    size_t rows = client.height() > 0 ? static_cast<size_t>(client.height() / linePitch) : 0;
    kivLog_.withLines([&](const std::vector<const LogLine*>& lines) {
        size_t first = lines.size() > rows ? lines.size() - rows : 0;
        for (size_t i = first; i < lines.size(); ++i) {
            // The length is capped at Log::TEXT_LENGTH, so a text that fills it needs no
            // terminator.
            const char* text = lines[i]->text;
            context->textOut(0, static_cast<int>(i - first) * linePitch, text,
                             static_cast<int>(strnlen(text, Log::TEXT_LENGTH)));
        }
    });
    context->selectFont(old);
    p.endPaint(window, context);
}

void DiagnosticWindow::close() {
    savePlacement();
}

void DiagnosticWindow::reset() {
    resetWindow();
    font = nullptr;
}
