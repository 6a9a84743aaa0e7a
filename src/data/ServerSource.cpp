/*
 * Turns shop file names into "server:<schema>:<connection>" sources and back, reads and checks
 * keyword=value connection strings, and builds QPSQL handles that carry the schema's search path,
 * a lock timeout, keepalives, a connect timeout, an application name and, on the windows' thread
 * outside whole-shop work, a statement time limit. Activity sets thread-local state that
 * applicationName() and addDatabase() read, so it must be alive when the handle is added. open()
 * and OneWait share a mutex-guarded table of servers that refused a connection, which knownDown()
 * and tellingFirst() also read. connectFailure() and statementError() turn driver and server
 * errors into plain words.
 */
#include "data/ServerSource.h"

#include "core/Waits.h"
#include "data/SqlDialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <utility>

namespace ServerSource {

namespace {
QString prefix() {
    return QString::fromLatin1(kPrefix);
}

// The first character must be a lower-case letter and the whole name at most 63 characters, so a
// source written as "server:BPDATA:..." is refused by parse(): schemaFor() only ever yields lower
// case.
bool isSchemaName(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
    return re.match(s).hasMatch();
}

// Backslashes are doubled before quotes are escaped; the other order would double the backslash
// just added for a quote. Example: it's becomes 'it\'s'.
QString quoted(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}
} // namespace

bool isServerSource(const QString& name) {
    return name.startsWith(prefix(), Qt::CaseInsensitive);
}

QString schemaFor(const QString& shopFile) {
    // The whole name, ".MDB" aside, is the schema's: nothing is cut off or
    // replaced, so two names never meet in one schema. Letters are folded only
    // when they are plain ASCII (some others fold to ASCII letters).
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    // Example: "BPDATA03.MDB" gives "bpdata03" and "bpdata" gives "bpdata", while "BP-DATA.MDB",
    // or a name of 64 characters after ".MDB" is cut, gives an empty string.
    QString name = shopFile;
    if (name.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive))
        name.chop(4);
    return re.match(name).hasMatch() ? name.toLower() : QString();
}

QString sourceFor(const QString& connection, const QString& shopFile) {
    const QString schema = schemaFor(shopFile);
    if (schema.isEmpty())
        return {};
    // Example: connection " host=pc " and file BPDATA.MDB give "server:bpdata:host=pc".
    return prefix() + schema + QLatin1Char(':') + connection.trimmed();
}

bool parse(const QString& source, Target* target) {
    if (!isServerSource(source))
        return false;
    const QString rest = source.mid(prefix().size());
    // Only the first colon splits, so the connection string may hold colons of its own.
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    Target t{rest.left(colon), rest.mid(colon + 1).trimmed()};
    if (!isSchemaName(t.schema) || t.connection.isEmpty())
        return false;
    *target = t;
    return true;
}

bool parseConnection(const QString& connection, QList<QPair<QString, QString>>* pairs,
                     QString* problem) {
    pairs->clear();
    const QString s = connection.trimmed();
    if (s.contains(QStringLiteral("://"))) {
        *problem = QStringLiteral("Write the connection as keyword=value pairs, for example "
                                  "host=shop-pc dbname=orbpro user=counter.");
        return false;
    }
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipSpace = [&] {
        while (i < n && s[i].isSpace())
            ++i;
    };
    // Each pass begins and ends by skipping blanks, so "host = pc  user=x" reads as two pairs.
    for (skipSpace(); i < n; skipSpace()) {
        const qsizetype keyStart = i;
        while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_')))
            ++i;
        const QString key = s.mid(keyStart, i - keyStart);
        skipSpace();
        // A key with no "=" after it, or a value with no key before it, ends the parse with this
        // problem.
        if (key.isEmpty() || i >= n || s[i] != QLatin1Char('=')) {
            *problem = QStringLiteral("The connection string is not of the form keyword=value.");
            return false;
        }
        ++i;
        skipSpace();
        QString value;
        if (i < n && s[i] == QLatin1Char('\'')) {
            bool closed = false;
            for (++i; i < n; ++i) {
                // Inside quotes a backslash takes the next character as it is: 'a\'b' reads as
                // a'b. A backslash as the very last character is kept, and the quote then counts
                // as unclosed.
                if (s[i] == QLatin1Char('\\') && i + 1 < n) {
                    value += s[++i];
                } else if (s[i] == QLatin1Char('\'')) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += s[i];
                }
            }
            if (!closed) {
                *problem = QStringLiteral("The connection string has an unclosed quote.");
                return false;
            }
        } else {
            while (i < n && !s[i].isSpace()) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += s[i++];
            }
        }
        // Keys are lower-cased, values kept as written; a key given twice stays twice, in order.
        pairs->append({key.toLower(), value});
    }
    // A string of blanks only ends here.
    if (pairs->isEmpty()) {
        *problem = QStringLiteral("The connection string is empty.");
        return false;
    }
    return true;
}

QString connectionProblem(const QString& connection) {
    QList<QPair<QString, QString>> pairs;
    QString problem;
    if (!parseConnection(connection, &pairs, &problem))
        return problem;
    for (const auto& [key, value] : pairs) {
        // Keys arrive lower-cased, so PASSWORD and Password are refused too.
        if (key == QLatin1String("password"))
            return QStringLiteral("The connection string must not hold a password.  Put it in the "
                                  "password file (~/.pgpass) instead.");
        // The pass phrase of the client's key is a secret as well: the
        // settings file would keep it in plain text.
        if (key == QLatin1String("sslpassword"))
            return QStringLiteral("The connection string must not hold the pass phrase of a key "
                                  "(sslpassword).  Use a key file readable only by you instead.");
    }
    return {};
}

namespace {
// 0, and any value not above 0, stands for kStatementTimeoutSeconds.
std::atomic<int> g_statementTimeoutMs{0};

// Per thread, so an Activity on one thread never names the connections another thread makes.
thread_local QString t_activity;
thread_local bool t_wholeShop = false;

// This program's sessions: "orbpro-<process>@<host>", then ": <activity>"
// while it does one.
QString applicationName() {
    QString host;
    // Only printable ASCII other than backslash and quote is kept; the host has no blank, so ": "
    // can only be the activity's separator.
    for (const QChar c : QSysInfo::machineHostName())
        if (c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\\') &&
            c != QLatin1Char('\''))
            host += c;
    QString name = QStringLiteral("orbpro-%1").arg(QCoreApplication::applicationPid());
    if (!host.isEmpty())
        name += QLatin1Char('@') + host.left(24);
    if (!t_activity.isEmpty())
        name += QStringLiteral(": ") + t_activity;
    // A long activity is cut off here, and activityOf() then returns the cut text.
    return name.left(63); // the server keeps no more
}

} // namespace

void setStatementTimeoutMs(int ms) {
    g_statementTimeoutMs = ms;
}

int statementTimeoutMs() {
    const int ms = g_statementTimeoutMs;
    // Example: setStatementTimeoutMs(200) gives 200; 0 or -5 give 15000.
    return ms > 0 ? ms : kStatementTimeoutSeconds * 1000;
}

// The previous values are kept so nested activities restore the outer one; the destructor runs on
// the same thread, so it restores that thread's values.
Activity::Activity(const QString& what, bool wholeShop)
    : m_previous(t_activity), m_previousWholeShop(t_wholeShop) {
    t_activity = what;
    t_wholeShop = wholeShop;
}

Activity::~Activity() {
    t_activity = m_previous;
    t_wholeShop = m_previousWholeShop;
}

// Example: "orbpro-4711@pc: backup" gives "backup"; "orbpro-4711@pc" gives an empty string.
QString activityOf(const QString& applicationName) {
    if (!applicationName.startsWith(QLatin1String("orbpro-")))
        return {};
    const qsizetype colon = applicationName.indexOf(QStringLiteral(": "));
    return colon < 0 ? QString() : applicationName.mid(colon + 2).trimmed();
}

QSqlDatabase addDatabase(const QString& connectionName, const QString& source) {
    // The handle is registered under connectionName even when the source is refused below; the
    // caller removes it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    Target target;
    QList<QPair<QString, QString>> pairs;
    QString problem;
    // A malformed source or a password leaves the handle unset: it cannot open.
    if (!parse(source, &target) || !connectionProblem(target.connection).isEmpty() ||
        !parseConnection(target.connection, &pairs, &problem))
        return db;
    // The server's notices (a table already there, a schema not yet there)
    // are not for the user.
    QString serverOptions = QStringLiteral("-c search_path=%1,public -c lock_timeout=%2 -c "
                                           "client_min_messages=warning")
                                .arg(target.schema)
                                .arg(SqlDialect::kBusyTimeoutMs);
    // Statements run where a window would wait for them have a time limit;
    // whole-shop work runs on threads of its own or without windows.
    if (OnWindowsThread() && !t_wholeShop)
        serverOptions += QStringLiteral(" -c statement_timeout=%1").arg(statementTimeoutMs());
    // host, dbname, user and port go to the handle's own fields; a port that is not a positive
    // number is dropped. Any other key is passed on quoted, and for a key given twice the last
    // host, dbname or user wins.
    QStringList options;
    bool timeoutGiven = false;
    for (const auto& [key, value] : pairs) {
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("port") && value.toInt() > 0)
            db.setPort(value.toInt());
        else if (key == QLatin1String("options"))
            serverOptions = value + QLatin1Char(' ') + serverOptions;
        else {
            // Remembers whether the user chose a connect timeout, so the default below is not
            // added beside it.
            timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
            options << key + QLatin1Char('=') + quoted(value);
        }
    }
    // A server that does not answer is reported, never waited on for good.
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
    // A link that drops while the server is quiet, or while data is on its
    // way, is noticed after about 25 s instead of the system's retries of a
    // quarter of an hour (a Unix socket ignores these).
    for (const char* keyword : {"keepalives", "keepalives_idle", "keepalives_interval",
                                "keepalives_count", "tcp_user_timeout"}) {
        // Each keyword is added only when the connection string lacks it. The defaults give 10 s
        // of quiet, then 3 probes 5 s apart: 10 + 3 × 5 = 25 s, matching tcp_user_timeout of 25000
        // ms.
        const QString key = QString::fromLatin1(keyword);
        if (std::none_of(pairs.cbegin(), pairs.cend(),
                         [&key](const auto& p) { return p.first == key; }))
            options << key + QLatin1Char('=') +
                           (key == QLatin1String("keepalives")            ? QStringLiteral("1")
                            : key == QLatin1String("keepalives_idle")     ? QStringLiteral("10")
                            : key == QLatin1String("keepalives_interval") ? QStringLiteral("5")
                            : key == QLatin1String("keepalives_count")    ? QStringLiteral("3")
                                                                       : QStringLiteral("25000"));
    }
    // Named with the process and the machine, and what it is doing, so a
    // server's list of sessions tells stations apart and another station
    // waiting for this one can say what it waits for.
    options << QStringLiteral("application_name=") + quoted(applicationName())
            << QStringLiteral("options=") + quoted(serverOptions);
    // The driver takes its options as one semicolon-separated list.
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return db;
}

bool isServer(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

namespace {
// One server that refused: the reason every later open() repeats, and whether the user was told.
struct Down {
    QString reason;
    bool told = false;
};
QMutex g_downMutex;
// Number of live OneWait objects; the table is filled only while it is above 0.
int g_oneWaits = 0;
QHash<QString, Down> g_down; // by serverKey()

QString serverKey(const QString& host, int port, const QString& database, const QString& user) {
    return QStringList{host, QString::number(port), database, user}.join(QLatin1Char('\n'));
}

// Must yield the same key as serverKeyOf(db) for one server: a missing port is -1, as is an unset
// port on a handle. A source that cannot be read gives an empty key, which no entry has, since
// every key holds three newlines.
QString serverKeyOf(const QString& source) {
    Target target;
    QList<QPair<QString, QString>> pairs;
    QString problem;
    if (!parse(source, &target) || !parseConnection(target.connection, &pairs, &problem))
        return {};
    QString host;
    QString database;
    QString user;
    int port = -1;
    for (const auto& [key, value] : pairs) {
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("dbname"))
            database = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("port") && value.toInt() > 0)
            port = value.toInt();
    }
    return serverKey(host, port, database, user);
}

QString serverKeyOf(const QSqlDatabase& db) {
    return serverKey(db.hostName(), db.port(), db.databaseName(), db.userName());
}

// The server as the user named it: its host (a socket folder for one on
// this machine) and the database.
QString serverNamed(const QSqlDatabase& db) {
    const QString host =
        db.hostName().isEmpty() ? QStringLiteral("on this computer") : db.hostName();
    return db.databaseName().isEmpty()
               ? host
               : QStringLiteral("%1 (database %2)").arg(host, db.databaseName());
}

// The first line of what the server or the connection library said, without
// its severity word.
QString firstLine(const QString& text) {
    // Example: "FATAL:  database \"x\" does not exist\n..." gives database "x" does not exist.
    QString line = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression severity(QStringLiteral("^(FATAL|ERROR|PANIC|WARNING):\\s*"));
    line.remove(severity);
    return line;
}

QString connectFailure(const QSqlDatabase& db, const QSqlError& error, qint64 waitedMs,
                       int timeoutSeconds) {
    const QString said = error.databaseText();
    const QString server = serverNamed(db);
    // A wait that ran to within half a second of the limit counts as a timeout even when the
    // driver says otherwise: with 10 s, a failure after 9500 ms or more is told as no answer.
    if (said.contains(QLatin1String("timeout expired")) ||
        (timeoutSeconds > 0 && waitedMs >= timeoutSeconds * 1000 - 500))
        return QStringLiteral("The database server %1 did not answer within %2 seconds.")
            .arg(server)
            .arg(timeoutSeconds);
    // Login failures are checked before the general FATAL text, so a wrong user gets the advice on
    // the password file.
    const int fatal = said.indexOf(QLatin1String("FATAL:"));
    if (said.contains(QLatin1String("authentication failed")) ||
        said.contains(QLatin1String("no password supplied")) ||
        said.contains(QLatin1String("no pg_hba.conf entry")) ||
        (said.contains(QLatin1String("role \"")) && said.contains(QLatin1String("does not exist"))))
        return QStringLiteral("The database server %1 refused the login of user %2.  Check the "
                              "user in the connection string and the password file (~/.pgpass).")
            .arg(server, db.userName().isEmpty() ? QStringLiteral("(not given)") : db.userName());
    if (fatal >= 0)
        return QStringLiteral("The database server %1 refused the connection: %2")
            .arg(server, firstLine(said.mid(fatal)));
    return QStringLiteral("The database server %1 could not be reached.  Check that it is running "
                          "and that this computer is connected to it.")
        .arg(server);
}

int connectTimeoutOf(const QSqlDatabase& db) {
    // The value may be quoted, as quoted() writes it: connect_timeout='30' gives 30.
    static const QRegularExpression re(QStringLiteral("(?:^|;)connect_timeout='?(\\d+)"));
    const QRegularExpressionMatch m = re.match(db.connectOptions());
    return m.hasMatch() ? m.captured(1).toInt() : kConnectTimeoutSeconds;
}
} // namespace

bool open(QSqlDatabase& db, QString* reason) {
    const QString key = serverKeyOf(db);
    {
        QMutexLocker lock(&g_downMutex);
        // A server already in the table fails at once with its earlier reason, without another
        // wait.
        const auto it = g_down.constFind(key);
        if (it != g_down.constEnd()) {
            *reason = it->reason;
            return false;
        }
    }
    QElapsedTimer waited;
    waited.start();
    if (db.open())
        return true;
    *reason = connectFailure(db, db.lastError(), waited.elapsed(), connectTimeoutOf(db));
    QMutexLocker lock(&g_downMutex);
    // A failure outside any OneWait is not remembered, so the next open() tries the server again.
    if (g_oneWaits > 0)
        g_down.insert(key, Down{*reason, false});
    return false;
}

OneWait::OneWait() {
    QMutexLocker lock(&g_downMutex);
    ++g_oneWaits;
}

OneWait::~OneWait() {
    QMutexLocker lock(&g_downMutex);
    // Only the last OneWait to end clears the table; nested ones share it.
    if (--g_oneWaits == 0)
        g_down.clear();
}

bool knownDown(const QString& source) {
    QMutexLocker lock(&g_downMutex);
    return g_down.contains(serverKeyOf(source));
}

bool tellingFirst(const QString& source) {
    QMutexLocker lock(&g_downMutex);
    const auto it = g_down.find(serverKeyOf(source));
    if (it == g_down.end())
        return true;
    // std::exchange marks it told and returns the old flag: the first call gives true, later ones
    // false.
    return !std::exchange(it->told, true);
}

QString statementError(const QSqlError& error) {
    const QString state = error.nativeErrorCode();
    // Server errors carry a five-character SQLSTATE; anything else is not a server's error and
    // gives an empty string.
    if (state.size() != 5)
        return {};
    if (state == QLatin1String("57014")) {
        // Rounded up to whole seconds: 200 ms is told as 1 second, 15000 ms as 15.
        const int seconds = (statementTimeoutMs() + 999) / 1000;
        return seconds == 1 ? QStringLiteral("The database server did not answer within 1 second.")
                            : QStringLiteral("The database server did not answer within %1 "
                                             "seconds.")
                                  .arg(seconds);
    }
    // 55P03 is PostgreSQL's lock_not_available, raised when lock_timeout runs out.
    if (state == QLatin1String("55P03"))
        return QStringLiteral("Another station kept the shop's data locked.  Nothing was written; "
                              "try again.");
    // 40001 (serialization failure) and 40P01 (deadlock) both mean a concurrent writer won.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return QStringLiteral("Another station wrote at the same moment.  Nothing was written; "
                              "try again.");
    const QString said = firstLine(error.databaseText());
    // Falls back to the driver's own text when the server said nothing.
    return said.isEmpty() ? firstLine(error.text()) : said;
}

} // namespace ServerSource
