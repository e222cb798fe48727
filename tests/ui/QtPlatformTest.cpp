// The real platform on Qt, driven by synthetic Qt events on Qt's offscreen platform (no
// display needed). Windows without an OpenGL client only: offscreen cannot host one.
#include "platform/qt/QtPlatform.h"
#include "platform/PartsPanel.h"
#include "platform/ResourceIds.h"
#include "platform/gl/OffscreenSurface.h"
#include "platform/qt/QtScrollBar.h"
#include "support/QtTestPlatform.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <thread>
#include <tuple>
#include <vector>

namespace {

// An event as the procedure saw it, with the modifier keys of its time.
struct Got {
    WindowHandle window;
    uint32_t message;
    WindowEvent event;
    uint8_t keys;
};
// Filled by testProc() in order of arrival and cleared by the tests between steps. Paints are not
// in here, they only raise the counter below.
std::vector<Got> got;
int painted = 0;
Platform* underTest = nullptr;     // for the window procedures, which are plain functions
MenuHandle changeOnOpen = nullptr; // its first submenu is rebuilt when it opens

// Rebuilds a menu if asked to, counts paints, and records the rest before passing it on. The order
// matters: the menu is changed while its opening is being announced, and paints return early so
// that their varying number does not disturb the recorded lists.
LResult testProc(WindowHandle window, const WindowEvent& event) {
    Platform& p = *underTest;
    const auto* opening = std::get_if<MenuOpenEvent>(&event);
    // Works only for the one menu a test has named in changeOnOpen; other menus open unchanged.
    if (opening && changeOnOpen && opening->menu == changeOnOpen) {
        MenuHandle in = p.getSubMenu(changeOnOpen, 0);
        while (p.getMenuItemCount(in) > 0)
            p.removeMenu(in, 0, MF_BYPOSITION);
        p.appendMenu(in, MF_STRING, 300, "JACK: keyboard");
    }
    if (std::holds_alternative<PaintEvent>(event)) {
        ++painted;
        if (PaintContext* pc = p.beginPaint(window)) {
            pc->textOut(0, 0, "hello", 5);
            p.endPaint(window, pc);
        }
        return 0;
    }
    const uint32_t message = messageNumber(event);
    // Events that have no message number come out as WM_NULL and are left out of the record.
    if (message != WM_NULL) {
        // Asked for while the message is handled, since that is when keyHeld() speaks for it.
        const uint8_t keys =
            (p.keyHeld(VK_SHIFT) ? KEYS_SHIFT : 0) | (p.keyHeld(VK_CONTROL) ? KEYS_CONTROL : 0);
        got.push_back({window, message, event, keys});
    }
    // Recorded above, but not passed to defWindowProc(), whose answer to a close would be to
    // destroy the window.
    if (std::holds_alternative<CloseEvent>(event)) return 0; // kept open
    return p.defWindowProc(window, event);
}

// Runs a fresh QtPlatform with one visible window per test. Input goes in as Qt events and comes
// out as the messages testProc() records, usually after a settle() in between.
class QtPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OffscreenSurface::ensureGuiApplication());
        ASSERT_TRUE(startQtPlatform(qt));
        // Has to be set before the window is created, because the procedure reaches the platform
        // through this pointer and is called during creation.
        underTest = &qt;
        got.clear();
        painted = 0;
        WindowClass c;
        c.name = "QTTEST";
        c.procedure = testProc;
        c.menuId = IDR_MAIN_MENU;
        c.iconId = IDI_MAIN_ICON;
        c.background = true;
        WindowCreation w;
        w.className = "QTTEST";
        w.title = "Orvanel Player";
        w.style = WS_OVERLAPPEDWINDOW | WS_HSCROLL;
        // Position and size are chosen so that the placement test can check the rectangle (40, 50)
        // to (540, 350).
        w.x = 40;
        w.y = 50;
        w.width = 500;
        w.height = 300;
        window = showTestWindow(qt, c, w);
        ASSERT_NE(window, nullptr);
        // Lets the messages of creation and first showing pass through, then drops them, so that a
        // test can count from got[0].
        settle();
        got.clear();
    }
    void TearDown() override {
        underTest = nullptr;
        qt.reset();
    }

    // Lets Qt deliver what it has, then hands out our queue like the program's loop.
    void settle() {
        // Several rounds, since handling one Qt event can queue another one.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        Message m;
        while (takeOne(m)) {
            qt.translateMessage(m);
            qt.dispatchMessage(m);
        }
    }
    bool takeOne(Message& m) {
        // getMessage would wait; only take what is queued.
        qt.postMessage(nullptr, WM_USER + 1, 0, 0);
        for (;;) {
            if (!qt.getMessage(m)) return false;
            if (m.message == WM_USER + 1) return false;
            // A message without a window has no procedure to go to, so it is skipped and the next
            // one is taken.
            if (m.window) return true;
        }
    }
    // Leaves out moves, sizes, hit tests and mouse movement, which come as Qt arranges the window
    // and not because of what a test does. They do stay in got, so an index into this list fits
    // got only while none of them has arrived.
    std::vector<uint32_t> messages() const {
        std::vector<uint32_t> out;
        for (const Got& m : got)
            if (m.message != WM_MOVE && m.message != WM_SIZE && m.message != WM_NCHITTEST &&
                m.message != WM_MOUSEMOVE)
                out.push_back(m.message);
        return out;
    }
    QWidget* top() const { return qt.widget(window); }
    // The window widget hands its focus to the client area, so its focus proxy is the widget that
    // takes the keys. Key events have to be sent there and not to the outer widget.
    QWidget* client() const { return top()->focusProxy(); }

    QtPlatform qt;
    WindowHandle window = nullptr;
};

TEST_F(QtPlatformTest, WindowKeepsItsTitleGeometryAndClientArea) {
    // Qt's placeholder for the mark of unsaved changes ends every title.
    EXPECT_EQ(top()->windowTitle(), "Orvanel Player[*]");
    qt.setWindowText(window, "Orvanel Player -- /tmp/a.mid");
    EXPECT_EQ(top()->windowTitle(), "Orvanel Player -- /tmp/a.mid[*]");
    EXPECT_FALSE(top()->isWindowModified());
    // The mark of unsaved changes is a state of its own: it does not touch the text, which
    // windowText() returns without the placeholder.
    qt.setWindowModified(window, true);
    EXPECT_TRUE(top()->isWindowModified());
    EXPECT_EQ(qt.windowText(window), "Orvanel Player -- /tmp/a.mid");
    // A file name in UTF-8 shows as its characters; its own "[*]" is no placeholder.
    qt.setWindowText(window, "Orvanel Player -- /tmp/F\xc3\xbcr Elise[*].mid");
    EXPECT_EQ(top()->windowTitle(),
              QString::fromUtf8(u8"Orvanel Player -- /tmp/F\u00fcr Elise[[*]].mid[*]"));
    WindowPlacement wp;
    ASSERT_TRUE(qt.getWindowPlacement(window, wp));
    // Edges, not sizes: 40 + 500 = 540 and 50 + 300 = 350.
    EXPECT_EQ(wp.normal, (Rect{40, 50, 540, 350}));
    Rect client;
    ASSERT_TRUE(qt.getClientRect(window, client));
    // Below the menu bar and above the scroll bar.
    EXPECT_EQ(client.width(), 500);
    // Only limits are checked, because the heights of the menu bar and the scroll bar depend on
    // the Qt style.
    EXPECT_LT(client.height(), 300);
    EXPECT_GT(client.height(), 200);
    Point p{0, 0};
    ASSERT_TRUE(qt.clientToScreen(window, p));
    // Hit tests take screen points, so the client's origin is converted first and the point is
    // moved 3 pixels inwards.
    EXPECT_EQ(qt.defWindowProc(window, HitTestEvent{{p.x + 3, p.y + 3}}), HTCLIENT);
}

TEST_F(QtPlatformTest, KeysBecomeKeyDownAndCharacterMessages) {
    // Ctrl with a letter types a control character, and O is the 15th letter. The event has to
    // carry it as text for a WM_CHAR to follow.
    QKeyEvent ctrlO(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, QString(QChar(15)));
    QCoreApplication::sendEvent(client(), &ctrlO);
    // No text is given, as with a real arrow key, so this press leads to WM_KEYDOWN alone.
    QKeyEvent shiftLeft(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
    QCoreApplication::sendEvent(client(), &shiftLeft);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(client(), &space);
    settle();
    ASSERT_EQ(messages(),
              (std::vector<uint32_t>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(std::get<KeyEvent>(got[0].event).virtualKey, static_cast<uint32_t>('O'));
    EXPECT_EQ(got[0].keys, KEYS_CONTROL);
    EXPECT_EQ(std::get<KeyEvent>(got[0].event).repeat, 1);
    EXPECT_EQ(std::get<CharEvent>(got[1].event).character, 15u);
    // Index 2, because Ctrl+O took up two entries, the key and its character.
    EXPECT_EQ(std::get<KeyEvent>(got[2].event).virtualKey, static_cast<uint32_t>(VK_LEFT));
    EXPECT_EQ(got[2].keys, KEYS_SHIFT);
    EXPECT_EQ(std::get<CharEvent>(got[4].event).character, static_cast<uint32_t>(' '));
}

TEST_F(QtPlatformTest, MenuBarMirrorsTheModelAndPostsTheChosenId) {
    QMenuBar* bar = top()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Play", "&MIDI", "&Help"}));

    MenuHandle menu = qt.getMenu(window);
    // These calls change the model. The Qt actions are looked at only after the menus have
    // announced their opening, which is when they are filled from it.
    qt.checkMenuItem(menu, IDM_DIAGNOSTIC_WINDOW, MF_BYCOMMAND | MF_CHECKED);
    qt.enableMenuItem(menu, IDM_SAVE, MF_BYCOMMAND | MF_GRAYED);
    QMenu* view = bar->actions()[1]->menu();
    QMenu* file = bar->actions()[0]->menu();
    // Emitting the signal does what opening the menu would do, without a popup that would need the
    // mouse.
    emit view->aboutToShow();
    emit file->aboutToShow();
    QAction* diagnostic = nullptr;
    for (QAction* a : view->actions())
        if (a->text() == "Dia&gnostic window") diagnostic = a;
    ASSERT_NE(diagnostic, nullptr);
    EXPECT_TRUE(diagnostic->isChecked());
    QAction* save = nullptr;
    for (QAction* a : file->actions())
        if (a->text() == "&Save") save = a;
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());

    // Each opening menu was announced to the window with its model, before it filled.
    ASSERT_EQ(messages(), (std::vector<uint32_t>{WM_INITMENUPOPUP, WM_INITMENUPOPUP}));
    // Positions in the model match those in the Qt bar: View is 1 and File is 0, in the order they
    // were opened.
    EXPECT_EQ(std::get<MenuOpenEvent>(got[0].event).menu, qt.getSubMenu(menu, 1));
    EXPECT_EQ(std::get<MenuOpenEvent>(got[1].event).menu, qt.getSubMenu(menu, 0));
    got.clear();

    // The choice is posted to the program's queue, so the command is seen only after settle().
    diagnostic->trigger();
    settle();
    ASSERT_EQ(messages(), (std::vector<uint32_t>{WM_COMMAND}));
    EXPECT_EQ(std::get<CommandEvent>(got[0].event).id, IDM_DIAGNOSTIC_WINDOW);
}

// The MIDI menu rebuilds its device lists while it opens; the items it then shows are
// the new ones, and the menu being opened survives the change.
TEST_F(QtPlatformTest, AMenuChangedWhileItOpensShowsTheChange) {
    QMenuBar* bar = top()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    MenuHandle midi = qt.getSubMenu(qt.getMenu(window), 3);
    ASSERT_NE(qt.getSubMenu(midi, 0), nullptr);
    changeOnOpen = midi;
    // A QPointer turns null when its object is deleted, so the assertion after the signal notices
    // a menu destroyed in the middle of its own opening.
    QPointer<QMenu> midiMenu = bar->actions()[3]->menu();
    emit midiMenu->aboutToShow();
    ASSERT_FALSE(midiMenu.isNull());
    // Fetched after the signal: actions and sub-menus picked up earlier could be ones the rebuild
    // has replaced.
    QMenu* inMenu = midiMenu->actions()[0]->menu();
    ASSERT_NE(inMenu, nullptr);
    QStringList texts;
    for (QAction* a : inMenu->actions())
        texts << a->text();
    // Exactly one entry: the old items are gone and the new one is there during the same opening,
    // not the next.
    EXPECT_EQ(texts, QStringList{"JACK: keyboard"});
    changeOnOpen = nullptr;
}

TEST_F(QtPlatformTest, PaintRequestsFromOtherThreadsArriveAsPaints) {
    settle();
    painted = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 100; ++i)
                qt.invalidateRect(window, nullptr, false);
        });
    for (std::thread& t : threads)
        t.join();
    // The threads are done by now, and this thread has handled no events meanwhile, so the 400
    // requests meet here.
    settle();
    // At least one paint, or a request was lost. The upper limit leaves room for a few that Qt may
    // add itself.
    EXPECT_GE(painted, 1);
    EXPECT_LE(painted, 4); // merged, not one per request
}

TEST_F(QtPlatformTest, CloseBoxAsksTheProcedure) {
    top()->close();
    settle();
    // Closing the widget only asks: the window gets WM_CLOSE, and as testProc() answers 0 without
    // the default handling, it stays alive and visible.
    EXPECT_EQ(messages(), (std::vector<uint32_t>{WM_CLOSE}));
    EXPECT_TRUE(qt.isWindow(window)); // the procedure kept it
    EXPECT_TRUE(top()->isVisible());
}

// The parts panel docks beside the client area; the boxes the user ticks come back
// through the program's loop, the rows the program sets do not.
TEST_F(QtPlatformTest, PartsPanelDocksBesideTheClientAndReportsItsBoxes) {
    std::unique_ptr<PartsPanel> panel = qt.createPartsPanel(window);
    ASSERT_NE(panel, nullptr);
    auto* dock = top()->findChild<QDockWidget*>("partsPanel");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(panel->isShown());
    std::vector<std::tuple<int, PartsPanel::Box, bool>> clicks;
    int closes = 0;
    // Notes each report in order; a row set by the program must never show up here.
    panel->setBoxHandler(
        [&](int part, PartsPanel::Box box, bool on) { clicks.emplace_back(part, box, on); });
    panel->setCloseHandler([&] { ++closes; });
    // Qt's events, then every call queued for the program's loop, in order.
    auto runCalls = [&] {
        settle();
        bool done = false;
        // This call goes in behind those already queued, so once it has run, the earlier ones have
        // run as well. It also keeps getMessage() from waiting on an empty queue, since the loop
        // ends as soon as done is set.
        qt.runOnUiThread([&] { done = true; });
        Message m;
        while (!done && qt.getMessage(m))
            if (m.window) qt.dispatchMessage(m);
    };

    // In each row: part, colour, name, channel, notes, muted, soloed. The parts are 1 and 3 on
    // purpose, so that a table row index (0 or 1) cannot pass for a part number.
    panel->setRows(
        {{1, 0x0000FF, "Flute", 1, 63, false, false}, {3, 0x00FF00, "Bass", 3, 129, false, true}});
    panel->setShown(true);
    settle();
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(dock->windowTitle(), "Parts");
    Rect client;
    ASSERT_TRUE(qt.getClientRect(window, client));
    EXPECT_LT(client.width(), 500) << "the dock takes its room beside the client";
    auto* table = dock->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 2);
    // Column 2 holds the name and column 4 the note count; columns 5 and 6 are the Mute and Solo
    // boxes.
    EXPECT_EQ(table->item(0, 2)->text(), "Flute");
    EXPECT_EQ(table->item(1, 1)->text(), "3");
    EXPECT_EQ(table->item(1, 4)->text(), "129");
    EXPECT_EQ(table->item(1, 6)->checkState(), Qt::Checked);

    table->item(1, 5)->setCheckState(Qt::Checked); // as a click on Bass's Mute box does
    table->item(0, 6)->setCheckState(Qt::Checked);
    // Ticking a box only queues the report; the handler runs when the loop gets to it.
    runCalls();
    // Table row 1 is reported as part 3 and row 0 as part 1, in the order the boxes were ticked.
    EXPECT_EQ(clicks, (std::vector<std::tuple<int, PartsPanel::Box, bool>>{
                          {3, PartsPanel::Box::Mute, true}, {1, PartsPanel::Box::Solo, true}}));
    clicks.clear();
    // Changes Flute's Solo box and repeats the ticks made on screen. If setRows() were taken for
    // the user's work, each update by the program would come back to it as a click.
    panel->setRows(
        {{1, 0x0000FF, "Flute", 1, 63, false, true}, {3, 0x00FF00, "Bass", 3, 129, true, true}});
    settle();
    EXPECT_TRUE(clicks.empty());

    // Closing the dock itself, as its title bar button does, must both call the handler and leave
    // the panel counted as hidden.
    dock->close();
    runCalls();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(panel->isShown());
}

TEST_F(QtPlatformTest, ScrollBarReportsCodesAndOnlyTheWindowMovesTheThumb) {
    QScrollBar* bar = top()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    qt.setScrollRange(window, SB_HORZ, 0, 65535, true);
    qt.setScrollPos(window, SB_HORZ, 1000, true);
    EXPECT_EQ(bar->maximum(), 65535);
    EXPECT_EQ(bar->value(), 1000);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The page step is reported but not carried out: the thumb stays until the window calls
    // setScrollPos().
    EXPECT_EQ(bar->value(), 1000);
    // Press, drag and release in Qt's terms. The drag is reported as SB_THUMBTRACK with its
    // position, the release as SB_ENDSCROLL.
    bar->setSliderDown(true);
    bar->setSliderPosition(32768);
    bar->setSliderDown(false);
    settle();
    std::vector<std::pair<int, int>> codes;
    for (const Got& m : got)
        if (const auto* scroll = std::get_if<ScrollEvent>(&m.event))
            codes.push_back({scroll->code, scroll->position});
    ASSERT_GE(codes.size(), 3u);
    // The position is filled in only for the drag; page steps and the end of scrolling carry 0.
    EXPECT_EQ(codes[0], (std::pair<int, int>{SB_PAGERIGHT, 0}));
    EXPECT_EQ(codes[1], (std::pair<int, int>{SB_THUMBTRACK, 32768}));
    // Taken from the back, because the number of tracking reports before it is not fixed.
    EXPECT_EQ(codes.back(), (std::pair<int, int>{SB_ENDSCROLL, 0}));
}

// A drag with Shift over the bar reports the stretch dragged over and leaves the thumb; a
// stretch the window marks shows as a band over the style's drawing, where the thumb's
// centre stands at those values.
TEST_F(QtPlatformTest, ShiftDragOnTheScrollBarMarksAStretch) {
    auto* bar = dynamic_cast<QtScrollBar*>(top()->findChild<QScrollBar*>());
    ASSERT_NE(bar, nullptr);
    qt.setScrollRange(window, SB_HORZ, 0, 65535, true);
    qt.setScrollPos(window, SB_HORZ, 1000, true);
    const int y = bar->height() / 2;
    // Shift is held in each event and the events go straight to the bar, with the global position
    // worked out from the local one as Qt expects.
    const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, y);
        QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::ShiftModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    // The drag runs from right to left, so the anchor has to be the larger value. A bar that
    // sorted the two ends would fail here.
    const int x0 = bar->width() * 3 / 4, x1 = bar->width() / 3;
    mouse(QEvent::MouseButtonPress, x0, Qt::LeftButton);
    mouse(QEvent::MouseMove, (x0 + x1) / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, x1, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, x1, Qt::NoButton);
    settle();
    std::vector<ScrollEvent> scrolls;
    for (const Got& m : got)
        if (const auto* scroll = std::get_if<ScrollEvent>(&m.event)) scrolls.push_back(*scroll);
    // One report for the whole gesture, although the mouse moved twice on the way, and no thumb
    // tracking beside it.
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].code, SB_MARKRANGE);
    EXPECT_EQ(scrolls[0].anchor, bar->valueAt(x0));
    EXPECT_EQ(scrolls[0].position, bar->valueAt(x1));
    // Three quarters of 65535 is about 49151 and one third about 21845. The limits leave room for
    // the bar's buttons and the width of the thumb.
    EXPECT_GT(scrolls[0].anchor, 40000);
    EXPECT_LT(scrolls[0].position, 25000);
    EXPECT_EQ(bar->value(), 1000);

    // Taken from the middle of the bar before anything is marked. At position 1000 of 65535 the
    // thumb is far to the left, so this is the colour of the empty groove.
    const QColor plain = bar->grab().toImage().pixelColor(bar->width() / 2, y);
    qt.setScrollMark(window, SB_HORZ, 30000, 40000);
    EXPECT_EQ(bar->markFrom(), 30000);
    EXPECT_EQ(bar->markTo(), 40000);
    const QImage marked = bar->grab().toImage();
    const int from = bar->xOfValue(30000), to = bar->xOfValue(40000);
    // The band must be wide enough for its middle to lie clear of its edges.
    ASSERT_GT(to - from, 10);
    EXPECT_NE(marked.pixelColor((from + to) / 2, y), plain);
    // Three pixels outside either end the groove has to look untouched, which ties the band to the
    // places xOfValue() gives.
    EXPECT_EQ(marked.pixelColor(from - 3, y), plain);
    EXPECT_EQ(marked.pixelColor(to + 3, y), plain);
    // Equal ends mean no stretch, so the band disappears and the bar is drawn as before.
    qt.setScrollMark(window, SB_HORZ, 0, 0);
    EXPECT_EQ(bar->grab().toImage().pixelColor((from + to) / 2, y), plain);
}

TEST_F(QtPlatformTest, DialogButtonsEndTheDialogWithTheirIds) {
    // The user presses "Discard" once the dialog is up.
    QTimer::singleShot(0, [] {
        // dialogBox() does not return until the dialog ends, so the click comes from a timer that
        // fires inside the dialog's own event loop. It has to be set up before the call.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == "Discard") b->click();
        }
    });
    EXPECT_EQ(qt.dialogBox(IDD_SAVE_CHANGES, window, qt.buttonDialogProc(), 0), IDC_DISCARD);
    // Escape is Cancel.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &escape);
        }
    });
    // The same dialog is opened a second time, so the answer to the first must not linger.
    EXPECT_EQ(qt.dialogBox(IDD_SAVE_CHANGES, window, qt.buttonDialogProc(), 0), IDCANCEL);
}

TEST_F(QtPlatformTest, MessageBoxShowsItsTextAsWrittenOverItsOwner) {
    QTimer::singleShot(0, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // An assertion in this lambda ends only the lambda.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Orvanel Player");
        // A file name that looks like markup is shown as it is.
        EXPECT_EQ(box->text(), "Could not open <b>x</b>.mid:\nERROR: reason");
        // The box must be told that its text is plain, as Qt would otherwise guess from the
        // content and read the file name's tags as formatting.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->parentWidget(), top());
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(qt.messageBox(window, "Could not open <b>x</b>.mid:\nERROR: reason", "Orvanel Player",
                            MB_OK | MB_ICONERROR),
              IDOK);
}

TEST_F(QtPlatformTest, SaveDialogAsksBeforeReplacingAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString existing = dir.filePath("song.kivx");
    {
        // The file only has to exist, so it is created empty; the inner block closes it before the
        // dialog looks at it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FileDialogRequest request;
    request.owner = window;
    request.save = true;
    request.filterDescription = "KIV File (*.kivx)";
    request.patterns = "*.kivx";
    request.title = "Save KIV file (*.kivx)";
    // The full path of the existing file is offered, so accepting without typing leads straight to
    // the question about replacing it.
    request.initialName = existing.toStdString();

    // The user accepts the offered name, refuses to replace the file, then agrees.
    int questions = 0;
    // Prepares the answer to a question not yet on screen. It has to be called before accept(),
    // which does not return until the question is answered; the timer then fires while the message
    // box is the active modal widget.
    auto answer = [&questions](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&questions, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++questions;
                box->button(button)->click();
            }
        });
    };
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save KIV file (*.kivx)");
        answer(QMessageBox::No);
        // QFileDialog makes accept() protected, while it is public in QDialog. The cast reaches
        // it, and being virtual it still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
        EXPECT_TRUE(dialog->isVisible()); // still asking for a name
        answer(QMessageBox::Yes);
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string path;
    ASSERT_TRUE(qt.getFileName(request, path));
    EXPECT_EQ(path, existing.toStdString());
    // One question for each accept(): the refusal did not settle the matter for the second
    // attempt.
    EXPECT_EQ(questions, 2);

    // Cancelled: no path.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    EXPECT_FALSE(qt.getFileName(request, path));
}

// A dialog like the colour dialog: its own scroll bar, a painted gradient square, the
// mouse, a caption set at run time, and a place it is moved to.
struct SwatchSeen {
    // What swatchProc() saw, kept in a global because the procedure is a plain function. The
    // dialog's handle is stored too, so the test can ask for its placement while it is open.
    std::vector<uint32_t> messages;
    Point click;
    Point hit;
    WindowHandle dialog = nullptr;
} swatch;

std::intptr_t swatchProc(WindowHandle dialog, const WindowEvent& event) {
    Platform& p = *underTest;
    const uint32_t message = messageNumber(event);
    if (message != WM_NULL) swatch.messages.push_back(message);
    switch (message) {
    case WM_INITDIALOG:
        swatch.dialog = dialog;
        p.setWindowText(dialog, "Adjust background color");
        p.setScrollRange(dialog, SB_HORZ, 0, 65535, true);
        // The size of 10 by 10 is deliberately absurd: the test checks that the dialog takes the
        // new place but keeps the size of its template.
        p.moveWindow(dialog, 120, 90, 10, 10, true);
        return 1;
    case WM_PAINT: {
        PaintContext* pc = p.beginPaint(dialog);
        if (!pc) return 1;
        // Colour channels have 16 bits, so 0xFF00 is full strength. White at the top left, red at
        // the top right and black at both lower corners give the usual square of one hue.
        GradientVertex v[4] = {{30, 30, 0xFF00, 0xFF00, 0xFF00, 0},
                               {286, 30, 0xFF00, 0, 0, 0},
                               {286, 286, 0, 0, 0, 0},
                               {30, 286, 0, 0, 0, 0}};
        // Indices into the corners above. The two triangles share the edge between corners 1 and 3
        // and together cover the square.
        GradientTriangle t[2] = {{1, 2, 3}, {3, 0, 1}};
        pc->gradientFill(v, 4, t, 2);
        pc->fillRect({316, 30, 436, 158}, 0x00FF00);
        pc->frameRect({50, 50, 70, 70}, 0x7F7F7F);
        p.endPaint(dialog, pc);
        return 1;
    }
    case WM_LBUTTONDOWN:
        swatch.click = std::get<PointerEvent>(event).position;
        return 1;
    case WM_NCHITTEST:
        swatch.hit = std::get<HitTestEvent>(event).screen;
        // Returning 0 leaves the hit test to the default handling; the procedure only notes the
        // point.
        return 0;
    case WM_COMMAND:
        if (const uint32_t id = std::get<CommandEvent>(event).id; id == IDOK || id == IDCANCEL)
            p.endDialog(dialog, id);
        return 1;
    default:
        return 0;
    }
}

TEST_F(QtPlatformTest, ColourDialogPaintsTakesTheMouseAndKeepsItsPlace) {
    // The record is a global, so whatever an earlier dialog left in it is cleared.
    swatch = SwatchSeen();
    QImage shot;
    WindowPlacement placed;
    QPoint screen;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Adjust background color");
        ASSERT_NE(d->findChild<QScrollBar*>(), nullptr);
        // Asked while the dialog is still open, since its handle is of no use after it has ended.
        qt.getWindowPlacement(swatch.dialog, placed);
        shot = d->grab().toImage();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 120),
                          d->mapToGlobal(QPointF(100, 120)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(d, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(140, 150), d->mapToGlobal(QPointF(140, 150)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &move);
        // Converted now, while the widget still exists; it is compared with the recorded hit after
        // the dialog has closed.
        screen = d->mapToGlobal(QPoint(140, 150));
        // Without this click the modal loop would go on and dialogBox() would never return.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "OK") b->click();
    });
    EXPECT_EQ(qt.dialogBox(IDD_COLOR_ADJUSTER, window, swatchProc, 0), IDOK);

    EXPECT_EQ(placed.normal.left, 120);
    EXPECT_EQ(placed.normal.top, 90);
    // 309 template units at 3/2 pixels each give 463 in whole numbers.
    EXPECT_EQ(placed.normal.width(), 309 * 3 / 2); // the template's size, not the move's
    EXPECT_EQ(swatch.click, (Point{100, 120}));
    // Pointer movement arrives as a hit test at the screen point.
    EXPECT_EQ(swatch.hit, (Point{screen.x(), screen.y()}));
    ASSERT_FALSE(shot.isNull());
    // The samples lie a pixel or two inside the corners, where the gradient has already moved on a
    // little. One pixel of the 256 is worth about one step of 255, so a tolerance of 8 covers that
    // and rounding.
    auto near = [](QRgb c, int r, int g, int b) {
        return std::abs(qRed(c) - r) <= 8 && std::abs(qGreen(c) - g) <= 8 &&
               std::abs(qBlue(c) - b) <= 8;
    };
    EXPECT_TRUE(near(shot.pixel(31, 31), 255, 255, 255));  // white corner
    EXPECT_TRUE(near(shot.pixel(284, 31), 255, 0, 0));     // the pure hue
    // Two pixels above the lower edge, where about 2 of 255 are left of the brightness.
    EXPECT_TRUE(near(shot.pixel(100, 284), 0, 0, 0));      // black along the bottom
    EXPECT_TRUE(near(shot.pixel(350, 100), 0, 255, 0));    // the swatch
    EXPECT_TRUE(near(shot.pixel(50, 60), 127, 127, 127));  // the marker's frame
    // The frame's left edge is at x = 50, so 55 lies within it and must still show the gradient.
    EXPECT_FALSE(near(shot.pixel(55, 60), 127, 127, 127)); // ...only its edge
}

} // namespace
