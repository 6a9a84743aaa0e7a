#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Column types of the main database.
enum class ColumnType { Long, Integer, Date, Text };

struct ColumnDescriptor {
    QString name;
    ColumnType type;
    int size = 0; // characters, for text columns
    bool indexed = false;
};

// An index over several columns, for an order a screen or a report walks
// through; each column keeps its own (case-blind) collation.
struct OrderIndex {
    QString name;
    QStringList columns;
};

struct TableDescriptor {
    QString name;
    QList<ColumnDescriptor> columns;
    // The columns whose values name one row, in order. Nothing in the file
    // enforces them (no index is unique); the program's own operations keep
    // them unique. Empty for a table whose rows have no such name.
    QStringList key;
    QList<OrderIndex> orderIndexes{};
    const ColumnDescriptor* column(const QString& name) const; // case-insensitive
};

// The five tables, in the order they are created.
const QList<TableDescriptor>& schemaTables();
const TableDescriptor* tableDescriptor(const QString& name); // case-insensitive
// The width in characters of a text column of one of the five tables; 0 for
// any other column.
int textColumnSize(const QString& table, const QString& column);
// The key columns of `table` (one of the five or the help table), as spelled
// in the file; empty when the table has none.
QStringList tableKey(const QString& table);

// Creates every missing table (with its indexes) in one write transaction and
// leaves existing ones as they are. Returns false with the reason when the
// database refused (nothing is created then); `busy` tells whether another
// connection's lock was the reason.
bool EnsureSchema(QSqlDatabase& db, QString* error = nullptr, bool* busy = nullptr);

// Adds the order indexes that existing tables lack, in one short write
// transaction of their own. Nothing else in the file changes, so older copies
// of the program keep working on it. A file that is busy or refuses the write
// is left as it is (the next open tries again): Skipped, with the reason.
enum class IndexOutcome { UpToDate, Added, Skipped };
IndexOutcome EnsureOrderIndexes(QSqlDatabase& db, QString* reason = nullptr);

// Checks a value against its column before it is written: empty when it fits,
// otherwise a message naming the column. Nulls and empty text always fit.
QString validateColumnValue(const ColumnDescriptor& column, const QVariant& value);
// The value as stored: integers for numeric columns, ISO text for dates.
QVariant storageValue(const ColumnDescriptor& column, const QVariant& value);
