/*
 * Snapshots the columns the schema lists for a table from one row, and later compares a freshly
 * read row against that snapshot. SaveGuard uses the comparison to decide whether a save must
 * stop.
 */
#include "records/StoredRow.h"

#include "data/Schema.h"

#include <QSqlRecord>

StoredRow::StoredRow(const QString& table, const QSqlRecord& row) {
    const TableDescriptor* t = tableDescriptor(table);
    // An unknown table leaves the snapshot empty, and stopsAt never stops at an empty snapshot.
    if (!t)
        return;
    for (const ColumnDescriptor& c : t->columns) {
        const int i = row.indexOf(c.name);
        if (i >= 0)
            m_values.append({c.name, row.value(i)});
    }
}

bool StoredRow::changedIn(const QSqlRecord& now) const {
    for (const auto& [column, was] : m_values) {
        const int i = now.indexOf(column);
        // A column that the current row no longer has counts as changed.
        if (i < 0)
            return true;
        const QVariant is = now.value(i);
        // An empty text and no value at all are different values.
        if (is.isNull() != was.isNull() || is != was)
            return true;
    }
    return false;
}

bool SaveGuard::stopsAt(const QSqlRecord& now) {
    // This is recomputed on every call. Setting `overwrite` always lets the save through and
    // clears the flag.
    changedElsewhere = !overwrite && !asLoaded.isEmpty() && asLoaded.changedIn(now);
    return changedElsewhere;
}
