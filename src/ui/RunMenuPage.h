#pragma once

#include "ui/KeyboardMenuPage.h"

class AppState;

// The "Play" page (G#): only "Play" is available; the rest is hidden in the Player and greyed in
// the Editor.
class RunMenuPage : public KeyboardMenuPage {
public:
    explicit RunMenuPage(const AppState& app);
    void update() override;

private:
    const AppState& appState_;
};
