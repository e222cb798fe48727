#pragma once

#include <cstdint>
#include <functional>

class Menu;
class QMenu;
class QMenuBar;

// Mirrors our menu model into Qt menus. Each Qt menu is filled again from the model
// every time it is about to be shown, so check marks and enabled states are always the
// ones the program set last.
class QtMenus {
public:
    using Chosen = std::function<void(uint32_t id)>;
    // Called with a sub-menu's model just before it is filled and shown, so the
    // program can change the model first (WM_INITMENUPOPUP).
    using Opening = std::function<void(Menu* model)>;

    static void fillBar(QMenuBar* bar, Menu* model, const Chosen& chosen,
                        const Opening& opening = {});
    static void fill(QMenu* menu, Menu* model, const Chosen& chosen, const Opening& opening = {});
    // The command id of an action made by fill; 0 for none.
    static uint32_t actionId(const class QAction* action);
};
