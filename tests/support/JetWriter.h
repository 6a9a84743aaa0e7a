#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// A small writer of Jet 4 database files (4 KB pages), for the tests only:
// the fixtures of the old-format import are made here, never taken from
// elsewhere. It writes what a reader needs to list and read tables: the
// header page, the catalogue (MSysObjects), one table definition page per
// table, data pages filled from the end, long-value pages for long memos and
// the usage maps that lead a reader to a table's pages. It writes no indexes,
// no properties and no relations, and only Jet 4; tables of at most one
// definition page (about 70 columns with short names).
namespace jet {

enum class Type : quint8 {
    YesNo = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Text = 0x0A,
    Memo = 0x0C,
};

struct Column {
    QString name;
    Type type;
    int size = 0; // characters, Text only (at most 255)
};

// Values by column position: a null QVariant is NULL; YesNo takes bool;
// whole-number types take integers; Single, Double and Currency take double;
// DateTime takes QDateTime, QDate or a double (days since 30 December 1899);
// Text and Memo take QString.
struct Table {
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;
};

struct Options {
    // Not zero: the header says the file is encrypted with this key (the
    // pages themselves stay plain, so such a file reads as garbage).
    quint32 encryptionKey = 0;
    // Not empty: the header carries this database password.
    QString password{};
};

// The file's bytes; throws std::runtime_error when a table cannot be written
// (a row longer than a page, a definition longer than a page).
QByteArray writeJet4(const QList<Table>& tables, const Options& options = {});
// Writes the file; false with the reason on failure.
bool writeJet4File(const QString& path, const QList<Table>& tables, const Options& options = {},
                   QString* error = nullptr);

// Days since 30 December 1899 as the file keeps a date and time.
double jetDays(const QDateTime& when);

} // namespace jet
