#pragma once

#include "utilities/Archive.h"

#include <functional>

// Runs `work` on a thread of its own and waits for it in a local event loop,
// so the windows keep painting and answering meanwhile. Every 100 ms `check`
// is called with whether the work has moved on since the previous check.
// Returns what the work returned.
bool RunAndWait(const std::function<bool(WorkProgress& progress)>& work,
                const std::function<void(bool advanced)>& check = {});

// The status text of long work: a fixed text followed by one dot per check
// the work moved on, starting again from no dots after 50.
class ProgressDots {
public:
    explicit ProgressDots(QString text) : m_text(std::move(text)) {}
    QString text() const { return m_text + QString(m_dots, QLatin1Char('.')); }
    void advance() { m_dots = m_dots >= 50 ? 0 : m_dots + 1; }

private:
    QString m_text;
    int m_dots = 0;
};
