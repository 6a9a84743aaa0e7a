/*
 * Writes and reads CSV text as spreadsheets expect it. On the writing side, record joins the
 * fields that field quotes where needed, after guardFormula has put an apostrophe before text that
 * looks like a formula; unguardFormula takes exactly that apostrophe off again. On the reading
 * side, read passes the raw bytes through decode, picks the separator from the first line with
 * detectSeparator, and hands the text to parse. parse builds the records and counts the file's
 * lines for its messages. readDate accepts only two date forms whose day and month cannot be
 * confused.
 */
#include "utilities/Csv.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <array>

namespace csv {

namespace {
const QChar kQuote = QLatin1Char('"');

// A plain number or measurement after a leading sign: digits and the marks
// of a fraction or a decimal, nothing a formula could call.
bool plainNumber(QStringView rest) {
    // An empty rest counts as plain, so a lone "+" or "-" is never guarded.
    for (const QChar c : rest)
        if (!c.isDigit() && !QStringView(u" ./-+(),").contains(c))
            return false;
    return true;
}

bool needsGuard(const QString& text) {
    qsizetype i = 0;
    // Leading apostrophes are skipped so that a value that already starts with one gets one more,
    // which keeps unguardFormula exact: "'=A1" becomes "''=A1" and comes back as "'=A1", while
    // "'abc" is left alone both ways.
    while (i < text.size() && text[i] == QLatin1Char('\''))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    if (c == QLatin1Char('=') || c == QLatin1Char('@') || c == QLatin1Char('\t') ||
        c == QLatin1Char('\r'))
        return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-'))
        return !plainNumber(QStringView(text).mid(i + 1));
    return false;
}

// Windows-1252 at 0x80 to 0x9F; the five unused codes read as Latin-1 does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 0x80 to 0x9F are looked up in the table; every other byte keeps its own value as
        // its code point, as Latin-1 reads it.
        out += b >= 0x80 && b <= 0x9F ? QChar(kWindows1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

// Where UTF-8 breaks in the bytes, and whether they hold any sequence of
// several bytes that UTF-8 allows (shortest form, no surrogates, at most
// U+10FFFF).
struct Utf8Scan {
    // The byte offset of the first byte that starts no valid sequence, or -1 when there is none.
    qsizetype firstInvalid = -1;
    bool multiByte = false;
};

Utf8Scan scanUtf8(QByteArrayView bytes) {
    Utf8Scan scan;
    const qsizetype n = bytes.size();
    auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    auto within = [&](qsizetype i, unsigned char lo, unsigned char hi) {
        return i < n && at(i) >= lo && at(i) <= hi;
    };
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = at(i);
        qsizetype length = 0;
        // The lead byte fixes the sequence length. The narrower ranges for the second byte after
        // E0, ED, F0 and F4 reject overlong forms, surrogates and code points above U+10FFFF, and
        // in those cases length stays 0.
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            length = within(i + 1, 0x80, 0xBF) ? 2 : 0;
        else if (b >= 0xE0 && b <= 0xEF) {
            const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
            const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
            length = within(i + 1, lo, hi) && within(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (b >= 0xF0 && b <= 0xF4) {
            const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
            length = within(i + 1, lo, hi) && within(i + 2, 0x80, 0xBF) && within(i + 3, 0x80, 0xBF)
                         ? 4
                         : 0;
        }
        // The scan stops once both facts are known, because decode needs nothing more. Until then,
        // each invalid byte is stepped over one at a time.
        if (length == 0) {
            if (scan.firstInvalid < 0)
                scan.firstInvalid = i;
            if (scan.multiByte)
                break;
            length = 1;
        } else if (length > 1) {
            scan.multiByte = true;
            if (scan.firstInvalid >= 0)
                break;
        }
        i += length;
    }
    return scan;
}

// The line (from 1) that holds position `end` of a text or its bytes: CR LF,
// LF and CR each end a line, as the parser counts them.
template <typename Text> int lineAt(const Text& text, qsizetype end) {
    int line = 1;
    for (qsizetype i = 0; i < end; ++i) {
        // A CR counts only when no LF follows it, so CR LF adds a single line.
        if (text[i] == u'\n')
            ++line;
        else if (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))
            ++line;
    }
    return line;
}
} // namespace

QByteArray byteOrderMark() {
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

QString guardFormula(const QString& text) {
    return needsGuard(text) ? QLatin1Char('\'') + text : text;
}

QString unguardFormula(const QString& text) {
    if (text.startsWith(QLatin1Char('\'')) && needsGuard(text.mid(1)))
        return text.mid(1);
    return text;
}

QString field(const QVariant& value, QChar separator) {
    // A null value writes nothing at all. Empty text falls through to the quoting below and is
    // written as "", which parse reads back as a quoted empty field.
    if (value.isNull())
        return {};
    const QString text = guardFormula(value.toString());
    // front() and back() are reached only for non-empty text, because the isEmpty test comes first
    // in this chain.
    const bool quote = text.isEmpty() || text.contains(separator) || text.contains(kQuote) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text.front().isSpace() || text.back().isSpace();
    if (!quote)
        return text;
    QString out = text;
    // Example: the text a "b" c is written as "a ""b"" c".
    out.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + out + kQuote;
}

QString record(const QList<QVariant>& values, QChar separator) {
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += separator;
        out += field(values[i], separator);
    }
    // CR LF ends every record, including the last.
    out += QStringLiteral("\r\n");
    return out;
}

Decoded decode(const QByteArray& bytes) {
    Decoded out;
    // A UTF-16 mark in either byte order settles the encoding outright, and its two bytes are
    // dropped before decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        out = {utf16.decode(QByteArrayView(bytes).sliced(2)), QStringLiteral("UTF-16"), {}};
    } else {
        const bool marked = bytes.startsWith(byteOrderMark());
        // The UTF-8 mark, when present, is left out of the scan and of the text.
        const QByteArrayView body = QByteArrayView(bytes).sliced(marked ? 3 : 0);
        const Utf8Scan scan = scanUtf8(body);
        if (scan.firstInvalid < 0) {
            out = {QString::fromUtf8(body), QStringLiteral("UTF-8"), {}};
        } else if (marked || scan.multiByte) {
            // Bad bytes in a file that is marked UTF-8, or that already holds a valid multi-byte
            // sequence, mean mixed encodings. Only the error is returned, naming the line of the
            // first bad byte, and the NUL test below is not reached.
            out.encoding = QStringLiteral("UTF-8");
            out.error = QStringLiteral("Line %1 is not UTF-8 text.  Save the file as \"CSV "
                                       "UTF-8\" in the spreadsheet and import it again.")
                            .arg(lineAt(body, scan.firstInvalid));
            return out;
        } else {
            // Only content without any valid multi-byte sequence is read as Windows-1252.
            out = {fromWindows1252(body), QStringLiteral("Windows-1252"), {}};
        }
    }
    // The NUL test runs on the decoded text, so it covers every encoding. The text is cleared so
    // callers see only the error, while the encoding stays set.
    if (const qsizetype nul = out.text.indexOf(QChar(0)); nul >= 0) {
        out.error = QStringLiteral("Line %1 holds a NUL character (code 0), which no value can "
                                   "hold.")
                        .arg(lineAt(out.text, nul));
        out.text.clear();
    }
    return out;
}

std::optional<QDate> readDate(const QString& text) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression monthFirst(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QString t = text.trimmed();
    QDate date;
    // The ISO form captures year, month and day in order; the slash form is month first, so its
    // third capture is the year. QDate leaves impossible values such as month 13 invalid.
    if (const QRegularExpressionMatch m = iso.match(t); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const QRegularExpressionMatch m = monthFirst.match(t); m.hasMatch())
        date = QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    // A year before 1000 is a year typed short, not a date.
    if (!date.isValid() || date.year() < 1000)
        return std::nullopt;
    return date;
}

QString dateForms() {
    return QStringLiteral("YYYY-MM-DD or MM/DD/YYYY");
}

QChar detectSeparator(const QString& text) {
    int comma = 0;
    int semicolon = 0;
    int tab = 0;
    bool inQuotes = false;
    // A quote toggles the in-quotes state, so separators inside quoted fields are not counted; the
    // count stops at the first line end outside quotes.
    for (const QChar c : text) {
        if (c == kQuote)
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        else if (c == QLatin1Char(','))
            ++comma;
        else if (c == QLatin1Char(';'))
            ++semicolon;
        else if (c == QLatin1Char('\t'))
            ++tab;
    }
    // On ties, semicolon beats tab when they are equal, tab must beat both strictly, and comma
    // wins any tie with either: 2 commas and 2 semicolons give a comma.
    if (semicolon > comma && semicolon >= tab)
        return QLatin1Char(';');
    if (tab > comma && tab > semicolon)
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

QString separatorName(QChar separator) {
    if (separator == QLatin1Char(';'))
        return QStringLiteral("Semicolon");
    if (separator == QLatin1Char('\t'))
        return QStringLiteral("Tab");
    return QStringLiteral("Comma");
}

// A single pass with two flags: inQuotes while inside a quoted field, and afterQuote once that
// field has closed. line counts the file's physical lines, so each record remembers where it
// started even when quoted line breaks span several lines.
Table parse(const QString& text, QChar separator) {
    Table table;
    table.separator = separator;
    Record current;
    Field field;
    int line = 1;
    current.line = 1;
    bool inQuotes = false;
    bool afterQuote = false; // a quoted field has closed; only a separator or line end may follow
    auto endField = [&] {
        current.fields << field;
        field = Field{};
        afterQuote = false;
    };
    auto endRecord = [&] {
        endField();
        // A line with nothing on it yields one unquoted empty field and is dropped; a line holding
        // only "" is kept.
        const bool blank = current.fields.size() == 1 && current.fields[0].text.isEmpty() &&
                           !current.fields[0].quoted;
        if (!blank)
            table.records << current;
        current = Record{};
        // line has already been advanced past the line end, so the next record is marked with the
        // following line.
        current.line = line;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const bool lineEnd = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        if (inQuotes) {
            if (c == kQuote) {
                // A doubled quote inside quotes is one literal quote; any other quote closes the
                // field.
                if (i + 1 < n && text[i + 1] == kQuote) {
                    field.text += kQuote;
                    ++i;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
                continue;
            }
            // Line breaks inside quotes are the field's own, kept as they are.
            if (c == QLatin1Char('\n') ||
                (c == QLatin1Char('\r') && (i + 1 >= n || text[i + 1] != QLatin1Char('\n'))))
                ++line;
            field.text += c;
            continue;
        }
        if (c == separator) {
            endField();
        } else if (lineEnd) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord();
        } else if (afterQuote) {
            // Example: "ab"c is refused here, naming the current line.
            table.error =
                QStringLiteral("Line %1: text after the closing quote of a field.").arg(line);
            return table;
        } else if (c == kQuote && field.text.isEmpty() && !field.quoted) {
            // A quote opens quoting only as the first character of a field; elsewhere, as in ab"c,
            // it is ordinary text.
            field.quoted = true;
            inQuotes = true;
        } else {
            field.text += c;
        }
    }
    // The error names the line on which the unfinished record started, not the line where the text
    // ran out.
    if (inQuotes) {
        table.error =
            QStringLiteral("Line %1: a quoted field is not closed before the end of the file.")
                .arg(current.line);
        return table;
    }
    // Text that does not end with a line break still gets its last record, and "a," gets a
    // trailing empty field. Text ending with a line end leaves nothing pending, so no extra record
    // is added.
    if (!current.fields.isEmpty() || !field.text.isEmpty() || field.quoted)
        endRecord();
    return table;
}

Table read(const QByteArray& bytes) {
    const Decoded decoded = decode(bytes);
    // A decode refusal gives an empty table carrying the assumed encoding and the error, and parse
    // is not run.
    if (!decoded.error.isEmpty()) {
        Table table;
        table.encoding = decoded.encoding;
        table.error = decoded.error;
        return table;
    }
    Table table = parse(decoded.text, detectSeparator(decoded.text));
    table.encoding = decoded.encoding;
    return table;
}

} // namespace csv
