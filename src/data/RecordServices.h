#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

class DataConnection;

// Begins a write transaction on `d`; false with the reason in `error`.
bool BeginRowWrite(DataConnection& d, QString* error);
// Drops the pending row and rolls the write back, with `why` in `error`.
// Returns 0, the failed writes' answer.
int AbandonRowWrite(DataConnection& d, const QString& why, QString* error);

// The number the next row gets: the largest `column` among the rows of
// `table` (those whose `parentColumn` is `parent` when a parent column is
// given) plus one; 1 when there are none or only numbers below 1. Read on `d`,
// whose query it replaces, so that inside the caller's write transaction the
// number is still free when the row is inserted. 0 on failure, or with
// `exhausted` when the next number would pass `highest`. The names are the
// program's own, never typed text.
qlonglong NextNumberOn(DataConnection& d, const QString& table, const QString& column,
                       const QString& parentColumn, const QVariant& parent, qlonglong highest,
                       const QString& exhausted, QString* error = nullptr);

// The largest value of `column` in `table` plus one, or 1 for an empty table,
// read through Data1 (whose query it replaces). 0 on failure, with the reason
// in `error`.
int32_t NextId(const QString& table, const QString& column, QString* error = nullptr);
// The first of `count` identifiers in a row that follow the largest stored
// one (as NextId), for rows added together; 0 on failure, or when the last of
// them would pass the column's range.
int32_t NextIds(const QString& table, const QString& column, qint64 count,
                QString* error = nullptr);

// Adds a row to `table` whose `column` is NextId, allocated inside the same
// write transaction as the insert, so two programs sharing the file never hand
// out the same number. `fill` puts the other values into Data1's pending new
// row (false abandons the insert). Afterwards Data1 holds the new row. Returns
// the identifier, or 0 with the reason in `error` (nothing is written then).
int32_t InsertWithNextId(const QString& table, const QString& column,
                         const std::function<bool(DataConnection&, int32_t)>& fill,
                         QString* error = nullptr);
