/*
 * Builds a menu bar from a table of menu specs and keeps each menu, item and separator by name,
 * with a rule per menu and item. A triggered item sends its command string to the run callback
 * given to buildMenuBar, or to a handler attached under that command. refresh applies the rules,
 * and claimsKey tells whether an enabled, visible item owns a pressed shortcut. A parent menu must
 * come earlier in the table than its contents, because parents are looked up by name while the
 * table is read.
 */
#include "core/MenuTable.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

QAction* MenuItems::add(QMenu* menu, const MenuSpec& spec, QAction* before) {
    auto* a = new QAction(spec.caption, menu);
    a->setObjectName(spec.name);
    if (!spec.shortcut.isEmpty())
        a->setShortcut(spec.shortcut);
    a->setCheckable(spec.checkable);
    a->setVisible(spec.visible);
    menu->insertAction(before, a);
    // An empty command falls back to the spec's name.
    const QString command = spec.command.isEmpty() ? spec.name : spec.command;
    // When set, the run callback takes every command, and attached handlers are used only without
    // it. With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(a, &QAction::triggered, menu, [this, command] {
        if (m_run)
            m_run(command);
        else
            run(command);
    });
    m_items.insert(spec.name, a);
    m_rules.insert(spec.name, spec.rule);
    return a;
}

void MenuItems::remove(QAction* item) {
    // Entries are found by the object name, which add set to the spec's name.
    m_items.remove(item->objectName());
    m_rules.remove(item->objectName());
    if (auto* menu = qobject_cast<QMenu*>(item->parent()))
        menu->removeAction(item);
    // deleteLater delays destruction, so an item removed from inside its own triggered handler is
    // not destroyed mid-call.
    item->deleteLater();
}

void MenuItems::attach(const QString& command, std::function<void()> run) {
    m_commands.insert(command, std::move(run));
}

void MenuItems::run(const QString& command) const {
    // An unknown command or an empty handler does nothing.
    if (const auto it = m_commands.constFind(command); it != m_commands.constEnd() && *it)
        (*it)();
}

void MenuItems::refresh(const std::function<bool(const QString&)>& screenRule) const {
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        const QString& name = it.key();
        const auto rule = m_rules.constFind(name);
        // Names without a rule, such as separators, are skipped.
        if (rule == m_rules.constEnd())
            continue;
        switch (*rule) {
        case MenuRule::Always:
            it.value()->setEnabled(true);
            break;
        case MenuRule::Attached:
            it.value()->setEnabled(attached(name));
            break;
        case MenuRule::Screen:
            // Without a screenRule, Screen items keep whatever enabled state they last had.
            if (screenRule)
                it.value()->setEnabled(screenRule(name));
            break;
        }
    }
}

bool MenuItems::claimsKey(const QKeyEvent* key) const {
    // The whole key combination, modifiers included, is compared with each item's primary shortcut
    // only.
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* a : m_items)
        if (a->isEnabled() && a->isVisible() && !a->shortcut().isEmpty() &&
            a->shortcut() == pressed)
            return true;
    return false;
}

void buildMenuBar(QMenuBar* bar, std::span<const MenuSpec> table, MenuItems& items,
                  MenuItems::Run run) {
    items.m_run = std::move(run);
    for (const MenuSpec& spec : table) {
        QMenu* parent = spec.parent.isEmpty() ? nullptr : items.menu(spec.parent);
        switch (spec.kind) {
        case MenuKind::Menu: {
            // A menu with a parent becomes a submenu. Its menuAction is stored as the item, so
            // rules and visibility act on the whole menu.
            QMenu* m = parent ? parent->addMenu(spec.caption) : bar->addMenu(spec.caption);
            m->setObjectName(spec.name);
            m->menuAction()->setObjectName(spec.name);
            m->menuAction()->setVisible(spec.visible);
            items.m_menus.insert(spec.name, m);
            items.m_items.insert(spec.name, m->menuAction());
            items.m_rules.insert(spec.name, spec.rule);
            break;
        }
        case MenuKind::Item:
            items.add(parent, spec);
            break;
        case MenuKind::Separator: {
            QAction* s = parent->addSeparator();
            s->setObjectName(spec.name);
            // Listed by name, but no rule ever switches it.
            items.m_items.insert(spec.name, s);
            break;
        }
        }
    }
}
