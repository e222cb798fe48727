/*
 * Shows the parts as a table in a dock and passes clicks on it back to the program. setRows writes
 * the differences between the new rows and rows_ into the table, and itemChanged finds the clicked
 * part by its row index in rows_, so the two must keep the same order. Box clicks and the closing
 * of the dock both go through later instead of acting inside Qt's signal or event. The window can
 * delete the dock before this object goes, so the guarded dock_ is tested before the plain pointer
 * table_ is used.
 */
#include "platform/qt/QtPartsPanel.h"

#include "platform/qt/QtPlatform.h"

#include <algorithm>

#include <QCloseEvent>
#include <QColor>
#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// The order must match the header labels set in the constructor; COLUMNS is the number of columns.
enum Column { SWATCH, NUMBER, NAME, CHANNEL, NOTES, MUTE, SOLO, COLUMNS };

// A dock whose close button tells the panel, so the menu's check mark can follow.
class PartsDockWidget : public QDockWidget {
public:
    PartsDockWidget(QWidget* parent, std::function<void()> closed)
        : QDockWidget("Parts", parent), closed_(std::move(closed)) {}

protected:
    // Hiding the dock through setVisible sends no close event, so setShown(false) does not report
    // a close by the user.
    void closeEvent(QCloseEvent* event) override {
        QDockWidget::closeEvent(event);
        if (closed_) closed_();
    }

private:
    std::function<void()> closed_;
};

QTableWidgetItem* textItem(const QString& text, Qt::Alignment align) {
    auto* item = new QTableWidgetItem(text);
    // Enabled only: the cell can be neither edited nor selected.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

QTableWidgetItem* boxItem(bool checked) {
    auto* item = new QTableWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem* swatchItem(std::uint32_t color) {
    QPixmap swatch(16, 16);
    // Red is in the lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    swatch.fill(QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF));
    auto* item = new QTableWidgetItem(QIcon(swatch), QString());
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

QtPartsPanel::QtPartsPanel(QtPlatform& platform, QMainWindow& window) : platform_(platform) {
    dock_ = new PartsDockWidget(&window, [this] { later([this] { closedByUser(); }); });
    dock_->setObjectName("partsPanel");
    dock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    table_ = new QTableWidget(0, COLUMNS, dock_);
    table_->setHorizontalHeaderLabels({"", "Part", "Name", "Channel", "Notes", "Mute", "Solo"});
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Clicks in the table leave the keyboard focus where it was.
    table_->setFocusPolicy(Qt::NoFocus);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dock_->setWidget(table_);
    window.addDockWidget(Qt::RightDockWidgetArea, dock_);
    dock_->hide();
    QObject::connect(table_, &QTableWidget::itemChanged, table_,
                     [this](QTableWidgetItem* item) { itemChanged(item); });
}

QtPartsPanel::~QtPartsPanel() {
    // The window may have gone first, taking the dock with it.
    if (dock_) {
        // Cut off first, so that no signal sent while the table is torn down reaches this object.
        QObject::disconnect(table_, nullptr, nullptr, nullptr);
        delete dock_.data();
    }
}

void QtPartsPanel::setRows(const std::vector<PartsPanelRow>& rows) {
    if (!dock_ || rows == rows_) return;
    filling_ = true;
    // True when the same parts stand in the same order. Then only rows that differ are rewritten:
    // with parts 1, 2, 3 and a new note count for part 2, only the second row gets new items.
    // Otherwise the row count is set and every row is written. The test also keeps rows_[r] below
    // within range.
    const bool sameParts =
        rows.size() == rows_.size() &&
        std::equal(rows.begin(), rows.end(), rows_.begin(),
                   [](const PartsPanelRow& a, const PartsPanelRow& b) { return a.part == b.part; });
    if (!sameParts) table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const PartsPanelRow& row = rows[r];
        if (sameParts && row == rows_[r]) continue;
        table_->setItem(r, SWATCH, swatchItem(row.color));
        table_->setItem(r, NUMBER, textItem(QString::number(row.part), Qt::AlignRight));
        table_->setItem(r, NAME, textItem(QString::fromStdString(row.name), Qt::AlignLeft));
        table_->setItem(r, CHANNEL, textItem(QString::number(row.channel), Qt::AlignRight));
        table_->setItem(r, NOTES, textItem(QString::number(row.notes), Qt::AlignRight));
        table_->setItem(r, MUTE, boxItem(row.muted));
        table_->setItem(r, SOLO, boxItem(row.soloed));
    }
    // Stored before filling_ is lowered, so a click handled afterwards is looked up in the rows
    // now on show.
    rows_ = rows;
    filling_ = false;
}

void QtPartsPanel::setShown(bool shown) {
    if (!dock_) return;
    dock_->setVisible(shown);
    // Wide enough for every column, up to half the window.
    auto* window = qobject_cast<QMainWindow*>(dock_->parentWidget());
    if (!shown || !window) return;
    table_->resizeColumnsToContents();
    // Room for the vertical scroll bar is counted even when it is not showing. If 500 pixels are
    // wanted in a window 800 wide, the dock is asked to take 400.
    const int wanted = table_->horizontalHeader()->length() + 2 * table_->frameWidth() +
                       table_->verticalScrollBar()->sizeHint().width();
    window->resizeDocks({dock_.data()}, {std::min(wanted, window->width() / 2)}, Qt::Horizontal);
}

bool QtPartsPanel::isShown() const {
    // isHidden rather than isVisible: a dock that is switched on still counts as shown while the
    // main window itself is hidden.
    return dock_ && !dock_->isHidden();
}

void QtPartsPanel::itemChanged(QTableWidgetItem* item) {
    if (filling_ || (item->column() != MUTE && item->column() != SOLO)) return;
    const int r = item->row();
    if (r < 0 || r >= static_cast<int>(rows_.size())) return;
    // The part number is taken now, not the row index, because setRows may reorder the rows before
    // the queued call runs.
    const int part = rows_[r].part;
    const Box box = item->column() == MUTE ? Box::Mute : Box::Solo;
    const bool on = item->checkState() == Qt::Checked;
    // Through the program's own loop, as every input goes.
    later([this, part, box, on] { boxClicked(part, box, on); });
}

void QtPartsPanel::later(std::function<void()> f) {
    // The queued call holds only a weak reference to alive_. Once the panel is destroyed the lock
    // fails and f, which uses the panel's pointer, is dropped.
    platform_.runOnUiThread([alive = std::weak_ptr<bool>(alive_), f = std::move(f)] {
        if (alive.lock()) f();
    });
}
