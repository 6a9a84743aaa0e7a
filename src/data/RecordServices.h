#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class DataConnection;

// The largest value of `column` in `table` plus one, or 1 for an empty table,
// read through Data1 (whose query it replaces). 0 on failure, with the reason
// in `error`.
int32_t NextId(const QString& table, const QString& column, QString* error = nullptr);

// Adds a row to `table` whose `column` is NextId, allocated inside the same
// write transaction as the insert, so two programs sharing the file never hand
// out the same number. `fill` puts the other values into Data1's pending new
// row (false abandons the insert). Afterwards Data1 holds the new row. Returns
// the identifier, or 0 with the reason in `error` (nothing is written then).
int32_t InsertWithNextId(const QString& table, const QString& column,
                         const std::function<bool(DataConnection&, int32_t)>& fill,
                         QString* error = nullptr);

// Deletes the bowler when no card and no ball refers to it any more; shows why
// not otherwise. Checks and delete run in one write transaction.
bool DeleteBowler(int32_t bowlerId);
