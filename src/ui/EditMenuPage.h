#pragma once

#include "ui/KeyboardMenuPage.h"

class AppState;

// The "Edit" page (F#): editing commands, hidden in the Player and greyed in the Editor.
class EditMenuPage : public KeyboardMenuPage {
public:
    explicit EditMenuPage(const AppState& app);
    void update() override;

private:
    const AppState& appState_;
};
