/*
 * Lets the data tests run on either a SQLite file or a PostgreSQL server. A process-wide engine
 * choice decides the engine. On the server, each test gets a fresh shop as a schema named for the
 * process and a counter. Second-station objects open the same shop on a Qt connection of their
 * own. Each helper opens a named QSqlDatabase inside an inner scope and removes that name only
 * after the handle has gone out of scope, because Qt complains when a connection is removed while
 * a handle to it still exists.
 */
#include "support/EngineFixture.h"

#include "data/Schema.h"
#include "data/ServerSource.h"
#include "data/SqlDialect.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>

const char* engineName(TestEngine engine) {
    return engine == TestEngine::Server ? "server" : "file";
}

namespace {
// Starts as File; the ORB_TEST_MAIN_ENGINES loop sets it before each pass, and fixtures read it
// through testEngine().
TestEngine g_engine = TestEngine::File;
}

TestEngine testEngine() {
    return g_engine;
}

void setTestEngine(TestEngine engine) {
    g_engine = engine;
}

QString testServerConnection() {
    return qEnvironmentVariable("ORBPRO_TEST_PG").trimmed();
}

QString freshTestShop(TestEngine engine) {
    if (engine == TestEngine::File)
        return QStringLiteral("BPDATA.MDB");
    // Each call gets a new number, so with process id 4711 the third server shop is the schema
    // "t4711_3".
    static int serial = 0;
    const QString schema =
        QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    const QString source =
        QString::fromLatin1(ServerSource::kPrefix) + schema + u':' + testServerConnection();
    // Drops any schema already left under that name, so the shop starts empty.
    dropTestShop(source);
    return source;
}

void dropTestShop(const QString& database) {
    ServerSource::Target target;
    // A plain file name does not parse as a server source, so a file shop is left alone here.
    if (!ServerSource::parse(database, &target))
        return;
    const QString name = QStringLiteral("orb_test_drop");
    {
        QSqlDatabase db = ServerSource::addDatabase(name, database);
        if (db.open())
            QSqlQuery(db).exec(
                QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(target.schema));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

OtherStation::OtherStation(const QString& database, bool patient)
    : m_name(QStringLiteral("other_station_%1").arg(reinterpret_cast<quintptr>(this))) {
    QSqlDatabase db = SqlDialect::addDatabase(m_name, database, false);
    if (db.open()) {
        SqlDialect::prepareOpened(db);
        const SqlDialect::Engine engine = SqlDialect::engineOf(db);
        // The server reads a lock wait of 0 as no limit at all.
        const int wait =
            patient ? SqlDialect::kBusyTimeoutMs : (engine == SqlDialect::Engine::Server ? 1 : 0);
        QSqlQuery(db).exec(SqlDialect::busyTimeoutSql(wait, engine));
    }
}

OtherStation::~OtherStation() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool OtherStation::exec(const QString& sql, const QVariantList& values) {
    // Reuses the connection the constructor opened; false keeps Qt from reopening it.
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // Transaction statements cannot be prepared on the server.
    if (values.isEmpty())
        return q.exec(sql);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

bool OtherStation::takeWriteLock() {
    const QStringList statements = SqlDialect::beginWriteStatements(
        SqlDialect::engineOf(QSqlDatabase::database(m_name, false)));
    for (int i = 0; i < statements.size(); ++i)
        if (!exec(statements[i])) {
            // When the first statement fails no transaction has begun, so a ROLLBACK is sent only
            // when a later statement failed after earlier ones ran.
            if (i > 0)
                release();
            return false;
        }
    return true;
}

QStringList OtherStation::column(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // If the query fails, next() returns false and the result is an empty list.
    q.exec(sql);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList shopRows(const QString& database) {
    QStringList rows;
    OtherStation s(database);
    for (const TableDescriptor& t : schemaTables()) {
        QStringList columns;
        for (const ColumnDescriptor& c : t.columns)
            columns << QStringLiteral("COALESCE(CAST(%1 AS TEXT), '<null>')").arg(c.name);
        for (const QString& row :
             s.column(QStringLiteral("SELECT %1 FROM %2")
                          .arg(columns.join(QStringLiteral(" || '|' || ")), t.name)))
            rows << t.name + u':' + row;
    }
    // Sorting removes any dependence on the order in which each engine returns rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TestServerDatabase::TestServerDatabase(const QString& options) {
    static int serial = 0;
    m_name = QStringLiteral("orbtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    // Stays false when no server is configured or either statement fails; the destructor drops the
    // database only when this is true.
    m_ready = !testServerConnection().isEmpty() &&
              run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name)) &&
              run(QStringLiteral("CREATE DATABASE %1 %2").arg(m_name, options));
}

TestServerDatabase::~TestServerDatabase() {
    if (m_ready)
        run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

QString TestServerDatabase::connection() const {
    // The later of two keywords is the one that counts.
    return testServerConnection() + QStringLiteral(" dbname=") + m_name;
}

bool TestServerDatabase::run(const QString& sql) {
    const QString name = QStringLiteral("orb_test_database");
    bool ok = false;
    {
        // Connects through the server's base connection rather than the test database, since
        // PostgreSQL cannot drop the database a session is connected to.
        QSqlDatabase db = ServerSource::addDatabase(
            name, ServerSource::sourceFor(testServerConnection(), QStringLiteral("PUBLIC")));
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
