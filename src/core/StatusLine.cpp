#include "core/StatusLine.h"

#include <utility>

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
QString g_notice;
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

void leaveStatusNotice(const QString& text) {
    g_notice = text;
}

QString takeStatusNotice() {
    return std::exchange(g_notice, QString());
}
