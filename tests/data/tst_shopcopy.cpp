/*
 * Exercises CopyShopData, which copies a shop's tables between database files and PostgreSQL
 * server schemas, in the pairings these tests use. Each test builds its sides with
 * OpenOrCreateDatabase and OtherStation, runs a copy, then checks ok, message, rows and held on
 * the ShopCopyResult. It then reads both sides back to see what changed. init resets the
 * application state and makes a fresh temporary folder for each test; serverSide names server
 * shops and records them so cleanup drops them. Tests that need a server skip when
 * testServerConnection() is empty. One test uses SetShopCopyHook to cut the source's server
 * session between tables.
 */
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
    // Each _data slot fills a table of rows, and Qt runs the matching test once per row.
    void badSidesCopyNothing_data();
    void badSidesCopyNothing();
    void noStationWritesTheSourceDuringTheCopy_data();
    void noStationWritesTheSourceDuringTheCopy();
    void lostSourceCopiesNothing_data();
    void lostSourceCopiesNothing();
    void valuesThatWouldChangeAreRefused_data();
    void valuesThatWouldChangeAreRefused();
    void serverKeepsKeysUnique();
    void targetHoldingAnyRowIsNamedAndReplacedWhole();

private:
    // Returns the server side for a schema, after dropping any shop left under it and recording it
    // for cleanup.
    QString serverSide(const QString& schema);
    std::unique_ptr<TempWorkingFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Every server side handed out by serverSide during the current test; cleanup drops each one
    // and empties the list.
    QStringList m_shops;
};

namespace {
// Reads a whole file. A file that cannot be opened reads as empty, so a comparison against it
// still gives a result.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QString TestShopCopy::serverSide(const QString& schema) {
    // A shop of its own on the server: server:<schema>:<connection string>.
    const QString side =
        QString::fromLatin1(ServerSource::kPrefix) + schema + u':' + testServerConnection();
    // Dropping first means a shop left behind by a run that stopped before cleanup cannot make the
    // target look already filled.
    dropTestShop(side);
    m_shops << side;
    return side;
}

void TestShopCopy::init() {
    // Each test, and each data row, starts from reset application state with its own temporary
    // folder and prompter, so nothing carries over between them.
    resetAppState();
    m_folder = std::make_unique<TempWorkingFolder>();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestShopCopy::cleanup() {
    // Server shops live outside the temporary folder, so each must be dropped explicitly; the
    // folder goes when m_folder is reset last.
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
        // All rows go in through one transaction of another station, so the 10000 inserts commit
        // together at COMMIT.
        OtherStation s(file);
        QVERIFY(s.exec(QStringLiteral("BEGIN")));
        // Row i gets last name Name(i mod 97) and a non-ASCII first name, except every tenth row,
        // which stores NULL. Its date's day cycles 02..28 then 01: i = 27 gives 1970-01-28 and i =
        // 28 gives 1970-01-01. Its note holds both kinds of quote, so escaping, NULLs and encoding
        // are all carried.
        for (int i = 1; i <= 10000; ++i)
            QVERIFY(s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, "
                                          "BP_PDOB, BP_PNOTE) VALUES (?, ?, ?, ?, ?)"),
                           {i, QStringLiteral("Name%1").arg(i % 97),
                            i % 10 ? QVariant(QStringLiteral("Zoë %1").arg(i)) : QVariant(),
                            QStringLiteral("1970-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            QStringLiteral("it's \"%1\"").arg(i)}));
        // Three cards for bowler 7, a ball dated on a leap day and one pro shop record give the
        // other tables rows too; BPPASS stays empty.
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
    // A schema name built from the process id, so test runs against one server at the same time
    // use different shops.
    const QString schema = QStringLiteral("t%1_copy").arg(QCoreApplication::applicationPid());
    const QString server = serverSide(schema);

    // The source is given as the folder rather than the file, and false asks for no replace.
    const ShopCopyResult up = CopyShopData(m_folder->path(), server, false);
    QVERIFY2(up.ok, qPrintable(up.message));
    // The message carries a count for each table, here the 10000 bowlers.
    QVERIFY(up.message.contains(QStringLiteral("BPBOWLER 10000")));
    QCOMPARE(bytesOf(file), before); // the source is only read
    {
        // The server plans the first reads of the copy from its statistics
        // of the rows copied, not of empty tables.
        OtherStation s(server);
        // reltuples is the planner's row estimate; reading exactly 10000 shows it was refreshed
        // after the rows went in.
        QCOMPARE(s.column(QStringLiteral("SELECT reltuples::int FROM pg_class WHERE oid = "
                                         "'BPBOWLER'::regclass")),
                 QStringList{QStringLiteral("10000")});
    }

    QDir(m_folder->path()).mkdir(QStringLiteral("back"));
    // Copying into the empty back folder creates back/BPDATA.MDB, which is then compared with the
    // first file.
    const ShopCopyResult down = CopyShopData(server, m_folder->file(QStringLiteral("back")), false);
    QVERIFY2(down.ok, qPrintable(down.message));
    const QStringList original = shopRows(file);
    // 10005 = 10000 bowlers + 3 cards + 1 ball + 1 pro shop record, the rows inserted above; the
    // round trip must give the same list back.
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
    // The target already holds bowler 5, so without replace the copy is refused, its message
    // points at --replace and the target keeps OLD.
    const ShopCopyResult refused = CopyShopData(m_folder->path(), to, false);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.contains(QStringLiteral("--replace")), qPrintable(refused.message));
    QCOMPARE(OtherStation(to).column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER")),
             QStringList{"OLD"});
    // With replace, the target's old bowler goes and only the source's bowler remains.
    const ShopCopyResult replaced = CopyShopData(m_folder->path(), to, true);
    QVERIFY2(replaced.ok, qPrintable(replaced.message));
    QCOMPARE(OtherStation(to).column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER")),
             QStringList{"NEW"});
}

// Each row gives a source, a target and text the refusal must contain. The names are relative and
// refer to databases that badSidesCopyNothing sets up before each row.
void TestShopCopy::badSidesCopyNothing_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing source") << "nowhere/BPDATA.MDB"
                                    << "to.MDB"
                                    << "does not exist";
    // The connection string carries a password; it must be refused and its text must never appear
    // in the message.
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
    // BPDATA.MDB is a real shop, NOTES.MDB is plain text and OTHER.MDB is an SQLite file with an
    // unrelated table, so every row has something its refusal must leave untouched.
    QVERIFY(OpenOrCreateDatabase(QStringLiteral("BPDATA.MDB")));
    QVERIFY(writeAllBytes(QStringLiteral("NOTES.MDB"), "plain text, not a database"));
    {
        // The handle lives in its own block so it is destroyed before removeDatabase, which Qt
        // needs for a connection no longer in use.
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
    // replace is true, so each refusal comes from the sides themselves, not from a target that
    // already holds rows.
    const ShopCopyResult r = CopyShopData(from, to, true);
    QVERIFY(!r.ok);
    QVERIFY2(r.message.contains(problem), qPrintable(r.message));
    QVERIFY(!r.message.contains(QStringLiteral("secret")));
    // Both possible targets are checked unchanged: the text file byte for byte, and BPDATA.MDB
    // still holding only KEPT.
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
    // The file case uses a relative BPDATA.MDB; the server case uses a fresh schema.
    const QString from =
        onServer ? serverSide(QStringLiteral("t%1_locked").arg(QCoreApplication::applicationPid()))
                 : QStringLiteral("BPDATA.MDB");
    QVERIFY(OpenOrCreateDatabase(from));
    OtherStation other(from);
    // The other station holds the write lock and an uncommitted bowler until commit below.
    QVERIFY(other.takeWriteLock());
    QVERIFY(other.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, "
                                      "'HALF')")));
    const ShopCopyResult refused = CopyShopData(from, "TO.MDB", false);
    if (onServer) {
        // The server's snapshot needs no lock: the copy goes ahead without
        // the unfinished row and keeps no station's save waiting.
        QVERIFY2(refused.ok, qPrintable(refused.message));
        // rows maps table names to copied counts; 0 shows the uncommitted HALF row was not in the
        // snapshot.
        QCOMPARE(refused.rows.value(QStringLiteral("BPBOWLER")), 0);
        QVERIFY(other.commit());
        return;
    }
    // For a file, the copy gives up rather than waiting, and its message starts and ends with
    // fixed sentences.
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.startsWith(QStringLiteral("The source is in use.")),
             qPrintable(refused.message));
    QVERIFY(refused.message.endsWith(QStringLiteral("Nothing was copied.")));
    QVERIFY(other.commit());

    // Once commit has let the lock go, the same copy runs and carries the now committed row.
    const ShopCopyResult copied = CopyShopData(from, "TO.MDB", false);
    QVERIFY2(copied.ok, qPrintable(copied.message));
    QCOMPARE(copied.rows.value(QStringLiteral("BPBOWLER")), 1);
    QCOMPARE(OtherStation(QStringLiteral("TO.MDB"))
                 .column(QStringLiteral("SELECT BP_PLNAME FROM BPBOWLER")),
             QStringList{"HALF"});
    // Taking the lock again succeeds only if the copy let it go when it finished; release then
    // frees the station.
    QVERIFY(other.takeWriteLock());
    other.release();
}

namespace {
// Five tables with rows in each, as a shop holds them.
bool fillEveryTable(const QString& database) {
    // The inserts stop at the first one that fails, so true means all seven rows went in: two
    // bowlers, two cards, one ball, one pro shop record and one BPPASS user.
    OtherStation s(database);
    return s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, 'ONE'), "
                                 "(2, 'TWO')")) &&
           s.exec(
               QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (1, 1), (2, 1)")) &&
           s.exec(QStringLiteral("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL) VALUES (1, 1)")) &&
           s.exec(QStringLiteral("INSERT INTO BPSHOP (BP_SNAME) VALUES ('THE SHOP')")) &&
           s.exec(QStringLiteral("INSERT INTO BPPASS (USERID, PASSWORD) VALUES ('ADMIN', 'X')"));
}

// Driver warnings said on stderr while it lives.
class Warnings {
public:
    // Clears what an earlier instance collected, then installs a handler that keeps every message
    // type except debug and info. Nothing is passed on to the previous handler, so collected
    // messages are not printed.
    Warnings() {
        s_said.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && type != QtInfoMsg)
                    s_said << text;
            });
    }
    // Puts back whatever handler was installed before, so messages outside this object's lifetime
    // are handled as usual.
    ~Warnings() { qInstallMessageHandler(m_previous); }
    QStringList said() const { return s_said; }

private:
    // Static because the handler lambda captures nothing, which lets it convert to the plain
    // function pointer qInstallMessageHandler takes; all instances share this list.
    static inline QStringList s_said;
    QtMessageHandler m_previous;
};
} // namespace

void TestShopCopy::lostSourceCopiesNothing_data() {
    QTest::addColumn<QString>("lostAfter");
    // The tables go in this order; after the last, the copy is lost before
    // it is committed.
    for (const char* table : {"BPBALL", "BPBOWLER", "BPHAND", "BPSHOP", "BPPASS"})
        QTest::newRow(table) << table;
}

void TestShopCopy::lostSourceCopiesNothing() {
    // The server's session ends (as when the server is stopped) after one of
    // the tables: the copy fails with that reason and the target keeps what
    // it held.
    QFETCH(QString, lostAfter);
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString server =
        serverSide(QStringLiteral("t%1_lost").arg(QCoreApplication::applicationPid()));
    // The source is a server shop with rows in every table, so the hook is reached for each table
    // name.
    QVERIFY(OpenOrCreateDatabase(server));
    QVERIFY(fillEveryTable(server));
    // TO.MDB starts with one bowler, EARLIER, which must survive even though replace is true.
    QVERIFY(OpenOrCreateDatabase(QStringLiteral("TO.MDB")));
    QVERIFY(OtherStation(QStringLiteral("TO.MDB"))
                .exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (5, "
                                     "'EARLIER')")));
    const QStringList before = shopRows(QStringLiteral("TO.MDB"));
    // The hook gets the source connection and a table name. For the chosen table it asks that
    // connection for its own backend pid and has another station end it with pg_terminate_backend,
    // so the copy's next use of the source fails.
    SetShopCopyHook([&](QSqlDatabase& source, const QString& table) {
        if (table != lostAfter)
            return;
        QSqlQuery pid(source);
        // A failing QVERIFY here returns only from the lambda, but the failure is still recorded
        // for the test.
        QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
        QVERIFY(OtherStation(server).exec(QStringLiteral("SELECT pg_terminate_backend(?)"),
                                          {pid.value(0)}));
    });
    Warnings warnings;
    const ShopCopyResult r = CopyShopData(server, QStringLiteral("TO.MDB"), true);
    // Cleared straight after the copy and before any check, since a failing check returns at once
    // and would leave the hook set for later tests.
    SetShopCopyHook(nullptr);
    QVERIFY(!r.ok);
    // The whole message is fixed, with two spaces before the last sentence; rows is empty because
    // nothing was committed.
    QCOMPARE(r.message, QStringLiteral("The connection to the database server was lost.  Nothing "
                                       "was copied."));
    QVERIFY(r.rows.isEmpty());
    // Even with replace, the target still matches its earlier rows.
    QCOMPARE(shopRows(QStringLiteral("TO.MDB")), before);
    // One message says it all: no driver noise besides.
    QCOMPARE(warnings.said(), QStringList());
}

void TestShopCopy::valuesThatWouldChangeAreRefused_data() {
    // Each row inserts a value SQLite accepts into the source and gives the exact refusal expected
    // from the copy.
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("refusal");
    // A refusal names the table, the key columns with their values, then the column and the
    // reason; for example, BPHAND BP_HIDNUM 1, BP_HCARD 40000, column BP_HCARD.
    QTest::newRow("not a number") << "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES "
                                     "('12abc', 'A')"
                                  << "BPBOWLER BP_PIDNUM 12abc, column BP_PIDNUM: \"12abc\" is not "
                                     "a whole number.";
    QTest::newRow("a fraction") << "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (7.6, 'A')"
                                << "BPBOWLER BP_PIDNUM 7.6, column BP_PIDNUM: \"7.6\" is not a "
                                   "whole number.";
    QTest::newRow("beyond the column") << "INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (1, "
                                          "40000)"
                                       << "BPHAND BP_HIDNUM 1, BP_HCARD 40000, column BP_HCARD: "
                                          "40000 is beyond what the column holds (-32768 to "
                                          "32767).";
    // This row and the next store bytes cast to text; their expected messages say which rule each
    // one breaks.
    QTest::newRow("not UTF-8") << "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (3, "
                                  "CAST(X'FF28' AS TEXT))"
                               << "BPBOWLER BP_PIDNUM 3, column BP_PLNAME: the text is not UTF-8.";
    QTest::newRow("a NUL") << "INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL, BP_BNAME) VALUES (1, 2, "
                              "CAST(X'610062' AS TEXT))"
                           << "BPBALL BP_BIDNUM 1, BP_BBALL 2, column BP_BNAME: the text holds a "
                              "NUL character (code 0), which no value can hold.";
    QTest::newRow("too long") << "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (4, "
                                 "'ABCDEFGHIJKLMNOPQRSTU')"
                              << "BPBOWLER BP_PIDNUM 4, column BP_PLNAME: the text has 21 "
                                 "characters; the column holds at most 20.";
    // 8 and 8.0 are the same whole number, so the two rows would share one key; likewise ' 1 ' and
    // 1 in the next row. Such messages name only the table and key.
    QTest::newRow("two bowlers 8") << "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (8, "
                                      "'A'), (8.0, 'B')"
                                   << "BPBOWLER holds more than one row with BP_PIDNUM 8.";
    QTest::newRow("two cards 1") << "INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (2, 1), "
                                    "(2, ' 1 ')"
                                 << "BPHAND holds more than one row with BP_HIDNUM 2, BP_HCARD 1.";
}

void TestShopCopy::valuesThatWouldChangeAreRefused() {
    // A value the server would store differently (or not at all) refuses
    // the copy, naming where it is; the server is left as it was.
    QFETCH(QString, insert);
    QFETCH(QString, refusal);
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    QVERIFY(OpenOrCreateDatabase(QStringLiteral("BPDATA.MDB")));
    // The source holds a valid bowler as well as the row under test.
    QVERIFY(OtherStation(QStringLiteral("BPDATA.MDB"))
                .exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, "
                                     "'FINE')")));
    QVERIFY(OtherStation(QStringLiteral("BPDATA.MDB")).exec(insert));
    const QString server =
        serverSide(QStringLiteral("t%1_values").arg(QCoreApplication::applicationPid()));
    const ShopCopyResult r = CopyShopData(QStringLiteral("BPDATA.MDB"), server, false);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, refusal + QStringLiteral("  Nothing was copied."));
    // The server holds no bowlers at all, so not even the valid FINE row arrived.
    QCOMPARE(OtherStation(server).column(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")),
             QStringList{"0"});
}

void TestShopCopy::serverKeepsKeysUnique() {
    // Whole numbers stored in other forms arrive as numbers; a second row
    // under a key the server holds is refused by the server itself.
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    QVERIFY(OpenOrCreateDatabase(QStringLiteral("BPDATA.MDB")));
    // 7.0 and ' 9 ' are whole numbers held as a real and as padded text.
    QVERIFY(OtherStation(QStringLiteral("BPDATA.MDB"))
                .exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (7.0, "
                                     "'SEVEN'), (' 9 ', 'NINE')")));
    const QString server =
        serverSide(QStringLiteral("t%1_keys").arg(QCoreApplication::applicationPid()));
    const ShopCopyResult r = CopyShopData(QStringLiteral("BPDATA.MDB"), server, false);
    QVERIFY2(r.ok, qPrintable(r.message));
    OtherStation s(server);
    QCOMPARE(s.column(QStringLiteral("SELECT BP_PIDNUM FROM BPBOWLER ORDER BY 1")),
             (QStringList{"7", "9"}));
    // Each table's key is checked with a duplicate of a copied key, or a second insert of a row
    // just added. BPBOWLER keys on BP_PIDNUM, BPHAND on BP_HIDNUM with BP_HCARD, BPBALL on
    // BP_BIDNUM with BP_BBALL, and BPSHOP on BP_SIDNUM.
    QVERIFY(!s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM) VALUES (7)")));
    QVERIFY(s.exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (7, 1)")));
    QVERIFY(!s.exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (7, 1)")));
    QVERIFY(s.exec(QStringLiteral("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL) VALUES (7, 1)")));
    QVERIFY(!s.exec(QStringLiteral("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL) VALUES (7, 1)")));
    QVERIFY(s.exec(QStringLiteral("INSERT INTO BPSHOP (BP_SIDNUM) VALUES ('A')")));
    QVERIFY(!s.exec(QStringLiteral("INSERT INTO BPSHOP (BP_SIDNUM) VALUES ('A')")));
}

void TestShopCopy::targetHoldingAnyRowIsNamedAndReplacedWhole() {
    // The first move to a server shop where only the pro shop's details were
    // typed: the question names what is there; replacing takes every table.
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    QVERIFY(OpenOrCreateDatabase(QStringLiteral("BPDATA.MDB")));
    QVERIFY(fillEveryTable(QStringLiteral("BPDATA.MDB")));
    const QString server =
        serverSide(QStringLiteral("t%1_held").arg(QCoreApplication::applicationPid()));
    QVERIFY(OpenOrCreateDatabase(server));
    // The server shop holds a single pro shop record and no bowlers.
    QVERIFY(OtherStation(server).exec(QStringLiteral("INSERT INTO BPSHOP (BP_SNAME) VALUES "
                                                     "('TYPED FIRST')")));
    const ShopCopyResult refused = CopyShopData(QStringLiteral("BPDATA.MDB"), server, false);
    QVERIFY(!refused.ok);
    // held lists what the target has. Bowlers appear even at 0, while cards are left out until
    // there are some, as the next check shows.
    QCOMPARE(refused.held, QStringLiteral("1 pro shop record, 0 bowlers"));
    QCOMPARE(refused.message, QStringLiteral("The target already holds 1 pro shop record, 0 "
                                             "bowlers; give --replace to replace them.  Nothing "
                                             "was copied."));
    // Two added cards make the list name them first.
    QVERIFY(OtherStation(server).exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) "
                                                     "VALUES (3, 1), (3, 2)")));
    QCOMPARE(CopyShopData(QStringLiteral("BPDATA.MDB"), server, false).held,
             QStringLiteral("2 cards, 1 pro shop record, 0 bowlers"));

    // With replace, every table, BPPASS included, ends up equal to the source's, so the typed
    // record and the two cards are gone.
    const ShopCopyResult replaced = CopyShopData(QStringLiteral("BPDATA.MDB"), server, true);
    QVERIFY2(replaced.ok, qPrintable(replaced.message));
    QCOMPARE(shopRows(server), shopRows(QStringLiteral("BPDATA.MDB")));
}

// QTEST_MAIN creates the application and runs each private slot as a test. It calls init before
// and cleanup after each one, once per data row where a _data slot exists.
QTEST_MAIN(TestShopCopy)
#include "tst_shopcopy.moc"
