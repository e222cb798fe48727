/*
 * Sets the key colours of one keyboard menu page from the application's mode, afresh on each
 * update.
 */
#include "ui/RunMenuPage.h"

#include "core/AppState.h"

namespace {
constexpr int playKey = 4; // G
const char* const labels[7] = {"Dub Drop", "Dub Keep",   "Rec Drop", "Rec Keep",
                               "Play",     "Play Along", "Tapper"};
} // namespace

RunMenuPage::RunMenuPage(const AppState& app) : KeyboardMenuPage(8, labels), appState_(app) {}

void RunMenuPage::update() {
    bool editor = appState_.getMode() == 2;
    items[2].color = editor ? red : grey;
    // Key i is item 5 + i, so "Play" (4) is item 9 and stays black.
    for (int i = 0; i < 7; ++i)
        items[5 + i].color = i == playKey ? black : editor ? grey : white;
}
