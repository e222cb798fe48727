#include "support/PlayerFixture.h"

#include "platform/gl/OffscreenSurface.h"
#include "render/GraphicsContext.h"
#include "render/ViewManager.h"
#include "ui/CommandManager.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The keyboard strip through the main window's paint path: the current page's labels on
// the keys, in their colours.
class KeyboardMenuDrawingTest : public PlayerFixture {
protected:
    static constexpr int width = 640;
    static constexpr int height = 240;

    void SetUp() override {
        PlayerFixture::SetUp();
        OffscreenSurface::ensureGuiApplication();
        graphics.reset();
        ASSERT_TRUE(surface.create(width, height));
        createMainWindow();
        scripted().resize(window(), width, height);
        scripted().setGlSurface(window(), &surface);
        viewManager.setDisplayType(1); // background only
        viewManager.setShowMidiKeyboardMenu(true);
    }
    void TearDown() override {
        graphics.reset();
        PlayerFixture::TearDown();
    }
    OffscreenSurface::Image frame() {
        EXPECT_TRUE(mainWindow.paint());
        return surface.read();
    }
    // Pixels within r of a colour, to a few levels.
    static int pixels(const OffscreenSurface::Image& image, const Rect& r, uint32_t color) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                uint32_t c = image.at(x, y);
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near &&
                           std::abs(int((c >> shift) & 0xFF) - int((color >> shift) & 0xFF)) <= 3;
                if (near) ++count;
            }
        return count;
    }

    OffscreenSurface surface;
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

} // namespace
