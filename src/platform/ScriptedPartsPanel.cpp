/*
 * A click reports the opposite of the box's stored state without changing the row; close hides the
 * panel before reporting.
 */
#include "platform/ScriptedPartsPanel.h"

bool ScriptedPartsPanel::click(int part, Box box) {
    for (const PartsPanelRow& row : rows_) {
        if (row.part != part) continue;
        boxClicked(part, box, !(box == Box::Mute ? row.muted : row.soloed));
        return true;
    }
    return false;
}

void ScriptedPartsPanel::close() {
    shown_ = false;
    closedByUser();
}
