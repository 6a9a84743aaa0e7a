#include "core/Shutdown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
int g_locks = 0;
bool g_shutdownWaiting = false;
} // namespace

void RequestShutdown() {
    if (g_locks > 0) {
        g_shutdownWaiting = true;
        return;
    }
    if (handler())
        handler()();
}

void setShutdownHandler(std::function<void()> h) {
    handler() = std::move(h);
}

MaintenanceLock::MaintenanceLock(Pending pending) : m_pending(pending) {
    ++g_locks;
}

MaintenanceLock::~MaintenanceLock() {
    if (--g_locks > 0)
        return;
    const bool waiting = g_shutdownWaiting;
    g_shutdownWaiting = false;
    if (waiting && m_pending == Pending::Run)
        RequestShutdown();
}

bool MaintenanceLock::held() {
    return g_locks > 0;
}

namespace {
// Swallows what a user can do to any window while the program stops.
class InputBlocker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // A close box would ask about unsaved edits; the stop is already
            // under way.
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

int g_stops = 0;
InputBlocker* g_blocker = nullptr;
} // namespace

StopInProgress::StopInProgress() {
    if (g_stops++ > 0)
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        g_blocker = new InputBlocker;
        app->installEventFilter(g_blocker);
    }
}

StopInProgress::~StopInProgress() {
    if (--g_stops > 0)
        return;
    delete g_blocker; // removes itself from the application's filters
    g_blocker = nullptr;
}

bool StopInProgress::active() {
    return g_stops > 0;
}
