#include "app/KeyScript.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

// Qt's own route from a key press to the shortcut map (the one its test
// library takes), so a scripted key reaches menus as a typed one does.
extern Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                                      Qt::KeyboardModifiers mods,
                                                      const QString& text, bool autorep,
                                                      ushort count);

namespace {
// Long enough for a button pressed by its key to click (it waits 100 ms).
constexpr int kSettleMs = 250;

QByteArray g_partial;

// The keyboard types into the window on top: a modal window while one is up,
// otherwise the active one. Offscreen nothing activates a window again after
// a modal one closes, so the window left showing is activated, as a click on
// it would.
QWidget* keyTarget() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window || !window->isVisible()) {
        window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
                window = w;
    }
    if (!window)
        return nullptr;
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    QWidget* focus = window->focusWidget();
    return focus ? focus : window;
}

// The text a keyboard gives with a key: letters, digits and punctuation;
// none for keys that only move or command.
QString textOf(int key, Qt::KeyboardModifiers modifiers) {
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde)
        return {};
    const QChar c(key);
    return QString(modifiers & Qt::ShiftModifier ? c.toUpper() : c.toLower());
}

void press(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QPointer<QWidget> target = keyTarget();
    if (!target)
        return;
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text, false, 1))
        return;
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &down);
    if (!target)
        return;
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &up);
}

void settle() {
    QEventLoop loop;
    QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void runStep(const QString& step) {
    if (step.startsWith(QLatin1String("type "))) {
        for (const QChar c : step.mid(5))
            press(c.toUpper().unicode(), Qt::NoModifier, QString(c));
    } else {
        const QKeySequence keys = QKeySequence::fromString(step, QKeySequence::PortableText);
        if (!keys.isEmpty()) {
            const QKeyCombination k = keys[0];
            press(k.key(), k.keyboardModifiers(), textOf(k.key(), k.keyboardModifiers()));
        }
    }
    settle();
    std::printf("done %s\n", qPrintable(step));
    std::fflush(stdout);
}

void readInput(QSocketNotifier* notifier) {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        notifier->setEnabled(false);
        return;
    }
    g_partial.append(buffer, n);
    // Steps read now run now, also while an earlier step waits in a modal
    // window: those are the steps that answer it.
    qsizetype end;
    while ((end = g_partial.indexOf('\n')) >= 0) {
        const QString step = QString::fromUtf8(g_partial.left(end)).trimmed();
        g_partial.remove(0, end + 1);
        if (!step.isEmpty())
            runStep(step);
    }
}
} // namespace

void StartKeyScriptFromInput() {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier] { readInput(notifier); });
}
