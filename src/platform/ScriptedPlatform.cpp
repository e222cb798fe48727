/*
 * Plays the part of the window system in memory, so that a program can be driven and observed
 * without a real screen. Answers for dialogs, file dialogs, message boxes and popup menus are
 * queued beforehand and used up oldest first, so they must be in place before the program asks.
 * What the program showed is recorded for later reading. Moving, sizing and showing a window
 * update its record first and then deliver the message to its procedure, while key presses wait in
 * the queue until pump takes them out.
 */
#include "platform/ScriptedPlatform.h"

#include "platform/ScriptedPartsPanel.h"

#include "resources/Resources.h"

ScriptedPlatform::ScriptedPlatform() = default;
ScriptedPlatform::~ScriptedPlatform() = default;

void ScriptedPlatform::reset() {
    Platform::reset();
    dialogScripts_.clear();
    fileAnswers_.clear();
    popupAnswers_.clear();
    dialogs_.clear();
    fileDialogs_.clear();
    messageBoxes_.clear();
    openedFolders_.clear();
    messageBoxAnswers_.clear();
    popups_.clear();
    // Restarts the cascade, so default window positions do not depend on what ran before.
    windowsMade_ = 0;
}

ScriptedPlatform::Scripted* ScriptedPlatform::scripted(WindowHandle window) const {
    // The cast holds because newRecord makes every record a Scripted. Callers check for null
    // before using the result.
    return static_cast<Scripted*>(record(window));
}

std::unique_ptr<WindowRecord> ScriptedPlatform::newRecord() {
    return std::make_unique<Scripted>();
}

bool ScriptedPlatform::createNative(WindowRecord& record, const WindowCreation& creation) {
    auto& s = static_cast<Scripted&>(record);
    if (creation.x == CW_USEDEFAULT || creation.width == CW_USEDEFAULT) {
        // Cascaded like a window manager places new windows.
        int offset = 40 * (windowsMade_ % 8);
        s.normal = {100 + offset, 80 + offset, 100 + offset + 640, 80 + offset + 480};
    } else {
        s.normal = {creation.x, creation.y, creation.x + creation.width,
                    creation.y + creation.height};
    }
    ++windowsMade_;
    s.current = s.normal;
    // The history begins with the title the window was created with; titleChanged adds the later
    // ones.
    s.titles.push_back(s.title);
    return true;
}

void ScriptedPlatform::showNative(WindowRecord& record, int command) {
    auto& s = static_cast<Scripted&>(record);
    s.lastShowCommand = command;
    if (command == SW_HIDE) {
        s.visible = false;
        return;
    }
    // Visibility is set before the state changes, so a procedure handling WM_SIZE already finds
    // its window visible. Commands not listed below, such as SW_SHOW, keep the current state.
    bool wasVisible = s.visible;
    s.visible = true;
    if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE)
        setShowState(&s, SW_SHOWMINIMIZED);
    else if (command == SW_SHOWMAXIMIZED)
        setShowState(&s, SW_SHOWMAXIMIZED);
    else if (command == SW_RESTORE || command == SW_SHOWNORMAL)
        setShowState(&s, SW_SHOWNORMAL);
    // Only a window that was hidden needs a paint requested here.
    if (!wasVisible) invalidateRect(&s, nullptr, false);
}

void ScriptedPlatform::titleChanged(WindowRecord& record) {
    static_cast<Scripted&>(record).titles.push_back(record.title);
}

bool ScriptedPlatform::clientRectNative(const WindowRecord& record, Rect& rect) const {
    // The scripted window has no frame: its client area is as large as the window itself, and
    // empty while minimized.
    const auto& s = static_cast<const Scripted&>(record);
    if (s.showState == SW_SHOWMINIMIZED)
        rect = {};
    else
        rect = {0, 0, s.current.width(), s.current.height()};
    return true;
}

bool ScriptedPlatform::placementNative(const WindowRecord& record,
                                       WindowPlacement& placement) const {
    placement.showCommand = record.showState;
    placement.normal = record.normal;
    return true;
}

bool ScriptedPlatform::moveNative(WindowRecord& record, int x, int y, int width, int height) {
    auto& s = static_cast<Scripted&>(record);
    // Compared before current is overwritten. A minimized window has a current size of zero, so
    // moving it to a real size also sends WM_SIZE.
    bool sized = width != s.current.width() || height != s.current.height();
    s.normal = {x, y, x + width, y + height};
    s.showState = SW_SHOWNORMAL;
    s.current = s.normal;
    deliver(&s, WM_MOVE, 0, makeLParam(x, y), 0);
    if (sized) deliver(&s, WM_SIZE, 0, makeLParam(width, height), 0);
    return true;
}

bool ScriptedPlatform::clientOriginNative(const WindowRecord& record, Point& origin) const {
    const auto& s = static_cast<const Scripted&>(record);
    origin = {s.current.left, s.current.top};
    return true;
}

void ScriptedPlatform::updateNative(WindowRecord& record) {
    // Hidden windows keep their pending paint until they are shown and updated.
    if (!record.visible || !record.paintPending) return;
    auto& s = static_cast<Scripted&>(record);
    ++s.paints;
    deliver(&s, WM_PAINT, 0, 0, 0);
    // Ends the request even if the procedure did not handle the paint.
    s.paintPending = false;
}

PaintContext* ScriptedPlatform::beginPaintNative(WindowRecord& record) {
    auto& s = static_cast<Scripted&>(record);
    Rect client;
    clientRectNative(s, client);
    // The record owns the context and keeps it after the paint, which is what lastPaint reads. The
    // next paint destroys it, so pointers to it must not be held across paints.
    s.paint = std::make_unique<RecordingPaintContext>(client, s.surface);
    return s.paint.get();
}

bool ScriptedPlatform::syntheticPaint(Message& message) {
    // This is the queued route to a paint; updateNative delivers directly instead. Both count it
    // in paints.
    if (!takePaint(message)) return false;
    if (Scripted* s = scripted(message.window)) {
        ++s->paints;
        // A procedure that ignores the paint must not get it forever.
        s->paintPending = false;
    }
    return true;
}

bool ScriptedPlatform::trackPopupNative(Menu& menu, int x, int y, WindowRecord&, uint32_t& chosen) {
    ShownPopup shown{menu.texts(), {}, x, y, 0};
    for (int i = 0; i < menu.count(); ++i)
        shown.enabled.push_back(menu.item(i)->enabled());
    chosen = 0;
    if (!popupAnswers_.empty()) {
        uint32_t id = popupAnswers_.front();
        // The answer is used up even when it names a missing or greyed item; such an answer, like
        // id 0, counts as dismissing the menu.
        popupAnswers_.pop_front();
        const Menu::Item* item = id ? menu.findItem(id) : nullptr;
        if (item && item->enabled()) chosen = id; // a greyed item cannot be chosen
    }
    shown.chosen = chosen;
    popups_.push_back(std::move(shown));
    return true;
}

std::intptr_t ScriptedPlatform::runDialog(WindowRecord& dialog, WindowRecord* owner, LParam param) {
    // Takes the first script that fits, where resourceId 0 fits any dialog; scripts for other
    // dialogs stay queued.
    DialogScript script;
    bool found = false;
    for (auto it = dialogScripts_.begin(); it != dialogScripts_.end(); ++it) {
        if (it->resourceId == 0 || it->resourceId == dialog.resourceId) {
            // The script is moved out and erased before any message is delivered, because a
            // procedure may open another dialog that searches the same list.
            script = std::move(*it);
            dialogScripts_.erase(it);
            found = true;
            break;
        }
    }
    auto& s = static_cast<Scripted&>(dialog);
    s.visible = true;
    if (const DialogTemplate* t = Resources::dialog(dialog.resourceId)) {
        // Dialog units of an 8-point dialog font at 96 dpi.
        s.normal = {200, 150, 200 + t->width * 3 / 2, 150 + t->height * 13 / 8};
    }
    s.current = s.normal;
    deliver(&s, WM_INITDIALOG, 0, param, 0);
    // The procedure may end the dialog while initializing, and then nothing is painted.
    if (!s.dialogEnded) {
        s.paintPending = true;
        updateNative(s);
    }
    if (found) {
        for (const Message& m : script.messages) {
            if (s.dialogEnded) break;
            deliver(&s, m.message, m.wParam, m.lParam, m.keys);
            if (!s.dialogEnded) updateNative(s);
        }
    }
    // A dialog still open after its script, or without one, is cancelled so that the call returns.
    if (!s.dialogEnded) deliver(&s, WM_COMMAND, makeWParam(IDCANCEL, 0), 0, 0);
    // The procedure's own result wins. The script's result counts only if even the cancel did not
    // end the dialog.
    std::intptr_t result = s.dialogEnded ? s.dialogResult : (found ? script.result : IDCANCEL);
    // Recorded at the end, so a nested dialog is listed before the one that opened it.
    dialogs_.push_back({dialog.resourceId, s.title, result, owner});
    return result;
}

bool ScriptedPlatform::fileDialog(const FileDialogRequest& request, std::string& path) {
    fileDialogs_.push_back(request);
    if (fileAnswers_.empty()) return false;
    std::optional<std::string> answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    // An empty optional means the user cancelled, as does an empty queue; path is left untouched
    // in both cases.
    if (!answer) return false;
    path = *answer;
    return true;
}

int ScriptedPlatform::messageBoxNative(WindowRecord* owner, const std::string& text,
                                       const std::string& caption, uint32_t type,
                                       const std::string& detail) {
    // The owner's title is copied now, so later title changes do not alter the entry.
    messageBoxes_.push_back({text, caption, type, owner, detail, owner ? owner->title : ""});
    // Without a queued answer the result is IDOK, whichever buttons type asks for.
    if (messageBoxAnswers_.empty()) return IDOK;
    const int answer = messageBoxAnswers_.front();
    messageBoxAnswers_.pop_front();
    return answer;
}

void ScriptedPlatform::answerDialog(std::intptr_t buttonId, int resourceId) {
    DialogScript script;
    script.resourceId = resourceId;
    Message press;
    press.message = WM_COMMAND;
    press.wParam = makeWParam(static_cast<uint16_t>(buttonId), 0); // BN_CLICKED
    script.messages.push_back(press);
    // A fallback for a procedure that ends the dialog neither on this button nor on the cancel
    // that follows.
    script.result = buttonId;
    dialogScripts_.push_back(std::move(script));
}

void ScriptedPlatform::scriptDialog(DialogScript script) {
    dialogScripts_.push_back(std::move(script));
}

void ScriptedPlatform::answerFileDialog(std::optional<std::string> path) {
    fileAnswers_.push_back(std::move(path));
}

void ScriptedPlatform::answerMessageBox(int buttonId) {
    messageBoxAnswers_.push_back(buttonId);
}

void ScriptedPlatform::answerPopupMenu(uint32_t id) {
    popupAnswers_.push_back(id);
}

std::vector<std::string> ScriptedPlatform::titleHistory(WindowHandle window) const {
    Scripted* s = scripted(window);
    return s ? s->titles : std::vector<std::string>();
}

int ScriptedPlatform::invalidations(WindowHandle window) const {
    Scripted* s = scripted(window);
    return s ? s->invalidateCalls.load() : 0;
}

int ScriptedPlatform::paints(WindowHandle window) const {
    Scripted* s = scripted(window);
    return s ? s->paints : 0;
}

bool ScriptedPlatform::paintPending(WindowHandle window) const {
    Scripted* s = scripted(window);
    return s && s->paintPending;
}

int ScriptedPlatform::scrollMinimum(WindowHandle window) const {
    Scripted* s = scripted(window);
    return s ? s->scrollMin : 0;
}

int ScriptedPlatform::scrollMaximum(WindowHandle window) const {
    Scripted* s = scripted(window);
    return s ? s->scrollMax : 0;
}

std::pair<int, int> ScriptedPlatform::scrollMark(WindowHandle window) const {
    Scripted* s = scripted(window);
    return s ? std::pair{s->scrollMarkFrom, s->scrollMarkTo} : std::pair{0, 0};
}

int ScriptedPlatform::showCommand(WindowHandle window) const {
    Scripted* s = scripted(window);
    // -1 stands for an unknown window, as 0 is SW_HIDE.
    return s ? s->lastShowCommand : -1;
}

const RecordingPaintContext* ScriptedPlatform::lastPaint(WindowHandle window) const {
    Scripted* s = scripted(window);
    return s ? s->paint.get() : nullptr;
}

void ScriptedPlatform::resize(WindowHandle window, int width, int height) {
    Scripted* s = scripted(window);
    if (!s) return;
    // Sizing keeps the top left corner and takes the window out of the minimized or maximized
    // state. Unlike moveNative, it sends WM_SIZE even if the size is unchanged.
    s->showState = SW_SHOWNORMAL;
    s->normal.right = s->normal.left + width;
    s->normal.bottom = s->normal.top + height;
    s->current = s->normal;
    deliver(s, WM_SIZE, 0, makeLParam(width, height), 0);
}

void ScriptedPlatform::move(WindowHandle window, int x, int y) {
    Scripted* s = scripted(window);
    if (!s) return;
    int w = s->normal.width();
    int h = s->normal.height();
    s->showState = SW_SHOWNORMAL;
    s->normal = {x, y, x + w, y + h};
    s->current = s->normal;
    deliver(s, WM_MOVE, 0, makeLParam(x, y), 0);
}

void ScriptedPlatform::setShowState(WindowHandle window, int showCommand) {
    Scripted* s = scripted(window);
    if (!s) return;
    // normal is never changed here, so restoring brings back the rectangle from before minimizing
    // or maximizing.
    Rect before = s->current;
    int state = showCommand;
    if (state == SW_SHOWMINIMIZED)
        s->current = {s->normal.left, s->normal.top, s->normal.left, s->normal.top};
    else if (state == SW_SHOWMAXIMIZED)
        s->current = {0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
    else {
        state = SW_SHOWNORMAL;
        s->current = s->normal;
    }
    // Repeating the same state sends no second WM_SIZE.
    if (s->showState == state && before == s->current) return;
    s->showState = state;
    // wParam tells the procedure the kind of change: 1 minimized, 2 maximized, 0 restored.
    // Minimizing therefore sends 1 with a size of 0 by 0.
    deliver(s, WM_SIZE,
            static_cast<WParam>(state == SW_SHOWMINIMIZED   ? 1
                                : state == SW_SHOWMAXIMIZED ? 2
                                                            : 0),
            makeLParam(s->current.width(), s->current.height()), 0);
}

void ScriptedPlatform::pressKey(WindowHandle window, int virtualKey, uint8_t keys, int character,
                                uint16_t repeat) {
    bool alt = (keys & KEYS_ALT) != 0;
    Message m;
    m.window = window;
    m.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.wParam = static_cast<WParam>(virtualKey);
    // A repeat above 1 is passed on as a key that was already down.
    m.lParam = makeKeyLParam(repeat, 0, false, alt, repeat > 1, false);
    m.keys = keys;
    m.character = character;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(m);
}

int ScriptedPlatform::pump(const AcceleratorTable* accelerators) {
    int count = 0;
    Message m;
    // Bounded, so a procedure that keeps posting cannot hang a test.
    while (count < 100000 && getMessage(m)) {
        ++count;
        // A key taken as an accelerator is counted but not dispatched as a key as well.
        if (accelerators && translateAccelerator(m.window, accelerators, m)) continue;
        translateMessage(m);
        dispatchMessage(m);
    }
    // Locked only after the loop, since a procedure may call pressKey, which takes the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = false; // a test may pump again after the program asked to quit
    return count;
}

void ScriptedPlatform::setGlSurface(WindowHandle window, GlSurface* surface) {
    // Seen from the next beginPaintNative on, because a context keeps the surface it was made
    // with.
    if (Scripted* s = scripted(window)) s->surface = surface;
}

bool ScriptedPlatform::openFolderNative(const std::string& folder) {
    openedFolders_.push_back(folder);
    return true;
}

std::unique_ptr<PartsPanel> ScriptedPlatform::createPartsPanel(WindowHandle owner) {
    if (!isWindow(owner)) return nullptr;
    return std::make_unique<ScriptedPartsPanel>();
}
