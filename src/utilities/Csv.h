#pragma once

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Comma-separated files as spreadsheets and mail merges read and write them:
// quoting of embedded separators, quotes and line breaks, a byte-order mark,
// and Windows line ends.
namespace csv {

// The UTF-8 byte-order mark that tells a spreadsheet the file's encoding.
QByteArray byteOrderMark();

// One field as written: a null value is nothing at all, empty text is "" (so
// the two come back apart); a field holding the separator, a quote, a line
// break or spaces at either end is quoted with its quotes doubled. Text that a
// spreadsheet would run as a formula gets a leading apostrophe (see
// guardFormula).
QString field(const QVariant& value, QChar separator = QLatin1Char(','));
// Fields joined by the separator, ended by CR LF.
QString record(const QList<QVariant>& values, QChar separator = QLatin1Char(','));

// A value that a spreadsheet would take for a formula (it starts with = or @,
// a tab or a carriage return, or with + or - followed by anything but a plain
// number such as a measurement "-1/8"), behind any apostrophes it starts
// with, gets one more apostrophe in front. unguardFormula takes exactly that
// apostrophe off again, so every value comes back as it was stored.
QString guardFormula(const QString& text);
QString unguardFormula(const QString& text);

// The text of a file's bytes: UTF-16 with its mark, UTF-8 (with or without
// its mark), and Windows-1252 (which Latin-1 files also read as) only for a
// file without a single UTF-8 sequence of several bytes: a file that has one
// but is not UTF-8 throughout mixes two encodings, and no guess would read
// every line right, so it is refused naming its first line that is not
// UTF-8. A NUL character, which no value can hold, is refused with its line.
struct Decoded {
    QString text;
    QString encoding; // "UTF-8", "UTF-16", "Windows-1252"
    QString error;    // why the bytes are not read at all; empty when they are
};
Decoded decode(const QByteArray& bytes);

// A date as a file may write one without guessing which part is the day:
// YYYY-MM-DD, or month first MM/DD/YYYY as the screens show it (one-digit
// month and day allowed). Spaces around it aside, anything else, a two-digit
// year or dots included, is no date.
std::optional<QDate> readDate(const QString& text);
// The forms readDate takes, for messages.
QString dateForms();

// The separator of the first record: the most frequent of comma, semicolon
// and tab outside quotes (comma when there is none).
QChar detectSeparator(const QString& text);
// "Comma", "Semicolon" or "Tab".
QString separatorName(QChar separator);

struct Field {
    QString text;
    bool quoted = false; // an unquoted empty field stands for no value
};
struct Record {
    int line = 0; // the file's line on which the record starts, from 1
    QList<Field> fields;
};
struct Table {
    QChar separator = QLatin1Char(',');
    QString encoding;
    QList<Record> records; // blank lines are left out
    QString error;         // empty when the whole text was read
};
// Splits the text into records and fields; CR LF, LF and CR all end a line
// outside quotes and are kept as they are inside them.
Table parse(const QString& text, QChar separator);
// decode, detectSeparator and parse; a refusal of decode is the error.
Table read(const QByteArray& bytes);

} // namespace csv
