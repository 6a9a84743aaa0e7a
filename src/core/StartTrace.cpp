/*
 * Times the start: a single Trace, made on the first call to trace(), holds the on flag, a running
 * clock and the time of the last mark, which mark() prints and then moves forward.
 */
#include "core/StartTrace.h"

#include <QElapsedTimer>
#include <QtGlobal>
#include <cstdio>

namespace {
// Started while the program is loaded, before main() runs.
struct Trace {
    Trace() : on(qEnvironmentVariableIntValue("ORBPRO_TRACE") == 1) { clock.start(); }
    bool on;
    QElapsedTimer clock;
    qint64 lastNs = 0;
};

Trace& trace() {
    static Trace t;
    return t;
}
// Makes the first call to trace() while statics are initialised rather than at the first mark, so
// every printed time counts from load.
[[maybe_unused]] const Trace& g_loaded = trace();
} // namespace

namespace StartTrace {

bool enabled() {
    return trace().on;
}

void mark(const char* step) {
    Trace& t = trace();
    if (!t.on)
        return;
    const qint64 now = t.clock.nsecsElapsed();
    std::fprintf(stderr, "orbpro trace: %9.2f ms  (+%8.2f)  %s\n", now / 1e6,
                 (now - t.lastNs) / 1e6, step);
    std::fflush(stderr);
    t.lastNs = now;
}

} // namespace StartTrace
