/*
 * Decides whether an SQL source reads rows from one table in a way that can be filtered and paged,
 * and splits it into its parts. shapeOf accepts a bare table name, or a SELECT of "*" or plain
 * column names from one table, optionally followed by WHERE and ORDER BY. It relies on
 * topLevelTokens to see only text outside parentheses and quotes, so a subquery or a string
 * holding FROM or a comma cannot mislead it. Any other shape leaves the flags unset; LIMIT or
 * OFFSET leaves oneTable set without pageable.
 */
#include "data/SourceShape.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
// A word, or a sign, of an SQL text outside parentheses and quotes.
struct Token {
    QString text; // upper case for words
    bool word = false;
    // pos and end are offsets into the scanned text, end one past the last character, so callers
    // slice the original spelling and case with mid.
    qsizetype pos = 0;
    qsizetype end = 0;
};

QList<Token> topLevelTokens(const QString& sql) {
    QList<Token> out;
    // Only tokens at depth 0 are kept: an opening parenthesis is kept as one token standing for
    // its whole group, and its closing one adds none.
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < sql.size()) {
                if (sql.at(j) == c) {
                    // A doubled quote is an escaped quote inside the literal, so 'it''s' stays one
                    // token.
                    if (j + 1 < sql.size() && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (depth == 0)
                out.append({QString(c), false, i, j + 1});
            i = j + 1;
        } else if (c == QLatin1Char('(')) {
            if (depth++ == 0)
                out.append({QStringLiteral("("), false, i, i + 1});
            ++i;
        } else if (c == QLatin1Char(')')) {
            // A stray closing parenthesis is held at depth zero, so the text after it is not taken
            // as nested.
            depth = std::max(0, depth - 1);
            ++i;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < sql.size() &&
                   (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            if (depth == 0)
                out.append({sql.mid(i, j - i).toUpper(), true, i, j});
            i = j;
        } else {
            if (depth == 0 && !c.isSpace())
                out.append({QString(c), false, i, i + 1});
            ++i;
        }
    }
    return out;
}

} // namespace

SourceShape shapeOf(const QString& source) {
    SourceShape s;
    // "  Bowlers " matches: the whole source is one table, read as SELECT *.
    static const QRegularExpression bareTableName(QStringLiteral("^\\s*(\\w+)\\s*$"));
    const QRegularExpressionMatch bare = bareTableName.match(source);
    if (bare.hasMatch()) {
        s.oneTable = s.pageable = true;
        s.table = bare.captured(1);
        s.selectList = QStringLiteral("*");
        return s;
    }
    const QList<Token> t = topLevelTokens(source);
    if (t.isEmpty() || t[0].text != QLatin1String("SELECT"))
        return s;
    qsizetype from = -1;
    for (qsizetype i = 1; i < t.size() && from < 0; ++i)
        if (t[i].word && t[i].text == QLatin1String("FROM"))
            from = i;
    // The word after FROM is taken as the table; "FROM (SELECT ...)" fails here because the next
    // token is "(".
    if (from < 0 || from + 1 >= t.size() || !t[from + 1].word)
        return s;
    static const QRegularExpression plainList(QStringLiteral("^(\\*|\\w+(\\s*,\\s*\\w+)*)$"));
    s.selectList = source.mid(t[0].end, t[from].pos - t[0].end).trimmed();
    // Expressions, aliases or functions in the list refuse the shape; "count(*)" fails because "("
    // is not a word character.
    if (!plainList.match(s.selectList).hasMatch())
        return s;
    s.table = source.mid(t[from + 1].pos, t[from + 1].end - t[from + 1].pos);
    s.tail = source.mid(t[from + 1].end);
    // Only WHERE and ORDER BY may follow: anything else (another table, a
    // grouping, a union, a limit) makes rows that are not one table's rows,
    // or a result that is not a plain ordered filter.
    qsizetype i = from + 2;
    qsizetype whereAt = -1;
    qsizetype orderAt = -1;
    bool limited = false;
    static const QStringList notOneTable = {QStringLiteral("JOIN"),    QStringLiteral("GROUP"),
                                            QStringLiteral("HAVING"),  QStringLiteral("UNION"),
                                            QStringLiteral("EXCEPT"),  QStringLiteral("INTERSECT"),
                                            QStringLiteral("WINDOW"),  QStringLiteral("AS"),
                                            QStringLiteral("NATURAL"), QStringLiteral("CROSS")};
    if (i < t.size() && !(t[i].word && (t[i].text == QLatin1String("WHERE") ||
                                        t[i].text == QLatin1String("ORDER"))))
        return s;
    for (; i < t.size(); ++i) {
        const Token& k = t[i];
        if (!k.word) {
            // Outside ORDER BY, a top-level comma can only come from something this shape does not
            // allow; inside it, commas separate the sort keys.
            if (k.text == QLatin1String(";") || (k.text == QLatin1String(",") && orderAt < 0))
                return s;
            continue;
        }
        if (notOneTable.contains(k.text))
            return s;
        if (k.text == QLatin1String("WHERE") && whereAt < 0 && orderAt < 0)
            whereAt = i;
        else if (k.text == QLatin1String("ORDER") && i + 1 < t.size() &&
                 t[i + 1].text == QLatin1String("BY"))
            orderAt = i;
        else if (k.text == QLatin1String("LIMIT") || k.text == QLatin1String("OFFSET"))
            limited = true;
    }
    s.oneTable = true;
    if (whereAt >= 0) {
        const qsizetype end = orderAt >= 0 ? t[orderAt].pos : source.size();
        s.where = source.mid(t[whereAt].end, end - t[whereAt].end).trimmed();
    }
    // With LIMIT or OFFSET the rows still come from one table, so oneTable and where stay set, but
    // the result is not pageable.
    if (limited)
        return s;
    if (orderAt >= 0) {
        static const QRegularExpression item(QStringLiteral("^\\s*(\\w+)(?:\\s+(ASC|DESC))?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString orderText = source.mid(t[orderAt + 1].end);
        // Sort keys must be plain column names: "ORDER BY name DESC, id" gives {name, true} and
        // {id, false}.
        if (orderText.contains(QLatin1Char('(')) || orderText.contains(QLatin1Char('\'')) ||
            orderText.contains(QLatin1Char('"')))
            return s;
        for (const QString& part : orderText.split(QLatin1Char(','))) {
            const QRegularExpressionMatch m = item.match(part);
            if (!m.hasMatch())
                return s;
            s.order.append({m.captured(1), m.captured(2).compare(QLatin1String("DESC"),
                                                                 Qt::CaseInsensitive) == 0});
        }
    }
    s.pageable = true;
    return s;
}
