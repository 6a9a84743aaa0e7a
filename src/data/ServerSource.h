#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// A shop kept on a PostgreSQL server instead of in a file of the data folder.
// Everywhere a database file name is passed, a server shop is named by a
// source text "server:<schema>:<connection string>", so connections, record
// sets and services take either without knowing which.
//
// Each shop is a schema of the one database, named after the file the shop
// would have in a folder: BPDATA.MDB is schema bpdata, BPDATA03.MDB (shop 3
// of several) is bpdata03. Moving a shop between folder and server keeps its
// name that way.
namespace ServerSource {

inline constexpr const char* kPrefix = "server:";

// Whether `name` names a shop on a server rather than a file.
bool isServerSource(const QString& name);

// The source text of the shop that would be `shopFile` in a folder, on the
// server `connection`.
QString sourceFor(const QString& connection, const QString& shopFile);

struct Target {
    QString schema;
    QString connection;
};
// The schema and connection string of a source text; false when it is not a
// well-formed server source.
bool parse(const QString& source, Target* target);

// The connection string's keyword=value pairs; false with the reason when it
// cannot be read. Values may be quoted ('...' with \' and \\ inside).
bool parseConnection(const QString& connection, QList<QPair<QString, QString>>* pairs,
                     QString* problem);

// Why `connection` cannot be used (unreadable, or it holds a password, which
// this program never stores: libpq's password file or PGPASSWORD supply it);
// empty when it can.
QString connectionProblem(const QString& connection);

// Adds a handle (not yet opened) on the server shop named by `source`: its
// schema first on the search path, then public (where the case-blind text
// type lives), and a bounded wait for the server and for locks.
QSqlDatabase addDatabase(const QString& connectionName, const QString& source);

// Whether `db` is a handle on a server.
bool isServer(const QSqlDatabase& db);

} // namespace ServerSource
