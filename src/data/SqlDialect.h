#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

class QSqlQuery;

// Everything the data layer says that only the SQLite engine understands: the
// driver, how a file is opened, locking statements, collation, the catalogue,
// the physical row locator and its lock errors. A server backend replaces this
// unit; record sets, services and windows only use what it offers.
namespace SqlDialect {

// How long a statement waits for another station's lock before it fails.
inline constexpr int kBusyTimeoutMs = 5000;
// How long beginWrite()/commit() keep trying, in all, before they give up.
inline constexpr int kWriteWaitMs = 30000;

// How long an optional write (an index added on open) waits for another
// station's lock before it leaves the file for the next open.
inline constexpr int kShortWaitMs = 250;
// Sets how long the statements of a handle wait for another station's lock.
QString busyTimeoutSql(int ms);

// Adds a handle on `file` under `connectionName` (not yet opened). Without
// `create` a missing file is an error, never silently created.
QSqlDatabase addDatabase(const QString& connectionName, const QString& file, bool create);

// Makes the program's own SQL functions known on a connection just opened;
// false when the engine refused them.
bool prepareOpened(const QSqlDatabase& db);

// An SQL expression of `expression` folded as FoldedText() folds text (upper
// case, no accents), for comparisons that must see letters as a reader does.
QString foldedText(const QString& expression);

// Starts a transaction that takes the file's write lock at once.
QString beginWriteSql();

// Column type of a text column of at most `size` characters; it compares,
// sorts and is indexed without regard to letter case.
QString textColumnType(int size);

// Names of the tables in the database, one per row.
QString tableNamesSql();
// Names of the indexes in the database, one per row.
QString indexNamesSql();

// An expression that names one stored row of a table, for rows whose key
// columns do not tell them apart (a file may hold a key twice: nothing in the
// file forbids it) and for tables that have no key.
QString rowLocator();
// The locator of the row the last INSERT on `query` added.
QVariant insertedLocator(const QSqlQuery& query);

// Whether nulls sort before every value in ascending order (and so after
// every value in descending order).
bool nullsSortFirstAscending();

// The error says another connection holds the lock (busy or locked), as
// opposed to a fault of the file or the statement.
bool isBusy(const QSqlError& error);

// Why a file cannot be used as a database (empty, not a database, truncated);
// empty text when it looks sound. Reads the file's header only.
QString fileProblem(const QString& path);
// Another connection's unfinished write leaves files beside the database; the
// file may then look short for a moment without being damaged.
bool writeInProgressBeside(const QString& path);

} // namespace SqlDialect
