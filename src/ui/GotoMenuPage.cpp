#include "ui/GotoMenuPage.h"

namespace {
// G has no label but jumps to the end like A.
const char* const labels[7] = {"<--- Note", "---> Note", "---> Page", "Home",
                               "",          "End",       "<--- Page"};
} // namespace

GotoMenuPage::GotoMenuPage() : KeyboardMenuPage(1, labels) {}
