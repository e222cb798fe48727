/*
 * Carries out the platform-neutral half of the windowing services: it keeps a record for each
 * window and dialog, and passes work to the virtual native calls only once a handle has been
 * looked up. A window handle is the address of its record, and record() turns it back into a live
 * one or null. Messages and calls queued from other threads pass through getMessage, then
 * dispatchMessage, and reach a window procedure through deliver(), which also sets the key state
 * keyHeld reports. The mutex is not recursive and record() takes it, so it must be free whenever a
 * procedure, a queued call or a lookup runs.
 */
#include "platform/Platform.h"

#include "resources/Resources.h"

#include <algorithm>
#include <cstring>

Platform::Platform() = default;
Platform::~Platform() = default;

// Records are dropped without WM_DESTROY and without destroyNative, so no procedure hears of it.
// Handles and font pointers obtained before this call must not be used afterwards.
void Platform::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
    classes_.clear();
    queue_.clear();
    calls_.clear();
    fonts_.clear();
    quit_ = false;
    modalEnded_ = false;
    exitCode_ = 0;
    currentKeys_ = 0;
}

// Compares addresses and never follows the handle itself. A destroyed window's record stays in the
// list until reset(), so its address is not reused and an old handle gives null instead of
// matching a newer window. Takes the mutex, so the caller must not hold it.
WindowRecord* Platform::record(WindowHandle window) const {
    if (!window) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& r : records_)
        if (r.get() == window) return r->destroyed ? nullptr : r.get();
    return nullptr;
}

// Matches only the menu bar itself: a submenu or a menu from loadMenu gives null. Callers rule out
// a null menu first, because null would match any window without a bar.
WindowRecord* Platform::recordForMenu(MenuHandle menu) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& r : records_)
        if (!r->destroyed && r->menuBar.get() == menu) return r.get();
    return nullptr;
}

// The pointer leads into a vector that registerClass can reallocate. createWindow therefore
// finishes with it before delivering the first message, whose procedure may register a class of
// its own.
const WindowClass* Platform::findClass(const std::string& name) const {
    for (const WindowClass& c : classes_)
        if (c.name == name) return &c;
    return nullptr;
}

uint16_t Platform::registerClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || !windowClass.procedure) return 0;
    if (findClass(windowClass.name)) return 0; // already registered, as the platform says
    classes_.push_back(windowClass);
    // The count after the insertion makes the atom: the first class gets 0xC001, the second
    // 0xC002. It is thus distinct from the 0 that reports failure.
    return static_cast<uint16_t>(0xC000 + classes_.size());
}

WindowHandle Platform::createWindow(const WindowCreation& creation) {
    const WindowClass* windowClass = findClass(creation.className);
    if (!windowClass) return nullptr;
    std::unique_ptr<WindowRecord> owned = newRecord();
    WindowRecord* r = owned.get();
    r->className = creation.className;
    r->title = creation.title;
    r->style = creation.style;
    r->procedure = windowClass->procedure;
    r->openGl = creation.openGl;
    r->background = windowClass->background;
    // Menu id 0 stands for a class without a menu bar, and the record's bar then stays null.
    if (windowClass->menuId) {
        int count = 0;
        const MenuTemplateEntry* entries = Resources::menu(windowClass->menuId, count);
        r->menuBar = Menu::fromTemplate(entries, count);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Listed before the first message goes out, so that a procedure handling WM_NCCREATE can
        // already use the handle in other calls here.
        records_.push_back(std::move(owned));
    }
    // The procedure sees these before the caller has the handle.
    deliver(r, WM_NCCREATE, 0, 0, 0);
    // When the native window cannot be made, the record is only marked destroyed, since the
    // procedure has already seen its address and may have kept it. Neither WM_DESTROY nor
    // WM_NCDESTROY follows in this case.
    if (!createNative(*r, creation)) {
        r->destroyed = true;
        return nullptr;
    }
    // Comes after createNative, so the procedure can measure, move or show the window while
    // handling it. The result is not looked at: a procedure cannot refuse creation by what it
    // returns.
    deliver(r, WM_CREATE, 0, 0, 0);
    return r;
}

bool Platform::showWindow(WindowHandle window, int command) {
    WindowRecord* r = record(window);
    if (!r) return false;
    // Read before showNative, which may change it; the return value is about the state before the
    // call.
    bool was = r->visible;
    showNative(*r, command);
    return was;
}

bool Platform::isWindowVisible(WindowHandle window) const {
    WindowRecord* r = record(window);
    return r && r->visible;
}

void Platform::updateWindow(WindowHandle window) {
    if (WindowRecord* r = record(window)) updateNative(*r);
}

// Both messages go out while the record still counts as live, so the procedure can use the handle
// for its cleanup; only then does the native window go. The record itself is kept, because this
// call often runs inside the window's own procedure, as when defWindowProc answers a close, and
// deliver() still has it on the stack.
bool Platform::destroyWindow(WindowHandle window) {
    WindowRecord* r = record(window);
    if (!r) return false;
    deliver(r, WM_DESTROY, 0, 0, 0);
    deliver(r, WM_NCDESTROY, 0, 0, 0);
    destroyNative(*r);
    r->visible = false;
    r->destroyed = true;
    // Taken only now: the deliveries above run code that calls record(), which would deadlock on a
    // mutex already held.
    std::lock_guard<std::mutex> lock(mutex_);
    // Messages still queued for it would reach nobody.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [r](const Message& m) { return m.window == r; }),
                 queue_.end());
    return true;
}

bool Platform::isWindow(WindowHandle window) const {
    return record(window) != nullptr;
}

bool Platform::setWindowText(WindowHandle window, const char* text) {
    WindowRecord* r = record(window);
    if (!r) return false;
    r->title = text ? text : "";
    titleChanged(*r);
    return true;
}

std::string Platform::windowText(WindowHandle window) const {
    WindowRecord* r = record(window);
    return r ? r->title : std::string();
}

bool Platform::setStatusText(WindowHandle window, const char* text) {
    WindowRecord* r = record(window);
    if (!r) return false;
    r->status = text ? text : "";
    statusChanged(*r);
    return true;
}

std::string Platform::statusText(WindowHandle window) const {
    WindowRecord* r = record(window);
    return r ? r->status : std::string();
}

void Platform::setWindowModified(WindowHandle window, bool modified) {
    WindowRecord* r = record(window);
    // Setting the same state again stops here, so titleChanged is not called for nothing when a
    // caller reports the state after every edit.
    if (!r || r->modified == modified) return;
    r->modified = modified;
    titleChanged(*r);
}

bool Platform::isWindowModified(WindowHandle window) const {
    WindowRecord* r = record(window);
    return r && r->modified;
}

void Platform::setFullScreen(WindowHandle window, bool on) {
    WindowRecord* r = record(window);
    if (!r || r->fullScreen == on) return;
    // Set before the native call, which receives just the record and has to read the wanted
    // direction from it.
    r->fullScreen = on;
    fullScreenNative(*r);
}

bool Platform::isFullScreen(WindowHandle window) const {
    WindowRecord* r = record(window);
    return r && r->fullScreen;
}

void Platform::setFileDropHandler(WindowHandle window,
                                  std::function<void(const std::string&)> handler) {
    // An empty handler makes the window stop taking files, as acceptsFiles tests the stored
    // function.
    if (WindowRecord* r = record(window)) r->fileDrop = std::move(handler);
}

bool Platform::acceptsFiles(WindowHandle window) const {
    WindowRecord* r = record(window);
    return r && r->fileDrop;
}

// True means that the drop was queued, not that the file was opened. The path is captured by value
// because the caller's string may be gone by the time the call runs.
bool Platform::dropFile(WindowHandle window, const std::string& path) {
    if (!acceptsFiles(window)) return false;
    // Not inside the drop itself: opening may ask questions, and the drag's source waits.
    runOnUiThread([this, window, path] {
        // Looked up again, since the window may have been destroyed or its handler removed between
        // the drop and this call.
        if (WindowRecord* r = record(window); r && r->fileDrop) r->fileDrop(path);
    });
    return true;
}

bool Platform::getClientRect(WindowHandle window, Rect& rect) const {
    WindowRecord* r = record(window);
    return r && clientRectNative(*r, rect);
}

bool Platform::getWindowPlacement(WindowHandle window, WindowPlacement& placement) const {
    WindowRecord* r = record(window);
    return r && placementNative(*r, placement);
}

bool Platform::moveWindow(WindowHandle window, int x, int y, int width, int height, bool) {
    WindowRecord* r = record(window);
    return r && moveNative(*r, x, y, width, height);
}

// Subtracts the client area's screen origin: with the origin at (100, 50), screen point (130, 70)
// becomes (30, 20). On failure the point is left as it was.
bool Platform::screenToClient(WindowHandle window, Point& point) const {
    WindowRecord* r = record(window);
    Point origin;
    if (!r || !clientOriginNative(*r, origin)) return false;
    point.x -= origin.x;
    point.y -= origin.y;
    return true;
}

bool Platform::clientToScreen(WindowHandle window, Point& point) const {
    WindowRecord* r = record(window);
    Point origin;
    if (!r || !clientOriginNative(*r, origin)) return false;
    point.x += origin.x;
    point.y += origin.y;
    return true;
}

bool Platform::invalidateRect(WindowHandle window, const Rect*, bool) {
    WindowRecord* r = record(window);
    if (!r) return false;
    ++r->invalidateCalls;
    // Only the first request of a burst reaches the native side; the rest merge into it.
    if (!r->paintPending.exchange(true)) invalidateNative(*r);
    return true;
}

LResult Platform::defWindowProc(WindowHandle window, const WindowEvent& event) {
    if (std::holds_alternative<CloseEvent>(event)) {
        destroyWindow(window);
        return 0;
    }
    if (const auto* hit = std::get_if<HitTestEvent>(&event)) {
        // A copy, because screenToClient changes the point in place and the event is const.
        Point p = hit->screen;
        Rect client;
        if (!screenToClient(window, p) || !getClientRect(window, client)) return HTNOWHERE;
        return client.contains(p.x, p.y) ? HTCLIENT : HTNOWHERE;
    }
    if (std::holds_alternative<PaintEvent>(event)) {
        // Validates without drawing.
        if (WindowRecord* r = record(window)) r->paintPending = false;
        return 0;
    }
    if (const auto* other = std::get_if<OtherEvent>(&event))
        return other->message == WM_ERASEBKGND ? 1 : 0;
    return 0;
}

int Platform::loadString(int id, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    const char* text = Resources::string(id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the NUL. With size 8 and a 12-character string, min(12, 7) copies 7
    // characters, the NUL goes to buffer[7] and 7 is returned, so a cut string is not reported as
    // such.
    int n = static_cast<int>(std::min<size_t>(std::strlen(text), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, text, static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

PaintContext* Platform::beginPaint(WindowHandle window) {
    WindowRecord* r = record(window);
    if (!r) return nullptr;
    // Cleared before any drawing, so that an invalidateRect made during the paint counts as a new
    // request and is not lost.
    r->paintPending = false;
    return beginPaintNative(*r);
}

void Platform::endPaint(WindowHandle window, PaintContext* context) {
    WindowRecord* r = record(window);
    if (r && context) endPaintNative(*r, context);
}

// The handle is the address of a separately allocated Font, so it stays valid while the list
// grows. fixedPitch depends on an exact, case-sensitive match with one of the two names; other
// monospaced faces do not set it.
FontHandle Platform::createFont(int height, int weight, const char* face) {
    auto font = std::make_unique<Font>();
    font->height = height;
    font->weight = weight;
    font->face = face ? face : "";
    font->fixedPitch = font->face == "Courier" || font->face == "Courier New";
    fonts_.push_back(std::move(font));
    return fonts_.back().get();
}

void Platform::deleteFont(FontHandle font) {
    fonts_.erase(std::remove_if(fonts_.begin(), fonts_.end(),
                                [font](const std::unique_ptr<Font>& f) { return f.get() == font; }),
                 fonts_.end());
}

// A reversed range is refused, which keeps minimum <= maximum as std::clamp requires here and in
// setScrollPos. The position is pulled into the new range: at 80, a change to 0..50 moves it to
// 50.
bool Platform::setScrollRange(WindowHandle window, int bar, int minimum, int maximum, bool) {
    WindowRecord* r = record(window);
    if (!r || bar != SB_HORZ || minimum > maximum) return false;
    r->scrollMin = minimum;
    r->scrollMax = maximum;
    r->scrollPos = std::clamp(r->scrollPos, minimum, maximum);
    scrollChanged(*r);
    return true;
}

// Out-of-range positions are clamped, not refused. The 0 returned for a bad window or bar looks
// the same as a previous position of 0.
int Platform::setScrollPos(WindowHandle window, int bar, int position, bool) {
    WindowRecord* r = record(window);
    if (!r || bar != SB_HORZ) return 0;
    int previous = r->scrollPos;
    r->scrollPos = std::clamp(position, r->scrollMin, r->scrollMax);
    if (r->scrollPos != previous) scrollChanged(*r);
    return previous;
}

void Platform::setScrollMark(WindowHandle window, int bar, int from, int to) {
    WindowRecord* r = record(window);
    if (!r || bar != SB_HORZ) return;
    // All empty stretches become 0..0, so clearing a mark that is already clear compares equal
    // below and causes no redraw.
    if (to <= from) from = to = 0;
    if (from == r->scrollMarkFrom && to == r->scrollMarkTo) return;
    r->scrollMarkFrom = from;
    r->scrollMarkTo = to;
    scrollChanged(*r);
}

int Platform::getScrollPos(WindowHandle window, int bar) const {
    WindowRecord* r = record(window);
    return (r && bar == SB_HORZ) ? r->scrollPos : 0;
}

// Reports the keys stored with the message being delivered, not the keyboard as it is now. Outside
// a delivery the state is 0 and the answer is false.
bool Platform::keyHeld(int virtualKey) const {
    switch (virtualKey) {
    case VK_SHIFT:
        return (currentKeys_ & KEYS_SHIFT) != 0;
    case VK_CONTROL:
        return (currentKeys_ & KEYS_CONTROL) != 0;
    case VK_MENU:
        return (currentKeys_ & KEYS_ALT) != 0;
    default:
        return false;
    }
}

LResult Platform::deliver(WindowRecord* r, uint32_t message, WParam wParam, LParam lParam,
                          uint8_t keys) {
    if (!r) return 0;
    // Deliveries nest, since a procedure may send messages or run a dialog. Putting the old state
    // back lets the outer handler still see its own keys after the inner one returns.
    uint8_t saved = currentKeys_;
    currentKeys_ = keys;
    LResult result = 0;
    const WindowEvent event = decodeEvent(message, wParam, lParam, keys);
    // A dialog procedure takes precedence over a window procedure; a record with neither gives 0.
    if (r->dialogProcedure)
        result = r->dialogProcedure(r, event);
    else if (r->procedure)
        result = r->procedure(r, event);
    currentKeys_ = saved;
    return result;
}

// Queued messages go before queued calls, so a call runs only when no message is waiting.
bool Platform::takeQueued(Message& message) {
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!queue_.empty()) {
            message = queue_.front();
            queue_.pop_front();
            return true;
        }
        if (calls_.empty()) return false;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    // Runs with the mutex released, because the call may itself post messages or queue further
    // calls. The blank message afterwards has no window, so dispatchMessage ignores it while the
    // caller's loop still gets its turn.
    call();
    message = Message{};
    return true;
}

// Leaves paintPending set: beginPaint or defWindowProc clears it. A procedure that calls neither
// is offered WM_PAINT again. Among several waiting windows, the one created first is served first.
bool Platform::takePaint(Message& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& r : records_) {
        if (!r->destroyed && r->visible && r->paintPending) {
            message = Message{};
            message.window = r.get();
            message.message = WM_PAINT;
            return true;
        }
    }
    return false;
}

// The order matters: messages and calls are drained before the quit flag is tested, so what was
// posted before postQuitMessage is still handled, and a paint comes only when nothing else is
// left. The quit flag stays set until reset(). If waitForMessages gives up, WM_QUIT carries 0 and
// not the stored exit code.
bool Platform::getMessage(Message& message) {
    for (;;) {
        if (takeQueued(message)) return true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (quit_) {
                message = Message{};
                message.message = WM_QUIT;
                message.wParam = static_cast<WParam>(exitCode_);
                return false;
            }
        }
        if (syntheticPaint(message)) return true;
        if (!waitForMessages()) {
            message = Message{};
            message.message = WM_QUIT;
            return false;
        }
    }
}

// Tries the entries in table order and stops at the first match, so order decides between two that
// fit the same key. The command is delivered before this returns, not queued.
bool Platform::translateAccelerator(WindowHandle window, const AcceleratorTable* table,
                                    const Message& message) {
    if (!table || !record(window)) return false;
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    for (int i = 0; i < table->count; ++i) {
        const AcceleratorEntry& e = table->entries[i];
        bool alt = (message.keys & KEYS_ALT) != 0;
        // Alt has to agree both ways: an entry without FALT does not fire while Alt is held.
        if (((e.flags & FALT) != 0) != alt) continue;
        bool match;
        if (e.flags & FVIRTKEY) {
            bool shift = (message.keys & KEYS_SHIFT) != 0;
            bool control = (message.keys & KEYS_CONTROL) != 0;
            // Shift and Ctrl must match exactly too: an entry with FVIRTKEY and FCONTROL fires for
            // Ctrl+key but not for Ctrl+Shift+key.
            match = message.wParam == e.key && ((e.flags & FSHIFT) != 0) == shift &&
                    ((e.flags & FCONTROL) != 0) == control;
        } else {
            // A character entry matches what the key types, whatever Shift it took.
            match = message.character == e.key;
        }
        if (match) {
            // The 1 marks the command as coming from an accelerator; trackPopupMenu passes 0 for a
            // menu choice.
            deliver(record(window), WM_COMMAND, makeWParam(e.command, 1), 0, message.keys);
            return true;
        }
    }
    return false;
}

// The key-down itself is left for the caller to dispatch; the character message comes out at the
// next getMessage. No wake() is needed, as getMessage looks at the queue before it waits.
bool Platform::translateMessage(const Message& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    if (message.character < 0) return false;
    uint32_t charMessage = message.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    std::lock_guard<std::mutex> lock(mutex_);
    // Ahead of later input, as the character belongs to this key.
    Message m = message;
    m.message = charMessage;
    m.wParam = static_cast<WParam>(message.character);
    m.character = -1;
    queue_.push_front(m);
    return true;
}

LResult Platform::dispatchMessage(const Message& message) {
    WindowRecord* r = record(message.window);
    if (!r) return 0;
    return deliver(r, message.message, message.wParam, message.lParam, message.keys);
}

// Calls the procedure directly, ahead of anything queued, and passes on the current key state so
// that a nested handler sees the same keys as its sender.
LResult Platform::sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return deliver(record(window), message, wParam, lParam, currentKeys_);
}

bool Platform::postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                           uint8_t keys) {
    Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.keys = keys;
    return post(m);
}

bool Platform::post(const Message& message) {
    // Done before the lock is taken, because record() locks the same mutex. A message without a
    // window is accepted, but deliver() will drop it.
    if (message.window && !record(message.window)) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(message);
    }
    // Called after the lock is released, so the thread it wakes can take the mutex at once.
    wake();
    return true;
}

// Sets a flag instead of queueing WM_QUIT, which is how getMessage can hold the quit back until
// the queues are empty. A second call replaces the exit code.
void Platform::postQuitMessage(int exitCode) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        exitCode_ = exitCode;
    }
    wake();
}

void Platform::runOnUiThread(std::function<void()> f) {
    // An empty function is dropped here because calling one from the loop would throw
    // std::bad_function_call.
    if (!f) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(f));
    }
    wake();
}

void Platform::runQueuedCalls() {
    // Only those queued by now: input that keeps coming cannot hold the caller here.
    decltype(calls_) calls;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping empties the shared queue in one step and lets the calls run unlocked. One that
        // queues another leaves it for the next round, and queued messages are not touched.
        calls.swap(calls_);
    }
    for (std::function<void()>& call : calls)
        call();
}

MenuHandle Platform::loadMenu(int resourceId) const {
    int count = 0;
    const MenuTemplateEntry* entries = Resources::menu(resourceId, count);
    return Menu::fromTemplate(entries, count).release();
}

MenuHandle Platform::getMenu(WindowHandle window) const {
    WindowRecord* r = record(window);
    return r ? r->menuBar.get() : nullptr;
}

MenuHandle Platform::getSubMenu(MenuHandle menu, int position) const {
    return menu ? menu->subMenu(position) : nullptr;
}

int Platform::getMenuItemCount(MenuHandle menu) const {
    return menu ? menu->count() : -1;
}

uint32_t Platform::getMenuItemId(MenuHandle menu, int position) const {
    return menu ? menu->itemId(position) : MENU_ITEM_NOT_FOUND;
}

bool Platform::removeMenu(MenuHandle menu, uint32_t item, uint32_t flags) {
    if (!menu || !menu->remove(item, flags)) return false;
    // The owner is null when the menu is not a window's bar, for instance a submenu, so every
    // menuChanged implementation has to accept null.
    menuChanged(recordForMenu(menu));
    return true;
}

bool Platform::appendMenu(MenuHandle menu, uint32_t flags, uint32_t id, const char* text) {
    if (!menu || !menu->append(flags, id, text)) return false;
    menuChanged(recordForMenu(menu));
    return true;
}

// Sends no menuChanged, unlike the calls that add, remove or replace items.
uint32_t Platform::checkMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
    return menu ? menu->check(item, flags) : MENU_ITEM_NOT_FOUND;
}

uint32_t Platform::enableMenuItem(MenuHandle menu, uint32_t item, uint32_t flags) {
    if (!menu) return MENU_ITEM_NOT_FOUND;
    uint32_t previous = menu->enable(item, flags);
    // Top-level items show their state in the bar itself.
    if (previous != MENU_ITEM_NOT_FOUND && (flags & MF_BYPOSITION))
        menuChanged(recordForMenu(menu));
    return previous;
}

bool Platform::modifyMenu(MenuHandle menu, uint32_t item, uint32_t flags, uint32_t newId,
                          const char* text) {
    if (!menu || !menu->modify(item, flags, newId, text)) return false;
    menuChanged(recordForMenu(menu));
    return true;
}

// A bar is owned by its record's unique_ptr, so deleting it here would free it twice. Just the bar
// itself is recognised, not a submenu inside it: pass what loadMenu returned.
bool Platform::destroyMenu(MenuHandle menu) {
    if (!menu || recordForMenu(menu)) return false; // a window's bar goes with its window
    delete menu;
    return true;
}

bool Platform::drawMenuBar(WindowHandle window) {
    WindowRecord* r = record(window);
    if (!r) return false;
    menuChanged(r);
    return true;
}

bool Platform::trackPopupMenu(MenuHandle menu, uint32_t, int x, int y, WindowHandle owner) {
    WindowRecord* r = record(owner);
    if (!menu || !r || modalEnded_) return false;
    uint32_t chosen = 0;
    // Id 0 counts as no choice, so an item with that id cannot be picked through this call.
    if (!trackPopupNative(*menu, x, y, *r, chosen) || chosen == 0) return false;
    // Posted, not sent, so the command is handled after the menu has closed and this call has
    // returned. postMessage looks the owner up again in case it was destroyed while the menu was
    // open.
    postMessage(owner, WM_COMMAND, makeWParam(static_cast<uint16_t>(chosen), 0), 0);
    return true;
}

// Needs both a known template and a procedure, otherwise null, which dialogBox reports as -1. The
// record is listed before the dialog runs, so its procedure can pass the handle to endDialog and
// other calls.
WindowRecord* Platform::newDialogRecord(int resourceId, const DialogProcedure& procedure) {
    const DialogTemplate* t = Resources::dialog(resourceId);
    if (!t || !procedure) return nullptr;
    std::unique_ptr<WindowRecord> owned = newRecord();
    WindowRecord* r = owned.get();
    r->title = t->caption;
    r->style = t->style;
    r->dialogProcedure = procedure;
    r->resourceId = resourceId;
    r->background = true;
    r->scrollMax = 100;
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(owned));
    return r;
}

// After endModalLoops the answer is IDCANCEL without a record being made, which callers can tell
// from the -1 of a failed creation. The owner may be null or already gone, and runDialog then gets
// null.
std::intptr_t Platform::dialogBox(int resourceId, WindowHandle owner,
                                  const DialogProcedure& procedure, LParam param) {
    if (modalEnded_) return IDCANCEL;
    WindowRecord* dialog = newDialogRecord(resourceId, procedure);
    if (!dialog) return -1;
    std::intptr_t result = runDialog(*dialog, record(owner), param);
    dialog->visible = false;
    // The record stays listed but dead, so a late endDialog or post with this handle is refused.
    dialog->destroyed = true;
    return result;
}

// Only notes the result and tells the implementation; the record lives on until runDialog returns
// to dialogBox. An ordinary window is refused.
bool Platform::endDialog(WindowHandle dialog, std::intptr_t result) {
    WindowRecord* r = record(dialog);
    if (!r || !r->dialogProcedure) return false;
    r->dialogEnded = true;
    r->dialogResult = result;
    dialogEnded(*r);
    return true;
}

DialogProcedure Platform::buttonDialogProc() {
    // Captures the platform, so the procedure must not outlive it. Any command closes the dialog,
    // and its id becomes the return value of dialogBox.
    return [this](WindowHandle dialog, const WindowEvent& event) -> std::intptr_t {
        if (std::holds_alternative<InitDialogEvent>(event)) return 1;
        if (const auto* command = std::get_if<CommandEvent>(&event)) {
            endDialog(dialog, command->id);
            return 1;
        }
        return 0;
    };
}

bool Platform::getFileName(const FileDialogRequest& request, std::string& path) {
    return !modalEnded_ && fileDialog(request, path);
}

int Platform::messageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type,
                         const std::string& detail) {
    if (modalEnded_)
        return (type & MB_YESNO) != 0 ? IDNO : (type & MB_OKCANCEL) != 0 ? IDCANCEL : IDOK;
    return messageBoxNative(record(owner), text ? text : "", caption ? caption : "", type, detail);
}

bool Platform::endModalLoops() {
    // Set before the running loops are ended, so that code unwinding from one dialog cannot open
    // the next. It stays set until reset().
    modalEnded_ = true;
    return endModalNative();
}

bool Platform::openFolder(const std::string& folder) {
    return openFolderNative(folder);
}
