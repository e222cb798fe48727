#include "ui/PartsDock.h"

#include "core/Hook.h"
#include "midi/PartStates.h"
#include "platform/Platform.h"
#include "render/ColorManager.h"
#include "render/Transport.h"
#include "render/displays/PartNames.h"
#include "song/PartManager.h"
#include "ui/FileStateManager.h"
#include "ui/WindowHooks.h"

void PartsDock::attach(WindowHandle owner) {
    panel_ = platform_.createPartsPanel(owner);
    if (!panel_) return;
    panel_->setBoxHandler(
        [this](int part, PartsPanel::Box box, bool on) { boxClicked(part, box, on); });
    // Closed by its own button: the View menu's check mark follows.
    panel_->setCloseHandler([this] { upcall(hooks_.updateChecks); });
}

void PartsDock::setShown(bool shown) {
    if (!panel_) return;
    // Filled first, so the panel can take the width its rows need.
    if (shown) panel_->setRows(rows());
    panel_->setShown(shown);
}

bool PartsDock::isShown() const {
    return panel_ && panel_->isShown();
}

void PartsDock::refresh() {
    if (isShown()) panel_->setRows(rows());
}

std::vector<PartsPanelRow> PartsDock::rows() const {
    std::vector<PartsPanelRow> out;
    const PartStates& states = transport_.partStates();
    for (size_t i = 0; i < partManager_.size(); ++i) {
        const PartRecord& record = partManager_.getPart(i);
        // A part without notes (a conductor track) has nothing to hear or mute.
        if (record.noteOn == 0) continue;
        const int part = static_cast<int>(i);
        out.push_back({part, colorManager_.onPartColor(part), PartNames::heardName(partManager_, i),
                       static_cast<int>(record.channel) + 1, static_cast<int>(record.noteOn),
                       states.isMuted(part), states.isSoloed(part)});
    }
    return out;
}

void PartsDock::boxClicked(int part, PartsPanel::Box box, bool on) {
    const bool done = box == PartsPanel::Box::Mute ? transport_.mutePart(part, on)
                                                   : transport_.soloPart(part, on);
    if (done && fileStateManager_.hasSong()) fileStateManager_.setEdited();
    // The faded notes, and the boxes as the states now are.
    upcall(hooks_.view.redraw);
    refresh();
}
