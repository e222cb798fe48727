#pragma once

#include "platform/PartsPanel.h"

#include <QDockWidget>
#include <QPointer>
#include <functional>
#include <memory>

class QMainWindow;
class QTableWidget;
class QTableWidgetItem;
class QtPlatform;

// The parts panel on Qt: a dock widget titled "Parts" on the right of the main window,
// holding a table of the rows; the Mute and Solo columns are check boxes. The dock
// belongs to the window (it goes with it); this object only drives it.
class QtPartsPanel : public PartsPanel {
public:
    QtPartsPanel(QtPlatform& platform, QMainWindow& window);
    ~QtPartsPanel() override;

    void setRows(const std::vector<PartsPanelRow>& rows) override;
    const std::vector<PartsPanelRow>& rows() const override { return rows_; }
    void setShown(bool shown) override;
    bool isShown() const override;

    // For tests: the dock itself.
    QDockWidget* dock() const { return dock_; }

private:
    void itemChanged(QTableWidgetItem* item);
    // Runs f from the program's loop, unless this panel has gone by then.
    void later(std::function<void()> f);

    QtPlatform& platform_;
    QPointer<QDockWidget> dock_;
    QTableWidget* table_ = nullptr; // owned by the dock
    std::vector<PartsPanelRow> rows_;
    bool filling_ = false; // the items change because the rows were set, not by a click
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
