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

// The schema of the shop that would be the file `shopFile` in a folder:
// BPDATA.MDB is bpdata, BPDATA03.MDB bpdata03. Empty when the name (".MDB"
// aside) is not a schema name as it stands: such a name is refused, never
// mapped to another shop.
QString schemaFor(const QString& shopFile);

// The source text of the shop that would be `shopFile` in a folder, on the
// server `connection`; empty when schemaFor() refuses the name.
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

// How long a connection waits for a server that does not answer, unless the
// connection string says otherwise (connect_timeout).
inline constexpr int kConnectTimeoutSeconds = 10;
// How long a statement run on the windows' thread may take before the server
// cancels it. The windows read a page of rows or one bowler's records at a
// time, which takes milliseconds even with 100,000 bowlers; a server that has
// not answered within this is stuck, and the user is told so instead of
// watching a window that does not move.
inline constexpr int kStatementTimeoutSeconds = 15;
// Tests cut it short; 0 goes back to kStatementTimeoutSeconds.
void setStatementTimeoutMs(int ms);
int statementTimeoutMs();

// What the connections this thread makes are doing, while an Activity lives:
// the server's list of sessions names it (application_name), so another
// station waiting for this one's lock can say what it waits for. A
// whole-shop activity (backup, restore, copy) also runs its statements
// without the time limit above.
class Activity {
public:
    Activity(const QString& what, bool wholeShop);
    ~Activity();
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

private:
    QString m_previous;
    bool m_previousWholeShop;
};
// The activity a session of this program names in its application_name
// ("backup"); empty when it names none or is not this program's.
QString activityOf(const QString& applicationName);

// Adds a handle (not yet opened) on the server shop named by `source`: its
// schema first on the search path, then public (where the case-blind text
// type lives), a bounded wait for the server and for locks, TCP keepalives
// (a link that drops is noticed in about half a minute, not after the
// system's quarter of an hour), and on the windows' thread the statement
// time limit.
QSqlDatabase addDatabase(const QString& connectionName, const QString& source);

// Whether `db` is a handle on a server.
bool isServer(const QSqlDatabase& db);

// Opens a handle addDatabase() made; false with the reason in plain words,
// naming the server (never the driver's own text). While a OneWait lives, a
// server that did not let a connection in is not asked again: every later
// open of it fails at once with the same reason, so a start (or any step
// that opens several connections) waits for a silent server once.
bool open(QSqlDatabase& db, QString* reason);
class OneWait {
public:
    OneWait();
    ~OneWait();
    OneWait(const OneWait&) = delete;
    OneWait& operator=(const OneWait&) = delete;
};
// Whether the server of `source` is known not to answer (within a OneWait).
bool knownDown(const QString& source);
// For a server known not to answer: true the first time it is asked, so the
// user is told once; false after that. True for any other server.
bool tellingFirst(const QString& source);
// Plain words for an error the server returned to a statement: the time
// limit, another station's lock, the server's own message without its
// prefixes. Empty when `error` is not a server's error.
QString statementError(const QSqlError& error);

} // namespace ServerSource
