#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <span>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;

// A window's menus as a table, in the order they appear: each row a menu, an
// item or a separator inside the menu named as its parent (none: the bar).
enum class MenuKind { Menu, Item, Separator };

// When an item is available.
enum class MenuRule {
    Always,   // always
    Attached, // once a command is attached (items of windows of later layers)
    Screen,   // as the window decides (see MenuItems::refresh)
};

struct MenuSpec {
    QString name{}; // object name of the menu or item
    MenuKind kind = MenuKind::Item;
    QString parent{}; // the menu it goes in; empty: the menu bar
    QString caption{};
    QKeySequence shortcut{};
    QString command{}; // the command it runs; empty: its own name
    MenuRule rule = MenuRule::Attached;
    bool checkable = false;
    bool visible = true;
};

// Rows of a table: a menu on the bar or inside `parent`, an item of `parent`.
inline MenuSpec menuRow(const QString& name, const QString& caption, const QString& parent = {},
                        MenuRule rule = MenuRule::Always) {
    return {
        .name = name, .kind = MenuKind::Menu, .parent = parent, .caption = caption, .rule = rule};
}
inline MenuSpec itemRow(const QString& parent, const QString& name, const QString& caption,
                        const QKeySequence& shortcut = {}, MenuRule rule = MenuRule::Attached) {
    return {.name = name, .parent = parent, .caption = caption, .shortcut = shortcut, .rule = rule};
}

// The menus and items a table made, by object name, and the commands attached
// to them.
class MenuItems {
public:
    using Run = std::function<void(const QString& command)>;

    QAction* item(const QString& name) const { return m_items.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    const QHash<QString, QAction*>& all() const { return m_items; }

    // Adds one item to `menu` (before `before`, or at its end) and makes it
    // run its command through `run`.
    QAction* add(QMenu* menu, const MenuSpec& spec, QAction* before = nullptr);
    // Forgets and deletes an item added earlier.
    void remove(QAction* item);

    // What a command does; an item whose rule is Attached is available once
    // its command is there.
    void attach(const QString& command, std::function<void()> run);
    bool attached(const QString& command) const { return m_commands.contains(command); }
    // Runs the attached command, if any.
    void run(const QString& command) const;

    // Sets every item's availability by its rule; `screenRule` decides for
    // the Screen items (and, given, is asked nothing else).
    void refresh(const std::function<bool(const QString& name)>& screenRule = {}) const;

    // True when an available item answers to this key: the menu's keys win
    // over a text field's own use of them (Ctrl+X, Ctrl+A).
    bool claimsKey(const QKeyEvent* key) const;

private:
    friend void buildMenuBar(QMenuBar*, std::span<const MenuSpec>, MenuItems&, Run);
    Run m_run;
    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, MenuRule> m_rules;
    QHash<QString, std::function<void()>> m_commands;
};

// Builds the menus of `table` into `bar`; an item runs its command through
// `run` (by default the command attached in `items`).
void buildMenuBar(QMenuBar* bar, std::span<const MenuSpec> table, MenuItems& items,
                  MenuItems::Run run = {});
