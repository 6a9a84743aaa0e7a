#pragma once

#include <QString>

class QWidget;

// Replaces the first occurrence (case-sensitive) of `search`; with a hit the
// result is trimmed of spaces, and the occurrence's length is that of `search`
// without its own surrounding spaces. Without a hit the text comes back as is.
QString ReplaceFirst(const QString& text, const QString& search, const QString& replacement);
