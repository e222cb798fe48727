/*
 * Turns the menu model into QActions and nested QMenus, for a pop-up or for a menu bar. Both fill
 * functions clear the Qt side first and then walk the model by index. addSubMenu and fill call
 * each other, so a whole tree is built at once, and each sub-menu is built again when it is about
 * to show. Choices come back only as command ids through the chosen callback.
 */
#include "platform/qt/QtMenus.h"

#include "platform/Menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// A sub-menu that fills itself from its model before it shows.
QMenu* addSubMenu(QWidget* parent, Menu* model, const Menu::Item& item,
                  const QtMenus::Chosen& chosen, const QtMenus::Opening& opening) {
    auto* sub = new QMenu(QString::fromUtf8(item.text.c_str()), parent);
    sub->menuAction()->setEnabled(item.enabled());
    // The lambda holds copies of both callbacks, since the references passed in may be gone when
    // the menu opens. The opening callback runs first so that fill reads what it changed.
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, model, chosen, opening] {
        if (opening) opening(model);
        QtMenus::fill(sub, model, chosen, opening);
    });
    // Filled once now too, so keyboard navigation and tests see the items.
    QtMenus::fill(sub, model, chosen, opening);
    return sub;
}

// Deleting an action does not delete a sub-menu: a sub-menu's action belongs to the sub-menu
// itself, not to this parent. The second loop therefore deletes the child menus, leaving alone one
// that is still on screen.
void clearMenu(QWidget* menu) {
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        if (a->parent() == menu) delete a;
    }
    for (QMenu* child : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (!child->isVisible()) delete child;
}

} // namespace

uint32_t QtMenus::actionId(const QAction* action) {
    // An action without data, such as a separator, also gives 0.
    return action ? action->data().toUInt() : 0;
}

void QtMenus::fill(QMenu* menu, Menu* model, const Chosen& chosen, const Opening& opening) {
    clearMenu(menu);
    if (!model) return;
    for (int i = 0; i < model->count(); ++i) {
        const Menu::Item* item = model->item(i);
        if (item->separator()) {
            menu->addSeparator();
        } else if (item->popup) {
            menu->addMenu(addSubMenu(menu, item->popup.get(), *item, chosen, opening));
        } else {
            auto* action = new QAction(QString::fromUtf8(item->text.c_str()), menu);
            action->setData(item->id);
            // Only a checked item is made checkable. Qt flips the mark on a click, and the next
            // fill sets it from the model again.
            action->setCheckable(item->checked());
            action->setChecked(item->checked());
            action->setEnabled(item->enabled());
            // The id is copied, so a later click does not reach into a model item that may have
            // changed.
            uint32_t id = item->id;
            QObject::connect(action, &QAction::triggered, menu, [chosen, id] { chosen(id); });
            menu->addAction(action);
        }
    }
}

void QtMenus::fillBar(QMenuBar* bar, Menu* model, const Chosen& chosen, const Opening& opening) {
    clearMenu(bar);
    if (!model) return;
    for (int i = 0; i < model->count(); ++i) {
        const Menu::Item* item = model->item(i);
        if (item->popup) {
            bar->addMenu(addSubMenu(bar, item->popup.get(), *item, chosen, opening));
        } else if (!item->separator()) {
            auto* action = new QAction(QString::fromUtf8(item->text.c_str()), bar);
            action->setData(item->id);
            action->setEnabled(item->enabled());
            uint32_t id = item->id;
            QObject::connect(action, &QAction::triggered, bar, [chosen, id] { chosen(id); });
            bar->addAction(action);
        }
    }
}
