#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

// The screen registry: every window of the run is reached through here by its
// name, so a screen opens another without knowing its class. The registry
// creates a window on first use (through the factory registered for its name,
// or its own class for the lookup dialogs and the like) and keeps it until the
// run ends; windows are then only hidden and shown.
//
// Screens hand values to each other the way the record screens always have:
// the opener writes the hidden labels of the screen it opens ("lblCONTROL",
// "lblBP_HIDNUM", "lblLASTFORM", ...) before showing it.
namespace Screens {

using Factory = std::function<QWidget*()>;
using Labels = QList<std::pair<QString, QString>>;

struct Options {
    // A record screen: the main window hides while it is up.
    bool hidesHub = false;
};

void registerScreen(const QString& name, Factory factory, Options options = {});
bool isRegistered(const QString& name);

// The main window, shown again when a record screen goes back to it.
void setHub(QWidget* hub);
QWidget* hub();

// The window of that name, created on first use; nullptr when nothing is
// registered for it.
QWidget* screen(const QString& name);
// The window when it exists already, without creating it.
QWidget* existing(const QString& name);

// Writes the hidden labels, then shows the window (a record screen hides the
// main window). False when nothing is registered or a label is missing.
bool open(const QString& name, const Labels& labels = {});
// Hides `from` and shows the screen named `to`; an empty name or "frmMAIN" is
// the main window. Used by Exit commands.
void leave(QWidget* from, const QString& to);

// Sets hidden labels of a window by object name; false when one is missing.
bool setLabels(QWidget* window, const Labels& labels);

// A window kept under its own class name, created with `new T()` on first use.
void keep(const QString& name, QWidget* window);
template <class T> T& single() {
    const QString name = QString::fromLatin1(T::staticMetaObject.className());
    if (QWidget* w = existing(name))
        return *static_cast<T*>(w);
    T* created = new T();
    keep(name, created);
    return *created;
}
template <class T> T* find() {
    return static_cast<T*>(existing(QString::fromLatin1(T::staticMetaObject.className())));
}

// Deletes every window the registry made and forgets the factories (tests).
void reset();

} // namespace Screens
