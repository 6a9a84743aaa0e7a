/*
 * Keeps two tables, keyed by window name: the registered factories with their options, and the
 * windows already made, held through QPointer. screen() returns a kept window or makes one through
 * the factory and keeps it. open() and leave() build on it to write hidden labels, hide the hub or
 * the screen being left, and show and raise the target. reset() deletes every kept window and
 * clears both tables.
 */
#include "core/Screens.h"

#include <QHash>
#include <QLabel>

namespace {
struct Entry {
    Screens::Factory factory;
    Screens::Options options;
};

QHash<QString, Entry>& factories() {
    static QHash<QString, Entry> f;
    return f;
}
// A window deleted elsewhere reads as null here, so existing() misses it and screen() makes a new
// one.
QHash<QString, QPointer<QWidget>>& windows() {
    static QHash<QString, QPointer<QWidget>> w;
    return w;
}
QPointer<QWidget> g_hub;
} // namespace

namespace Screens {

void registerScreen(const QString& name, Factory factory, Options options) {
    factories().insert(name, Entry{std::move(factory), options});
}

bool isRegistered(const QString& name) {
    return factories().contains(name);
}

void setHub(QWidget* hub) {
    g_hub = hub;
}

QWidget* hub() {
    return g_hub;
}

QWidget* existing(const QString& name) {
    return windows().value(name);
}

void keep(const QString& name, QWidget* window) {
    windows().insert(name, window);
}

QWidget* screen(const QString& name) {
    if (QWidget* w = existing(name))
        return w;
    const auto it = factories().constFind(name);
    // A name registered with an empty factory gives nullptr, the same as an unknown name.
    if (it == factories().constEnd() || !it->factory)
        return nullptr;
    QWidget* created = it->factory();
    if (created)
        keep(name, created);
    return created;
}

bool setLabels(QWidget* window, const Labels& labels) {
    bool all = true;
    // A missing label does not stop the loop: the others are still set, and only the result turns
    // false.
    for (const auto& [label, value] : labels) {
        auto* l = window->findChild<QLabel*>(label);
        if (!l) {
            all = false;
            continue;
        }
        l->setText(value);
    }
    return all;
}

bool open(const QString& name, const Labels& labels) {
    QWidget* w = screen(name);
    if (!w)
        return false;
    const bool labelled = setLabels(w, labels);
    // The hub is hidden only for a screen registered with hidesHub, and never when the hub is
    // itself the window opened.
    if (factories().value(name).options.hidesHub && g_hub && g_hub != w)
        g_hub->hide();
    w->show();
    w->raise();
    w->activateWindow();
    return labelled;
}

void leave(QWidget* from, const QString& to) {
    // With no hub set, an empty name or "frmMAIN" still hides `from` and shows nothing.
    QWidget* target = (to.isEmpty() || to == QLatin1String("frmMAIN")) ? g_hub.data() : screen(to);
    if (from)
        from->hide();
    if (!target)
        return;
    target->show();
    target->raise();
    target->activateWindow();
}

void reset() {
    // The table is copied and cleared before the deletes, so the loop runs over the copy.
    const auto all = windows();
    windows().clear();
    for (const QPointer<QWidget>& w : all)
        delete w.data();
    factories().clear();
}

} // namespace Screens
