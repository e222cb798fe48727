/*
 * Dispatches MIDI pitch classes and typed characters to the transport, the view settings and the
 * file commands. A MIDI key first meets a waiting confirmation; if that does not use it up, a
 * black key changes currentClass and any other key runs a command of that page. Typed characters
 * take a separate path that neither reads nor changes currentClass or the waiting note. After a
 * command that changes something on show, the handlers here refresh the menu checks, the window or
 * both.
 */
#include "ui/CommandManager.h"

#include "core/Clock.h"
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

// What a note that asks first does, as the status bar names it.
const char* confirmedAction(int key) {
    return key == keyF ? "exit" : "close the song";
}

const char* commandLabel(int key) {
    return key == keyF ? "Exit" : "Close";
}

// These five numbers are also the CommandClass values, which is why command can store a black key
// in currentClass unchanged.
bool isBlackKey(int pitchClass) {
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 ||
           pitchClass == 10;
}

} // namespace

CommandManager::CommandManager(const AppState& app, FileStateManager& fileState, MainWindow& window,
                               MenuManager& menus, Transport& transport, ViewManager& view,
                               const Clock& clock)
    : fileStateManager_(fileState), mainWindow_(window), menuManager_(menus), transport_(transport),
      viewManager_(view), clock_(clock), viewPage(app), editPage(app), runPage(app),
      filePage(fileState) {}

// The pointer refers to a member of this object, so the caller must not delete it or keep it
// longer than the manager lives.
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
        // Comes before the black key test, so a black key played while a note waits cancels that
        // note and does not change the page.
        if (answerConfirmation(value)) break;
        if (isBlackKey(value)) {
            currentClass = value;
            mainWindow_.invalidateKeyboard();
        } else {
            // The value is not reduced modulo 12 here: a raw note number such as 60 would match no
            // command and just be logged.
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

// Exit asks in any state, Close only with a song loaded; without one, D goes straight on to the
// refusal in midiKeyboardCommand.
bool CommandManager::asksFirst(int cmdClass, int key) const {
    return cmdClass == cmdClassFile &&
           (key == keyF || (key == keyD && fileStateManager_.hasSong()));
}

// A stray note while warming up must not end the program or drop the song: those notes
// run only when the same note comes again within confirmSeconds; any other note cancels.
bool CommandManager::answerConfirmation(int key) {
    const double now = clock_.seconds();
    if (awaiting) {
        const Awaiting first = *awaiting;
        // Cleared before anything runs, so a press always settles the old wait, whether it
        // confirms, cancels or comes too late.
        awaiting.reset();
        const bool same = first.cmdClass == currentClass && first.key == key;
        // With the first press at 10.0 seconds, the same note at 11.5 runs the command, while at
        // 12.5 it asks again and the wait restarts from 12.5.
        if (same && now - first.since <= confirmSeconds) {
            mainWindow_.showStatus("");
            midiKeyboardCommand(currentClass, key);
            return true;
        }
        if (!same) {
            mainWindow_.showStatus(std::string(commandLabel(first.key)) + " cancelled");
            // The cancelling note is used up: returning true keeps command from also running it.
            return true;
        }
        // The same note too late asks again, below.
    }
    // False hands the key back to command, which then treats it as a page choice or runs it at
    // once.
    if (isBlackKey(key) || !asksFirst(currentClass, key)) return false;
    awaiting = Awaiting{currentClass, key, now};
    mainWindow_.showStatus(std::string("Press ") + commandLabel(key) + " again to " +
                           confirmedAction(key));
    return true;
}

bool CommandManager::cancelConfirmation() {
    if (!awaiting) return false;
    mainWindow_.showStatus(std::string(commandLabel(awaiting->key)) + " cancelled");
    awaiting.reset();
    return true;
}

void CommandManager::refuse(const char* command, const char* reason) {
    dprintf("CommandManager: %s refused: %s", command, reason);
    mainWindow_.showStatus(std::string(command) + ": " + reason);
}

// Runs the command without asking; the second press for Exit and Close is enforced in
// answerConfirmation, so a direct call skips it.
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
            // Returns instead of breaking, because nothing moved and no repaint is needed.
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
        // White keys without a command on this page are accepted silently; other values are
        // logged.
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
        if (key == keyG) {
            // Playing starts only from the COMMAND mode; in another mode the transport is not
            // called and the status bar gives the reason.
            if (transport_.mode() != ModeManager::COMMAND)
                refuse("Play", "not during Live Play");
            else if (transport_.play() != Transport::Outcome::Done)
                // The mode manager has logged why (an empty song).
                mainWindow_.showStatus("Play: no song is open");
        } else
            dprintf("CommandManager::midiKeyboardCommand(cmdClassRun, %d)", key);
        break;
    case cmdClassFile:
        switch (key) {
        case keyD:
            if (fileStateManager_.hasSong())
                fileStateManager_.closeFile();
            else
                refuse("Close", "no song is open");
            break;
        case keyF:
            fileStateManager_.exitProgram();
            break;
        case keyA:
            fileStateManager_.openFile();
            break;
        case keyB:
            // The result is dropped, so a song that needs no saving passes without a message.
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
    // False therefore also means that there was nothing to save, not just that a save did not
    // happen.
    if (!fileStateManager_.needsSave()) return false;
    if (fileStateManager_.canSave()) return fileStateManager_.saveFile();
    if (fileStateManager_.hasSong()) return fileStateManager_.saveFileAs();
    return false;
}

// A control character's code is its letter's place in the alphabet, so O, the 15th letter, arrives
// as 15. Letter commands accept both cases, so Shift and Caps Lock do not matter.
void CommandManager::asciiKeyboardCommand(int code) {
    switch (code) {
    case 15: // Ctrl+O
        fileStateManager_.openFile();
        break;
    case 19: // Ctrl+S
        saveIfNeeded();
        break;
    case 23: // Ctrl+W
        // Closes without the second press that the MIDI note for Close needs.
        fileStateManager_.closeFile();
        break;
    case 25: // Ctrl+Y
        dprintf("CommandManager::asciiKeyboardCommand(Redo)");
        break;
    case 26: // Ctrl+Z
        dprintf("CommandManager::asciiKeyboardCommand(Undo)");
        break;
    case 27: // Escape: as a key it cancels what waits; as a character it is nothing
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
    // Speed uses the characters '-' and '='; a typed '+' reaches the default branch and is logged
    // as 0000002b.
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
    case 'M':
    case 'm':
        // Metronome and wait-for-me refresh the menu checks alone, while the loop and speed
        // commands go through transportChanged and repaint the window as well.
        transport_.toggleMetronome();
        menuManager_.updateChecks();
        break;
    case 'W':
    case 'w':
        transport_.toggleWaitForMe();
        menuManager_.updateChecks();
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
