#pragma once

#include "ui/KeyboardMenuPage.h"

// The "Play" page (G#): only "Play" is available; the rest is hidden in the Player and greyed in
// the Editor.
class RunMenuPage : public KeyboardMenuPage {
public:
    RunMenuPage();
    void update() override;
};
