#pragma once

#include "records/StoredRow.h"

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

// Rows numbered 1, 2, ... within their bowler (drilling cards, drilled
// balls): reading one, the next number, saving and deleting, each write in
// one transaction.

enum class RecordLookup { Found, NotFound, Failed };

// One stored card or ball as its screen shows it: every value as text. A
// column without a value is absent from `values`.
struct NumberedRecord {
    int32_t bowlerId = 0;
    int number = 0; // 0 for a record that is not stored yet
    QHash<QString, QString> values;
    StoredRow stored{}; // the row as read (empty when not read)

    QString value(const QString& column) const { return values.value(column); }
    bool has(const QString& column) const { return values.contains(column); }
};

// One column as written: a date column given text means the text was no date.
struct ColumnValue {
    QString column;
    QVariant value;
    bool date = false;
};

// What is said when there is no number left or the row changed elsewhere.
struct NumberedTable {
    QString table;
    QString bowlerColumn;
    QString numberColumn;
    qlonglong highestNumber;
    QString noNumberLeft;
    QString changedElsewhere;
};

// A value of `row` as the screen shows it: dates "M/D/YYYY" (a stored value
// that is no date is left out), anything else as text; no value, no entry.
void ShowStoredValue(NumberedRecord& record, const QSqlRecord& row, const QString& column,
                     bool date);

enum class NumberedDeletion { Deleted, Kept, NotFound, Failed };

class NumberedRows {
public:
    explicit NumberedRows(NumberedTable table) : m_table(std::move(table)) {}

    // The stored row; `row` is left alone unless it is Found.
    RecordLookup read(int32_t bowlerId, int number, QSqlRecord& row, QString* error) const;
    // The stored row as the screen shows it: every one of `columns` (entries
    // with `column` and `kind`), those of `dateKind` as dates.
    template <class Column, class Kind>
    RecordLookup read(int32_t bowlerId, int number, const QList<Column>& columns, Kind dateKind,
                      NumberedRecord& record, QString* error) const {
        QSqlRecord row;
        const RecordLookup found = read(bowlerId, number, row, error);
        if (found != RecordLookup::Found)
            return found;
        record.bowlerId = bowlerId;
        record.number = number;
        record.values.clear();
        for (const Column& c : columns)
            ShowStoredValue(record, row, c.column, c.kind == dateKind);
        record.stored = StoredRow(m_table.table, row);
        return found;
    }
    // The number a row added now would get. 0 on failure.
    int next(int32_t bowlerId, QString* error) const;
    // Columns whose value the row cannot take, in the order given.
    QStringList misfits(const QList<ColumnValue>& values) const;
    // Rewrites the stored row of that number when `rewrite` and there is one;
    // otherwise adds the row under the next number, allocated inside the
    // write transaction that inserts it. Returns the number, or 0 with the
    // reason in `error` (nothing is written then). The guard works as for
    // every stored record.
    int save(int32_t bowlerId, int number, bool rewrite, const QList<ColumnValue>& values,
             QString* error, SaveGuard* guard) const;
    // Deletes the row unless `keptBy` (a query bound to the bowler and the
    // number) finds a row that still refers to it; the check and the delete
    // run in one write transaction.
    NumberedDeletion remove(int32_t bowlerId, int number, const QString& keptBy,
                            QString* error) const;

private:
    QString rowSource() const;
    NumberedTable m_table;
};

// The value of `column` in `row`; null when the row has no such column.
QVariant RowValue(const QSqlRecord& row, const QString& column);
