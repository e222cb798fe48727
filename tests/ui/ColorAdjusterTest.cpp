// The colour dialog against the scripted platform: what it edits for the note under the
// pointer, the square and the hue bar, OK and Cancel, the file state, its placement and
// its painting.
#include "support/PlayerFixture.h"

#include "core/Configuration.h"
#include "platform/ResourceIds.h"
#include "render/ColorManager.h"
#include "render/ViewManager.h"
#include "song/KivData.h"
#include "song/KivEvent.h"
#include "ui/ColorAdjuster.h"
#include "ui/FileStateManager.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The scripted platform puts a dialog's client area at screen (200, 150).
constexpr int dialogLeft = 200;
constexpr int dialogTop = 150;

Message msg(uint32_t message, WParam wParam = 0, LParam lParam = 0) {
    Message m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}
// A point of the square in client pixels, and the same point on the screen.
Message down(int x, int y) {
    return msg(WM_LBUTTONDOWN, 0, makeLParam(x, y));
}
Message moveTo(int x, int y) {
    return msg(WM_NCHITTEST, 0, makeLParam(dialogLeft + x, dialogTop + y));
}
Message button(int id) {
    return msg(WM_COMMAND, makeWParam(static_cast<uint16_t>(id), 0));
}
Message scroll(int code, int position = 0) {
    return msg(WM_HSCROLL,
               makeWParam(static_cast<uint16_t>(code), static_cast<uint16_t>(position)));
}

class ColorAdjusterTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        createMainWindow();
        loadSong();
        note = kivData.firstNoteOn();
        ASSERT_NE(note, nullptr);
    }
    void run(const NoteHit& hit, std::vector<Message> messages) {
        ScriptedPlatform::DialogScript script;
        script.resourceId = IDD_COLOR_ADJUSTER;
        script.messages = std::move(messages);
        scripted().scriptDialog(script);
        colorAdjuster.open(hit);
    }
    NoteHit onNote(bool sounding) const {
        NoteHit hit;
        hit.note = note;
        hit.sounding = sounding;
        hit.distance = 0.0;
        return hit;
    }
    std::string caption() const { return scripted().dialogs().back().caption; }

    const KivEvent* note = nullptr;
};

TEST_F(ColorAdjusterTest, EditsTheColourUnderThePointer) {
    NoteHit none;
    NoteHit beside = onNote(false);
    beside.distance = 0.01;
    const std::string part = std::to_string(note->part);
    const struct Case {
        NoteHit hit;
        int coloringMode;
        int kind;
        std::string caption;
    } cases[] = {
        {none, 0, ColorAdjuster::kindBackground, "Adjust background color"},
        {beside, 0, ColorAdjuster::kindBackground, "Adjust background color"},
        {onNote(false), 0, ColorAdjuster::kindPartOff, "Adjust OFF color for part " + part},
        {onNote(true), 0, ColorAdjuster::kindPartOn, "Adjust ON color for part " + part},
        // The note is the tonic: harmonic index 0.
        {onNote(false), 1, ColorAdjuster::kindPitchClassOff, "Adjust OFF color for pitch class 0"},
        {onNote(true), 1, ColorAdjuster::kindPitchClassOn, "Adjust ON color for pitch class 0"},
        {onNote(true), 5, ColorAdjuster::kindBackground, "Adjust background color"},
    };
    colorManager.setTonic(note->pitch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Through the settings: a hand-edited file may hold a mode no menu sets.
        configuration.setInt("viewManager.coloringMode", c.coloringMode);
        viewManager.load();
        Hsl before[] = {colorManager.backgroundHsl(), colorManager.offPartHsl(note->part),
                        colorManager.onPartHsl(note->part), colorManager.offHarmonicHsl(0),
                        colorManager.onHarmonicHsl(0)};
        run(c.hit, {down(30, 30), button(IDOK)}); // white
        EXPECT_EQ(caption(), c.caption);
        EXPECT_EQ(colorAdjuster.kind, c.kind);
        Hsl after[] = {colorManager.backgroundHsl(), colorManager.offPartHsl(note->part),
                       colorManager.onPartHsl(note->part), colorManager.offHarmonicHsl(0),
                       colorManager.onHarmonicHsl(0)};
        // Exactly the one colour took the new saturation and brightness, its hue kept.
        for (int k = 0; k < 5; ++k) {
            if (k == c.kind) {
                EXPECT_EQ(after[k], Hsl(before[k].h, 0.0, 1.0));
            } else {
                EXPECT_EQ(after[k], before[k]) << k;
            }
        }
    }
}

TEST_F(ColorAdjusterTest, DraggingInTheSquareSetsSaturationAndBrightness) {
    const Hsl start = colorManager.offPartHsl(note->part);
    int repaints = scripted().invalidations(window());
    run(onNote(false), {
                           down(94, 94),     // s 0.25, l 0.75
                           moveTo(158, 222), // s 0.5, l 0.25
                           moveTo(20, 100),  // outside the square: no change
                           msg(WM_LBUTTONUP),
                           moveTo(60, 60), // the button is up: no change
                           button(IDOK),
                       });
    const Hsl now = colorManager.offPartHsl(note->part);
    EXPECT_DOUBLE_EQ(now.h, start.h);
    EXPECT_DOUBLE_EQ(now.s, 0.5);
    EXPECT_DOUBLE_EQ(now.l, 0.25);
    // Each change was shown in the main window at once.
    EXPECT_GE(scripted().invalidations(window()) - repaints, 3);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImportedEdited);
}

TEST_F(ColorAdjusterTest, CancelPutsTheColourBackAndMarksNothing) {
    const Hsl start = colorManager.onPartHsl(note->part);
    run(onNote(true), {down(100, 200), scroll(SB_THUMBTRACK, 40000), button(IDCANCEL)});
    EXPECT_EQ(colorManager.onPartHsl(note->part), start);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);

    // OK with the colour unchanged marks nothing either.
    run(onNote(true), {button(IDOK)});
    EXPECT_EQ(colorManager.onPartHsl(note->part), start);
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateImported);

    // Nor does a changed background without a song: there is no song to save.
    kivData.clear();
    run(NoteHit(), {down(200, 200), button(IDOK)});
    EXPECT_EQ(fileStateManager.getState(), FileStateManager::fileStateEmpty);
}

TEST_F(ColorAdjusterTest, OnlyTheThumbChangesTheHue) {
    const Hsl start = colorManager.offPartHsl(note->part);
    run(onNote(false), {scroll(SB_LINERIGHT), scroll(SB_PAGERIGHT), scroll(SB_RIGHT),
                        scroll(SB_ENDSCROLL), scroll(9, 123), button(IDOK)});
    EXPECT_EQ(colorManager.offPartHsl(note->part), start);
    EXPECT_EQ(logged("WM_HSCROLL(hPos:123 nScrollCode:9)"), 1);

    run(onNote(false), {scroll(SB_THUMBTRACK, 16384), scroll(SB_THUMBPOSITION, 32768),
                        scroll(SB_LINELEFT), button(IDOK)});
    EXPECT_DOUBLE_EQ(colorManager.offPartHsl(note->part).h, 32768 / 65535.0);
    EXPECT_DOUBLE_EQ(colorManager.offPartHsl(note->part).s, start.s);
}

TEST_F(ColorAdjusterTest, ReopensWhereItWasClosed) {
    auto keys = [this] {
        std::vector<int> v;
        for (const char* key : {"colorAdjuster.top", "colorAdjuster.left", "colorAdjuster.bottom",
                                "colorAdjuster.right"}) {
            int value = -1;
            configuration.getInt(key, value);
            v.push_back(value);
        }
        return v;
    };
    // First time: placed by the platform; closing stores where it was.
    run(NoteHit(), {button(IDCANCEL)});
    EXPECT_EQ(keys(), (std::vector<int>{dialogTop, dialogLeft, dialogTop + 223 * 13 / 8,
                                        dialogLeft + 309 * 3 / 2}));

    configuration.setInt("colorAdjuster.top", 40);
    configuration.setInt("colorAdjuster.left", 30);
    configuration.setInt("colorAdjuster.bottom", 402);
    configuration.setInt("colorAdjuster.right", 493);
    // The square is found at the new place.
    run(onNote(false), {msg(WM_LBUTTONDOWN, 0, makeLParam(40, 40)),
                        msg(WM_NCHITTEST, 0, makeLParam(30 + 158, 40 + 222)), button(IDOK)});
    EXPECT_DOUBLE_EQ(colorManager.offPartHsl(note->part).s, 0.5);
    EXPECT_EQ(keys(), (std::vector<int>{40, 30, 402, 493}));
}

TEST_F(ColorAdjusterTest, PaintsTheSquareTheSwatchesAndTheMarker) {
    colorAdjuster.drawSwatch();
    EXPECT_EQ(logged("ColorAdjuster::drawSwatch() hDlg is NULL"), 1);

    colorAdjuster.hDlg = window();
    colorAdjuster.current = Hsl(0.0, 1.0, 1.0); // pure red at the top right corner
    colorAdjuster.initial = Hsl(0.0, 0.0, 0.5);
    colorAdjuster.drawSwatch();
    const RecordingPaintContext* paint = scripted().lastPaint(window());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(colorAdjuster.plane, (Rect{30, 30, 286, 286}));

    const std::vector<GradientVertex>& v = paint->gradientVertices();
    ASSERT_EQ(v.size(), 4u);
    auto corner = [](const GradientVertex& g) {
        return std::vector<int>{g.x, g.y, g.red, g.green, g.blue};
    };
    EXPECT_EQ(corner(v[0]), (std::vector<int>{30, 30, 0xFF00, 0xFF00, 0xFF00})); // white
    EXPECT_EQ(corner(v[1]), (std::vector<int>{286, 30, 0xFF00, 0, 0}));          // the hue
    EXPECT_EQ(corner(v[2]), (std::vector<int>{286, 286, 0, 0, 0}));
    EXPECT_EQ(corner(v[3]), (std::vector<int>{30, 286, 0, 0, 0}));

    const auto& fills = paint->fills();
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].rect, (Rect{316, 30, 436, 158}));
    EXPECT_EQ(fills[0].color, 0x0000FFu);
    EXPECT_EQ(fills[1].rect, (Rect{316, 158, 436, 286}));
    EXPECT_EQ(fills[1].color, colorAdjuster.initial.toColorRef());
    // The marker around the top right corner, clipped to the square.
    EXPECT_TRUE(fills[2].frame);
    EXPECT_EQ(fills[2].rect, (Rect{276, 30, 286, 40}));
    EXPECT_EQ(fills[2].color, 0x7F7F7Fu);
    colorAdjuster.hDlg = nullptr;
}

} // namespace
