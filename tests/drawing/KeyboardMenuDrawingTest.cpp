#include "drawing/MainWindowDrawing.h"

#include "platform/gl/OffscreenSurface.h"
#include "render/GraphicsContext.h"
#include "render/ViewManager.h"
#include "ui/CommandManager.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

namespace {

// The keyboard strip through the main window's paint path: the current page's labels on
// the keys, in their colours.
class KeyboardMenuDrawingTest : public MainWindowDrawingTest {
protected:
    void SetUp() override {
        MainWindowDrawingTest::SetUp();
        viewManager.setShowMidiKeyboardMenu(true);
    }
};

TEST_F(KeyboardMenuDrawingTest, ThePageLabelsShowInTheirColours) {
    OffscreenSurface::Image image = frame();
    // The File page: its own label red on the A-sharp key, the others white.
    const Rect* black = mainWindow.blackKeyRects;
    EXPECT_GT(pixels(image, black[4], KeyboardMenuPage::red), 10);
    EXPECT_EQ(pixels(image, black[0], KeyboardMenuPage::red), 0);
    EXPECT_GT(pixels(image, black[0], KeyboardMenuPage::white), 10);
    // White keys: "Close" and "Save" greyed without a song, "Exit" black, C blank.
    auto labelArea = [&](int i) {
        Rect r = mainWindow.whiteKeyRects[i];
        r.top = mainWindow.keyboardRect.top + 35;
        return r;
    };
    EXPECT_GT(pixels(image, labelArea(1), KeyboardMenuPage::grey), 10);
    EXPECT_EQ(pixels(image, labelArea(1), KeyboardMenuPage::black), 0);
    EXPECT_GT(pixels(image, labelArea(3), KeyboardMenuPage::black), 10);
    EXPECT_EQ(pixels(image, labelArea(0), KeyboardMenuPage::white),
              labelArea(0).width() * labelArea(0).height());

    // A black key chooses the Goto page: its label turns red.
    commandManager.command(CommandManager::commandTypeMidiKeyboard, 1);
    image = frame();
    EXPECT_GT(pixels(image, black[0], KeyboardMenuPage::red), 10);
    EXPECT_EQ(pixels(image, black[4], KeyboardMenuPage::red), 0);
}

TEST_F(KeyboardMenuDrawingTest, EveryPageLabelStaysOnItsKey) {
    // Each page's own label is red on its black key: none of its red may spill beyond.
    // (The Edit page's is grey in the player.)
    const int classes[5] = {1, 3, 6, 8, 10};
    for (int j : {0, 1, 3, 4}) {
        SCOPED_TRACE(classes[j]);
        commandManager.command(CommandManager::commandTypeMidiKeyboard, classes[j]);
        const OffscreenSurface::Image image = frame();
        const Rect& key = mainWindow.blackKeyRects[j];
        const int onKey = pixels(image, key, KeyboardMenuPage::red);
        EXPECT_GT(onKey, 10);
        EXPECT_EQ(pixels(image, mainWindow.keyboardRect, KeyboardMenuPage::red), onKey);
    }
}

} // namespace
