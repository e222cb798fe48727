#pragma once

#include "ui/KeyboardMenuPage.h"

// The "File" page (A#): open, close, save and exit; Close and Save greyed when they have nothing to
// do.
class FileMenuPage : public KeyboardMenuPage {
public:
    FileMenuPage();
    void update() override;
};
