#include "data/SqlDialect.h"

#include "core/ValueHelpers.h"
#include "data/ServerSource.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QUrl>
#include <QtEndian>

namespace SqlDialect {

Engine engineOf(const QString& databaseName) {
    return ServerSource::isServerSource(databaseName) ? Engine::Server : Engine::File;
}

Engine engineOf(const QSqlDatabase& db) {
    return ServerSource::isServer(db) ? Engine::Server : Engine::File;
}

QSqlDatabase addDatabase(const QString& connectionName, const QString& file, bool create) {
    if (engineOf(file) == Engine::Server)
        return ServerSource::addDatabase(connectionName, file);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    url.setQuery(create ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    return db;
}

QString busyTimeoutSql(int ms, Engine engine) {
    if (engine == Engine::Server)
        return QStringLiteral("SET lock_timeout = %1").arg(ms);
    return QStringLiteral("PRAGMA busy_timeout = %1").arg(ms);
}

namespace {
// orb_fold(text): FoldedText() inside the engine; null stays null.
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded =
        FoldedText(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}
} // namespace

bool prepareOpened(const QSqlDatabase& db) {
    // The server's folding function is made with the shop (see
    // prepareServerShopStatements).
    if (engineOf(db) == Engine::Server)
        return true;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        return false;
    // Pages stay cached between reads while no other program writes; the
    // engine's default (2 MB) is less than a walk through a few hundred
    // bowlers in name order touches once the file holds many, and each miss
    // is a read from the system.
    sqlite3_exec(h, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
    return sqlite3_create_function_v2(h, "orb_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      foldFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString foldedText(const QString& expression) {
    return QStringLiteral("orb_fold(%1)").arg(expression);
}

QString beginWriteSql() {
    return QStringLiteral("BEGIN IMMEDIATE");
}

namespace {
// The key of a server shop's write lock: one advisory lock per shop schema.
const char* const kWriteLockKey = "hashtext('orbpro.' || current_schema())::int8";
} // namespace

QStringList beginWriteStatements(Engine engine) {
    if (engine == Engine::File)
        return {beginWriteSql()};
    return {QStringLiteral("BEGIN"),
            QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(QLatin1String(kWriteLockKey))};
}

QString announceLongWriteSql(const QString& code) {
    // The name the connection was opened with, the code behind it; both are
    // the program's own words, never typed text.
    return QStringLiteral("SET application_name = 'orbpro-%1 %2'")
        .arg(QCoreApplication::applicationPid())
        .arg(code);
}

QString endLongWriteSql() {
    return QStringLiteral("RESET application_name");
}

QString writeLockHoldersSql() {
    // A one-number advisory lock shows its high half as classid and its low
    // half as objid.
    return QStringLiteral("SELECT a.application_name FROM pg_catalog.pg_locks l "
                          "JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
                          "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 "
                          "AND l.pid <> pg_backend_pid() "
                          "AND l.database = (SELECT oid FROM pg_catalog.pg_database "
                          "WHERE datname = current_database()) "
                          "AND l.classid = ((%1::bigint >> 32) & 4294967295)::oid "
                          "AND l.objid = (%1::bigint & 4294967295)::oid")
        .arg(QLatin1String(kWriteLockKey));
}

QStringList beginSnapshotStatements(Engine engine) {
    // The server's repeatable read sees every table as of one moment and
    // takes no lock that keeps a writer waiting.
    if (engine == Engine::Server)
        return beginReadStatements(engine);
    return beginWriteStatements(engine);
}

QString tryWriteLockSql() {
    return QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(QLatin1String(kWriteLockKey));
}

QString writeLockHolderSql() {
    return writeLockHoldersSql() + QStringLiteral(" LIMIT 1");
}

QStringList beginReadStatements(Engine engine) {
    if (engine == Engine::Server)
        return {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"),
                QStringLiteral("SELECT 1")};
    return {QStringLiteral("BEGIN DEFERRED"), QStringLiteral("SELECT COUNT(*) FROM sqlite_master")};
}

QString textColumnType(int size, Engine engine, const QString& column) {
    // citext keeps every comparison the program writes (=, <, ORDER BY, LIKE,
    // indexes) blind to letter case without rewriting a statement, as
    // COLLATE NOCASE does on the file.
    if (engine == Engine::Server)
        return QStringLiteral("public.citext CHECK (char_length(%1) <= %2)").arg(column).arg(size);
    return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(size);
}

QString catalogueName(const QString& table, Engine engine) {
    return engine == Engine::Server ? table.toLower() : table;
}

QString tableNamesSql(Engine engine) {
    if (engine == Engine::Server)
        return QStringLiteral("SELECT upper(table_name) FROM information_schema.tables "
                              "WHERE table_schema = current_schema()");
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
}

QString indexNamesSql(Engine engine) {
    if (engine == Engine::Server)
        return QStringLiteral(
            "SELECT upper(indexname) FROM pg_indexes WHERE schemaname = current_schema()");
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
}

QString rowLocator(Engine engine) {
    return engine == Engine::Server ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

QString writtenLocatorSql(Engine engine) {
    return engine == Engine::Server ? QStringLiteral(" RETURNING ctid") : QString();
}

QVariant insertedLocator(QSqlQuery& query, Engine engine) {
    if (engine == Engine::Server)
        return query.next() ? query.value(0) : QVariant();
    return query.lastInsertId();
}

namespace {
// The characters a LIKE `pattern` (escape '\') must start with: the text
// before its first wildcard, escapes taken out.
QString literalPrefix(const QString& pattern) {
    QString prefix;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            break;
        if (c == QLatin1Char('\\') && i + 1 < pattern.size())
            ++i;
        prefix += pattern.at(i);
    }
    return prefix;
}

// The leading characters of `prefix` from space to '}', with A to Z in small
// letters: the part whose small letters are the same wherever they are made.
QString asciiLowerPrefix(const QString& prefix) {
    QString out;
    for (const QChar c : prefix) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7d)
            break;
        out += c.unicode() >= 'A' && c.unicode() <= 'Z' ? QChar(c.unicode() + ('a' - 'A')) : c;
    }
    return out;
}

// A value above every text that starts with `prefix` when compared as the
// file compares case-blind text (A to Z folded to a to z, then character
// codes): the folded prefix with its last character one higher. Null when
// there is none.
QVariant aboveEveryTextStartingWith(const QString& prefix) {
    QList<uint> codes = prefix.toUcs4();
    for (uint& c : codes)
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    while (!codes.isEmpty()) {
        uint& last = codes.last();
        if (last < 0x10FFFF) {
            ++last;
            if (last >= 0xD800 && last <= 0xDFFF)
                last = 0xE000;
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()),
                                     codes.size());
        }
        codes.removeLast();
    }
    return {};
}

// Case-blind LIKE on the server reads every row and folds both sides of each
// comparison. A prefix of plain characters is a range of the folded name
// instead, which the prefix index serves; the LIKE stays only where the
// pattern says more than its prefix.
BoundCondition serverLikePattern(const QString& column, const QString& pattern,
                                 const QVariant& from, bool inCodeOrder) {
    const QString literal = literalPrefix(pattern);
    const QString prefix = asciiLowerPrefix(literal);
    const bool onlyPrefix = pattern.endsWith(QLatin1Char('%')) && prefix.size() == literal.size() &&
                            literalPrefix(pattern.chopped(1)) == literal &&
                            !pattern.chopped(1).contains(QLatin1Char('%')) &&
                            !pattern.chopped(1).contains(QLatin1Char('_'));
    BoundCondition c;
    QStringList parts;
    if (!onlyPrefix) {
        parts << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
        c.binds << pattern;
    }
    if (!prefix.isEmpty()) {
        // In code order the column's own comparison folds as lower() does
        // and the range is the same rows, read in the column's order.
        parts << (inCodeOrder ? QStringLiteral("%1 >= ? AND %1 < ?")
                              : QStringLiteral("lower(%1::text) ~>=~ ? AND lower(%1::text) ~<~ ?"))
                     .arg(column);
        c.binds << prefix << aboveEveryTextStartingWith(prefix);
    } else if (onlyPrefix) {
        parts << QStringLiteral("%1 IS NOT NULL").arg(column); // "%" alone
    }
    if (from.isValid()) {
        parts << QStringLiteral("%1 >= ?").arg(column);
        c.binds << from;
    }
    c.sql = parts.join(QStringLiteral(" AND "));
    return c;
}
} // namespace

BoundCondition likePattern(const QString& column, const QString& pattern, const QVariant& from,
                           Engine engine, bool inCodeOrder) {
    // On the file a pattern bound as it is would have the engine plan the
    // statement again for each new value (it narrows the index search by
    // it); '' || ? is the same text without that, and an explicit range
    // narrows the search instead.
    if (engine == Engine::Server)
        return serverLikePattern(column, pattern, from, inCodeOrder);
    BoundCondition c{QStringLiteral("%1 LIKE ('' || ?) ESCAPE '\\'").arg(column), {pattern}};
    const QString prefix = literalPrefix(pattern);
    const QVariant above = aboveEveryTextStartingWith(prefix);
    if (above.isValid()) {
        c.sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(column);
        c.binds << (from.isValid() ? from : QVariant(prefix)) << above;
    } else if (from.isValid()) {
        c.sql += QStringLiteral(" AND %1 >= ?").arg(column);
        c.binds << from;
    }
    return c;
}

bool textSortsByCharacterCode(const QSqlDatabase& db) {
    if (engineOf(db) == Engine::File)
        return true;
    // One answer per database of a server: the collation is fixed when the
    // database is made.
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QString key = QStringList{db.hostName(), QString::number(db.port()), db.databaseName(),
                                    db.connectOptions()}
                            .join(QLatin1Char('\n'));
    {
        QMutexLocker lock(&mutex);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
    }
    // The locale provider (a column since version 15) is read through a
    // row's JSON so that older servers answer too: ICU never sorts by code.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT datcollate, to_jsonb(d.*) ->> 'datlocprovider' FROM pg_database d "
            "WHERE datname = current_database()")) ||
        !q.next())
        return false; // not known: the form that is right in any order
    // C.UTF-8 is also spelt C.utf8 and C.UTF8.
    const QString collate = q.value(0).toString().toUpper().remove(QLatin1Char('-'));
    const QString provider = q.value(1).toString();
    const bool inCodeOrder = (provider.isEmpty() || provider == QLatin1String("c")) &&
                             (collate == QLatin1String("C") || collate == QLatin1String("POSIX") ||
                              collate == QLatin1String("C.UTF8"));
    QMutexLocker lock(&mutex);
    known.insert(key, inCodeOrder);
    return inCodeOrder;
}

QString statisticsSql(const QString& table, Engine engine) {
    // The file's planner is content with what its indexes tell it.
    return engine == Engine::Server ? QStringLiteral("ANALYZE %1").arg(table) : QString();
}

bool nullsSortFirstAscending(Engine engine) {
    return engine == Engine::File;
}

QList<ServerIndex> serverIndexes() {
    // Folded last names in character-code order: a typed prefix is a range
    // of it, so the pick list seeks instead of reading every bowler.
    return {{QStringLiteral("bp_plname_prefix"),
             QStringLiteral("CREATE INDEX IF NOT EXISTS bp_plname_prefix ON BPBOWLER "
                            "(lower(BP_PLNAME::text) text_pattern_ops)")}};
}

QList<ServerIndex> serverUniqueKeys() {
    const auto key = [](const char* name, const char* table, const char* columns) {
        return ServerIndex{
            QLatin1String(name),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                .arg(QLatin1String(name), QLatin1String(table), QLatin1String(columns)),
            QLatin1String(table)};
    };
    return {key("bp_bowler_key", "BPBOWLER", "BP_PIDNUM"),
            key("bp_hand_key", "BPHAND", "BP_HIDNUM, BP_HCARD"),
            key("bp_ball_key", "BPBALL", "BP_BIDNUM, BP_BBALL"),
            key("bp_shop_key", "BPSHOP", "BP_SIDNUM")};
}

QStringList prepareServerShopStatements(const QString& schema) {
    // `schema` is one of the names ServerSource makes ([a-z][a-z0-9_]*).
    return {QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema),
            QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"),
            // As FoldedText(): compatibility decomposition, marks dropped, upper case.
            QStringLiteral(
                "DO $$ BEGIN IF to_regprocedure('%1.orb_fold(text)') IS NULL THEN "
                "CREATE FUNCTION %1.orb_fold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS "
                "$f$ SELECT upper(regexp_replace(normalize($1, NFKD), "
                "'[\u0300-\u036f\u1ab0-\u1aff\u1dc0-\u1dff\u20d0-\u20ff\ufe20-\ufe2f]', "
                "'', 'g')) $f$; END IF; END $$")
                .arg(schema)};
}

bool missingServerShopStatements(QSqlDatabase& db, const QString& schema, QStringList* statements,
                                 QSqlError* failure) {
    // Each CREATE ... IF NOT EXISTS would ask for the right to create even
    // where the thing is there: what is there is found first, by looking.
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = ?), "
        "to_regtype('public.citext') IS NOT NULL, "
        "EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = ? AND p.proname = 'orb_fold')"));
    q.addBindValue(schema);
    q.addBindValue(schema);
    if (!q.exec() || !q.next()) {
        *failure = q.lastError();
        return false;
    }
    const QStringList all = prepareServerShopStatements(schema);
    statements->clear();
    for (int i = 0; i < 3; ++i)
        if (!q.value(i).toBool())
            *statements << all[i];
    return true;
}

bool isBusy(const QSqlError& error) {
    const QString state = error.nativeErrorCode();
    // lock_timeout, serialization failure and deadlock on the server.
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") ||
        state == QLatin1String("40P01"))
        return true;
    // Any other five-character code is the server's SQLSTATE, not SQLite's.
    if (state.size() == 5)
        return false;
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), also in their extended forms.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 6);
}

bool isConnectionLost(const QSqlError& error) {
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return true;
    const QString text = error.databaseText();
    return error.type() == QSqlError::ConnectionError ||
           text.contains(QLatin1String("server closed the connection")) ||
           text.contains(QLatin1String("no connection to the server")) ||
           text.contains(QLatin1String("terminating connection"));
}

QString fileProblem(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    const qint64 size = f.size();
    if (size == 0)
        return QStringLiteral("The file is empty.");
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("The file is not a database.");
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    qint64 pageSize = qFromBigEndian<quint16>(h + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("The file is not a database.");
    const quint32 changeCounter = qFromBigEndian<quint32>(h + 24);
    const quint32 pages = qFromBigEndian<quint32>(h + 28);
    const quint32 validFor = qFromBigEndian<quint32>(h + 92);
    if (size % pageSize != 0 || (pages > 0 && validFor == changeCounter && size < pages * pageSize))
        return QStringLiteral("The file is truncated.");
    return {};
}

bool writeInProgressBeside(const QString& path) {
    return QFileInfo::exists(path + QStringLiteral("-journal")) ||
           QFileInfo::exists(path + QStringLiteral("-wal"));
}

} // namespace SqlDialect
