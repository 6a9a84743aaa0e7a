#include "core/Shutdown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <cstdlib>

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

ShutdownSequence& ShutdownSequence::instance() {
    static ShutdownSequence* sequence = new ShutdownSequence();
    return *sequence;
}

ShutdownSequence::ShutdownSequence() {
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(10);
    Timer1.setSingleShot(true);
    QObject::connect(&Timer1, &QTimer::timeout, &Timer1, [this] { tick(); });
    setShutdownHandler([this] { Timer1.start(); });
    endProcess = [] {
        // Ends at once: no window is asked anything on the way out.
        std::fflush(nullptr);
        std::_Exit(0);
    };
}

void ShutdownSequence::tick() {
    Timer1.stop();
    // From here on no window takes input and no message waits for an answer.
    StopInProgress stopping;
    if (exitWork)
        exitWork();
    else if (releaseWork)
        releaseWork();
    if (closeWork)
        closeWork();
    if (endProcess)
        endProcess();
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
