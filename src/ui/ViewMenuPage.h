#pragma once

#include "ui/KeyboardMenuPage.h"

class AppState;

// The "Show" page (D#): display switches, most of them not available here.
class ViewMenuPage : public KeyboardMenuPage {
public:
    explicit ViewMenuPage(const AppState& app);
    void update() override;

private:
    const AppState& appState_;
};
