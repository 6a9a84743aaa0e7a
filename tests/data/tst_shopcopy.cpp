#include "core/AppState.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerSource.h"
#include "data/ShopCopy.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

// Moving a shop between a folder's file and the server: every row arrives,
// checked, in one transaction; the source is only read.
class TestShopCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fileToServerAndBackIsTheSame();
    void targetWithBowlersNeedsReplace();
    void badSidesCopyNothing_data();
    void badSidesCopyNothing();
    void noStationWritesTheSourceDuringTheCopy_data();
    void noStationWritesTheSourceDuringTheCopy();

private:
    QString serverSide(const QString& schema);
    std::unique_ptr<TempWorkingFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QStringList m_shops;
};

namespace {
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QString TestShopCopy::serverSide(const QString& schema) {
    // A shop of its own on the server: server:<schema>:<connection string>.
    const QString side =
        QString::fromLatin1(ServerSource::kPrefix) + schema + u':' + testServerConnection();
    dropTestShop(side);
    m_shops << side;
    return side;
}

void TestShopCopy::init() {
    resetAppState();
    m_folder = std::make_unique<TempWorkingFolder>();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestShopCopy::cleanup() {
    for (const QString& shop : std::as_const(m_shops))
        dropTestShop(shop);
    m_shops.clear();
    m_prompter.reset();
    m_folder.reset();
}

void TestShopCopy::fileToServerAndBackIsTheSame() {
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString file = m_folder->file(QStringLiteral("BPDATA.MDB"));
    QVERIFY(OpenOrCreateDatabase(file));
    {
        OtherStation s(file);
        QVERIFY(s.exec(QStringLiteral("BEGIN")));
        for (int i = 1; i <= 10000; ++i)
            QVERIFY(s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, "
                                          "BP_PDOB, BP_PNOTE) VALUES (?, ?, ?, ?, ?)"),
                           {i, QStringLiteral("Name%1").arg(i % 97),
                            i % 10 ? QVariant(QStringLiteral("Zoë %1").arg(i)) : QVariant(),
                            QStringLiteral("1970-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            QStringLiteral("it's \"%1\"").arg(i)}));
        for (int card = 1; card <= 3; ++card)
            QVERIFY(s.exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HNOTE) "
                                          "VALUES (?, ?, ?)"),
                           {7, card, QStringLiteral("card %1").arg(card)}));
        QVERIFY(s.exec(QStringLiteral("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL, BP_BDATE) VALUES "
                                      "(7, 1, '2024-02-29')")));
        QVERIFY(s.exec(QStringLiteral("INSERT INTO BPSHOP (BP_SNAME) VALUES ('The Shop')")));
        QVERIFY(s.exec(QStringLiteral("COMMIT")));
    }
    const QByteArray before = bytesOf(file);
    const QString schema = QStringLiteral("t%1_copy").arg(QCoreApplication::applicationPid());
    const QString server = serverSide(schema);

    const ShopCopyResult up = CopyShopData(m_folder->path(), server, false);
    QVERIFY2(up.ok, qPrintable(up.message));
    QVERIFY(up.message.contains(QStringLiteral("BPBOWLER 10000")));
    QCOMPARE(bytesOf(file), before); // the source is only read
    {
        // The server plans the first reads of the copy from its statistics
        // of the rows copied, not of empty tables.
        OtherStation s(server);
        QCOMPARE(s.column(QStringLiteral("SELECT reltuples::int FROM pg_class WHERE oid = "
                                         "'BPBOWLER'::regclass")),
                 QStringList{QStringLiteral("10000")});
    }

    QDir(m_folder->path()).mkdir(QStringLiteral("back"));
    const ShopCopyResult down = CopyShopData(server, m_folder->file(QStringLiteral("back")), false);
    QVERIFY2(down.ok, qPrintable(down.message));
    const QStringList original = shopRows(file);
    QCOMPARE(original.size(), 10000 + 3 + 1 + 1);
    QCOMPARE(shopRows(m_folder->file(QStringLiteral("back/BPDATA.MDB"))), original);
}

void TestShopCopy::targetWithBowlersNeedsReplace() {
    const QString from = m_folder->file(QStringLiteral("BPDATA.MDB"));
    QDir(m_folder->path()).mkdir(QStringLiteral("to"));
    const QString to = m_folder->file(QStringLiteral("to/BPDATA.MDB"));
    QVERIFY(OpenOrCreateDatabase(from));
    QVERIFY(OpenOrCreateDatabase(to));
    {
        OtherStation s(from);
        QVERIFY(s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, "
                                      "'NEW')")));
        OtherStation t(to);
        QVERIFY(t.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (5, "
                                      "'OLD')")));
    }
    const ShopCopyResult refused = CopyShopData(m_folder->path(), to, false);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.contains(QStringLiteral("--replace")), qPrintable(refused.message));
    QCOMPARE(OtherStation(to).column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER")),
             QStringList{"OLD"});
    const ShopCopyResult replaced = CopyShopData(m_folder->path(), to, true);
    QVERIFY2(replaced.ok, qPrintable(replaced.message));
    QCOMPARE(OtherStation(to).column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER")),
             QStringList{"NEW"});
}

void TestShopCopy::badSidesCopyNothing_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing source") << "nowhere/BPDATA.MDB"
                                    << "to.MDB"
                                    << "does not exist";
    QTest::newRow("password") << "BPDATA.MDB"
                              << "server:host=/nowhere password=secret"
                              << "must not hold a password";
    QTest::newRow("same database") << "BPDATA.MDB"
                                   << "BPDATA.MDB"
                                   << "the same database";
    QTest::newRow("target not a database") << "BPDATA.MDB"
                                           << "NOTES.MDB"
                                           << "not a database";
    // Copying it with --replace would only empty the target.
    QTest::newRow("source without a shop") << "OTHER.MDB"
                                           << "BPDATA.MDB"
                                           << "OTHER.MDB holds no shop.";
}

void TestShopCopy::badSidesCopyNothing() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, problem);
    QVERIFY(OpenOrCreateDatabase(QStringLiteral("BPDATA.MDB")));
    QVERIFY(writeAllBytes(QStringLiteral("NOTES.MDB"), "plain text, not a database"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(QStringLiteral("OTHER.MDB"));
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE NOTES (TEXT VARCHAR(10))")));
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    QVERIFY(OtherStation(QStringLiteral("BPDATA.MDB"))
                .exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, "
                                     "'KEPT')")));
    const ShopCopyResult r = CopyShopData(from, to, true);
    QVERIFY(!r.ok);
    QVERIFY2(r.message.contains(problem), qPrintable(r.message));
    QVERIFY(!r.message.contains(QStringLiteral("secret")));
    QCOMPARE(readAllBytes(QStringLiteral("NOTES.MDB")), QByteArray("plain text, not a database"));
    QCOMPARE(OtherStation(QStringLiteral("BPDATA.MDB"))
                 .column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER")),
             QStringList{"KEPT"});
}

void TestShopCopy::noStationWritesTheSourceDuringTheCopy_data() {
    QTest::addColumn<bool>("onServer");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestShopCopy::noStationWritesTheSourceDuringTheCopy() {
    // A file's copy takes the source's write lock: while another station
    // holds it, nothing is read half-saved; once it is let go, the copy goes
    // ahead and lets it go again. A server's copy reads a snapshot instead.
    QFETCH(bool, onServer);
    if (onServer && testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString from =
        onServer ? serverSide(QStringLiteral("t%1_locked").arg(QCoreApplication::applicationPid()))
                 : QStringLiteral("BPDATA.MDB");
    QVERIFY(OpenOrCreateDatabase(from));
    OtherStation other(from);
    QVERIFY(other.takeWriteLock());
    QVERIFY(other.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, "
                                      "'HALF')")));
    const ShopCopyResult refused = CopyShopData(from, "TO.MDB", false);
    if (onServer) {
        // The server's snapshot needs no lock: the copy goes ahead without
        // the unfinished row and keeps no station's save waiting.
        QVERIFY2(refused.ok, qPrintable(refused.message));
        QCOMPARE(refused.rows.value(QStringLiteral("BPBOWLER")), 0);
        QVERIFY(other.commit());
        return;
    }
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.startsWith(QStringLiteral("The source is in use.")),
             qPrintable(refused.message));
    QVERIFY(refused.message.endsWith(QStringLiteral("Nothing was copied.")));
    QVERIFY(other.commit());

    const ShopCopyResult copied = CopyShopData(from, "TO.MDB", false);
    QVERIFY2(copied.ok, qPrintable(copied.message));
    QCOMPARE(copied.rows.value(QStringLiteral("BPBOWLER")), 1);
    QCOMPARE(OtherStation(QStringLiteral("TO.MDB"))
                 .column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER")),
             QStringList{"HALF"});
    QVERIFY(other.takeWriteLock());
    other.release();
}

QTEST_MAIN(TestShopCopy)
#include "tst_shopcopy.moc"
