#include "ui/EditMenuPage.h"

#include "core/AppState.h"

namespace {
const char* const labels[7] = {"Add Note", "Del Note", "", "Add Time", "Del Time", "", ""};
} // namespace

EditMenuPage::EditMenuPage() : KeyboardMenuPage(6, labels) {}

void EditMenuPage::update() {
    bool editor = appState.getMode() == 2;
    items[2].color = editor ? red : grey;
    for (int i = 0; i < 7; ++i)
        items[5 + i].color = editor ? grey : white;
}
