#include "utilities/Csv.h"

#include <QStringDecoder>
#include <array>

namespace csv {

namespace {
const QChar kQuote = QLatin1Char('"');

// A plain number or measurement after a leading sign: digits and the marks
// of a fraction or a decimal, nothing a formula could call.
bool plainNumber(QStringView rest) {
    for (const QChar c : rest)
        if (!c.isDigit() && !QStringView(u" ./-+(),").contains(c))
            return false;
    return true;
}

bool needsGuard(const QString& text) {
    qsizetype i = 0;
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
        out += b >= 0x80 && b <= 0x9F ? QChar(kWindows1252High[b - 0x80]) : QChar(b);
    }
    return out;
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
    if (value.isNull())
        return {};
    const QString text = guardFormula(value.toString());
    const bool quote = text.isEmpty() || text.contains(separator) || text.contains(kQuote) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text.front().isSpace() || text.back().isSpace();
    if (!quote)
        return text;
    QString out = text;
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
    out += QStringLiteral("\r\n");
    return out;
}

Decoded decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        return {utf16.decode(QByteArrayView(bytes).sliced(2)), QStringLiteral("UTF-16")};
    }
    QByteArrayView body(bytes);
    if (bytes.startsWith(byteOrderMark()))
        body = body.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return {text, QStringLiteral("UTF-8")};
    return {fromWindows1252(body), QStringLiteral("Windows-1252")};
}

QChar detectSeparator(const QString& text) {
    int comma = 0;
    int semicolon = 0;
    int tab = 0;
    bool inQuotes = false;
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
        const bool blank = current.fields.size() == 1 && current.fields[0].text.isEmpty() &&
                           !current.fields[0].quoted;
        if (!blank)
            table.records << current;
        current = Record{};
        current.line = line;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const bool lineEnd = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        if (inQuotes) {
            if (c == kQuote) {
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
            table.error =
                QStringLiteral("Line %1: text after the closing quote of a field.").arg(line);
            return table;
        } else if (c == kQuote && field.text.isEmpty() && !field.quoted) {
            field.quoted = true;
            inQuotes = true;
        } else {
            field.text += c;
        }
    }
    if (inQuotes) {
        table.error =
            QStringLiteral("Line %1: a quoted field is not closed before the end of the file.")
                .arg(current.line);
        return table;
    }
    if (!current.fields.isEmpty() || !field.text.isEmpty() || field.quoted)
        endRecord();
    return table;
}

Table read(const QByteArray& bytes) {
    const Decoded decoded = decode(bytes);
    Table table = parse(decoded.text, detectSeparator(decoded.text));
    table.encoding = decoded.encoding;
    return table;
}

} // namespace csv
