// The on-screen MIDI keyboard menu: a strip of seven white and five black keys at the
// bottom of the client area, centred, whatever the window's width.

#include "ui/MainWindow.h"

#include "core/Log.h"
#include "midi/MidiRun.h"
#include "render/ColorManager.h"
#include "render/GraphicsContext.h"
#include "render/ViewManager.h"
#include "ui/CommandManager.h"

#include <optional>

namespace {

// Pitch classes of the keys, left to right.
constexpr int whiteKeyClasses[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int blackKeyClasses[5] = {1, 3, 6, 8, 10};

} // namespace

void MainWindow::clearKeyRects() {
    for (Rect& r : whiteKeyRects)
        r = Rect();
    for (Rect& r : blackKeyRects)
        r = Rect();
}

void MainWindow::layoutKeyboard(const Rect& client) {
    int centre = (client.left + client.right) / 2;
    int left = centre - keyboardWidth / 2;
    int right = left + keyboardWidth;
    int bottom = client.bottom;
    int top = bottom - keyboardHeight;
    keyboardRect = Rect{left, top, right, bottom};
    keyboardHeightFraction = client.height() > 0 ? 2.0 * keyboardHeight / client.height() : 0.0;
    for (int i = 0; i < 7; ++i) {
        int x0 = left + keyGap + (whiteKeyWidth + keyGap) * i;
        whiteKeyRects[i] = Rect{x0, top + keyGap, x0 + whiteKeyWidth, bottom};
    }
    for (int j = 0; j < 5; ++j) {
        // No black key between the third and the fourth white key.
        int k = j < 2 ? j : j + 1;
        int x0 = left + (whiteKeyWidth + keyGap) * k + 53;
        blackKeyRects[j] =
            Rect{x0, top + keyGap, x0 + blackKeyWidth, top + keyGap + blackKeyHeight};
    }
}

int MainWindow::keyboardKeyAt(int32_t x, int32_t y) const {
    for (int j = 0; j < 5; ++j)
        if (blackKeyRects[j].contains(x, y)) return blackKeyClasses[j];
    for (int i = 0; i < 7; ++i)
        if (whiteKeyRects[i].contains(x, y)) return whiteKeyClasses[i];
    return -1;
}

void MainWindow::paintKeyboard() {
    if (!viewManager_.showMidiKeyboardMenu()) {
        keyboardHeightFraction = 0.0;
        clearKeyRects();
        return;
    }
    KeyboardMenuPage* page = commandManager_.page(commandManager_.getCurrentClass());
    if (!page) {
        // Logged, not fatal: the window goes on without its strip.
        dprintf("MainWindow::paintKeyboard() kssm is NULL");
        keyboardHeightFraction = 0.0;
        clearKeyRects();
        return;
    }
    page->update();
    layoutKeyboard(paintClient);
    graphics_.fillPixelRect(keyboardRect, colorGrey);
    const int top = keyboardRect.top;
    for (int i = 0; i < 7; ++i) {
        const Rect& key = whiteKeyRects[i];
        graphics_.fillPixelRect(Rect{key.left, top + keyGap, key.right, top + 35}, colorWhite);
        Rect labelArea{key.left, top + 35, key.right, key.bottom};
        graphics_.fillPixelRect(labelArea, colorWhite);
        const KeyboardMenuPage::Item& item = page->whiteKey(i);
        if (*item.label) graphics_.drawLabelToFit(labelArea, item.label, item.color);
    }
    for (int j = 0; j < 5; ++j) {
        graphics_.fillPixelRect(blackKeyRects[j], colorBlack);
        const KeyboardMenuPage::Item& item = page->blackKey(j);
        graphics_.drawLabelToFit(blackKeyRects[j], item.label, item.color);
    }
}

void MainWindow::paintDueKeys() {
    // The colour of each pitch class due, from the part it belongs to.
    std::optional<std::uint32_t> lit[12];
    for (const WaitForMe::Due& due : midiRun_.waitRule().due())
        if (!due.played) lit[due.pitch % 12] = colorManager_.onPartColor(due.part);
    layoutKeyboard(paintClient);
    graphics_.fillPixelRect(keyboardRect, colorGrey);
    for (int i = 0; i < 7; ++i)
        graphics_.fillPixelRect(whiteKeyRects[i], lit[whiteKeyClasses[i]].value_or(colorWhite));
    for (int j = 0; j < 5; ++j)
        graphics_.fillPixelRect(blackKeyRects[j], lit[blackKeyClasses[j]].value_or(colorBlack));
}
