/*
 * Status text goes to whichever StatusLine is installed, or else to a file-local KeptStatus that
 * only stores it; a one-shot notice string is kept beside it. StatusLabel paints itself:
 * shownRows() picks one row, wrapped rows or one middle-elided row for the part its parent leaves
 * visible, and paintEvent() draws those rows downward one line spacing apart.
 */
#include "core/StatusLine.h"

#include <QPainter>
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
    // Text set while nothing is installed stays in g_kept; installing a line later does not carry
    // it over.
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
    // Leaves empty text behind, so a second take without a new leave returns empty text.
    return std::exchange(g_notice, QString());
}

QRect StatusLabel::visibleRect() const {
    QRect r = contentsRect();
    if (const QWidget* parent = parentWidget())
        r = r.intersected(parent->rect().translated(-pos()));
    return r;
}

QStringList StatusLabel::shownRows() const {
    const QString whole = text();
    const QRect room = visibleRect();
    const QFontMetrics fm(font());
    if (whole.isEmpty() || fm.horizontalAdvance(whole) <= room.width())
        return {whole};
    // Wrapped at spaces, when every row fits and the rows fit the height.
    const int rowsThatFit = std::max(1, room.height() / std::max(1, fm.lineSpacing()));
    QStringList rows;
    QString row;
    for (const QString& word : whole.split(QLatin1Char(' '))) {
        const QString longer = row.isEmpty() ? word : row + QLatin1Char(' ') + word;
        if (!row.isEmpty() && fm.horizontalAdvance(longer) > room.width()) {
            rows << row;
            row = word;
        } else {
            row = longer;
        }
    }
    rows << row;
    bool fits = rows.size() <= rowsThatFit;
    for (const QString& r : rows)
        fits = fits && fm.horizontalAdvance(r) <= room.width();
    if (fits)
        return rows;
    return {fm.elidedText(whole, Qt::ElideMiddle, room.width())};
}

void StatusLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect room = visibleRect();
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    int y = room.top();
    for (const QString& row : shownRows()) {
        painter.drawText(QRect(room.left(), y, room.width(), lineHeight),
                         int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop, row);
        y += lineHeight;
    }
}
