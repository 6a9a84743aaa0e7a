#include "core/Shutdown.h"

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
