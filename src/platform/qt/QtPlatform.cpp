#include "platform/qt/QtPlatform.h"

#include "core/Log.h"
#include "platform/qt/QtClientWidget.h"
#include "platform/qt/QtDialog.h"
#include "platform/qt/QtEventRouter.h"
#include "platform/qt/QtGlWindow.h"
#include "platform/qt/QtMenus.h"
#include "platform/qt/QtPaintContext.h"
#include "platform/qt/QtPartsPanel.h"
#include "platform/qt/QtScrollBar.h"
#include "platform/qt/QtTopWindow.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// The QPointer members become null by themselves when Qt deletes the widget. dialog and target do
// not, so runDialog and reset clear what they use of them by hand before deleting.
struct QtPlatform::QtRecord : WindowRecord {
    QPointer<QtTopWindow> top;
    QPointer<QWidget> client; // the painted or OpenGL client area
    QtGlWindow* gl = nullptr; // the OpenGL client, owned by its container widget
    QPointer<QScrollBar> scroll;
    QtDialog* dialog = nullptr; // while the dialog runs
    // What a paint request repaints (a widget, or the OpenGL client window); any thread
    // reads it.
    std::atomic<QObject*> target{nullptr};
};

QtPlatform::QtRecord& QtPlatform::qt(WindowRecord& record) {
    // The cast is unchecked; it holds because newRecord makes each record a QtRecord.
    return static_cast<QtRecord&>(record);
}

const QtPlatform::QtRecord& QtPlatform::qt(const WindowRecord& record) {
    return static_cast<const QtRecord&>(record);
}

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() {
    // The order matters: widgets must be gone before the QApplication is, and the router serves as
    // their event filter until then.
    QtPlatform::reset();
    router_.reset();
    ownedApp_.reset();
}

bool QtPlatform::init(int& argc, char** argv) {
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing) {
        if (!qobject_cast<QApplication*>(existing)) {
            dprintf("ERROR: QtPlatform::init() another kind of Qt application runs");
            return false;
        }
    } else {
        // The main window draws with OpenGL 1.1 immediate mode.
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setSwapInterval(0);
        QSurfaceFormat::setDefaultFormat(format);
        // Client pixels are device pixels, as the window code and the OpenGL viewport
        // take them; a user who wants scaling can still ask for it.
        if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
            qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        ownedApp_ = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false); // the program's loop decides
    // The desktop matches the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName("org.orvanel.Player");
    if (!router_) router_ = std::make_unique<QtEventRouter>(this);
    return true;
}

// Works in two passes: the records are marked and collected under the lock, then their widgets are
// deleted without it. The records stay in records_ meanwhile, so the collected pointers remain
// valid.
void QtPlatform::reset() {
    std::vector<QtRecord*> records;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& r : records_) {
            r->destroyed = true; // the event filter ignores them from now on
            records.push_back(static_cast<QtRecord*>(r.get()));
        }
    }
    // Deleting widgets sends events; no lock may be held meanwhile.
    for (QtRecord* r : records) {
        // Cleared first, so a repaint request made during the deletion finds no target. Deleting
        // the top window also deletes its children: the client, the scroll bar and the menu bar.
        r->target = nullptr;
        delete r->top.data();
    }
    paintContext_.reset();
    painting_ = nullptr;
    paintDevice_ = nullptr;
    Platform::reset();
}

QWidget* QtPlatform::widget(WindowHandle window) const {
    WindowRecord* r = record(window);
    if (!r) return nullptr;
    const QtRecord& q = qt(*r);
    if (q.dialog) return q.dialog;
    return q.top.data();
}

// A running dialog comes before the top window, so that a box or menu opened from it is placed
// above it. Null means no parent.
QWidget* QtPlatform::ownerWidget(WindowRecord* owner) const {
    if (!owner) return nullptr;
    QtRecord& q = qt(*owner);
    if (q.dialog) return q.dialog;
    return q.top.data();
}

std::unique_ptr<WindowRecord> QtPlatform::newRecord() {
    return std::make_unique<QtRecord>();
}

namespace {

// Gives a null icon when the image has no width. The pixels are copied unchanged, so they must
// already be in the order of QRgb, with alpha in the top byte.
QIcon iconFor(int id) {
    IconImage image = Resources::icon(id);
    if (image.width <= 0) return {};
    QImage q(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width,
                    reinterpret_cast<QRgb*>(q.scanLine(y)));
    return QIcon(QPixmap::fromImage(q));
}

} // namespace

bool QtPlatform::createNative(WindowRecord& record, const WindowCreation& creation) {
    if (!QCoreApplication::instance() || !router_) {
        dprintf("ERROR: QtPlatform::createWindow() before init");
        return false;
    }
    QtRecord& q = qt(record);
    q.top = new QtTopWindow(this, &record);
    titleChanged(record);
    if (const WindowClass* c = findClass(record.className)) {
        QIcon icon = iconFor(c->iconId);
        QIcon small = iconFor(c->smallIconId);
        for (const QSize& size : small.availableSizes())
            icon.addPixmap(small.pixmap(size));
        // The installed icon where there is one, else our own drawing.
        if (!icon.isNull()) q.top->setWindowIcon(QIcon::fromTheme("org.orvanel.Player", icon));
    }
    auto* central = new QWidget(q.top);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (creation.openGl) {
        q.gl = new QtGlWindow(this, &record);
        q.client = QWidget::createWindowContainer(q.gl, central);
        // Pointer input arrives at the client window; keys at whichever of the two has
        // the focus (the container keeps it after a menu or dialog closes).
        QtEventRouter::attach(q.gl, &record, router_.get());
    } else {
        q.client = new QtClientWidget(this, &record, central);
    }
    layout->addWidget(q.client, 1);
    if (record.style & WS_HSCROLL) {
        auto* bar = new QtScrollBar(central);
        // A Shift drag marked a stretch: the values where it began and ended.
        bar->markDragged = [this, r = &record](int anchor, int value) {
            sendNative(
                r, WM_HSCROLL,
                makeWParam(static_cast<uint16_t>(SB_MARKRANGE), static_cast<uint16_t>(value)),
                anchor);
        };
        q.scroll = bar;
        q.scroll->setFocusPolicy(Qt::NoFocus);
        q.scroll->setRange(record.scrollMin, record.scrollMax);
        layout->addWidget(q.scroll);
        connectScrollBar(&record, q.scroll);
    }
    q.top->setCentralWidget(central);
    q.client->setFocusPolicy(Qt::StrongFocus);
    q.client->setMouseTracking(true);
    q.top->setFocusProxy(q.client);
    QtEventRouter::attach(q.client, &record, router_.get());
    q.target = q.gl ? static_cast<QObject*>(q.gl) : q.client.data();
    if (record.menuBar) menuChanged(&record);
    if (creation.x == CW_USEDEFAULT || creation.width == CW_USEDEFAULT)
        q.top->resize(creation.openGl ? 960 : 640, creation.openGl ? 640 : 320);
    else
        q.top->setGeometry(creation.x, creation.y, creation.width, creation.height);
    return true;
}

void QtPlatform::destroyNative(WindowRecord& record) {
    QtRecord& q = qt(record);
    q.target = nullptr;
    // Kept until reset: a paint request from another thread may still name it.
    if (q.top) q.top->hide();
}

void QtPlatform::showNative(WindowRecord& record, int command) {
    QtRecord& q = qt(record);
    if (!q.top) return;
    // Commands without a case, such as SW_SHOWNORMAL, just show the window. Hiding returns early,
    // so that visible is not set again below.
    switch (command) {
    case SW_HIDE:
        q.top->hide();
        record.visible = false;
        return;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        q.top->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        q.top->showMaximized();
        break;
    case SW_RESTORE:
        q.top->showNormal();
        break;
    default:
        q.top->show();
        break;
    }
    record.visible = true;
    // A request made while hidden reached no paint; the exposed window paints anew.
    record.paintPending = false;
    if (q.client) q.client->update();
}

void QtPlatform::titleChanged(WindowRecord& record) {
    QtRecord& q = qt(record);
    // Titles carry file names, which are bytes in the locale's encoding (UTF-8); a
    // "[*]" of the name itself is no placeholder.
    QString title = QString::fromLocal8Bit(record.title.c_str()).replace("[*]", "[[*]]");
    if (q.dialog) {
        q.dialog->setWindowTitle(title);
    } else if (q.top) {
        // Qt shows "*" (or the desktop's sign) in place of the placeholder when modified.
        q.top->setWindowTitle(title + "[*]");
        q.top->setWindowModified(record.modified);
    }
}

void QtPlatform::fullScreenNative(WindowRecord& record) {
    QtRecord& q = qt(record);
    if (!q.top) return;
    q.top->setWindowState(record.fullScreen ? q.top->windowState() | Qt::WindowFullScreen
                                            : q.top->windowState() & ~Qt::WindowFullScreen);
    // The menu bar would cover the picture; F11 and the context menu bring the window back.
    if (q.top->menuWidget()) q.top->menuWidget()->setVisible(!record.fullScreen);
}

void QtPlatform::statusChanged(WindowRecord& record) {
    QtRecord& q = qt(record);
    // The bar is made with the first message, so a window that never had one keeps its
    // whole client area.
    if (q.top) q.top->statusBar()->showMessage(QString::fromLocal8Bit(record.status.c_str()));
}

// The rectangle starts at 0,0 in client coordinates. A minimised window reports an empty one and
// still succeeds, so clientResized can announce the state.
bool QtPlatform::clientRectNative(const WindowRecord& record, Rect& rect) const {
    const QtRecord& q = qt(record);
    if (q.dialog) {
        QRect area = q.dialog->clientArea();
        rect = {0, 0, area.width(), area.height()};
        return true;
    }
    if (!q.top || !q.client) return false;
    if (q.top->isMinimized()) {
        rect = {};
        return true;
    }
    rect = {0, 0, q.client->width(), q.client->height()};
    return true;
}

bool QtPlatform::placementNative(const WindowRecord& record, WindowPlacement& placement) const {
    const QtRecord& q = qt(record);
    QWidget* w = q.dialog ? static_cast<QWidget*>(q.dialog) : q.top.data();
    if (!w) return false;
    QRect normal = w->normalGeometry();
    // Qt may have no normal geometry to give; the current one then stands in.
    if (normal.isEmpty()) normal = w->geometry();
    // Right and bottom are exclusive here, while QRect::right() is the last pixel inside: left 100
    // and width 640 must give 740, not 739.
    placement.normal = {normal.left(), normal.top(), normal.left() + normal.width(),
                        normal.top() + normal.height()};
    placement.showCommand = w->isMinimized()   ? SW_SHOWMINIMIZED
                            : w->isMaximized() ? SW_SHOWMAXIMIZED
                                               : SW_SHOWNORMAL;
    return true;
}

bool QtPlatform::moveNative(WindowRecord& record, int x, int y, int width, int height) {
    QtRecord& q = qt(record);
    if (q.dialog) {
        // A dialog keeps the size of its template.
        q.dialog->setGeometry(x, y, q.dialog->width(), q.dialog->height());
        return true;
    }
    if (!q.top) return false;
    // Sizes below 1 are raised to 1. setGeometry leaves out the window frame, as the geometry read
    // by placementNative does, so a stored placement fits back in.
    q.top->setGeometry(x, y, std::max(width, 1), std::max(height, 1));
    return true;
}

bool QtPlatform::clientOriginNative(const WindowRecord& record, Point& origin) const {
    const QtRecord& q = qt(record);
    QWidget* w = q.dialog ? static_cast<QWidget*>(q.dialog) : q.client.data();
    if (!w) return false;
    QPoint p = w->mapToGlobal(QPoint(0, 0));
    origin = {p.x(), p.y()};
    return true;
}

void QtPlatform::invalidateNative(WindowRecord& record) {
    QObject* target = qt(record).target;
    if (!target) return;
    // Windows are repainted on their own thread. A widget's requests merge again in Qt.
    // The OpenGL client paints as soon as the request comes round: the paint flag has
    // already merged the requests, and requestUpdate would hold each frame back by Qt's
    // idle time (5 ms), which the pacing thread's 10 ms steps cannot spare.
    QMetaObject::invokeMethod(
        target,
        [target] {
            if (auto* w = qobject_cast<QWidget*>(target)) {
                w->update();
            } else {
                QEvent paintNow(QEvent::UpdateRequest);
                QCoreApplication::sendEvent(target, &paintNow);
            }
        },
        Qt::QueuedConnection);
}

// Paints before it returns, unlike invalidateNative. Without a pending request it does nothing,
// and paintWindow clears the request, so a second call in a row costs no second paint.
void QtPlatform::updateNative(WindowRecord& record) {
    QObject* target = qt(record).target;
    if (!target || !record.visible || !record.paintPending) return;
    if (auto* w = qobject_cast<QWidget*>(target)) {
        w->repaint();
    } else {
        // requestUpdate would only schedule the paint; sending the event has the window handle it
        // at once.
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(target, &paintNow);
    }
}

PaintContext* QtPlatform::beginPaintNative(WindowRecord& record) {
    if (&record != painting_) return nullptr; // only inside the window's paint event
    Rect client;
    clientRectNative(record, client);
    QtRecord& q = qt(record);
    // The OpenGL client draws through its surface, so its context gets no device and its painter
    // stays inactive.
    if (q.gl && !q.dialog)
        paintContext_ = std::make_unique<QtPaintContext>(nullptr, client, &q.gl->surface());
    else
        paintContext_ = std::make_unique<QtPaintContext>(paintDevice_, client, nullptr);
    return paintContext_.get();
}

void QtPlatform::endPaintNative(WindowRecord&, PaintContext* context) {
    // Destroying the context ends its painter, which Qt requires before the paint event returns. A
    // pointer that is not the current context is ignored.
    if (context == paintContext_.get()) paintContext_.reset();
}

void QtPlatform::paintWindow(WindowRecord* record, QPaintDevice* device) {
    if (!record || record->destroyed) return;
    // Cleared before WM_PAINT is delivered, so a request made by the handler itself is not lost.
    record->paintPending = false;
    // This painter is closed by the end of the block, because a device takes one active painter at
    // a time and the handler's beginPaintNative opens its own.
    if (device && record->background && !record->dialogProcedure) {
        QPainter painter(device);
        painter.fillRect(QRect(0, 0, device->width(), device->height()), Qt::white);
    }
    // Paints can nest, for example when a handler makes another window paint at once. The outer
    // paint's state is set aside here and put back afterwards, so its own context stays usable.
    WindowRecord* outerRecord = painting_;
    QPaintDevice* outerDevice = paintDevice_;
    std::unique_ptr<QtPaintContext> outerContext = std::move(paintContext_);
    painting_ = record;
    paintDevice_ = device;
    deliver(record, WM_PAINT, 0, 0, 0);
    // Putting the outer context back also destroys one the handler left open, while its device
    // still exists.
    paintContext_ = std::move(outerContext);
    painting_ = outerRecord;
    paintDevice_ = outerDevice;
    nudgeLoop();
}

void QtPlatform::clientResized(WindowRecord* record) {
    if (!record || record->destroyed) return;
    Rect client;
    if (!clientRectNative(*record, client)) return;
    const QtRecord& q = qt(*record);
    // The kind is 1 for minimised, 2 for maximised and 0 otherwise. A minimised window thus sends
    // kind 1 with a size of 0 by 0.
    WParam kind = 0;
    if (q.top && q.top->isMinimized())
        kind = 1;
    else if (q.top && q.top->isMaximized())
        kind = 2;
    sendNative(record, WM_SIZE, kind, makeLParam(client.width(), client.height()));
}

// The bar is the context of both connections, so they end with it; the record must live at least
// as long as the bar.
void QtPlatform::connectScrollBar(WindowRecord* record, QScrollBar* bar) {
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this, record, bar](int action) {
        int code;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINERIGHT;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINELEFT;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGERIGHT;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGELEFT;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_LEFT;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_RIGHT;
            break;
        case QAbstractSlider::SliderMove:
            // The position is cut to 16 bits: 70000 would arrive as 4464.
            sendNative(record, WM_HSCROLL,
                       makeWParam(SB_THUMBTRACK, static_cast<uint16_t>(bar->sliderPosition())), 0);
            return;
        default:
            return;
        }
        // The window moves the thumb itself (setScrollPos), as it decides.
        bar->setSliderPosition(record->scrollPos);
        sendNative(record, WM_HSCROLL, makeWParam(static_cast<uint16_t>(code), 0), 0);
    });
    // The end of a drag sends two messages in order: the final position, then the end of
    // scrolling.
    QObject::connect(bar, &QScrollBar::sliderReleased, bar, [this, record, bar] {
        sendNative(record, WM_HSCROLL,
                   makeWParam(SB_THUMBPOSITION, static_cast<uint16_t>(bar->sliderPosition())), 0);
        sendNative(record, WM_HSCROLL, makeWParam(SB_ENDSCROLL, 0), 0);
    });
}

void QtPlatform::scrollChanged(WindowRecord& record) {
    QScrollBar* bar = qt(record).scroll.data();
    if (!bar) return;
    QSignalBlocker block(bar);
    bar->setRange(record.scrollMin, record.scrollMax);
    bar->setPageStep(std::max(1, (record.scrollMax - record.scrollMin) / 16));
    bar->setSingleStep(std::max(1, (record.scrollMax - record.scrollMin) / 256));
    if (!bar->isSliderDown()) bar->setValue(record.scrollPos);
    if (auto* marked = dynamic_cast<QtScrollBar*>(bar))
        marked->setMark(record.scrollMarkFrom, record.scrollMarkTo);
}

void QtPlatform::menuChanged(WindowRecord* owner) {
    // A menu that is opening refills itself from the model once the window has
    // changed it; rebuilding the bar now would delete that menu under its own signal.
    if (!owner || !owner->menuBar || menuOpening_) return;
    QtRecord& q = qt(*owner);
    if (!q.top) return;
    // The command is posted, so its handler runs later from the queue and not inside the menu's
    // own signal. The id is cut to 16 bits.
    auto chosen = [this, owner](uint32_t id) {
        Message m;
        m.window = owner;
        m.message = WM_COMMAND;
        m.wParam = makeWParam(static_cast<uint16_t>(id), 0);
        post(m);
    };
    auto opening = [this, owner](Menu* model) {
        // The flag covers just this call, in which the handler may edit the menu and so reach
        // menuChanged again.
        menuOpening_ = true;
        sendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WParam>(model), 0);
        menuOpening_ = false;
    };
    QtMenus::fillBar(q.top->menuBar(), owner->menuBar.get(), chosen, opening);
}

bool QtPlatform::trackPopupNative(Menu& menu, int x, int y, WindowRecord& owner, uint32_t& chosen) {
    QMenu popup(ownerWidget(&owner));
    QtMenus::fill(&popup, &menu, [](uint32_t) {}); // the choice is exec's result
    // The depth must be up before exec starts its loop. The call posted by wake runs in that loop
    // and hands out messages that were queued before the menu opened; at depth 0 it would leave
    // them waiting.
    ++modalDepth_;
    wake();
    QAction* action = popup.exec(QPoint(x, y));
    --modalDepth_;
    // exec gives null when the menu is dismissed, which becomes id 0; the return value is true
    // either way.
    chosen = QtMenus::actionId(action);
    return true;
}

// Blocks until the dialog has ended. Returns -1 when the template is unknown or init has not run.
std::intptr_t QtPlatform::runDialog(WindowRecord& dialog, WindowRecord* owner, LParam param) {
    const DialogTemplate* t = Resources::dialog(dialog.resourceId);
    if (!t || !router_) return -1;
    QtRecord& q = qt(dialog);
    QWidget* parent = ownerWidget(owner);
    auto* d = new QtDialog(this, &dialog, *t, parent);
    // Set before WM_INITDIALOG, so that calls the handler makes on the dialog already find its
    // widget.
    q.dialog = d;
    q.scroll = d->scrollBar();
    q.target = d;
    QtEventRouter::attach(d, &dialog, router_.get());
    if (parent) {
        // Centres the dialog on its parent: 400 by 200 over a parent at 0,0 of 800 by 600 lands at
        // 199,199, because QRect::center() rounds down to 399,299.
        QRect area = parent->geometry();
        d->move(area.center() - QPoint(d->width() / 2, d->height() / 2));
    }
    deliver(&dialog, WM_INITDIALOG, 0, param, 0);
    // The handler of WM_INITDIALOG may already have ended the dialog. exec must then be skipped,
    // as a done() called before it would not stop it.
    if (!dialog.dialogEnded) {
        dialog.visible = true;
        ++modalDepth_;
        wake();
        d->exec();
        --modalDepth_;
    }
    dialog.visible = false;
    // The result comes from the record and not from exec; a dialog closed without the program
    // ending it counts as cancelled.
    std::intptr_t result = dialog.dialogEnded ? dialog.dialogResult : IDCANCEL;
    // Both are cleared before the delete, so nothing reached during the destruction uses the dying
    // dialog.
    q.target = nullptr;
    q.dialog = nullptr;
    delete d;
    return result;
}

void QtPlatform::dialogEnded(WindowRecord& dialog) {
    // done only ends exec's loop, so its argument does not matter; runDialog reads the real result
    // from the record.
    if (QtDialog* d = qt(dialog).dialog) d->done(0);
}

// Returns false and leaves path as it was when the user cancels.
bool QtPlatform::fileDialog(const FileDialogRequest& request, std::string& path) {
    QFileDialog dialog(ownerWidget(record(request.owner)), QString::fromLatin1(request.title));
    // Qt's own dialog: the same on every desktop, and it asks before replacing a file.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // File names are matched without regard to case, so "*.mid" also lists SONG.MID.
    auto nameFilter = [](const std::string& description, const std::string& patternList) {
        QStringList patterns;
        // Each pattern is listed in lower and upper case: "*.mid;*.rmi" becomes "*.mid *.MID *.rmi
        // *.RMI". One without letters, like "*.*", would come out twice, hence the removal of
        // duplicates.
        for (const QString& p : QString::fromLatin1(patternList).split(';', Qt::SkipEmptyParts))
            patterns << p.trimmed().toLower() << p.trimmed().toUpper();
        patterns.removeDuplicates();
        return patterns.isEmpty()
                   ? QString()
                   : QString::fromLatin1(description) + " (" + patterns.join(' ') + ")";
    };
    QStringList filters;
    filters << nameFilter(request.filterDescription, request.patterns);
    for (const auto& [description, patternList] : request.moreFilters)
        filters << nameFilter(description, patternList);
    // A filter without patterns came back as an empty string and is dropped here.
    filters.removeAll(QString());
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.initialName.empty()) {
        QFileInfo initial(QString::fromLocal8Bit(request.initialName));
        // A folder that no longer exists is ignored, but the file name is still offered.
        if (initial.dir().exists()) dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    ++modalDepth_;
    wake();
    int accepted = dialog.exec();
    --modalDepth_;
    if (accepted != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().first().toLocal8Bit().toStdString();
    return !path.empty();
}

bool QtPlatform::openFolderNative(const std::string& folder) {
    // A file URL, handed to the desktop's own opener: no shell sees the name.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(folder)));
}

bool QtPlatform::endModalNative() {
    bool ended = false;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        ended = true;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (!dialog || !dialog->isVisible() || dialog->windowModality() == Qt::NonModal) continue;
        // Closing a progress dialog cancels its work; it ends its loop once that has stopped.
        if (qobject_cast<QProgressDialog*>(dialog))
            dialog->close();
        else
            dialog->done(QDialog::Rejected);
        ended = true;
    }
    return ended;
}

int QtPlatform::messageBoxNative(WindowRecord* owner, const std::string& text,
                                 const std::string& caption, uint32_t type,
                                 const std::string& detail) {
    const bool question = (type & MB_OKCANCEL) != 0;
    const bool yesNo = (type & MB_YESNO) != 0;
    const QMessageBox::Icon icon = (type & MB_ICONWARNING) == MB_ICONWARNING ? QMessageBox::Warning
                                   : (type & MB_ICONQUESTION)                ? QMessageBox::Question
                                   : (type & MB_ICONERROR)                   ? QMessageBox::Critical
                                                                             : QMessageBox::NoIcon;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromLocal8Bit(text),
                    yesNo      ? QMessageBox::Yes | QMessageBox::No
                    : question ? QMessageBox::Ok | QMessageBox::Cancel
                               : QMessageBox::Ok,
                    ownerWidget(owner));
    if (question) box.setDefaultButton(QMessageBox::Cancel);
    if (yesNo) box.setDefaultButton(QMessageBox::Yes);
    // File names are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    if (!detail.empty()) box.setDetailedText(QString::fromLocal8Bit(detail));
    ++modalDepth_;
    wake();
    const int pressed = box.exec();
    --modalDepth_;
    if (yesNo) return pressed == QMessageBox::Yes ? IDYES : IDNO;
    return question && pressed != QMessageBox::Ok ? IDCANCEL : IDOK;
}

LResult QtPlatform::sendNative(WindowRecord* record, uint32_t message, WParam wParam, LParam lParam,
                               uint8_t keys) {
    // Qt can still send events for a destroyed window, because its widgets are only hidden until
    // reset.
    if (!record || record->destroyed) return 0;
    LResult result = deliver(record, message, wParam, lParam, keys);
    nudgeLoop();
    return result;
}

void QtPlatform::postInput(const Message& message) {
    post(message);
}

void QtPlatform::nudgeLoop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With something already queued the loop gets its turn anyway. Otherwise an empty message
        // without a window is enough to make it run once.
        if (!queue_.empty()) return;
        queue_.push_back(Message{});
    }
    wake();
}

void QtPlatform::drainModal() {
    Message m;
    while (takeQueued(m)) {
        // Messages without a window are nudges for the program's loop and have no receiver here.
        if (!m.window) continue;
        translateMessage(m);
        dispatchMessage(m);
    }
}

bool QtPlatform::waitForMessages() {
    if (!QCoreApplication::instance()) return false;
    // Sleeps until Qt has an event to process. The call posted by wake is one, so a wake from
    // another thread ends the wait.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

void QtPlatform::wake() {
    QtEventRouter* router = router_.get();
    if (!router || !QCoreApplication::instance()) return;
    // Wakes are merged: while one posted call is still waiting, further ones add nothing.
    if (wakePending_.exchange(true)) return;
    // Posted to an object of ours, so a wake still pending when we go is dropped with it.
    QMetaObject::invokeMethod(
        router,
        [this] {
            // Cleared before draining, so that a message posted meanwhile can post a new wake.
            // Outside modal calls there is nothing more to do, as the arrival of this call has
            // already ended the wait.
            wakePending_ = false;
            if (modalDepth_ > 0) drainModal();
        },
        Qt::QueuedConnection);
}

std::unique_ptr<PartsPanel> QtPlatform::createPartsPanel(WindowHandle owner) {
    WindowRecord* r = record(owner);
    if (!r || !qt(*r).top) return nullptr;
    return std::make_unique<QtPartsPanel>(*this, *qt(*r).top);
}
