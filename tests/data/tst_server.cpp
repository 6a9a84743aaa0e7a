#include "core/AppState.h"
#include "core/Waits.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/DatabaseMaintenance.h"
#include "data/RecordServices.h"
#include "data/ServerSource.h"
#include "data/ShopLocation.h"
#include "data/SqlDialect.h"
#include "records/CardRecord.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>
#include <thread>

// What only a shop on a database server has: its connection string, its
// schema made from the column descriptors, and what a broken connection does.
class TestServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectionStrings_data();
    void connectionStrings();
    void shopSourceNames();
    void connectionStringIsNeverOpenedWithAPassword();
    void schemaFollowsTheDescriptors();
    void textIsCaseBlind();
    void existingTablesAreLeftAsTheyAre();
    void eachShopIsASchemaOfItsOwn();
    void lostConnectionIsToldAndTheRetryStoresOnce();
    void cardChangedByAnotherStationIsNotOverwritten();
    void statementsOfTheWindowsHaveATimeLimit();
    void waitForAnotherStationShowsItAndCanBeCancelled();
    void backupReadsWithoutTheWriteLock();
    void stationWithOnlyConnectOpensAPreparedShop();

private:
    bool needServer();
    QStringList shopsMade;
    std::unique_ptr<TempWorkingFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

namespace {
QString shopSource(const QString& schema) {
    return QString::fromLatin1(ServerSource::kPrefix) + schema + u':' + testServerConnection();
}

int countOn(OtherStation& s, const QString& sql) {
    const QStringList v = s.column(sql);
    return v.isEmpty() ? -1 : v.first().toInt();
}
} // namespace

bool TestServer::needServer() {
    return !testServerConnection().isEmpty();
}

void TestServer::init() {
    resetAppState();
    m_folder = std::make_unique<TempWorkingFolder>();
    m_folder->copyHelpDatabase();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestServer::cleanup() {
    SetDataConnections(DataMode::Unload, QString());
    for (const QString& shop : std::as_const(shopsMade))
        dropTestShop(shop);
    shopsMade.clear();
    m_prompter.reset();
    m_folder.reset();
}

void TestServer::connectionStrings_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("problem"); // a word of the reason; empty: usable
    QTest::newRow("socket folder") << "host=/run/postgresql dbname=orbpro"
                                   << "";
    QTest::newRow("quoted value") << "host=shop-pc dbname='orb pro' user=counter"
                                  << "";
    QTest::newRow("password") << "host=shop-pc dbname=orbpro password=secret"
                              << "password";
    QTest::newRow("password in capitals") << "host=shop-pc PASSWORD='x y'"
                                          << "password";
    QTest::newRow("address form") << "postgresql://counter:secret@shop-pc/orbpro"
                                  << "keyword=value";
    QTest::newRow("unclosed quote") << "host='shop-pc dbname=orbpro"
                                    << "quote";
    QTest::newRow("no value") << "host"
                              << "keyword=value";
    QTest::newRow("empty") << "   "
                           << "empty";
}

void TestServer::connectionStrings() {
    QFETCH(QString, connection);
    QFETCH(QString, problem);
    const QString got = ServerSource::connectionProblem(connection);
    if (problem.isEmpty())
        QCOMPARE(got, QString());
    else
        QVERIFY2(got.contains(problem), qPrintable(got));
}

void TestServer::shopSourceNames() {
    const QString conn = QStringLiteral("host=/tmp/x dbname=orbpro");
    // Each shop file of a folder has its schema on the server.
    QCOMPARE(ServerSource::sourceFor(conn, QStringLiteral("BPDATA.MDB")),
             QStringLiteral("server:bpdata:host=/tmp/x dbname=orbpro"));
    const QString third = ServerSource::sourceFor(conn, QStringLiteral("BPDATA03.MDB"));
    ServerSource::Target t;
    QVERIFY(ServerSource::parse(third, &t));
    QCOMPARE(t.schema, QStringLiteral("bpdata03"));
    QCOMPARE(t.connection, conn);
    QVERIFY(ServerSource::isServerSource(third));
    QVERIFY(!ServerSource::isServerSource(QStringLiteral("/home/shop/BPDATA.MDB")));
    // And back: the file that stands for a server shop in the data folder,
    // which its backups and safety copies are named after.
    AppState.dataFolder = QStringLiteral("shops/");
    QCOMPARE(ShopFilePath(third), QStringLiteral("shops/BPDATA03.MDB"));
    QCOMPARE(ShopFilePath(QStringLiteral("/home/shop/BPDATA.MDB")),
             QStringLiteral("/home/shop/BPDATA.MDB"));
    // A schema name is never taken from outside as it is.
    QVERIFY(!ServerSource::parse(QStringLiteral("server:x;drop:host=a"), &t));
    QVERIFY(!ServerSource::parse(QStringLiteral("server:bpdata:"), &t));
    // A file name that is no schema name is refused, never mapped to
    // another shop's schema (bpdata is the single shop's data).
    QCOMPARE(ServerSource::schemaFor(QStringLiteral("bpdata07.mdb")), QStringLiteral("bpdata07"));
    for (const QString& file : {QStringLiteral("BPDATA-1.MDB"), QStringLiteral("BPDATA1.5.MDB"),
                                QString::fromUtf8("BPDATA\xc3\x9c"
                                                  "1.MDB"),
                                QString::fromUtf8("BPDATA\xe2\x84\xaa.MDB"),
                                QStringLiteral("BPDATA1'; DROP SCHEMA bpdata CASCADE; --.MDB"),
                                QStringLiteral(".MDB"), QStringLiteral("1BPDATA.MDB"), QString()}) {
        QCOMPARE(ServerSource::schemaFor(file), QString());
        QCOMPARE(ServerSource::sourceFor(conn, file), QString());
    }
}

void TestServer::connectionStringIsNeverOpenedWithAPassword() {
    // Refused before any connection is tried; the message does not repeat it.
    const QString source = QStringLiteral("server:bpdata:host=/nowhere password=secret");
    QVERIFY(!OpenOrCreateDatabase(source));
    QCOMPARE(m_prompter->shown.size(), 1);
    QVERIFY(m_prompter->texts().first().contains(QStringLiteral("must not hold a password")));
    QVERIFY(!m_prompter->texts().first().contains(QStringLiteral("secret")));
    DataConnection& d = DataConnections::instance().Data3;
    d.setDatabaseName(source);
    QVERIFY(!d.refresh());
    QVERIFY(!d.lastError().contains(QStringLiteral("secret")));
}

void TestServer::schemaFollowsTheDescriptors() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString shop =
        shopSource(QStringLiteral("t%1_desc").arg(QCoreApplication::applicationPid()));
    shopsMade << shop;
    dropTestShop(shop);
    QVERIFY(OpenOrCreateDatabase(shop));
    QVERIFY(m_prompter->shown.isEmpty());
    OtherStation s(shop);
    QCOMPARE(s.column(SqlDialect::tableNamesSql(SqlDialect::Engine::Server)).size(), 5);
    QVERIFY(s.column(SqlDialect::indexNamesSql(SqlDialect::Engine::Server))
                .contains(QStringLiteral("BP_PNAMEORDER")));
    // Sizes are the server's own checks too: a value too long is refused there.
    QVERIFY(s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PSTATE) VALUES (?, ?)"),
                   {1, QStringLiteral("CA")}));
    QVERIFY(!s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PSTATE) VALUES (?, ?)"),
                    {2, QStringLiteral("CAL")}));
    QVERIFY(!s.exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (?, ?)"),
                    {1, 40000}));
    // Defaults as on the file.
    QCOMPARE(s.column(QStringLiteral("SELECT BP_BBALL FROM BPBALL")), QStringList());
    QVERIFY(s.exec(QStringLiteral("INSERT INTO BPBALL (BP_BIDNUM) VALUES (?)"), {1}));
    QCOMPARE(s.column(QStringLiteral("SELECT BP_BBALL FROM BPBALL")), QStringList{"0"});
    // A second open finds everything there and changes nothing.
    QVERIFY(OpenOrCreateDatabase(shop));
    QCOMPARE(countOn(s, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")), 1);
}

void TestServer::textIsCaseBlind() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString shop =
        shopSource(QStringLiteral("t%1_case").arg(QCoreApplication::applicationPid()));
    shopsMade << shop;
    dropTestShop(shop);
    QVERIFY(OpenOrCreateDatabase(shop));
    QVERIFY(SetDataConnections(DataMode::Load, shop));
    DataConnection& d = DataConnections::instance().Data2;
    int id = 0;
    for (const char* name : {"smith", "Adams", "SMITH", "Émile", "baker"})
        QVERIFY(d.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (?, ?)"),
                       {++id, QString::fromUtf8(name)}));
    OtherStation s(shop);
    QCOMPARE(countOn(s, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PLNAME = 'Smith'")),
             2);
    QCOMPARE(countOn(s, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PLNAME LIKE 'sM%'")),
             2);
    QCOMPARE(s.column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER WHERE BP_PLNAME < 'C' "
                                     "ORDER BY BP_PLNAME")),
             QStringList({"Adams", "baker"}));
    // The program's folding (no accents, upper case) as on the file.
    QCOMPARE(s.column(QStringLiteral("SELECT %1 FROM BPBOWLER WHERE BP_PIDNUM = 4")
                          .arg(SqlDialect::foldedText(QStringLiteral("BP_PLNAME")))),
             QStringList{"EMILE"});
}

void TestServer::existingTablesAreLeftAsTheyAre() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString schema = QStringLiteral("t%1_old").arg(QCoreApplication::applicationPid());
    const QString shop = shopSource(schema);
    shopsMade << shop;
    dropTestShop(shop);
    {
        // Made by someone else, with a column of its own and plain text.
        OtherStation admin(shopSource(QStringLiteral("public")));
        QVERIFY(admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema)));
        QVERIFY(admin.exec(
            QStringLiteral(
                "CREATE TABLE %1.bpbowler (bp_pidnum integer, bp_plname text, extra text)")
                .arg(schema)));
        QVERIFY(admin.exec(
            QStringLiteral("INSERT INTO %1.bpbowler VALUES (1, 'KEPT', 'MINE')").arg(schema)));
    }
    QVERIFY(OpenOrCreateDatabase(shop));
    OtherStation s(shop);
    QCOMPARE(s.column(SqlDialect::tableNamesSql(SqlDialect::Engine::Server)).size(), 5);
    QCOMPARE(s.column(QStringLiteral("SELECT extra FROM BPBOWLER")), QStringList{"MINE"});
    QCOMPARE(s.column(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE "
                                     "table_schema = current_schema() AND column_name = "
                                     "'bp_plname'")),
             QStringList{"text"});
}

void TestServer::eachShopIsASchemaOfItsOwn() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString one = shopSource(QStringLiteral("t%1_one").arg(pid));
    const QString two = shopSource(QStringLiteral("t%1_two").arg(pid));
    shopsMade << one << two;
    for (const QString& shop : {one, two}) {
        dropTestShop(shop);
        QVERIFY(OpenOrCreateDatabase(shop));
    }
    QVERIFY(SetDataConnections(DataMode::Load, one));
    QCOMPARE(InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), nullptr), 1);
    QCOMPARE(InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), nullptr), 2);
    QVERIFY(SetDataConnections(DataMode::Load, two));
    QCOMPARE(InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), nullptr), 1);
    OtherStation s1(one);
    OtherStation s2(two);
    QCOMPARE(countOn(s1, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")), 2);
    QCOMPARE(countOn(s2, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")), 1);
}

void TestServer::lostConnectionIsToldAndTheRetryStoresOnce() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString shop =
        shopSource(QStringLiteral("t%1_lost").arg(QCoreApplication::applicationPid()));
    shopsMade << shop;
    dropTestShop(shop);
    QVERIFY(OpenOrCreateDatabase(shop));
    QVERIFY(SetDataConnections(DataMode::Load, shop));
    QCOMPARE(InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), nullptr), 1);
    // The server ends every session of this program (as a restart does),
    // except the one that asks.
    {
        OtherStation admin(shop);
        QVERIFY(admin.exec(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                           "split_part(split_part(application_name, ':', 1), '@', 1) = 'orbpro-%1' "
                           "AND pid <> pg_backend_pid()")
                .arg(QCoreApplication::applicationPid())));
    }
    QString error;
    auto add = [&] {
        return InsertWithNextId(
            QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"),
            [](DataConnection& d, int32_t) {
                d.setValue(QStringLiteral("BP_PLNAME"), QStringLiteral("TYPED"));
                return true;
            },
            &error);
    };
    QCOMPARE(add(), 0);
    QVERIFY2(error.contains(QStringLiteral("connection to the database server was lost")),
             qPrintable(error));
    // The user tries again: stored once, numbered after what was there.
    error.clear();
    QCOMPARE(add(), 2);
    QCOMPARE(error, QString());
    OtherStation s(shop);
    QCOMPARE(countOn(s, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PLNAME = 'TYPED'")),
             1);
}

void TestServer::cardChangedByAnotherStationIsNotOverwritten() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString shop =
        shopSource(QStringLiteral("t%1_card").arg(QCoreApplication::applicationPid()));
    shopsMade << shop;
    dropTestShop(shop);
    QVERIFY(OpenOrCreateDatabase(shop));
    QVERIFY(SetDataConnections(DataMode::Load, shop));
    OtherStation other(shop);
    QVERIFY(other.exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HNOTE, "
                                      "BP_HDATE) VALUES (3, 1, 'READ', '2024-02-29')")));
    DrillCard card;
    QCOMPARE(ReadDrillCard(3, 1, card), RecordLookup::Found);
    QCOMPARE(card.value(QStringLiteral("BP_HNOTE")), QStringLiteral("READ"));
    // Saved unchanged elsewhere: the row as read is still the row, so it saves.
    card.values.insert(QStringLiteral("BP_HNOTE"), QStringLiteral("MINE"));
    SaveGuard guard{card.stored};
    QString error;
    QCOMPARE(SaveDrillCard(card, CardSaveMode::Save, &error, &guard), 1);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Another station changes it after this one read it again.
    QCOMPARE(ReadDrillCard(3, 1, card), RecordLookup::Found);
    QVERIFY(other.exec(QStringLiteral("UPDATE BPHAND SET BP_HNOTE = 'THEIRS'")));
    card.values.insert(QStringLiteral("BP_HNOTE"), QStringLiteral("AGAIN"));
    SaveGuard second{card.stored};
    QCOMPARE(SaveDrillCard(card, CardSaveMode::Save, &error, &second), 0);
    QVERIFY(second.changedElsewhere);
    QCOMPARE(other.column(QStringLiteral("SELECT BP_HNOTE FROM BPHAND")), QStringList{"THEIRS"});
}

void TestServer::statementsOfTheWindowsHaveATimeLimit() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString shop =
        shopSource(QStringLiteral("t%1_limit").arg(QCoreApplication::applicationPid()));
    shopsMade << shop;
    dropTestShop(shop);
    QVERIFY(OpenOrCreateDatabase(shop));
    ServerSource::setStatementTimeoutMs(1000);
    struct Restore {
        ~Restore() { ServerSource::setStatementTimeoutMs(0); }
    } restore;
    DataConnection& d = DataConnections::instance().Data2;
    d.setDatabaseName(shop);
    d.setRecordSource(QStringLiteral("SELECT current_setting('statement_timeout') AS LIMITED"));
    QVERIFY2(d.refresh(), qPrintable(d.lastError()));
    QCOMPARE(d.value(QStringLiteral("LIMITED")).toString(), QStringLiteral("1s"));
    // Keepalives are asked for on every connection (a Unix socket has no use
    // for them, but the connection library checks every keyword it is given).
    const QString options = d.database().connectOptions();
    for (const char* keyword : {"keepalives=1", "keepalives_idle=10", "keepalives_interval=5",
                                "keepalives_count=3", "tcp_user_timeout=25000"})
        QVERIFY2(options.contains(QLatin1String(keyword)), keyword);
    // A statement the server does not finish is cut off and told in words.
    d.setRecordSource(QStringLiteral("SELECT pg_sleep(5)"));
    QVERIFY(!d.refresh());
    QCOMPARE(d.lastError(), QStringLiteral("The database server did not answer within 1 second."));
    // The connection is still there for the next statement.
    d.setRecordSource(QStringLiteral("SELECT 1 AS one"));
    QVERIFY2(d.refresh(), qPrintable(d.lastError()));
    d.close();

    // Whole-shop work runs off the windows' thread, without the limit.
    QString limitElsewhere;
    std::thread worker([&] {
        const QString name = QStringLiteral("orb_worker");
        {
            QSqlDatabase db = ServerSource::addDatabase(name, shop);
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SHOW statement_timeout")) && q.next())
                limitElsewhere = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(name);
    });
    worker.join();
    QCOMPARE(limitElsewhere, QStringLiteral("0"));
    {
        const ServerSource::Activity restoring(QStringLiteral("restore"), true);
        OtherStation s(shop);
        QCOMPARE(s.column(QStringLiteral("SHOW statement_timeout")), QStringList{"0"});
        const QString name = s.column(QStringLiteral("SHOW application_name")).value(0);
        QVERIFY2(
            name.startsWith(QStringLiteral("orbpro-%1").arg(QCoreApplication::applicationPid())),
            qPrintable(name));
        QCOMPARE(ServerSource::activityOf(name), QStringLiteral("restore"));
    }
}

namespace {
// The wait's notice as the user sees it, or null.
QDialog* waitNotice() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(kWaitNoticeName) && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}
} // namespace

void TestServer::waitForAnotherStationShowsItAndCanBeCancelled() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString shop =
        shopSource(QStringLiteral("t%1_wait").arg(QCoreApplication::applicationPid()));
    shopsMade << shop;
    dropTestShop(shop);
    QVERIFY(OpenOrCreateDatabase(shop));
    QVERIFY(SetDataConnections(DataMode::Load, shop));
    DataConnection& d = DataConnections::instance().Data1;
    // Another station's backup holds the shop's write lock.
    std::unique_ptr<OtherStation> other;
    {
        const ServerSource::Activity backup(QStringLiteral("backup"), true);
        other = std::make_unique<OtherStation>(shop);
    }
    QVERIFY(other->takeWriteLock());

    // The user gives up: the wait said what it was for, the windows went on
    // meanwhile (the timer ran), and nothing was begun.
    QString shownText;
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        ++ticks;
        if (QDialog* notice = waitNotice()) {
            shownText = notice->findChild<QLabel*>(QStringLiteral("lblWAIT"))->text();
            notice->findChild<QPushButton*>(QStringLiteral("cmdCANCEL"))->click();
        }
    });
    tick.start(300);
    QVERIFY(!d.beginWrite());
    tick.stop();
    QVERIFY(ticks > 0);
    QCOMPARE(shownText,
             QString::fromUtf8("Waiting for another station (backup in progress)\u2026"));
    QVERIFY2(d.lastError().contains(QStringLiteral("(backup in progress)")) &&
                 d.lastError().contains(QStringLiteral("cancelled")),
             qPrintable(d.lastError()));
    QVERIFY(!d.inTransaction());
    QTRY_VERIFY(!waitNotice());

    // The other station finishes while this one waits: it goes ahead.
    shownText.clear();
    QTimer::singleShot(1500, this, [&] {
        if (QDialog* notice = waitNotice())
            shownText = notice->findChild<QLabel*>(QStringLiteral("lblWAIT"))->text();
        other->commit();
    });
    QVERIFY2(d.beginWrite(), qPrintable(d.lastError()));
    QVERIFY(!shownText.isEmpty());
    QVERIFY(!waitNotice());
    QVERIFY(d.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM) VALUES (1)")));
    QVERIFY(d.commit());
    QCOMPARE(countOn(*other, QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")), 1);
}

void TestServer::backupReadsWithoutTheWriteLock() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString shop =
        shopSource(QStringLiteral("t%1_snap").arg(QCoreApplication::applicationPid()));
    shopsMade << shop;
    dropTestShop(shop);
    QVERIFY(OpenOrCreateDatabase(shop));
    OtherStation writer(shop);
    QVERIFY(writer.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, "
                                       "'SAVED')")));
    // A station is in the middle of a save: the backup neither waits for it
    // nor sees its unfinished row.
    QVERIFY(writer.takeWriteLock());
    QVERIFY(writer.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (2, "
                                       "'HALF')")));
    Failure failure;
    bool made = false;
    std::thread backup([&] {
        made =
            databaseMaintenance(shop).snapshot(shop, QStringLiteral("SNAP.MDB"), nullptr, &failure);
    });
    backup.join();
    QVERIFY2(made, qPrintable(failure.description));
    QVERIFY(writer.commit());
    QCOMPARE(OtherStation(QStringLiteral("SNAP.MDB"))
                 .column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER")),
             QStringList{"SAVED"});
}

void TestServer::stationWithOnlyConnectOpensAPreparedShop() {
    if (!needServer())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString role = QStringLiteral("t%1_station").arg(QCoreApplication::applicationPid());
    // The role goes after its database (which holds its rights).
    struct DropRole {
        QString role;
        ~DropRole() {
            OtherStation admin(shopSource(QStringLiteral("public")));
            admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        }
    } dropRole{role};
    TestServerDatabase database;
    QVERIFY(database.ready());
    const QString adminShop = QStringLiteral("server:public:") + database.connection();
    {
        // What an administrator runs once; the role may only connect.
        OtherStation admin(adminShop);
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        QVERIFY(admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)));
        QVERIFY(admin.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC")
                               .arg(database.connection().section('=', -1))));
        QVERIFY(admin.exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2")
                               .arg(database.connection().section('=', -1), role)));
        QVERIFY(admin.exec(QStringLiteral("CREATE EXTENSION citext SCHEMA public")));
        QVERIFY(admin.exec(QStringLiteral("CREATE SCHEMA bpdata AUTHORIZATION %1").arg(role)));
    }
    const QString shop =
        QStringLiteral("server:bpdata:") + database.connection() + QStringLiteral(" user=") + role;
    {
        // The role cannot create a schema: the shop's own is found, not made.
        OtherStation station(QStringLiteral("server:public:") + database.connection() +
                             QStringLiteral(" user=") + role);
        QVERIFY(!station.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS bpdata")));
    }
    QVERIFY(OpenOrCreateDatabase(shop));
    QCOMPARE(m_prompter->texts(), QStringList());
    QVERIFY(SetDataConnections(DataMode::Load, shop));
    QCOMPARE(InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), nullptr), 1);
    // A second open finds everything and makes nothing.
    QVERIFY(OpenOrCreateDatabase(shop));
    QCOMPARE(m_prompter->texts(), QStringList());
    OtherStation admin(adminShop);
    QCOMPARE(admin.column(QStringLiteral("SELECT tableowner FROM pg_tables WHERE schemaname = "
                                         "'bpdata' AND tablename = 'bpbowler'")),
             QStringList{role});
    SetDataConnections(DataMode::Unload, QString());
    // Its objects go before the role can.
    QVERIFY(admin.exec(QStringLiteral("DROP SCHEMA bpdata CASCADE")));
}

QTEST_MAIN(TestServer)
#include "tst_server.moc"
