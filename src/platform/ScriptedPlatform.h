#pragma once

#include "platform/Platform.h"
#include "platform/RecordingPaintContext.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The platform for tests: shows nothing and needs no display. Windows have the
// rectangle they were given (or a default one), their client area is that size, and
// paints are handed out by the message loop once no other message is queued. Dialogs,
// file dialogs and pop-up menus answer from script queues; everything shown is recorded.
class ScriptedPlatform : public Platform {
public:
    // A scripted dialog: after WM_INITDIALOG and a first WM_PAINT, these messages go to
    // the dialog's procedure in order until it calls endDialog. If it has not ended then,
    // it gets WM_COMMAND IDCANCEL, and `result` is returned if even that did not end it.
    struct DialogScript {
        int resourceId = 0; // 0: any dialog
        std::vector<Message> messages;
        std::intptr_t result = IDCANCEL;
    };
    struct ShownDialog {
        int resourceId;
        std::string caption; // as the dialog's procedure left it
        std::intptr_t result;
        WindowHandle owner;
    };
    struct ShownMessageBox {
        std::string text;
        std::string caption;
        uint32_t type;
        WindowHandle owner;
        std::string detail;
        std::string ownerTitle; // the owner's title while the box was up
    };
    struct ShownPopup {
        std::vector<std::string> texts;
        std::vector<bool> enabled;
        int x;
        int y;
        uint32_t chosen;
    };

    ScriptedPlatform();
    ~ScriptedPlatform() override;

    // A ScriptedPartsPanel.
    std::unique_ptr<PartsPanel> createPartsPanel(WindowHandle owner) override;

    // Scripts, answered first in, first out.
    void answerDialog(std::intptr_t buttonId, int resourceId = 0); // presses that button
    void scriptDialog(DialogScript script);
    void answerFileDialog(std::optional<std::string> path); // nullopt: cancelled
    void answerPopupMenu(uint32_t id);                      // 0: dismissed
    void answerMessageBox(int buttonId);                    // unscripted message boxes answer IDOK

    // What was shown.
    const std::vector<ShownDialog>& dialogs() const { return dialogs_; }
    const std::vector<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }
    // Message boxes are answered at once with IDOK.
    const std::vector<ShownMessageBox>& messageBoxes() const { return messageBoxes_; }
    // The folders shown in a file manager, in order.
    const std::vector<std::string>& openedFolders() const { return openedFolders_; }
    const std::vector<ShownPopup>& popups() const { return popups_; }
    // Titles a window has had, oldest first.
    std::vector<std::string> titleHistory(WindowHandle window) const;
    int invalidations(WindowHandle window) const; // invalidateRect calls
    int paints(WindowHandle window) const;        // WM_PAINTs delivered by the loop
    bool paintPending(WindowHandle window) const;
    int scrollMinimum(WindowHandle window) const;
    int scrollMaximum(WindowHandle window) const;
    // The marked stretch of the scroll bar's values; (0, 0) for none.
    std::pair<int, int> scrollMark(WindowHandle window) const;
    int showCommand(WindowHandle window) const; // the last showWindow command
    // The paint context of the latest beginPaint on this window, or null.
    const RecordingPaintContext* lastPaint(WindowHandle window) const;

    // The user at work.
    // Resizes the client area and sends WM_SIZE (a resize keeps the window's top left).
    void resize(WindowHandle window, int width, int height);
    void move(WindowHandle window, int x, int y); // sends WM_MOVE
    // Minimises, maximises or restores (SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNORMAL);
    // the restored rectangle is kept, the client area follows the state.
    void setShowState(WindowHandle window, int showCommand);
    // Posts a key press: WM_KEYDOWN, or WM_SYSKEYDOWN with Alt, carrying the character the
    // key types (translateMessage makes it a WM_CHAR) and the modifier keys.
    void pressKey(WindowHandle window, int virtualKey, uint8_t keys = 0, int character = -1,
                  uint16_t repeat = 1);
    // Runs the loop of the program (accelerators, translation, dispatch) until nothing is
    // queued and no paint is due; returns the number of messages dispatched.
    int pump(const AcceleratorTable* accelerators = nullptr);
    // The surface a paint of this window offers (for drawing through the whole paint path
    // into an offscreen surface); not owned.
    void setGlSurface(WindowHandle window, GlSurface* surface);
    // Screen size used for default window positions.
    static constexpr int DEFAULT_WIDTH = 800;
    static constexpr int DEFAULT_HEIGHT = 600;

    void reset() override;

protected:
    std::unique_ptr<WindowRecord> newRecord() override;
    bool createNative(WindowRecord& record, const WindowCreation& creation) override;
    void destroyNative(WindowRecord&) override {}
    void showNative(WindowRecord& record, int command) override;
    void titleChanged(WindowRecord& record) override;
    bool clientRectNative(const WindowRecord& record, Rect& rect) const override;
    bool placementNative(const WindowRecord& record, WindowPlacement& placement) const override;
    bool moveNative(WindowRecord& record, int x, int y, int width, int height) override;
    bool clientOriginNative(const WindowRecord& record, Point& origin) const override;
    void invalidateNative(WindowRecord&) override {}
    void updateNative(WindowRecord& record) override;
    PaintContext* beginPaintNative(WindowRecord& record) override;
    void endPaintNative(WindowRecord&, PaintContext*) override {}
    void scrollChanged(WindowRecord&) override {}
    void menuChanged(WindowRecord*) override {}
    bool trackPopupNative(Menu& menu, int x, int y, WindowRecord& owner, uint32_t& chosen) override;
    std::intptr_t runDialog(WindowRecord& dialog, WindowRecord* owner, LParam param) override;
    void dialogEnded(WindowRecord&) override {}
    bool fileDialog(const FileDialogRequest& request, std::string& path) override;
    bool openFolderNative(const std::string& folder) override;
    int messageBoxNative(WindowRecord* owner, const std::string& text, const std::string& caption,
                         uint32_t type, const std::string& detail) override;
    bool syntheticPaint(Message& message) override;
    bool waitForMessages() override { return false; }
    void wake() override {}

private:
    struct Scripted : WindowRecord {
        Rect current; // the rectangle as shown now (differs from normal when maximised)
        int lastShowCommand = -1;
        int paints = 0;
        std::vector<std::string> titles;
        std::unique_ptr<RecordingPaintContext> paint;
        GlSurface* surface = nullptr;
    };
    Scripted* scripted(WindowHandle window) const;

    std::deque<DialogScript> dialogScripts_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::deque<uint32_t> popupAnswers_;
    std::vector<ShownDialog> dialogs_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::vector<ShownMessageBox> messageBoxes_;
    std::vector<std::string> openedFolders_;
    std::deque<int> messageBoxAnswers_;
    std::vector<ShownPopup> popups_;
    int windowsMade_ = 0;
};
