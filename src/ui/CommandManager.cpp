#include "ui/CommandManager.h"

#include "core/Log.h"
#include "midi/ModeManager.h"
#include "render/ScopeManager.h"
#include "render/ViewManager.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"
#include "ui/MenuManager.h"

namespace {

// White keys by pitch class.
constexpr int keyC = 0;
constexpr int keyD = 2;
constexpr int keyE = 4;
constexpr int keyF = 5;
constexpr int keyG = 7;
constexpr int keyA = 9;
constexpr int keyB = 11;

bool isBlackKey(int pitchClass) {
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 ||
           pitchClass == 10;
}

} // namespace

KeyboardMenuPage* CommandManager::page(int cmdClass) {
    switch (cmdClass) {
    case cmdClassGoto:
        return &gotoPage;
    case cmdClassView:
        return &viewPage;
    case cmdClassEdit:
        return &editPage;
    case cmdClassRun:
        return &runPage;
    case cmdClassFile:
        return &filePage;
    default:
        // Logged only: a page that cannot be drawn must not end the program.
        dprintf("UNIMPLEMENTED");
        return nullptr;
    }
}

KeyboardMenuPage* pageForClass(int cmdClass) {
    return commandManager.page(cmdClass);
}

void CommandManager::command(int type, int value) {
    switch (type) {
    case commandTypeMidiKeyboard:
        if (isBlackKey(value)) {
            currentClass = value;
            mainWindow.invalidateKeyboard();
        } else {
            midiKeyboardCommand(currentClass, value);
        }
        break;
    case commandTypeAsciiKeyboard:
        asciiKeyboardCommand(value);
        break;
    case commandTypeMouse:
        // Nothing sends one; a stray one must not end the program.
        dprintf("CommandManager::command commandTypeMouse UNIMPLEMENTED");
        break;
    default:
        dprintf("CommandManager::command(type==%d)", type);
        break;
    }
}

void CommandManager::midiKeyboardCommand(int cmdClass, int key) {
    switch (cmdClass) {
    case cmdClassGoto:
        switch (key) {
        case keyC:
            scopeManager.gotoPreviousNote();
            break;
        case keyD:
            scopeManager.gotoNextNote();
            break;
        case keyE:
            scopeManager.pageForward();
            break;
        case keyF:
            scopeManager.gotoStart();
            break;
        case keyG:
        case keyA:
            scopeManager.gotoEnd();
            break;
        case keyB:
            scopeManager.pageBack();
            break;
        default:
            dprintf("CommandManager::midiKeyboardCommand(cmdClassGoto, %d)", key);
            return;
        }
        mainWindow.invalidateAll();
        break;
    case cmdClassView:
        switch (key) {
        case keyB:
            viewManager.setShowMidiKeyboardMenu(!viewManager.showMidiKeyboardMenu());
            menuManager.updateChecks();
            break;
        case keyC:
        case keyD:
        case keyE:
        case keyF:
        case keyG:
        case keyA:
            break;
        default:
            dprintf("CommandManager::midiKeyboardCommand(cmdClassView, %d)", key);
            break;
        }
        break;
    case cmdClassEdit:
        dprintf("CommandManager::midiKeyboardCommand(cmdClassEdit, %d)", key);
        break;
    case cmdClassRun:
        if (key == keyG)
            modeManager.set(ModeManager::PLAY);
        else
            dprintf("CommandManager::midiKeyboardCommand(cmdClassRun, %d)", key);
        break;
    case cmdClassFile:
        switch (key) {
        case keyD:
            fileStateManager.closeFile();
            break;
        case keyF:
            fileStateManager.exitProgram();
            break;
        case keyA:
            fileStateManager.openFile();
            break;
        case keyB:
            saveIfNeeded();
            break;
        default:
            dprintf("CommandManager::midiKeyboardCommand(cmdClassFile, %d)", key);
            break;
        }
        break;
    default:
        dprintf("CommandManager::midiKeyboardCommand(%d, %d)", cmdClass, key);
        break;
    }
}

bool CommandManager::saveIfNeeded() {
    if (!fileStateManager.needsSave()) return false;
    if (fileStateManager.canSave()) return fileStateManager.saveFile();
    if (fileStateManager.hasSong()) return fileStateManager.saveFileAs();
    return false;
}

void CommandManager::asciiKeyboardCommand(int code) {
    switch (code) {
    case 15: // Ctrl+O
        fileStateManager.openFile();
        break;
    case 19: // Ctrl+S
        saveIfNeeded();
        break;
    case 23: // Ctrl+W
        fileStateManager.closeFile();
        break;
    case 25: // Ctrl+Y
        dprintf("CommandManager::asciiKeyboardCommand(Redo)");
        break;
    case 26: // Ctrl+Z
        dprintf("CommandManager::asciiKeyboardCommand(Undo)");
        break;
    case ' ':
        switch (modeManager.get()) {
        case ModeManager::LIVEPLAY:
            modeManager.set(ModeManager::LIVEPLAYPAUSE);
            break;
        case ModeManager::LIVEPLAYPAUSE:
            modeManager.set(ModeManager::LIVEPLAY);
            break;
        default:
            modeManager.set(ModeManager::PLAY);
            break;
        }
        break;
    case 'P':
    case 'p':
        modeManager.set(ModeManager::PLAYVIEW);
        break;
    case 'T':
    case 't':
        viewManager.setShowSongTime(!viewManager.showSongTime());
        menuManager.updateChecks();
        break;
    default:
        dprintf("CommandManager::asciiKeyboardCommand(%08x)", static_cast<unsigned>(code));
        break;
    }
}
