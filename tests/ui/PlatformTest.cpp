// The scripted platform as the window code sees it: message loop, painting, input
// translation, menus, dialogs.
#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "platform/ScriptedPlatform.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The platform under test; the window procedures below are plain functions.
ScriptedPlatform scripted;

// The modifier state is copied at the moment of delivery, because keyHeld() answers for the
// message being handled and is false again afterwards.
struct Seen {
    WindowHandle window;
    uint32_t message;
    WindowEvent event;
    bool shift;
    bool control;
};
std::vector<Seen> seen;

// Records first and handles second, so messages that the default handling sends in turn land
// behind their cause: WM_CLOSE is listed before the WM_DESTROY it leads to.
LResult recordingProc(WindowHandle window, const WindowEvent& event) {
    Platform& p = scripted;
    seen.push_back(
        {window, messageNumber(event), event, p.keyHeld(VK_SHIFT), p.keyHeld(VK_CONTROL)});
    if (std::holds_alternative<PaintEvent>(event)) {
        // A paint is answered with a matched begin and end and draws nothing; the tests care only
        // that it came and how often.
        PaintContext* pc = p.beginPaint(window);
        p.endPaint(window, pc);
        return 0;
    }
    return p.defWindowProc(window, event);
}

// Gives each test one visible window of class "TEST" and an empty record. The platform is a single
// object shared by the tests here, so it is reset both before and after each one.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        sp.reset();
        seen.clear();
        WindowClass c;
        c.name = "TEST";
        c.procedure = recordingProc;
        c.menuId = IDR_MAIN_MENU;
        ASSERT_NE(sp.registerClass(c), 0);
        WindowCreation w;
        w.className = "TEST";
        w.title = "Test";
        // The hit tests rely on these four numbers: the client area covers x from 10 to 309 and y
        // from 20 to 219 on the screen.
        w.x = 10;
        w.y = 20;
        w.width = 300;
        w.height = 200;
        window = sp.createWindow(w);
        ASSERT_NE(window, nullptr);
        sp.showWindow(window, SW_SHOW);
        // Delivers what creating and showing the window queued; the clear that follows leaves a
        // test with only the messages it caused itself.
        sp.pump();
        seen.clear();
    }
    void TearDown() override { sp.reset(); }

    std::vector<uint32_t> messages() const {
        std::vector<uint32_t> out;
        for (const Seen& s : seen)
            out.push_back(s.message);
        return out;
    }

    // Another name for the file's one platform, which the window procedure has to reach without a
    // fixture.
    ScriptedPlatform& sp = scripted;
    WindowHandle window = nullptr;
};

TEST_F(PlatformTest, CreationSendsItsMessagesBeforeTheHandleIsReturned) {
    seen.clear();
    WindowCreation w;
    w.className = "TEST";
    WindowHandle second = sp.createWindow(w);
    // No pump() is needed: both messages are sent from inside createWindow(). The procedure
    // therefore gets a handle that the caller does not have yet, and it must be the one returned
    // afterwards.
    ASSERT_EQ(messages(), (std::vector<uint32_t>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(seen[0].window, second);
    w.className = "NO SUCH CLASS";
    EXPECT_EQ(sp.createWindow(w), nullptr);
}

TEST_F(PlatformTest, InvalidationsFromManyThreadsMergeIntoOnePaint) {
    // The counter is compared as a difference, so requests made during SetUp() do not matter.
    int before = sp.invalidations(window);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 250; ++i)
                sp.invalidateRect(window, nullptr, false);
        });
    for (std::thread& t : threads)
        t.join();
    // Four threads with 250 requests each: all 1000 are counted, so none is lost between threads,
    // and still the next pump() delivers a single WM_PAINT.
    EXPECT_EQ(sp.invalidations(window) - before, 1000);
    sp.pump();
    EXPECT_EQ(messages(), (std::vector<uint32_t>{WM_PAINT}));
    // Painted means valid: nothing more until the next request.
    sp.pump();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(PlatformTest, HiddenWindowsAreNotPaintedUntilShown) {
    sp.showWindow(window, SW_HIDE);
    // The request is remembered while the window is hidden; it must not be dropped, or the window
    // would come up unpainted.
    sp.invalidateRect(window, nullptr, false);
    sp.pump();
    EXPECT_TRUE(seen.empty());
    sp.showWindow(window, SW_SHOW);
    sp.pump();
    EXPECT_EQ(messages(), (std::vector<uint32_t>{WM_PAINT}));
}

TEST_F(PlatformTest, KeysTypeCharactersAndCarryTheirModifiers) {
    // One key press and what it should lead to. A character of -1 stands for a key that types
    // nothing, and typed is then 0, which makes the loop below expect a single message.
    struct Case {
        int vk;
        uint8_t keys;
        int character;
        uint32_t down;
        uint32_t typed;
    };
    const Case cases[] = {
        {'P', 0, 'p', WM_KEYDOWN, WM_CHAR},
        {'O', KEYS_CONTROL, 15, WM_KEYDOWN, WM_CHAR}, // Ctrl+O opens
        {VK_LEFT, KEYS_SHIFT, -1, WM_KEYDOWN, 0},
        {'X', KEYS_ALT, 'x', WM_SYSKEYDOWN, WM_SYSCHAR},
    };
    for (const Case& c : cases) {
        seen.clear();
        // pressKey() only queues; the procedure sees the key during pump(), with the modifiers of
        // that press in force.
        sp.pressKey(window, c.vk, c.keys, c.character);
        sp.pump();
        ASSERT_GE(seen.size(), 1u) << c.vk;
        EXPECT_EQ(seen[0].message, c.down);
        const auto& key = std::get<KeyEvent>(seen[0].event);
        EXPECT_EQ(key.virtualKey, static_cast<uint32_t>(c.vk));
        EXPECT_EQ(key.repeat, 1);
        EXPECT_EQ(key.modifiers, c.keys);
        // The modifiers reach the procedure in two ways, inside the event and through keyHeld(),
        // and both have to agree.
        EXPECT_EQ(seen[0].shift, (c.keys & KEYS_SHIFT) != 0);
        EXPECT_EQ(seen[0].control, (c.keys & KEYS_CONTROL) != 0);
        if (c.typed) {
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[1].message, c.typed);
            EXPECT_EQ(std::get<CharEvent>(seen[1].event).character,
                      static_cast<uint32_t>(c.character));
        } else {
            EXPECT_EQ(seen.size(), 1u);
        }
    }
    // Outside a message nothing is held.
    EXPECT_FALSE(sp.keyHeld(VK_SHIFT));
}

TEST_F(PlatformTest, AltQuestionMarkAndAltSlashOpenAbout) {
    const AcceleratorTable* table = Resources::accelerators(IDR_ACCELERATORS);
    ASSERT_NE(table, nullptr);
    for (int character : {'?', '/'}) {
        seen.clear();
        // Both characters sit on the same key, the question mark with Shift. The accelerator has
        // to match with Shift and without it.
        sp.pressKey(window, VK_OEM_2, KEYS_ALT | (character == '?' ? KEYS_SHIFT : 0), character);
        sp.pump(table);
        // A key that matches the table is used up: the window gets the command alone, with no key
        // or character message beside it.
        ASSERT_EQ(messages(), (std::vector<uint32_t>{WM_COMMAND})) << char(character);
        EXPECT_EQ(std::get<CommandEvent>(seen[0].event).id, IDM_ABOUT);
    }
    // Without Alt the key is an ordinary one.
    seen.clear();
    sp.pressKey(window, VK_OEM_2, 0, '/');
    sp.pump(table);
    EXPECT_EQ(messages(), (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR}));
}

TEST_F(PlatformTest, DestroyingSendsDestroyAndDropsLaterMessages) {
    // Still in the queue when the window goes. The pump() after the destruction must not hand it
    // to a procedure whose window is gone.
    sp.postMessage(window, WM_USER, 1, 2);
    EXPECT_TRUE(sp.destroyWindow(window));
    // Sent directly by destroyWindow(), before any pump().
    EXPECT_EQ(messages(), (std::vector<uint32_t>{WM_DESTROY, WM_NCDESTROY}));
    seen.clear();
    sp.pump();
    EXPECT_TRUE(seen.empty());
    // From here the handle is stale. Calls that take it report failure by returning false, and a
    // second destroyWindow() does the same.
    EXPECT_FALSE(sp.isWindow(window));
    EXPECT_FALSE(sp.postMessage(window, WM_USER, 0, 0));
    EXPECT_FALSE(sp.setWindowText(window, "gone"));
    EXPECT_FALSE(sp.destroyWindow(window));
}

TEST_F(PlatformTest, CloseByDefaultDestroysAndQuitEndsTheLoop) {
    sp.postMessage(window, WM_CLOSE, 0, 0);
    sp.pump();
    // Only WM_CLOSE was posted. The procedure passes it to defWindowProc(), which destroys the
    // window and so sends the other two.
    EXPECT_EQ(messages(), (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    sp.runOnUiThread([] { scripted.postQuitMessage(3); });
    Message m;
    EXPECT_TRUE(sp.getMessage(m)); // the call runs and the loop gets to check its flags
    EXPECT_EQ(m.message, WM_NULL);
    // Quitting is reported by the return value: getMessage() gives false, with WM_QUIT in the
    // message and the exit code 3 in wParam.
    EXPECT_FALSE(sp.getMessage(m));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(PlatformTest, HitTestIsClientInsideTheClientArea) {
    // The window's client area starts at its screen position (10, 20).
    EXPECT_EQ(sp.defWindowProc(window, HitTestEvent{{10, 20}}), HTCLIENT);
    // The last point inside. The right and bottom edges are exclusive: 10 + 300 = 310 is already
    // outside, as the next line checks.
    EXPECT_EQ(sp.defWindowProc(window, HitTestEvent{{309, 219}}), HTCLIENT);
    EXPECT_EQ(sp.defWindowProc(window, HitTestEvent{{310, 100}}), HTNOWHERE);
    EXPECT_EQ(sp.defWindowProc(window, HitTestEvent{{-5, -5}}), HTNOWHERE);
    Point p{15, 30};
    ASSERT_TRUE(sp.screenToClient(window, p));
    // Screen to client takes away the window's origin: 15 - 10 = 5 and 30 - 20 = 10.
    EXPECT_EQ(p, (Point{5, 10}));
}

TEST_F(PlatformTest, ScrollPositionStaysInItsRange) {
    ASSERT_TRUE(sp.setScrollRange(window, SB_HORZ, 0, 65535, true));
    // The return value is the position before the call, hence 0 here and not 32767.
    EXPECT_EQ(sp.setScrollPos(window, SB_HORZ, 32767, true), 0);
    EXPECT_EQ(sp.getScrollPos(window, SB_HORZ), 32767);
    // Values beyond the range are clamped to its nearer end and not refused: 70000 becomes 65535,
    // and -1 becomes 0.
    sp.setScrollPos(window, SB_HORZ, 70000, true);
    EXPECT_EQ(sp.getScrollPos(window, SB_HORZ), 65535);
    sp.setScrollPos(window, SB_HORZ, -1, true);
    EXPECT_EQ(sp.getScrollPos(window, SB_HORZ), 0);
}

// The main menu as the menu manager uses it.
TEST_F(PlatformTest, MainMenuHoldsTheItemsByPositionAndId) {
    MenuHandle bar = sp.getMenu(window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->texts(),
              (std::vector<std::string>{"&File", "&View", "&Play", "&MIDI", "&Help"}));
    // Positions count from 0, so 3 is "&MIDI"; its first two entries are the input and output
    // sub-menus.
    MenuHandle midi = sp.getSubMenu(bar, 3);
    MenuHandle in = sp.getSubMenu(midi, 0);
    MenuHandle out = sp.getSubMenu(midi, 1);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(sp.getMenuItemId(in, 0), static_cast<uint32_t>(IDM_MIDI_IN_NONE));
    EXPECT_EQ(sp.getMenuItemId(out, 0), static_cast<uint32_t>(IDM_MIDI_OUT_NONE));
    EXPECT_EQ(sp.getMenuItemId(midi, 0), MENU_ITEM_NOT_FOUND); // a sub-menu has no id

    // The device items are replaced at run time.
    while (sp.getMenuItemCount(in) > 0)
        sp.removeMenu(in, 0, MF_BYPOSITION);
    EXPECT_EQ(sp.getMenuItemCount(in), 0);
    sp.appendMenu(out, MF_STRING, 201, "Built-in Synthesizer");
    // The output menu still holds its "none" item at position 0, so the appended device takes
    // position 1.
    EXPECT_EQ(sp.getMenuItemId(out, 1), 201u);

    // By command, items are found inside the sub-menus.
    EXPECT_EQ(sp.checkMenuItem(bar, IDM_DISPLAY_COMPASS, MF_BYCOMMAND | MF_CHECKED), 0u);
    EXPECT_EQ(sp.checkMenuItem(bar, IDM_DISPLAY_COMPASS, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    sp.checkMenuItem(out, 1, MF_BYPOSITION | MF_CHECKED);
    // Ticked by position in the sub-menu, then found by id from the bar: both ways lead to the
    // same item.
    EXPECT_TRUE(bar->isChecked(201));
    EXPECT_EQ(sp.enableMenuItem(bar, IDM_SAVE, MF_BYCOMMAND | MF_GRAYED), 0u);
    EXPECT_FALSE(bar->isEnabled(IDM_SAVE));
    EXPECT_EQ(sp.checkMenuItem(bar, 9999, MF_BYCOMMAND | MF_CHECKED), MENU_ITEM_NOT_FOUND);
    // The bar belongs to the window.
    EXPECT_FALSE(sp.destroyMenu(bar));
}

TEST_F(PlatformTest, DisplayTypeItemsAreInTypeOrder) {
    MenuHandle view = sp.getSubMenu(sp.getMenu(window), 1);
    MenuHandle types = sp.getSubMenu(view, 0);
    ASSERT_NE(types, nullptr);
    // Indexed by display type. The ids do not rise with the type (type 1 has 172, type 2 has 171),
    // so neither can be worked out from the other by adding a constant.
    const int idsByType[12] = {170, 172, 171, 177, 176, 174, 173, 178, 175, 193, 194, 195};
    ASSERT_EQ(sp.getMenuItemCount(types), 12);
    for (int type = 0; type < 12; ++type)
        EXPECT_EQ(sp.getMenuItemId(types, type), static_cast<uint32_t>(idsByType[type])) << type;
    // Walks from the first tonic id to the last, which needs the ids to be consecutive and each to
    // have an item.
    for (int id = IDM_TONIC_C; id <= IDM_TONIC_B; ++id)
        EXPECT_NE(sp.getMenu(window)->findItem(id), nullptr) << id;
}

TEST_F(PlatformTest, PopupMenuPostsTheChosenEnabledItem) {
    MenuHandle loaded = sp.loadMenu(IDR_CONTEXT_MENU);
    ASSERT_NE(loaded, nullptr);
    MenuHandle popup = sp.getSubMenu(loaded, 0);
    EXPECT_EQ(popup->texts(),
              (std::vector<std::string>{"InfoText", "-", "&Adjust color", "Set as &tonic"}));
    // Replaces the placeholder text and greys the item in one call, but keeps its id, so it can
    // still be addressed by command.
    sp.modifyMenu(popup, IDM_INFO_TEXT, MF_BYCOMMAND | MF_GRAYED | MF_STRING, IDM_INFO_TEXT,
                  "Background");
    sp.enableMenuItem(popup, IDM_SET_AS_TONIC, MF_BYCOMMAND | MF_GRAYED);

    sp.answerPopupMenu(IDM_SET_AS_TONIC); // greyed: cannot be chosen
    EXPECT_FALSE(sp.trackPopupMenu(popup, TPM_RIGHTBUTTON, 50, 60, window));
    sp.answerPopupMenu(IDM_ADJUST_COLOR);
    EXPECT_TRUE(sp.trackPopupMenu(popup, TPM_RIGHTBUTTON, 50, 60, window));
    // The refused popup is recorded like the answered one, so both count.
    ASSERT_EQ(sp.popups().size(), 2u);
    EXPECT_EQ(sp.popups()[0].texts[0], "Background");
    // In menu order: the greyed caption, the separator, which counts as enabled, "Adjust color",
    // and the greyed tonic item.
    EXPECT_EQ(sp.popups()[0].enabled, (std::vector<bool>{false, true, true, false}));
    sp.pump();
    // The choice is posted and not sent, so it arrives with pump(). One command only: the refused
    // choice left nothing in the queue.
    ASSERT_EQ(messages(), (std::vector<uint32_t>{WM_COMMAND}));
    EXPECT_EQ(std::get<CommandEvent>(seen[0].event).id, IDM_ADJUST_COLOR);
    // A menu from loadMenu() belongs to the caller, unlike the window's bar, and has to be
    // destroyed here.
    EXPECT_TRUE(sp.destroyMenu(loaded));
}

TEST(MenuTemplate, MalformedTablesGiveNoMenu) {
    // The first number is the depth. Going from 0 straight to 2 leaves the deep entry without a
    // parent at level 1, so the whole table is refused.
    const MenuTemplateEntry skipsALevel[] = {{0, MF_POPUP, 0, "A"}, {2, 0, 1, "deep"}};
    EXPECT_EQ(Menu::fromTemplate(skipsALevel, 2), nullptr);
    EXPECT_EQ(Menu::fromTemplate(nullptr, 0), nullptr);
    int count = 0;
    EXPECT_EQ(Resources::menu(4242, count), nullptr);
    EXPECT_EQ(scripted.loadMenu(4242), nullptr);
}

// A dialog procedure with a scroll bar and a painted area, like the colour dialog.
std::vector<uint32_t> dialogSeen;
// Returns 1 for what it handled and 0 for the rest. It keeps no state of its own: the scroll
// position is held by the dialog's bar and read back when the dialog ends.
std::intptr_t paintingDialogProc(WindowHandle dialog, const WindowEvent& event) {
    Platform& p = scripted;
    const uint32_t message = messageNumber(event);
    dialogSeen.push_back(message);
    switch (message) {
    case WM_INITDIALOG:
        p.setScrollRange(dialog, SB_HORZ, 0, 65535, true);
        p.setWindowText(dialog, "Adjust background color");
        return 1;
    case WM_PAINT: {
        PaintContext* pc = p.beginPaint(dialog);
        if (pc) pc->fillRect({30, 30, 286, 286}, 0x0000FF);
        p.endPaint(dialog, pc);
        return 1;
    }
    case WM_HSCROLL:
        // The bar does not move its own thumb; the procedure sets the position and asks for a
        // repaint, which explains the second WM_PAINT in the expected list.
        p.setScrollPos(dialog, SB_HORZ, std::get<ScrollEvent>(event).position, true);
        p.invalidateRect(dialog, nullptr, false);
        return 1;
    case WM_COMMAND:
        if (const uint32_t id = std::get<CommandEvent>(event).id; id == IDOK || id == IDCANCEL) {
            // The scroll position becomes the dialog's result, so a test can tell from the return
            // value that the scroll message took effect.
            p.endDialog(dialog, p.getScrollPos(dialog, SB_HORZ));
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

TEST_F(PlatformTest, DialogsReturnTheButtonAndRunTheirScripts) {
    // The answer is tied to this dialog's resource id, so the IDD_ABOUT dialog below stays
    // unscripted.
    sp.answerDialog(IDC_DISCARD, IDD_SAVE_CHANGES);
    EXPECT_EQ(sp.dialogBox(IDD_SAVE_CHANGES, window, sp.buttonDialogProc(), 0), IDC_DISCARD);
    // Unscripted: the dialog is cancelled.
    EXPECT_EQ(sp.dialogBox(IDD_ABOUT, window, sp.buttonDialogProc(), 0), IDCANCEL);
    EXPECT_EQ(sp.dialogBox(4242, window, sp.buttonDialogProc(), 0), -1);

    ScriptedPlatform::DialogScript script;
    script.resourceId = IDD_COLOR_ADJUSTER;
    Message scroll;
    scroll.message = WM_HSCROLL;
    // The low word carries the scroll code and the high word the position. 40000 still fits into
    // 16 bits.
    scroll.wParam = makeWParam(SB_THUMBTRACK, 40000);
    Message ok;
    ok.message = WM_COMMAND;
    ok.wParam = makeWParam(IDOK, 0);
    script.messages = {scroll, ok};
    sp.scriptDialog(script);
    dialogSeen.clear();
    // The script is played after the first paint: the scroll moves the thumb to 40000, then OK
    // ends the dialog with that value.
    EXPECT_EQ(sp.dialogBox(IDD_COLOR_ADJUSTER, window, paintingDialogProc, 0), 40000);
    EXPECT_EQ(dialogSeen,
              (std::vector<uint32_t>{WM_INITDIALOG, WM_PAINT, WM_HSCROLL, WM_PAINT, WM_COMMAND}));
    // Four dialogs were requested, but 4242 has no template and was never opened, so three are
    // recorded and the colour dialog has index 2.
    ASSERT_EQ(sp.dialogs().size(), 4u - 1u);
    EXPECT_EQ(sp.dialogs()[0].resourceId, IDD_SAVE_CHANGES);
    EXPECT_EQ(sp.dialogs()[2].caption, "Adjust background color");
}

TEST_F(PlatformTest, FileDialogsAnswerFromTheScriptAndAreRecorded) {
    FileDialogRequest save;
    save.owner = window;
    save.save = true;
    save.title = "Save KIV file (*.kivx)";
    save.patterns = "*.kivx";
    // Answers are used up in the order given: first a path, then a cancel. The third request below
    // finds none left.
    sp.answerFileDialog(std::string("/tmp/song.kivx"));
    sp.answerFileDialog(std::nullopt);
    std::string path;
    EXPECT_TRUE(sp.getFileName(save, path));
    EXPECT_EQ(path, "/tmp/song.kivx");
    EXPECT_FALSE(sp.getFileName(save, path));
    EXPECT_FALSE(sp.getFileName(save, path)); // nothing scripted: cancelled
    ASSERT_EQ(sp.fileDialogs().size(), 3u);
    EXPECT_EQ(sp.fileDialogs()[0].title, "Save KIV file (*.kivx)");
}

TEST_F(PlatformTest, AfterModalLoopsEndEveryDialogIsCancelledUnasked) {
    // Answers are laid out for each kind of dialog first, so the cancels below show that ended
    // modal loops outrank the script.
    sp.answerDialog(IDC_DISCARD, IDD_SAVE_CHANGES);
    sp.answerMessageBox(IDYES);
    sp.answerFileDialog(std::string("/tmp/song.kivx"));
    sp.answerPopupMenu(IDM_ADJUST_COLOR);
    EXPECT_FALSE(sp.endModalLoops()); // none was running
    EXPECT_TRUE(sp.modalLoopsEnded());
    // A "no" must not stand for an answer the user gave: callers check why it came.
    EXPECT_EQ(sp.dialogBox(IDD_SAVE_CHANGES, window, sp.buttonDialogProc(), 0), IDCANCEL);
    // A yes/no box has no Cancel button, so its refusal is IDNO; the box with a Cancel button
    // gives IDCANCEL.
    EXPECT_EQ(sp.messageBox(window, "Open it?", "Orvanel Player", MB_YESNO), IDNO);
    EXPECT_EQ(sp.messageBox(window, "Replace it?", "Orvanel Player", MB_OKCANCEL), IDCANCEL);
    std::string path;
    EXPECT_FALSE(sp.getFileName(FileDialogRequest{}, path));
    MenuHandle loaded = sp.loadMenu(IDR_CONTEXT_MENU);
    EXPECT_FALSE(sp.trackPopupMenu(sp.getSubMenu(loaded, 0), TPM_RIGHTBUTTON, 0, 0, window));
    sp.destroyMenu(loaded);
    // Unasked also means unrecorded: a call turned away at once leaves no trace in the lists of
    // what was shown.
    EXPECT_TRUE(sp.popups().empty());
    EXPECT_TRUE(sp.dialogs().empty());
    EXPECT_TRUE(sp.messageBoxes().empty());
    EXPECT_TRUE(sp.fileDialogs().empty());
}

} // namespace
