#pragma once

#include "platform/Font.h"
#include "platform/Menu.h"
#include "platform/Messages.h"
#include "platform/PaintContext.h"
#include "platform/WindowEvent.h"
#include "platform/WindowObject.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class PartsPanel;

// A window class: the procedure every window of the class gets its messages through.
struct WindowClass {
    std::string name;
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    int iconId = 0;
    int menuId = 0;
    int smallIconId = 0;
    bool background = false; // the platform clears the client area before each paint
};

struct WindowCreation {
    std::string className;
    std::string title;
    uint32_t style = WS_OVERLAPPEDWINDOW;
    int32_t x = CW_USEDEFAULT;
    int32_t y = 0;
    int32_t width = CW_USEDEFAULT;
    int32_t height = 0;
    bool openGl = false; // the client area is an OpenGL surface (PaintContext::glSurface)
};

struct WindowPlacement {
    int showCommand = SW_SHOWNORMAL; // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    Rect normal;                     // the restored rectangle, screen pixels
};

struct Message {
    WindowHandle window = nullptr;
    uint32_t message = WM_NULL;
    WParam wParam = 0;
    LParam lParam = 0;
    uint8_t keys = 0;
    int32_t character = -1; // key-down messages: the character the key types, or -1
};

struct AcceleratorEntry {
    uint8_t flags; // FVIRTKEY (key is a virtual key, else a character), FSHIFT, FCONTROL, FALT
    uint16_t key;
    uint16_t command; // sent as WM_COMMAND
};

struct AcceleratorTable {
    const AcceleratorEntry* entries = nullptr;
    int count = 0;
};

struct FileDialogRequest {
    WindowHandle owner = nullptr;
    bool save = false;             // a save dialog: asks before it replaces an existing file
    bool mustExist = false;        // an open dialog: only existing files
    std::string filterDescription; // "MIDI/KIV Files (*.mid, *.kivx)"
    std::string patterns;          // "*.mid;*.kivx"
    // Further filters offered after the first: (description, patterns) each.
    std::vector<std::pair<std::string, std::string>> moreFilters;
    std::string title;
    std::string initialName;
};

// The windowing services of the program: windows and their one procedure per class,
// the message loop, painting, input, menus, dialogs, scroll bars and file dialogs. Two
// implementations: QtPlatform (the real one, on Qt Widgets) and ScriptedPlatform (for
// tests: no display; dialogs answer from a script). The application owns the one in use
// and hands it to whoever needs it.
//
// Everything runs on the UI thread except where a declaration says otherwise.
class Platform {
public:
    Platform();
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Windows.
    uint16_t registerClass(const WindowClass& windowClass); // the class atom, 0 on failure
    // Sends WM_NCCREATE and WM_CREATE before it returns; null when the class is unknown.
    WindowHandle createWindow(const WindowCreation& creation);
    bool showWindow(WindowHandle window, int command); // true if it was visible
    bool isWindowVisible(WindowHandle window) const;
    void updateWindow(WindowHandle window); // paints now if the window waits for a paint
    // Sends WM_DESTROY and WM_NCDESTROY, then removes the window; false for a bad handle.
    bool destroyWindow(WindowHandle window);
    bool isWindow(WindowHandle window) const;
    bool setWindowText(WindowHandle window, const char* text);
    std::string windowText(WindowHandle window) const;
    // The message in a top-level window's status bar, until the next one.
    bool setStatusText(WindowHandle window, const char* text);
    std::string statusText(WindowHandle window) const;
    // Whether the title marks unsaved changes (as "*" or the desktop's own sign); the
    // title's text stays as set.
    void setWindowModified(WindowHandle window, bool modified);
    bool isWindowModified(WindowHandle window) const;
    // A top-level window over the whole screen, without frame and menu bar, or back.
    void setFullScreen(WindowHandle window, bool on);
    bool isFullScreen(WindowHandle window) const;
    // Files dropped onto the window go to handler, one call each, from the message loop.
    void setFileDropHandler(WindowHandle window, std::function<void(const std::string&)> handler);
    // A file dropped onto window, handed to its handler from the message loop; false when
    // the window takes no files.
    bool dropFile(WindowHandle window, const std::string& path);
    bool acceptsFiles(WindowHandle window) const;
    bool getClientRect(WindowHandle window, Rect& rect) const;
    bool getWindowPlacement(WindowHandle window, WindowPlacement& placement) const;
    bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
    bool screenToClient(WindowHandle window, Point& point) const;
    bool clientToScreen(WindowHandle window, Point& point) const;
    // Asks for one WM_PAINT; requests made before it is delivered merge into it. A null
    // rect means the whole client area. Any thread.
    bool invalidateRect(WindowHandle window, const Rect* rect, bool erase);
    // What a window does with an event it leaves to the platform: a close destroys it, a
    // paint validates it, a hit test answers HTCLIENT over the client area.
    LResult defWindowProc(WindowHandle window, const WindowEvent& event);
    // Copies string resource id into buffer (at most size - 1 characters and the NUL);
    // returns the length, 0 when there is no such string.
    int loadString(int id, char* buffer, int size) const;

    // Painting, inside WM_PAINT.
    PaintContext* beginPaint(WindowHandle window);
    void endPaint(WindowHandle window, PaintContext* context);
    FontHandle createFont(int height, int weight, const char* face); // lives with the platform
    void deleteFont(FontHandle font);

    // The window's own scroll bars (SB_HORZ).
    bool setScrollRange(WindowHandle window, int bar, int minimum, int maximum, bool redraw);
    int setScrollPos(WindowHandle window, int bar, int position, bool redraw); // previous
    int getScrollPos(WindowHandle window, int bar) const;
    // Marks the stretch of the bar's values from..to (the A-B loop); to <= from clears it.
    void setScrollMark(WindowHandle window, int bar, int from, int to);

    // Whether Shift (VK_SHIFT), Ctrl (VK_CONTROL) or Alt (VK_MENU) was held when the
    // message being handled was made.
    bool keyHeld(int virtualKey) const;

    // The message loop. getMessage waits for the next message; false once
    // postQuitMessage has been called (the message is then WM_QUIT with the exit code).
    bool getMessage(Message& message);
    // Sends the WM_COMMAND of a matching accelerator to window; true when it did.
    bool translateAccelerator(WindowHandle window, const AcceleratorTable* table,
                              const Message& message);
    // Posts WM_CHAR (WM_SYSCHAR with Alt) for a key-down that types a character.
    bool translateMessage(const Message& message);
    LResult dispatchMessage(const Message& message);
    LResult sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    bool postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                     uint8_t keys = 0); // any thread
    bool post(const Message& message);  // any thread; with its keys and character
    void postQuitMessage(int exitCode);
    // Runs f on the UI thread from the message loop (or a modal loop); any thread.
    void runOnUiThread(std::function<void()> f);
    // Runs the calls queued so far, for a program with no message loop (the tool); UI
    // thread.
    void runQueuedCalls();

    // Menus. Loaded menus belong to the caller until destroyMenu; a window's menu bar
    // belongs to the window.
    MenuHandle loadMenu(int resourceId) const;
    MenuHandle getMenu(WindowHandle window) const;
    MenuHandle getSubMenu(MenuHandle menu, int position) const;
    int getMenuItemCount(MenuHandle menu) const;
    uint32_t getMenuItemId(MenuHandle menu, int position) const;
    bool removeMenu(MenuHandle menu, uint32_t item, uint32_t flags);
    bool appendMenu(MenuHandle menu, uint32_t flags, uint32_t id, const char* text);
    uint32_t checkMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
    uint32_t enableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags);
    bool modifyMenu(MenuHandle menu, uint32_t item, uint32_t flags, uint32_t newId,
                    const char* text);
    bool destroyMenu(MenuHandle menu);
    bool drawMenuBar(WindowHandle window);
    // Shows a pop-up menu at screen point (x, y) and waits until it closes; a chosen
    // item is posted to owner as WM_COMMAND with its id. True when an item was chosen.
    bool trackPopupMenu(MenuHandle menu, uint32_t flags, int x, int y, WindowHandle owner);

    // Dialogs. dialogBox runs dialog template resourceId modally: the procedure gets
    // WM_INITDIALOG with param, then the dialog's messages (WM_COMMAND from its buttons,
    // WM_PAINT, WM_HSCROLL from its own scroll bar, mouse messages), until endDialog;
    // returns the value given to endDialog, or -1 when the dialog could not be made.
    std::intptr_t dialogBox(int resourceId, WindowHandle owner, const DialogProcedure& procedure,
                            LParam param);
    bool endDialog(WindowHandle dialog, std::intptr_t result);
    // The procedure of a plain dialog: ends the dialog with the id of the button pressed.
    DialogProcedure buttonDialogProc();
    // The open or save dialog; true with the chosen path, false when cancelled.
    bool getFileName(const FileDialogRequest& request, std::string& path);
    // A modal message box with an OK button (type MB_OK, optionally | MB_ICONERROR or
    // MB_ICONWARNING), or OK and Cancel (MB_OKCANCEL); returns the button pressed (IDOK
    // or IDCANCEL). A detail text, when given, is there for the curious behind a button
    // of the box.
    int messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type,
                   const std::string& detail = {});
    // Shows a folder in the desktop's file manager; false when none could be started.
    bool openFolder(const std::string& folder);
    // The program is ending: every modal loop that runs (a dialog, a message box, the file
    // dialog, a pop-up menu, a progress dialog) ends as if cancelled, and the ones asked
    // for from here on are cancelled at once. True when a loop was running: its caller's
    // windows are still in use on the stack, so they are left to the end.
    bool endModalLoops();

    // The parts panel docked beside top-level window owner, hidden until shown; null for
    // a window that cannot have one.
    virtual std::unique_ptr<PartsPanel> createPartsPanel(WindowHandle owner) = 0;
    bool modalLoopsEnded() const { return modalEnded_; }

    // Back to the state after construction: no windows, menus, fonts or messages.
    virtual void reset();

protected:
    // What each implementation does natively; the records are kept in common code.
    virtual std::unique_ptr<WindowRecord> newRecord() = 0;
    virtual bool createNative(WindowRecord& record, const WindowCreation& creation) = 0;
    virtual void destroyNative(WindowRecord& record) = 0;
    virtual void showNative(WindowRecord& record, int command) = 0;
    virtual void titleChanged(WindowRecord& record) = 0; // also when modified changes
    virtual void statusChanged(WindowRecord& /*record*/) {}
    virtual void fullScreenNative(WindowRecord&) {}
    virtual bool clientRectNative(const WindowRecord& record, Rect& rect) const = 0;
    virtual bool placementNative(const WindowRecord& record, WindowPlacement& placement) const = 0;
    virtual bool moveNative(WindowRecord& record, int x, int y, int width, int height) = 0;
    virtual bool clientOriginNative(const WindowRecord& record, Point& origin) const = 0;
    virtual void invalidateNative(WindowRecord& record) = 0; // any thread
    virtual void updateNative(WindowRecord& record) = 0;
    virtual PaintContext* beginPaintNative(WindowRecord& record) = 0;
    virtual void endPaintNative(WindowRecord& record, PaintContext* context) = 0;
    virtual void scrollChanged(WindowRecord& record) = 0;
    virtual void menuChanged(WindowRecord* owner) = 0;
    virtual bool trackPopupNative(Menu& menu, int x, int y, WindowRecord& owner,
                                  uint32_t& chosen) = 0;
    virtual std::intptr_t runDialog(WindowRecord& dialog, WindowRecord* owner, LParam param) = 0;
    virtual void dialogEnded(WindowRecord& dialog) = 0;
    virtual bool fileDialog(const FileDialogRequest& request, std::string& path) = 0;
    virtual bool endModalNative() { return false; }
    virtual bool openFolderNative(const std::string& folder) = 0;
    virtual int messageBoxNative(WindowRecord* owner, const std::string& text,
                                 const std::string& caption, uint32_t type,
                                 const std::string& detail) = 0;
    // A WM_PAINT the loop hands out itself once nothing is queued (takePaint), for a
    // platform that does not paint from its own event handlers.
    virtual bool syntheticPaint(Message&) { return false; }
    // Waits until a message or call is queued, or returns false when it will never be.
    virtual bool waitForMessages() = 0;
    virtual void wake() = 0; // any thread: makes waitForMessages return

    // Delivers a message to the window's procedure (or a dialog's) as its typed event,
    // with the key state of its time; null-window messages are dropped.
    LResult deliver(WindowRecord* record, uint32_t message, WParam wParam, LParam lParam,
                    uint8_t keys);
    WindowRecord* record(WindowHandle window) const; // null for a bad or destroyed handle
    WindowRecord* recordForMenu(MenuHandle menu) const;
    const WindowClass* findClass(const std::string& name) const;
    // Pops one queued message, or runs one queued call and reports WM_NULL; false when
    // nothing is queued.
    bool takeQueued(Message& message);
    // Hands out a WM_PAINT for a window that waits for one, the way the platform does
    // once no other message is queued.
    bool takePaint(Message& message);
    // Creates the record of a dialog made from a template (title, style, size).
    WindowRecord* newDialogRecord(int resourceId, const DialogProcedure& procedure);

    mutable std::mutex mutex_; // guards the queues and the record list
    std::vector<std::unique_ptr<WindowRecord>> records_;
    std::vector<WindowClass> classes_;
    std::deque<Message> queue_;
    std::deque<std::function<void()>> calls_;
    std::vector<std::unique_ptr<Font>> fonts_;
    bool quit_ = false;
    bool modalEnded_ = false; // UI thread
    int exitCode_ = 0;
    uint8_t currentKeys_ = 0;
};
