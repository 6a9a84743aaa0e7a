/*
 * Small text helpers for search-and-replace, focus selection, padding to a width in twips and menu
 * captions, each independent of the others.
 */
#include "core/TextHelpers.h"

#include "core/Twips.h"
#include "core/ValueHelpers.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QString ReplaceFirst(const QString& text, const QString& search, const QString& replacement) {
    const qsizetype at = text.indexOf(search, 0, Qt::CaseSensitive);
    if (at < 0)
        return text;
    return trimSpaces(text.left(at) + replacement + text.mid(at + TrimmedLength(search)));
}

void SelectAllOnFocus(QWidget* control) {
    // Only the first matching kind is selected; a pick list without a line edit, or any other
    // widget, is left alone.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->selectAll();
}

QString STRING_PADR(const QString& text, double widthTwips, const QFont& font) {
    const QFontMetricsF metrics(font);
    QString padded = text;
    double width = twips::perPixelX() * metrics.horizontalAdvance(padded);
    // Adds one space at a time and measures the whole string again, so the result is the shortest
    // padding that reaches the width, not an estimate from the width of one space.
    while (width < widthTwips) {
        padded += QLatin1Char(' ');
        const double wider = twips::perPixelX() * metrics.horizontalAdvance(padded);
        if (wider <= width)
            break; // a font whose space has no width would never get there
        width = wider;
    }
    return padded;
}

QString LiteralMenuText(const QString& text) {
    // The replacement works on a copy, so the caller's string is unchanged; "R&B" comes back as
    // "R&&B".
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
