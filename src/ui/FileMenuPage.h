#pragma once

#include "ui/KeyboardMenuPage.h"

class FileStateManager;

// The "File" page (A#): open, close, save and exit; Close and Save greyed when they have nothing to
// do.
class FileMenuPage : public KeyboardMenuPage {
public:
    explicit FileMenuPage(const FileStateManager& fileState);
    void update() override;

private:
    const FileStateManager& fileStateManager_;
};
