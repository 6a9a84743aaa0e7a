#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// Everything the data layer says that only one engine understands: the
// driver, how a database is opened, locking statements, collation, the
// catalogue, the physical row locator and its lock errors. Two engines speak
// through it: the SQLite file of a shop folder and a PostgreSQL server (see
// ServerSource). Record sets, services and windows only use what it offers.
namespace SqlDialect {

enum class Engine { File, Server };
// The engine of a database name (a file path or a server source text).
Engine engineOf(const QString& databaseName);
// The engine of an added handle.
Engine engineOf(const QSqlDatabase& db);

// How long a statement waits for another station's lock before it fails.
inline constexpr int kBusyTimeoutMs = 5000;
// How long beginWrite()/commit() keep trying, in all, before they give up.
inline constexpr int kWriteWaitMs = 30000;

// How long an optional write (an index added on open) waits for another
// station's lock before it leaves the file for the next open.
inline constexpr int kShortWaitMs = 250;
// Sets how long the statements of a handle wait for another station's lock.
QString busyTimeoutSql(int ms, Engine engine = Engine::File);

// Adds a handle on `file` under `connectionName` (not yet opened). Without
// `create` a missing file is an error, never silently created. A server source
// text adds a handle on that server's shop.
QSqlDatabase addDatabase(const QString& connectionName, const QString& file, bool create);

// Makes the program's own SQL functions known on a connection just opened and
// sizes its page cache; false when the engine refused the functions.
bool prepareOpened(const QSqlDatabase& db);

// An SQL expression of `expression` folded as FoldedText() folds text (upper
// case, no accents), for comparisons that must see letters as a reader does.
QString foldedText(const QString& expression);

// Starts a transaction that takes the file's write lock at once.
QString beginWriteSql();
// The statements, run in turn, that start a transaction holding the shop's
// write lock, so that the next number read inside it is the writer's alone.
// On the server the lock is a transaction-level advisory lock on the shop's
// schema: writers of one shop queue as on the file, readers never wait.
QStringList beginWriteStatements(Engine engine);
// The statements that start a transaction reading every table as of one
// moment. On the server no other station's save waits for it; the file takes
// its write lock for that.
QStringList beginSnapshotStatements(Engine engine);
// On the server, inside a transaction begun: one try for the shop's write
// lock, never waiting; its one row holds true when the lock was taken.
QString tryWriteLockSql();
// On the server: the application name of the session that holds the shop's
// write lock; no row when none does.
QString writeLockHolderSql();

// On the server a long write (an import) names what it does in its
// session's application name, which the other stations read without the
// write lock: the statement that adds `code` (the program's own word) to the
// name, the one that gives the name back, and the query of the names of the
// other sessions that hold the shop's write lock now.
QString announceLongWriteSql(const QString& code);
QString endLongWriteSql();
QString writeLockHoldersSql();
// The statements, run in turn, that start a transaction whose statements all
// read the shop as of the moment it began, taking no write lock: on the file
// a deferred transaction and a first read, whose read lock is held until the
// transaction ends; on the server a read-only transaction at repeatable read
// and a first statement, which fixes its snapshot.
QStringList beginReadStatements(Engine engine);

// Column type of a text column `column` of at most `size` characters; it
// compares, sorts and is indexed without regard to letter case.
QString textColumnType(int size, Engine engine = Engine::File, const QString& column = {});

// A table's name as the engine's catalogue spells it (the server folds
// unquoted names to lower case), for QSqlDatabase::record().
QString catalogueName(const QString& table, Engine engine);

// Names of the tables in the database, one per row.
QString tableNamesSql(Engine engine = Engine::File);
// Names of the indexes in the database, one per row.
QString indexNamesSql(Engine engine = Engine::File);

// An expression that names one stored row of a table, for rows whose key
// columns do not tell them apart (a file may hold a key twice: nothing in the
// file forbids it) and for tables that have no key.
// The server's locator moves when a row is written, so the statement that
// writes it hands the new one back (writtenLocatorSql is added to it).
QString rowLocator(Engine engine);
// What an INSERT or UPDATE adds to hand back the locator of the row written.
QString writtenLocatorSql(Engine engine);
// The locator of the row the last INSERT on `query` added.
QVariant insertedLocator(QSqlQuery& query, Engine engine = Engine::File);

// A condition that `column` matches the LIKE `pattern` (escape character
// '\'), with the values it takes in order. With `from` given only values
// at or above it are wanted (a list read on from its last row). On the file
// the part of the pattern before its first wildcard becomes a range the
// column's index serves, and the pattern is not a plain bound value, so a
// kept statement runs again with new values without being planned anew.
struct BoundCondition {
    QString sql;
    QVariantList binds;
};
// On the server, `inCodeOrder` says the database sorts text by character code
// (textSortsByCharacterCode): the prefix is then a range of the column's own
// order, which an index in that order serves a page at a time.
BoundCondition likePattern(const QString& column, const QString& pattern, const QVariant& from,
                           Engine engine = Engine::File, bool inCodeOrder = false);

// Whether case-blind text on `db` sorts by character code once folded, as
// the file's does. A server database whose collation is C, POSIX or C.UTF-8
// does; one sorting by a language's rules does not (it passes over
// punctuation, so the names starting with a prefix need not be one range of
// its order). Asked of the server once per database.
bool textSortsByCharacterCode(const QSqlDatabase& db);

// The indexes of the bowler table a server shop has beyond the design's,
// made when missing on every open.
struct ServerIndex {
    QString name;
    QString sql;
    QString table = {};
};
QList<ServerIndex> serverIndexes();
// The keys that name one row (bowler; bowler and card; bowler and ball; shop
// id), which a server shop keeps unique so that no copy, import or station
// can store a second row under one name.
QList<ServerIndex> serverUniqueKeys();

// The statement that brings the engine's statistics of `table` up to date
// after it was filled in bulk; empty where the engine needs none.
QString statisticsSql(const QString& table, Engine engine);

// Whether nulls sort before every value in ascending order (and so after
// every value in descending order).
bool nullsSortFirstAscending(Engine engine = Engine::File);

// The error says another connection holds the lock (busy or locked), as
// opposed to a fault of the file or the statement.
bool isBusy(const QSqlError& error);
// The error says the connection to the server is gone (restarted, cable
// pulled): nothing of an unfinished transaction was kept.
bool isConnectionLost(const QSqlError& error);

// The statements that prepare a new server shop before its tables are made:
// its schema, the case-blind text type and the folding function. Each makes
// only what is missing.
QStringList prepareServerShopStatements(const QString& schema);
// Those of them whose object `db` lacks (none when an administrator made the
// shop's schema, the text type and the function beforehand); false with the
// server's error when it could not be asked.
bool missingServerShopStatements(QSqlDatabase& db, const QString& schema, QStringList* statements,
                                 QSqlError* failure);

// Why a file cannot be used as a database (empty, not a database, truncated);
// empty text when it looks sound. Reads the file's header only.
QString fileProblem(const QString& path);
// Another connection's unfinished write leaves files beside the database; the
// file may then look short for a moment without being damaged.
bool writeInProgressBeside(const QString& path);

} // namespace SqlDialect
