#include "core/StatusLine.h"

namespace {
class KeptStatus : public StatusLine {
public:
    void setStatus(const QString& text) override { m_text = text; }
    QString status() const override { return m_text; }

private:
    QString m_text;
};

KeptStatus g_kept;
StatusLine* g_current = nullptr;
} // namespace

StatusLine& StatusLine::current() {
    return g_current ? *g_current : g_kept;
}

void StatusLine::install(StatusLine* line) {
    g_current = line;
}

void setStatusText(const QString& text) {
    StatusLine::current().setStatus(text);
}

QString statusText() {
    return StatusLine::current().status();
}
