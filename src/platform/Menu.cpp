/*
 * Holds a menu as a tree: an item is a command, a separator or a pop-up that owns a nested Menu.
 * Trees are built from a flat table by parse() or grown with append() and appendPopup(). check(),
 * enable() and modify() find their item through locate(), by position in this menu or by id
 * through the whole tree. Item pointers lead into a vector, so they hold only until items are next
 * added or removed.
 */
#include "platform/Menu.h"

std::unique_ptr<Menu> Menu::fromTemplate(const MenuTemplateEntry* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    auto menu = std::make_unique<Menu>();
    // parse() stops early on a malformed table: depths 0, 2 end at index 1 of 2, and the
    // half-built menu is dropped.
    if (parse(*menu, entries, count, 0, entries[0].depth) != count) return nullptr;
    return menu;
}

// Reads the entries of one depth into `into`, descending into pop-ups; returns the index
// of the first entry that does not belong here.
int Menu::parse(Menu& into, const MenuTemplateEntry* entries, int count, int index, int depth) {
    while (index < count && entries[index].depth == depth) {
        const MenuTemplateEntry& e = entries[index++];
        if (e.flags & MF_POPUP) {
            auto popup = std::make_unique<Menu>();
            // A pop-up with no deeper entry after it stays empty. With depths 0, 1, 1, 0 the
            // nested call reads entries 1 and 2 and returns 3.
            if (index < count && entries[index].depth == depth + 1)
                index = parse(*popup, entries, count, index, depth + 1);
            into.appendPopup(std::move(popup), e.text, e.flags & ~MF_POPUP);
        } else {
            into.append(e.flags, e.id, e.text);
        }
        if (index < count && entries[index].depth > depth) return index; // skipped a level
    }
    return index;
}

const Menu::Item* Menu::item(int position) const {
    if (position < 0 || position >= count()) return nullptr;
    return &items_[static_cast<size_t>(position)];
}

uint32_t Menu::itemId(int position) const {
    const Item* it = item(position);
    if (!it || it->popup) return MENU_ITEM_NOT_FOUND;
    return it->id;
}

Menu* Menu::subMenu(int position) const {
    const Item* it = item(position);
    // Also null for an item that is no pop-up. The sub-menu stays owned by its item.
    return it ? it->popup.get() : nullptr;
}

const Menu::Item* Menu::findItem(uint32_t id) const {
    return const_cast<Menu*>(this)->findItemMutable(id);
}

Menu::Item* Menu::findItemMutable(uint32_t id) {
    for (Item& it : items_) {
        // append() gives separators the id 0, so a search for 0 has to pass over them.
        if (!it.popup && !it.separator() && it.id == id) return &it;
        if (it.popup) {
            if (Item* found = it.popup->findItemMutable(id)) return found;
        }
    }
    return nullptr;
}

Menu::Item* Menu::locate(uint32_t item, uint32_t flags) {
    if (flags & MF_BYPOSITION) {
        if (item >= items_.size()) return nullptr;
        return &items_[item];
    }
    return findItemMutable(item);
}

bool Menu::remove(uint32_t item, uint32_t flags) {
    if (flags & MF_BYPOSITION) {
        if (item >= items_.size()) return false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(item));
        ++revision_;
        return true;
    }
    // This menu's own items are tried before the sub-menus, and only the first match is removed.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i].popup && !items_[i].separator() && items_[i].id == item) {
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            // In a recursive call this is the sub-menu's counter, not that of the menu first
            // asked.
            ++revision_;
            return true;
        }
    }
    for (Item& it : items_)
        if (it.popup && it.popup->remove(item, flags)) return true;
    return false;
}

bool Menu::append(uint32_t flags, uint32_t id, const char* text) {
    Item it;
    // MF_POPUP is masked out, as it would mark an item that has no sub-menu.
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    it.id = (flags & MF_SEPARATOR) ? 0 : id;
    if (text && !(flags & MF_SEPARATOR)) it.text = text;
    items_.push_back(std::move(it));
    ++revision_;
    return true;
}

bool Menu::appendPopup(std::unique_ptr<Menu> popup, const char* text, uint32_t flags) {
    // A refused call leaves the items and the revision unchanged.
    if (!popup) return false;
    Item it;
    it.flags = MF_POPUP | (flags & (MF_GRAYED | MF_DISABLED));
    it.id = MENU_ITEM_NOT_FOUND;
    if (text) it.text = text;
    it.popup = std::move(popup);
    items_.push_back(std::move(it));
    ++revision_;
    return true;
}

uint32_t Menu::check(uint32_t item, uint32_t flags) {
    Item* it = locate(item, flags);
    if (!it) return MENU_ITEM_NOT_FOUND;
    uint32_t previous = it->flags & MF_CHECKED;
    // Only the check bit changes: flags 0x9 with MF_UNCHECKED become 0x1, and 0x8 is returned.
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

uint32_t Menu::enable(uint32_t item, uint32_t flags) {
    Item* it = locate(item, flags);
    if (!it) return MENU_ITEM_NOT_FOUND;
    uint32_t previous = it->flags & (MF_GRAYED | MF_DISABLED);
    // MF_ENABLED is 0, so passing it clears both bits.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

bool Menu::modify(uint32_t item, uint32_t flags, uint32_t newId, const char* text) {
    Item* it = locate(item, flags);
    if (!it) return false;
    // The state is replaced, not merged: a check mark or grey state missing from flags is lost.
    // The pop-up mark is taken from the item itself, so it stays in step with it->popup.
    it->flags = (it->popup ? MF_POPUP : 0) |
                (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR));
    if (!it->popup) it->id = newId;
    it->text = (text && !(flags & MF_SEPARATOR)) ? text : "";
    ++revision_;
    return true;
}

bool Menu::isChecked(uint32_t id) const {
    const Item* it = findItem(id);
    return it && it->checked();
}

bool Menu::isEnabled(uint32_t id) const {
    const Item* it = findItem(id);
    return it && it->enabled();
}

std::vector<std::string> Menu::texts() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const Item& it : items_)
        out.push_back(it.separator() ? "-" : it.text);
    return out;
}
