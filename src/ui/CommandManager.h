#pragma once

#include "ui/EditMenuPage.h"
#include "ui/FileMenuPage.h"
#include "ui/GotoMenuPage.h"
#include "ui/RunMenuPage.h"
#include "ui/ViewMenuPage.h"

#include <optional>

class AppState;
class Clock;
class FileStateManager;
class MainWindow;
class MenuManager;
class Transport;
class ViewManager;

// Turns key presses into program commands: characters typed on the computer keyboard,
// and the keys of a MIDI keyboard used as a menu of five pages (the black keys choose the
// page, the white keys run its commands; only the pitch class matters). The keyboard
// strip of the main window draws the current page and sends its clicks here as MIDI
// keys. MIDI input reaches the UI thread before it comes here, so everything runs there.
class CommandManager {
public:
    enum CommandType {
        commandTypeMidiKeyboard = 0,  // a note-on; the value is its pitch class
        commandTypeAsciiKeyboard = 1, // a typed character; the value is its code
        commandTypeMouse = 2,         // not implemented
    };
    // The pages, numbered by the pitch class of the black key that selects them.
    enum CommandClass {
        cmdClassGoto = 1,
        cmdClassView = 3,
        cmdClassEdit = 6,
        cmdClassRun = 8,
        cmdClassFile = 10,
    };

    CommandManager(const AppState& app, FileStateManager& fileState, MainWindow& window,
                   MenuManager& menus, Transport& transport, ViewManager& view, const Clock& clock);

    void command(int type, int value);
    // key is a white key's pitch class.
    void midiKeyboardCommand(int cmdClass, int key);
    // A key of the computer keyboard: a note waiting for its second press is cancelled
    // (true when one was), so no later note confirms it.
    bool cancelConfirmation();
    void asciiKeyboardCommand(int code);
    // Saves a song that needs it: an edited .kivx under its name, anything else loaded
    // through Save As. False when nothing was saved.
    bool saveIfNeeded();
    // After a loop or speed command: the Loop item and the picture's label follow.
    void transportChanged();

    int getCurrentClass() const { return currentClass; }
    // The page of a class, or null (logged) for any other number.
    KeyboardMenuPage* page(int cmdClass);

    void reset() {
        currentClass = cmdClassFile;
        awaiting.reset();
    }

    // How long a note that asks for confirmation waits for its second press.
    static constexpr double confirmSeconds = 2.0;

private:
    // A note that ends the program or closes the song, played once, waiting for its second.
    struct Awaiting {
        int cmdClass;
        int key;
        double since; // program clock, seconds
    };
    bool asksFirst(int cmdClass, int key) const;
    // The key of a MIDI keyboard command while a confirmation waits: true when it was used.
    bool answerConfirmation(int key);
    void refuse(const char* command, const char* reason);

    FileStateManager& fileStateManager_;
    MainWindow& mainWindow_;
    MenuManager& menuManager_;
    Transport& transport_;
    ViewManager& viewManager_;
    const Clock& clock_;
    int currentClass = cmdClassFile;
    std::optional<Awaiting> awaiting;
    GotoMenuPage gotoPage;
    ViewMenuPage viewPage;
    EditMenuPage editPage;
    RunMenuPage runPage;
    FileMenuPage filePage;
};
