#pragma once

#include "platform/Platform.h"

#include <atomic>
#include <memory>

class QApplication;
class QPaintDevice;
class QScrollBar;
class QWidget;
class QtEventRouter;
class QtPaintContext;

// The real platform, on Qt Widgets. Input events become posted messages that the
// program's own loop (getMessage) takes, translates and dispatches; paints, resizes,
// moves, dialog buttons and scroll bars are delivered at once, from Qt's handlers, the
// way the window system sends them. A window with an OpenGL client gets its WM_PAINT
// inside the widget's paintGL, with the context current.
class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    // Makes the QApplication (or takes the one that exists); false when Qt cannot start,
    // for example without a display. Call before anything else, on the UI thread.
    bool init(int& argc, char** argv);

    // The widget of a window (its top-level window or dialog), for tests; null if none.
    QWidget* widget(WindowHandle window) const;

    // From the Qt side, UI thread.
    void postInput(const Message& message);
    LResult sendNative(WindowRecord* record, uint32_t message, WParam wParam, LParam lParam,
                       uint8_t keys = 0);
    // A paint event of the window's client (device null: the OpenGL client, current).
    void paintWindow(WindowRecord* record, QPaintDevice* device);
    // The client area changed size or the window its state: WM_SIZE.
    void clientResized(WindowRecord* record);
    // Reports the bar's actions to the record's procedure as WM_HSCROLL.
    void connectScrollBar(WindowRecord* record, QScrollBar* bar);

    // A QDockWidget on the owner's main window.
    std::unique_ptr<PartsPanel> createPartsPanel(WindowHandle owner) override;

    void reset() override;

protected:
    std::unique_ptr<WindowRecord> newRecord() override;
    bool createNative(WindowRecord& record, const WindowCreation& creation) override;
    void destroyNative(WindowRecord& record) override;
    void showNative(WindowRecord& record, int command) override;
    void titleChanged(WindowRecord& record) override;
    void statusChanged(WindowRecord& record) override;
    void fullScreenNative(WindowRecord& record) override;
    bool clientRectNative(const WindowRecord& record, Rect& rect) const override;
    bool placementNative(const WindowRecord& record, WindowPlacement& placement) const override;
    bool moveNative(WindowRecord& record, int x, int y, int width, int height) override;
    bool clientOriginNative(const WindowRecord& record, Point& origin) const override;
    void invalidateNative(WindowRecord& record) override; // any thread
    void updateNative(WindowRecord& record) override;
    PaintContext* beginPaintNative(WindowRecord& record) override;
    void endPaintNative(WindowRecord& record, PaintContext* context) override;
    void scrollChanged(WindowRecord& record) override;
    void menuChanged(WindowRecord* owner) override;
    bool trackPopupNative(Menu& menu, int x, int y, WindowRecord& owner, uint32_t& chosen) override;
    std::intptr_t runDialog(WindowRecord& dialog, WindowRecord* owner, LParam param) override;
    void dialogEnded(WindowRecord& dialog) override;
    bool fileDialog(const FileDialogRequest& request, std::string& path) override;
    bool endModalNative() override;
    bool openFolderNative(const std::string& folder) override;
    int messageBoxNative(WindowRecord* owner, const std::string& text, const std::string& caption,
                         uint32_t type, const std::string& detail) override;
    bool waitForMessages() override;
    void wake() override; // any thread

private:
    struct QtRecord;
    static QtRecord& qt(WindowRecord& record);
    static const QtRecord& qt(const WindowRecord& record);
    QWidget* ownerWidget(WindowRecord* owner) const;
    // While a modal dialog or menu runs its own loop, queued messages and calls are
    // handed out from here instead of the program's loop.
    void drainModal();
    // After a message delivered from a Qt handler, the program's loop gets a turn to see
    // its flags (a fatal error raised in a paint ends the program promptly).
    void nudgeLoop();

    std::unique_ptr<QApplication> ownedApp_;
    std::unique_ptr<QtEventRouter> router_;
    std::unique_ptr<QtPaintContext> paintContext_;
    WindowRecord* painting_ = nullptr; // the window inside its paint event
    QPaintDevice* paintDevice_ = nullptr;
    int modalDepth_ = 0;
    bool menuOpening_ = false; // a sub-menu's WM_INITMENUPOPUP is being handled
    std::atomic<bool> wakePending_{false};
};
