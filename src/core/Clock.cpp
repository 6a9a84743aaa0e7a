/*
 * Returns the installed clock if any, otherwise a built-in system clock.
 */
#include "core/Clock.h"

namespace {
Clock* g_installed = nullptr;
}

Clock& Clock::current() {
    static Clock system;
    return g_installed ? *g_installed : system;
}

void Clock::install(Clock* clock) {
    g_installed = clock;
}
