/*
 * Implements the row operations shared by rows numbered within a bowler, driven by one
 * NumberedTable and run on the Data1 connection. read and next run outside a transaction. save and
 * remove run each step between BeginRowWrite and a commit, and roll back on any failure. save
 * checks misfits before opening the transaction and asks next for a number only inside it.
 * RowValue and ShowStoredValue turn a fetched row into the screen's text form.
 */
#include "records/NumberedRow.h"

#include "data/DataConnections.h"
#include "data/RecordServices.h"
#include "data/Schema.h"
#include "records/CardRecord.h"

namespace {
DataConnection& data() {
    return DataConnections::instance().Data1;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

// The two placeholders take the bowler and then the number, matching every {bowlerId, number}
// binding in this file.
QString NumberedRows::rowSource() const {
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?")
        .arg(m_table.table, m_table.bowlerColumn, m_table.numberColumn);
}

RecordLookup NumberedRows::read(int32_t bowlerId, int number, QSqlRecord& row,
                                QString* error) const {
    DataConnection& d = data();
    d.setRecordSource(rowSource(), {bowlerId, number});
    if (!d.refresh()) {
        setError(error, d.lastError());
        return RecordLookup::Failed;
    }
    if (!d.hasRecords())
        return RecordLookup::NotFound;
    row = d.record();
    return RecordLookup::Found;
}

int NumberedRows::next(int32_t bowlerId, QString* error) const {
    return static_cast<int>(NextNumberOn(data(), m_table.table, m_table.numberColumn,
                                         m_table.bowlerColumn, bowlerId, m_table.highestNumber,
                                         m_table.noNumberLeft, error));
}

// Without a table descriptor, nothing is reported and a save goes ahead unchecked. Columns the
// descriptor does not know are skipped as well.
QStringList NumberedRows::misfits(const QList<ColumnValue>& values) const {
    QStringList problems;
    const TableDescriptor* table = tableDescriptor(m_table.table);
    if (!table)
        return problems;
    for (const ColumnValue& v : values) {
        const ColumnDescriptor* column = table->column(v.column);
        if (!column)
            continue;
        // A date column still holding a QString means CardDateValue could not read the typed text
        // as a date.
        const bool notADate = v.date && v.value.typeId() == QMetaType::QString;
        if (notADate || !validateColumnValue(*column, v.value).isEmpty())
            problems << v.column;
    }
    return problems;
}

int NumberedRows::save(int32_t bowlerId, int number, bool rewrite, const QList<ColumnValue>& values,
                       QString* error, SaveGuard* guard) const {
    // Checked before BeginRowWrite, so a value that does not fit never opens a transaction.
    const QStringList misfitting = misfits(values);
    if (!misfitting.isEmpty()) {
        setError(error,
                 QStringLiteral("%1 cannot hold the value given.").arg(misfitting.join(", ")));
        return 0;
    }
    DataConnection& d = data();
    if (!BeginRowWrite(d, error))
        return 0;
    auto fail = [&](const QString& why) { return AbandonRowWrite(d, why, error); };
    bool stored = false;
    // A number of 0, or a request to add, skips the lookup, so the row is added as new.
    if (rewrite && number > 0) {
        d.setRecordSource(rowSource(), {bowlerId, number});
        if (!d.refresh())
            return fail(d.lastError());
        stored = d.hasRecords();
    }
    // Compared under the write lock, so nothing can slip in before the write.
    if (stored && guard && guard->stopsAt(d.record())) {
        // The transaction is rolled back directly here, because this is a refusal and not a
        // database error.
        d.rollback();
        setError(error, m_table.changedElsewhere);
        return 0;
    }
    if (stored) {
        if (!d.edit())
            return fail(d.lastError());
    } else {
        // Numbered inside the transaction that adds the row, so two stations
        // never give the same number to two rows.
        QString why;
        // The caller's number is replaced. For a bowler with cards 1, 2 and 5, the new card gets
        // 6.
        number = next(bowlerId, &why);
        if (number == 0)
            return fail(why);
        d.setRecordSource(rowSource(), {bowlerId, number});
        if (!d.refresh())
            return fail(d.lastError());
        d.addNew();
        d.setValue(m_table.bowlerColumn, bowlerId);
        d.setValue(m_table.numberColumn, number);
    }
    // The values are set after the key columns, so every column the caller gives is written.
    for (const ColumnValue& v : values)
        d.setValue(v.column, v.value);
    if (!d.update())
        return fail(d.lastError());
    // The snapshot is taken after update and before commit, so it shows the row as written.
    if (guard)
        guard->written = StoredRow(m_table.table, d.record());
    if (!d.commit())
        return fail(d.lastError());
    return number;
}

NumberedDeletion NumberedRows::remove(int32_t bowlerId, int number, const QString& keptBy,
                                      QString* error) const {
    DataConnection& d = data();
    // The message is taken before the rollback, so it describes the step that failed.
    auto failed = [&] {
        setError(error, d.lastError());
        d.rollback();
        return NumberedDeletion::Failed;
    };
    // Checked and deleted under one write lock: no station can add a row that
    // refers to this one in between.
    if (!BeginRowWrite(d, error))
        return NumberedDeletion::Failed;
    // An empty `keptBy` skips the check, and the row is deleted whenever it exists.
    if (!keptBy.isEmpty()) {
        d.setRecordSource(keptBy, {bowlerId, number});
        if (!d.refresh())
            return failed();
        if (d.hasRecords()) {
            // Kept and NotFound end the transaction with a rollback, so nothing is written.
            d.rollback();
            return NumberedDeletion::Kept;
        }
    }
    d.setRecordSource(rowSource(), {bowlerId, number});
    if (!d.refresh())
        return failed();
    if (!d.hasRecords()) {
        d.rollback();
        return NumberedDeletion::NotFound;
    }
    d.moveFirst();
    if (!d.deleteCurrent() || !d.commit())
        return failed();
    return NumberedDeletion::Deleted;
}

QVariant RowValue(const QSqlRecord& row, const QString& column) {
    const int i = row.indexOf(column);
    // indexOf returns -1 for an unknown column, which gives an invalid, null QVariant.
    return i < 0 ? QVariant() : row.value(i);
}

void ShowStoredValue(NumberedRecord& record, const QSqlRecord& row, const QString& column,
                     bool date) {
    const QVariant v = RowValue(row, column);
    if (v.isNull())
        return;
    if (!date) {
        record.values.insert(column, v.toString());
        return;
    }
    const QDate stored = StoredCardDate(v);
    if (stored.isValid())
        record.values.insert(column, CardDateText(stored));
}
