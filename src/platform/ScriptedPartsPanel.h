#pragma once

#include "platform/PartsPanel.h"

// The parts panel of the scripted platform: keeps what it was given, and clicks like a
// user for the tests.
class ScriptedPartsPanel : public PartsPanel {
public:
    void setRows(const std::vector<PartsPanelRow>& rows) override { rows_ = rows; }
    const std::vector<PartsPanelRow>& rows() const override { return rows_; }
    void setShown(bool shown) override { shown_ = shown; }
    bool isShown() const override { return shown_; }

    // Toggles the box of the part's row, as a click does; false when no row shows it.
    bool click(int part, Box box);
    // The panel's own close button.
    void close();

private:
    std::vector<PartsPanelRow> rows_;
    bool shown_ = false;
};
