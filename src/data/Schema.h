#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Column types of the main database.
enum class ColumnType { Long, Integer, Date, Text };

struct ColumnDescriptor {
    QString name;
    ColumnType type;
    int size = 0; // characters, for text columns
    bool indexed = false;
};

struct TableDescriptor {
    QString name;
    QList<ColumnDescriptor> columns;
    const ColumnDescriptor* column(const QString& name) const; // case-insensitive
};

// The five tables, in the order they are created.
const QList<TableDescriptor>& schemaTables();
const TableDescriptor* tableDescriptor(const QString& name); // case-insensitive

// Creates every missing table (with its indexes) and leaves existing ones as
// they are. Returns false with the reason when the database refused.
bool EnsureSchema(QSqlDatabase& db, QString* error = nullptr);

// Checks a value against its column before it is written: empty when it fits,
// otherwise a message naming the column. Nulls and empty text always fit.
QString validateColumnValue(const ColumnDescriptor& column, const QVariant& value);
// The value as stored: integers for numeric columns, ISO text for dates.
QVariant storageValue(const ColumnDescriptor& column, const QVariant& value);
