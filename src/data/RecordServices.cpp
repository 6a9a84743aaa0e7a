/*
 * Hands out row numbers as the largest stored value plus one, and inserts a row under such a
 * number inside one write transaction on Data1. knownColumn first swaps the caller's table and
 * column for the schema's spelling, so only those names are put into SQL text. NextNumberOn reads
 * the MAX on the connection it is given and replaces that connection's query. InsertWithNextId
 * begins the write, reads the number, opens the table, adds and fills the new row, then updates
 * and commits. It abandons the write at any failure.
 */
#include "data/RecordServices.h"

#include "data/DataConnections.h"
#include "data/Schema.h"

#include <algorithm>
#include <limits>

namespace {
// Table and column as the schema spells them, so only known names reach SQL.
bool knownColumn(const QString& table, const QString& column, QString* tableName,
                 QString* columnName, QString* error) {
    const TableDescriptor* t = tableDescriptor(table);
    const ColumnDescriptor* c = t ? t->column(column) : nullptr;
    if (!c) {
        if (error)
            *error = QStringLiteral("%1.%2 is not a column of this database.").arg(table, column);
        return false;
    }
    *tableName = t->name;
    *columnName = c->name;
    return true;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

bool BeginRowWrite(DataConnection& d, QString* error) {
    if (d.beginWrite())
        return true;
    setError(error, d.lastError());
    return false;
}

// The pending row is dropped before the rollback. Returning 0 lets callers write "return
// AbandonRowWrite(...)" as their failure result.
int AbandonRowWrite(DataConnection& d, const QString& why, QString* error) {
    d.cancelUpdate();
    d.rollback();
    setError(error, why);
    return 0;
}

qlonglong NextNumberOn(DataConnection& d, const QString& table, const QString& column,
                       const QString& parentColumn, const QVariant& parent, qlonglong highest,
                       const QString& exhausted, QString* error) {
    // column and table go into the text as given. Only parent is bound as a value.
    const QString max = QStringLiteral("SELECT MAX(%1) AS NEXTNUMBER FROM %2").arg(column, table);
    if (parentColumn.isEmpty())
        d.setRecordSource(max);
    else
        d.setRecordSource(max + QStringLiteral(" WHERE %1 = ?").arg(parentColumn), {parent});
    if (!d.refresh()) {
        setError(error, d.lastError());
        return 0;
    }
    const QVariant stored = d.value(QStringLiteral("NEXTNUMBER"));
    // Numbers below 1 (left by another program) leave 1 free.
    const qlonglong next = stored.isNull() ? 1 : std::max<qlonglong>(stored.toLongLong() + 1, 1);
    // With highest at 2147483647 and a stored MAX of 2147483647, next is 2147483648, and the call
    // fails with exhausted rather than handing back a number the 32-bit caller cannot hold.
    if (next > highest) {
        setError(error, exhausted);
        return 0;
    }
    return next;
}

int32_t NextId(const QString& table, const QString& column, QString* error) {
    return NextIds(table, column, 1, error);
}

int32_t NextIds(const QString& table, const QString& column, qint64 count, QString* error) {
    QString t, c;
    if (!knownColumn(table, column, &t, &c, error))
        return 0;
    // The identifiers are 32-bit: the last of the run must fit as well.
    const qlonglong highest =
        qlonglong(std::numeric_limits<int32_t>::max()) - (std::max<qint64>(count, 1) - 1);
    return static_cast<int32_t>(
        NextNumberOn(DataConnections::instance().Data1, t, c, QString(), {}, highest,
                     QStringLiteral("No identifier is left in %1.").arg(t), error));
}

int32_t InsertWithNextId(const QString& table, const QString& column,
                         const std::function<bool(DataConnection&, int32_t)>& fill,
                         QString* error) {
    QString t, c;
    if (!knownColumn(table, column, &t, &c, error))
        return 0;
    DataConnection& d = DataConnections::instance().Data1;
    if (!BeginRowWrite(d, error))
        return 0;
    auto fail = [&](const QString& why) { return AbandonRowWrite(d, why, error); };
    // NextId reads on Data1, the connection whose transaction was just begun, so the MAX is read
    // under the write lock. On 0 there is no pending row yet, so a plain rollback is enough, and
    // error already holds the reason.
    const int32_t id = NextId(t, c, error);
    if (id == 0) {
        d.rollback();
        return 0;
    }
    // The select is on the new id, which no stored row holds yet, so it gives Data1 a record
    // source over the table for addNew to add to.
    d.setRecordSource(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(t, c), {id});
    if (!d.refresh())
        return fail(d.lastError());
    d.addNew();
    d.setValue(c, id);
    // A fill that fails without setting lastError still leaves a reason.
    if (fill && !fill(d, id))
        return fail(d.lastError().isEmpty() ? QStringLiteral("The new row was not written.")
                                            : d.lastError());
    if (!d.update())
        return fail(d.lastError());
    if (!d.commit())
        return fail(d.lastError());
    return id;
}
