// The main window's context menu over the piano roll.

#include "ui/MainWindow.h"

#include "platform/Platform.h"
#include "platform/ResourceIds.h"
#include "render/ViewManager.h"
#include "song/KivEvent.h"
#include "song/PartManager.h"

#include <cstdio>

// A distance of exactly 0 counts as being on the note; a merely nearest note still reads as
// background. The text grows with what is known: the part number, then its track, then the track's
// name if it has one.
std::string MainWindow::contextInfoText() const {
    if (!hover.note || hover.distance != 0.0) return "Background";
    int part = static_cast<int>(hover.note->part);
    // A part number without an entry in the part table must not reach getPart, so only the number
    // is shown.
    if (part < 0 || static_cast<size_t>(part) >= partManager_.size())
        return "Part " + std::to_string(part);
    uint32_t track = partManager_.getPart(static_cast<size_t>(part)).track;
    char text[64];
    std::snprintf(text, sizeof text, "Part %d, track %d", part, static_cast<int>(track));
    std::string info = text;
    const std::string* name = partManager_.getTrackText(track);
    if (name && !name->empty()) info += ", " + *name;
    return info;
}

void MainWindow::onRightButton() {
    if (viewManager_.displayType() != DisplayType::PIANO_ROLL) return;
    Platform& p = platform_;
    // The popup is the first submenu of the loaded menu. Only the outer menu is destroyed, on both
    // ways out, as that takes its submenus with it.
    MenuHandle menu = p.loadMenu(IDR_CONTEXT_MENU);
    MenuHandle popup = menu ? p.getSubMenu(menu, 0) : nullptr;
    if (!popup) {
        if (menu) p.destroyMenu(menu);
        return;
    }
    std::string info = contextInfoText();
    if (!hover.note || hover.distance != 0.0)
        p.enableMenuItem(popup, IDM_SET_AS_TONIC, MF_BYCOMMAND | MF_GRAYED);
    p.modifyMenu(popup, IDM_INFO_TEXT, MF_BYCOMMAND | MF_GRAYED | MF_STRING, IDM_INFO_TEXT,
                 info.c_str());
    // Stops onHitTest from tracking the pointer, so hover keeps matching the information line
    // while the menu is open.
    contextMenuOpen = true;
    p.trackPopupMenu(popup, TPM_RIGHTBUTTON, pointerScreen.x, pointerScreen.y, hwnd);
    contextMenuOpen = false;
    p.destroyMenu(menu);
}
