/*
 * Fills a page's twelve items: for cmdClass 6 the label "Edit" is red and the other four page
 * labels white. Labels are kept as pointers, so the strings must outlive the page.
 */
#include "ui/KeyboardMenuPage.h"

namespace {

constexpr int blackKeyClasses[5] = {1, 3, 6, 8, 10};
const char* const pageLabels[5] = {"Goto", "Show", "Edit", "Play", "File"};

} // namespace

KeyboardMenuPage::KeyboardMenuPage(int cmdClass, const char* const whiteLabels[7]) {
    for (int j = 0; j < 5; ++j)
        items[j] = Item{blackKeyClasses[j] == cmdClass ? red : white, pageLabels[j]};
    for (int i = 0; i < 7; ++i)
        items[5 + i] = Item{black, whiteLabels[i]};
}
