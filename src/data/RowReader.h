#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

// One row as ReadRows hands it over, read in place: only the columns asked
// for are converted.
class RowView {
public:
    virtual ~RowView() = default;
    virtual qint64 integer(int column) const = 0;
    // Null reads as a null text.
    virtual QString text(int column) const = 0;
};

// Hands every row of the SELECT `sql`, run with `binds` on the open named
// connection `connectionName`, to `each`; false with the engine's reason in
// `error`. For lists read a page at a time: each statement stays prepared on
// its connection and is run again with new values for the next page, and
// every run is read to its end and let go, so no read stays open (and keeps
// another program from writing) between pages. On SQLite the engine's own
// statement is kept; any other engine goes through QSqlQuery.
bool ReadRows(const QString& connectionName, const QString& sql, const QVariantList& binds,
              const std::function<void(const RowView&)>& each, QString* error);

// Lets go of the statements kept on a connection; must come before its handle
// is closed (DataConnection::close does it).
void ReleaseRowStatements(const QString& connectionName);
