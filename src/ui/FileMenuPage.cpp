/*
 * Greys Close and Save from the file state on each update; the other labels keep the colours set
 * by the base constructor.
 */
#include "ui/FileMenuPage.h"

#include "ui/FileStateManager.h"

namespace {
const char* const labels[7] = {"", "Close", "", "Exit", "", "Load", "Save"};
} // namespace

FileMenuPage::FileMenuPage(const FileStateManager& fileState)
    : KeyboardMenuPage(10, labels), fileStateManager_(fileState) {}

void FileMenuPage::update() {
    items[5 + 1].color = fileStateManager_.hasSong() ? black : grey;
    items[5 + 6].color = fileStateManager_.canSave() ? black : grey;
}
