#pragma once

#include "ui/KeyboardMenuPage.h"

// The "Show" page (D#): display switches, most of them not available here.
class ViewMenuPage : public KeyboardMenuPage {
public:
    ViewMenuPage();
    void update() override;
};
