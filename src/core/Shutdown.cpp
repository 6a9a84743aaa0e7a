#include "core/Shutdown.h"

namespace {
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
} // namespace

void RequestShutdown() {
    if (handler())
        handler()();
}

void setShutdownHandler(std::function<void()> h) {
    handler() = std::move(h);
}
