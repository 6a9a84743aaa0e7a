#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QSqlRecord;

// A row as a screen read it: every column of its table with the value stored
// then. A save compares it with the row as stored now, inside the write
// transaction that rewrites the row, so one station never silently
// overwrites what another saved in the meantime.
class StoredRow {
public:
    StoredRow() = default;
    // The columns of `table` in `row` (a record set's own locator columns
    // are left out).
    StoredRow(const QString& table, const QSqlRecord& row);

    bool isEmpty() const { return m_values.isEmpty(); }
    // True when any column of `now` holds another value than was read.
    bool changedIn(const QSqlRecord& now) const;

private:
    QList<QPair<QString, QVariant>> m_values;
};

// What the save of a stored record knows about the row it rewrites, and what
// it found.
struct SaveGuard {
    StoredRow asLoaded{};          // empty: nothing to compare (a new record)
    bool overwrite = false;        // write even over another station's change
    bool changedElsewhere = false; // out: stopped before writing, nothing written
    StoredRow written{};           // out: the row as now stored

    // True, with changedElsewhere set, when the save must stop: the row as
    // stored `now` is not the row as read, and overwriting was not asked for.
    bool stopsAt(const QSqlRecord& now);
};
