#include "platform/gl/OffscreenSurface.h"
#include "platform/gl/BitmapFont.h"

#include "support/TempDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(OffscreenSurface, DrawsIntoMemoryAndKeepsItsContextAcrossSizes) {
    OffscreenSurface surface;
    EXPECT_FALSE(surface.create(0, 10));
    ASSERT_TRUE(surface.create(6, 4));
    ASSERT_TRUE(surface.makeCurrent());
    const uint64_t context = surface.contextId();
    EXPECT_NE(context, 0u);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, 6, 4);
    glColor3ub(255, 0, 0); // one red pixel at the top left, to tell the row order
    glRecti(-1, 1, 0, 0);
    surface.swapBuffers();
    const OffscreenSurface::Image image = surface.read();
    ASSERT_EQ(image.width, 6);
    ASSERT_EQ(image.height, 4);
    EXPECT_EQ(image.at(0, 0), 0x0000FFu);
    EXPECT_EQ(image.at(5, 3), 0xFF0000u);

    ASSERT_TRUE(surface.create(20, 10));
    EXPECT_EQ(surface.contextId(), context); // display lists survive a resize
    EXPECT_EQ(surface.read().pixels.size(), 200u);

    // A later context never passes for this one, even at the same address.
    OffscreenSurface other;
    ASSERT_TRUE(other.create(2, 2));
    EXPECT_NE(other.contextId(), context);
}

TEST(OffscreenSurface, WritesPngFiles) {
    OffscreenSurface surface;
    ASSERT_TRUE(OffscreenSurface::ensureGuiApplication());
    ASSERT_TRUE(surface.create(3, 2));
    TempDir dir; // test processes run in parallel, also from other checkouts
    const std::string path = dir.file("offscreen.png");
    ASSERT_TRUE(surface.read().writePng(path));
    std::ifstream in(path, std::ios::binary);
    char signature[4] = {};
    in.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::filesystem::remove(path);
    EXPECT_FALSE(OffscreenSurface::Image{}.writePng(path));
    EXPECT_FALSE(surface.read().writePng("/nonexistent-dir/x.png"));
}

TEST(BitmapFont, MeasuresLikeAWindowsCellHeight) {
    ASSERT_TRUE(OffscreenSurface::ensureGuiApplication());
    BitmapFont font("Arial", 20, 700);
    const BitmapFont::Extent e = font.textExtent("Play", 4);
    EXPECT_LE(e.cy, 20);
    EXPECT_GE(e.cy, 17);
    EXPECT_EQ(e.cx, font.advance('P') + font.advance('l') + font.advance('a') + font.advance('y'));
    EXPECT_EQ(font.textExtent(nullptr, 3).cx, 0);
    EXPECT_EQ(font.advance(7), 0); // control codes take no room
}

} // namespace
