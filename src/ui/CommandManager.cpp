#include "ui/CommandManager.h"

#include "core/Log.h"
#include "render/Transport.h"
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

CommandManager::CommandManager(const AppState& app, FileStateManager& fileState, MainWindow& window,
                               MenuManager& menus, Transport& transport, ViewManager& view)
    : fileStateManager_(fileState), mainWindow_(window), menuManager_(menus), transport_(transport),
      viewManager_(view), viewPage(app), editPage(app), runPage(app), filePage(fileState) {}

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

void CommandManager::command(int type, int value) {
    switch (type) {
    case commandTypeMidiKeyboard:
        if (isBlackKey(value)) {
            currentClass = value;
            mainWindow_.invalidateKeyboard();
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
            transport_.seek(Transport::Seek::PreviousNote);
            break;
        case keyD:
            transport_.seek(Transport::Seek::NextNote);
            break;
        case keyE:
            transport_.seek(Transport::Seek::PageForward);
            break;
        case keyF:
            transport_.seek(Transport::Seek::Start);
            break;
        case keyG:
        case keyA:
            transport_.seek(Transport::Seek::End);
            break;
        case keyB:
            transport_.seek(Transport::Seek::PageBack);
            break;
        default:
            dprintf("CommandManager::midiKeyboardCommand(cmdClassGoto, %d)", key);
            return;
        }
        mainWindow_.invalidateAll();
        break;
    case cmdClassView:
        switch (key) {
        case keyB:
            viewManager_.setShowMidiKeyboardMenu(!viewManager_.showMidiKeyboardMenu());
            menuManager_.updateChecks();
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
            transport_.play();
        else
            dprintf("CommandManager::midiKeyboardCommand(cmdClassRun, %d)", key);
        break;
    case cmdClassFile:
        switch (key) {
        case keyD:
            fileStateManager_.closeFile();
            break;
        case keyF:
            fileStateManager_.exitProgram();
            break;
        case keyA:
            fileStateManager_.openFile();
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

void CommandManager::transportChanged() {
    menuManager_.updateChecks();
    mainWindow_.invalidateAll();
}

bool CommandManager::saveIfNeeded() {
    if (!fileStateManager_.needsSave()) return false;
    if (fileStateManager_.canSave()) return fileStateManager_.saveFile();
    if (fileStateManager_.hasSong()) return fileStateManager_.saveFileAs();
    return false;
}

void CommandManager::asciiKeyboardCommand(int code) {
    switch (code) {
    case 15: // Ctrl+O
        fileStateManager_.openFile();
        break;
    case 19: // Ctrl+S
        saveIfNeeded();
        break;
    case 23: // Ctrl+W
        fileStateManager_.closeFile();
        break;
    case 25: // Ctrl+Y
        dprintf("CommandManager::asciiKeyboardCommand(Redo)");
        break;
    case 26: // Ctrl+Z
        dprintf("CommandManager::asciiKeyboardCommand(Undo)");
        break;
    case ' ':
        transport_.pauseResume();
        break;
    case 'P':
    case 'p':
        transport_.playView();
        break;
    case '[':
        transport_.setLoopStart();
        transportChanged();
        break;
    case ']':
        transport_.setLoopEnd();
        transportChanged();
        break;
    case 'L':
    case 'l':
        transport_.toggleLoop();
        transportChanged();
        break;
    case '-':
        transport_.slower();
        transportChanged();
        break;
    case '=':
        transport_.faster();
        transportChanged();
        break;
    case '0':
        transport_.normalSpeed();
        transportChanged();
        break;
    case 'T':
    case 't':
        viewManager_.setShowSongTime(!viewManager_.showSongTime());
        menuManager_.updateChecks();
        break;
    default:
        dprintf("CommandManager::asciiKeyboardCommand(%08x)", static_cast<unsigned>(code));
        break;
    }
}
