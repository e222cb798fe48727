#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One line of a menu resource table: items at depth d + 1 following a popup at depth d
// are that popup's items.
struct MenuTemplateEntry {
    int depth;
    uint32_t flags; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    uint32_t id;
    const char* text;
};

// A menu bar or pop-up menu: items addressed by position or by command id (a search by
// id also looks inside the sub-menus), each with a check mark and an enabled state.
// Both platform implementations keep their menus in this model; the real one mirrors it
// into Qt menus whenever one is about to be shown.
class Menu {
public:
    struct Item {
        std::string text;
        uint32_t id = 0;
        uint32_t flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
        std::unique_ptr<Menu> popup;
        bool checked() const { return (flags & MF_CHECKED) != 0; }
        bool enabled() const { return (flags & (MF_GRAYED | MF_DISABLED)) == 0; }
        bool separator() const { return (flags & MF_SEPARATOR) != 0; }
    };

    // Builds a menu from a resource table; null for an empty or malformed table.
    static std::unique_ptr<Menu> fromTemplate(const MenuTemplateEntry* entries, int count);

    int count() const { return static_cast<int>(items_.size()); }
    const Item* item(int position) const;
    // The command id at a position; MENU_ITEM_NOT_FOUND for a pop-up or a bad position.
    uint32_t itemId(int position) const;
    Menu* subMenu(int position) const;
    // The item with this command id here or in a sub-menu; null when there is none.
    const Item* findItem(uint32_t id) const;

    // The operations of the window code; `item` is a position with MF_BYPOSITION in
    // flags, else a command id.
    bool remove(uint32_t item, uint32_t flags); // a removed pop-up is destroyed with it
    bool append(uint32_t flags, uint32_t id, const char* text);
    bool appendPopup(std::unique_ptr<Menu> popup, const char* text, uint32_t flags = 0);
    // Both return the item's previous state (MF_CHECKED, or MF_GRAYED/MF_DISABLED bits),
    // or MENU_ITEM_NOT_FOUND when there is no such item.
    uint32_t check(uint32_t item, uint32_t flags);
    uint32_t enable(uint32_t item, uint32_t flags);
    bool modify(uint32_t item, uint32_t flags, uint32_t newId, const char* text);

    bool isChecked(uint32_t id) const;
    bool isEnabled(uint32_t id) const;
    // Texts of the items, "-" for a separator; for tests and logs.
    std::vector<std::string> texts() const;

    // Counts every change to this menu's own items, so a mirror knows when to rebuild.
    uint64_t revision() const { return revision_; }

private:
    Item* locate(uint32_t item, uint32_t flags);
    Item* findItemMutable(uint32_t id);
    static int parse(Menu& into, const MenuTemplateEntry* entries, int count, int index, int depth);

    std::vector<Item> items_;
    uint64_t revision_ = 0;
};
