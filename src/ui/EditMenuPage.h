#pragma once

#include "ui/KeyboardMenuPage.h"

// The "Edit" page (F#): editing commands, hidden in the Player and greyed in the Editor.
class EditMenuPage : public KeyboardMenuPage {
public:
    EditMenuPage();
    void update() override;
};
