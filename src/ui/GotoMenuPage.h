#pragma once

#include "ui/KeyboardMenuPage.h"

// The "Goto" page (C#): moves through the song; its colours never change.
class GotoMenuPage : public KeyboardMenuPage {
public:
    GotoMenuPage();
};
