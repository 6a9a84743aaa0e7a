#pragma once

#include <QString>

class QFont;
class QWidget;

// Replaces the first occurrence (case-sensitive) of `search`; with a hit the
// result is trimmed of spaces, and the occurrence's length is that of `search`
// without its own surrounding spaces. Without a hit the text comes back as is.
// An empty search text is found at the start.
QString ReplaceFirst(const QString& text, const QString& search, const QString& replacement);

// Selects the whole text of a line edit, editable pick list or text box.
void SelectAllOnFocus(QWidget* control);

// The text with spaces appended until it is at least `widthTwips` wide in
// `font`; a text already that wide comes back unchanged.
QString STRING_PADR(const QString& text, double widthTwips, const QFont& font);

// Data shown as a menu item's caption ("R&B PEARL"): every "&" doubled, so it
// shows as itself instead of marking an access key.
QString LiteralMenuText(const QString& text);
