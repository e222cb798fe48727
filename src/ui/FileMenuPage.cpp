#include "ui/FileMenuPage.h"

#include "ui/FileStateManager.h"

namespace {
const char* const labels[7] = {"", "Close", "", "Exit", "", "Load", "Save"};
} // namespace

FileMenuPage::FileMenuPage() : KeyboardMenuPage(10, labels) {}

void FileMenuPage::update() {
    items[5 + 1].color = fileStateManager.hasSong() ? black : grey;
    items[5 + 6].color = fileStateManager.canSave() ? black : grey;
}
