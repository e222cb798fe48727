/*
 * Recolours the Edit page from the application mode: mode 2 gives a red page label and grey
 * commands, any other mode a grey label and white commands.
 */
#include "ui/EditMenuPage.h"

#include "core/AppState.h"

namespace {
const char* const labels[7] = {"Add Note", "Del Note", "", "Add Time", "Del Time", "", ""};
} // namespace

EditMenuPage::EditMenuPage(const AppState& app) : KeyboardMenuPage(6, labels), appState_(app) {}

void EditMenuPage::update() {
    bool editor = appState_.getMode() == 2;
    items[2].color = editor ? red : grey;
    for (int i = 0; i < 7; ++i)
        items[5 + i].color = editor ? grey : white;
}
