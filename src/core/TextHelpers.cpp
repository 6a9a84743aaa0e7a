#include "core/TextHelpers.h"

#include "core/ValueHelpers.h"

QString ReplaceFirst(const QString& text, const QString& search, const QString& replacement) {
    const qsizetype at = text.indexOf(search, 0, Qt::CaseSensitive);
    if (search.isEmpty() || at < 0)
        return text;
    return trimSpaces(text.left(at) + replacement + text.mid(at + TrimmedLength(search)));
}
