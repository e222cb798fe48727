#include "ui/ViewMenuPage.h"

#include "core/AppState.h"

namespace {
const char* const labels[7] = {
    "", "Time Divide", "Note Starts", "Full Screen", "Grand Staff", "Local Dynmc", "Keybd Menu"};
} // namespace

ViewMenuPage::ViewMenuPage(const AppState& app) : KeyboardMenuPage(3, labels), appState_(app) {
    for (int i : {1, 3, 4, 5})
        items[5 + i].color = grey;
}

void ViewMenuPage::update() {
    // "Note Starts" is an Editor feature: white on the white key, so hidden, in the Player.
    items[5 + 2].color = appState_.getMode() == 2 ? black : white;
}
