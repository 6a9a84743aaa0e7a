/*
 * Tests how record numbers are handed out, by NextId, NextIds, NextCardNumber, NextBallNumber and
 * InsertWithNextId, against a fresh shop made for each test. init resets the program state, copies
 * the help database into a new temporary folder, creates the shop and loads the data connections;
 * cleanup undoes these in reverse order. Rows are added through Data2 and counted through Data3.
 * Competing writers are brought in three ways: an OtherStation in the same thread, a second thread
 * that holds the write lock, and two separate insertworker processes started together.
 */
#include "core/AppState.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/RecordServices.h"
#include "records/BallRecord.h"
#include "records/CardRecord.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include "data/SqlDialect.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// Runs through Data3's database and returns the first column of the first row. It returns -1 when
// the query fails or yields no row, which also makes it usable for MAX.
int count(const QString& sql) {
    QSqlQuery q(DataConnections::instance().Data3.database());
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

// Values are bound to the ? markers through Data2. QVERIFY2 inside this void helper returns only
// from the helper, so the calling test carries on after a failed insert.
void insert(const QString& sql, const QVariantList& values) {
    QVERIFY2(DataConnections::instance().Data2.exec(sql, values),
             qPrintable(DataConnections::instance().Data2.lastError()));
}

void addBowler(int id, const QString& last = QStringLiteral("SMITH")) {
    insert(
        QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) VALUES (?, ?, ?)"),
        {id, last, QStringLiteral("JOHN")});
}
} // namespace

class TestRecordServices : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nextId_data();
    void nextId();
    void nextIdRefusesUnknownColumns();
    void numbersEndWithTheirColumns_data();
    void numbersEndWithTheirColumns();
    void insertAllocatesInsideItsTransaction();
    void insertWritesNothingWhenAValueIsRefused();
    void insertWaitsOutALongWriteElsewhere();
    void twoProgramsInsertingAtOnce_data();
    void twoProgramsInsertingAtOnce();

private:
    // Chooses how freshTestShop makes the shop, and which path insertWaitsOutALongWriteElsewhere
    // gives the other station.
    TestEngine m_engine = testEngine();
    QString m_database;
    std::unique_ptr<TempWorkingFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// The program state is reset before anything else, and the help database is copied in before the
// shop is opened. The prompter's list is cleared last, so only prompts raised by the test itself
// are counted.
void TestRecordServices::init() {
    resetAppState();
    m_folder = std::make_unique<TempWorkingFolder>();
    m_folder->copyHelpDatabase();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_database = freshTestShop(m_engine);
    QVERIFY(OpenOrCreateDatabase(m_database));
    QVERIFY(SetDataConnections(DataMode::Load, m_database));
    m_prompter->shown.clear();
}

// The connections are unloaded before the shop is dropped, so none still holds it.
void TestRecordServices::cleanup() {
    SetDataConnections(DataMode::Unload, QString());
    dropTestShop(m_database);
    m_prompter.reset();
    m_folder.reset();
}

// The next number is one past the largest stored, never below 1, and gaps are not reused: {-3}
// gives 1 and {9, 3} gives 10.
void TestRecordServices::nextId_data() {
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("next");
    QTest::newRow("empty table") << QList<int>{} << 1;
    QTest::newRow("gaps are not reused") << QList<int>{1, 2, 7} << 8;
    QTest::newRow("only numbers below 1") << QList<int>{-3} << 1;
    QTest::newRow("order of storing does not matter") << QList<int>{9, 3} << 10;
}

void TestRecordServices::nextId() {
    QFETCH(QList<int>, stored);
    QFETCH(int, next);
    for (int id : stored)
        addBowler(id);
    QString error;
    QCOMPARE(NextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), &error), next);
    QCOMPARE(error, QString());
}

// The table name carries a second statement. NextId must refuse it, returning 0 with an error;
// BPBALL must still answer COUNT with 0, where a dropped table would make count return -1.
void TestRecordServices::nextIdRefusesUnknownColumns() {
    QString error;
    QCOMPARE(
        NextId(QStringLiteral("BPBOWLER; DROP TABLE BPBALL"), QStringLiteral("BP_PIDNUM"), &error),
        0);
    QVERIFY(!error.isEmpty());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BPBALL")), 0); // still there
}

// Each case sits at the top of its column's range: 2147483647 for the bowler and ball numbers,
// 32767 for card numbers.
void TestRecordServices::numbersEndWithTheirColumns_data() {
    // Which number, the largest stored, how many are wanted together, and
    // the first of them (0: refused with the text).
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<qint64>("next");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("last bowler number")
        << "bowler" << qint64(2147483646) << 1 << qint64(2147483647) << QString();
    QTest::newRow("no bowler number left")
        << "bowler" << qint64(2147483647) << 1 << qint64(0) << "No identifier is left in BPBOWLER.";
    // With 2147483645 stored, two numbers fit (2147483646 and 2147483647), but three would need
    // 2147483648 and are refused.
    QTest::newRow("last two bowler numbers")
        << "bowler" << qint64(2147483645) << 2 << qint64(2147483646) << QString();
    QTest::newRow("three bowler numbers past the end")
        << "bowler" << qint64(2147483645) << 3 << qint64(0) << "No identifier is left in BPBOWLER.";
    QTest::newRow("last card number") << "card" << qint64(32766) << 1 << qint64(32767) << QString();
    QTest::newRow("no card number left")
        << "card" << qint64(32767) << 1 << qint64(0) << "No card number is left for this bowler.";
    QTest::newRow("last ball number")
        << "ball" << qint64(2147483646) << 1 << qint64(2147483647) << QString();
    QTest::newRow("no ball number left") << "ball" << qint64(2147483647) << 1 << qint64(0)
                                         << "No ball number is left for this bowler.";
}

void TestRecordServices::numbersEndWithTheirColumns() {
    QFETCH(QString, kind);
    QFETCH(qint64, stored);
    QFETCH(int, wanted);
    QFETCH(qint64, next);
    QFETCH(QString, refusal);
    QString error;
    qint64 got = -1;
    if (kind == "bowler") {
        addBowler(static_cast<int>(stored));
        got = NextIds(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), wanted, &error);
    } else if (kind == "card") {
        // A card or ball row needs its bowler, number 1, stored first.
        addBowler(1);
        insert(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (1, ?)"), {stored});
        got = NextCardNumber(1, &error);
    } else {
        addBowler(1);
        insert(QStringLiteral("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL) VALUES (1, ?)"), {stored});
        got = NextBallNumber(1, &error);
    }
    QCOMPARE(got, next);
    QCOMPARE(error, refusal);
}

// Taking the number and inserting the row share one transaction, so the write lock is held while
// the filler runs.
void TestRecordServices::insertAllocatesInsideItsTransaction() {
    addBowler(4);
    OtherStation other(m_database);
    bool otherCouldWrite = true;
    const int32_t id =
        InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"),
                         [&](DataConnection& d, int32_t newId) {
                             // While the number is held, the other copy can take no number.
                             otherCouldWrite = other.takeWriteLock();
                             d.setValue(QStringLiteral("BP_PLNAME"), QStringLiteral("JONES"));
                             d.setValue(QStringLiteral("BP_PFNAME"), QString::number(newId));
                             return true;
                         });
    // With 4 stored, the new bowler gets 5.
    QCOMPARE(id, 5);
    QVERIFY(!otherCouldWrite);
    DataConnection& d = DataConnections::instance().Data1;
    QCOMPARE(d.value(QStringLiteral("BP_PIDNUM")).toInt(), 5); // Data1 holds the new row
    QCOMPARE(d.value(QStringLiteral("BP_PLNAME")).toString(), QStringLiteral("JONES"));
    // Committed: the other copy writes again and the next number follows.
    QVERIFY(other.takeWriteLock());
    other.release();
    // With a null filler, the row is inserted with only its number set, and the next number is 6.
    QCOMPARE(InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), nullptr), 6);
}

void TestRecordServices::insertWritesNothingWhenAValueIsRefused() {
    QString error;
    // The filler's value is refused at the insert, so the whole transaction is undone: the id is
    // 0, the error names the column, and no row is left.
    const int32_t id = InsertWithNextId(
        QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"),
        [](DataConnection& d, int32_t) {
            d.setValue(QStringLiteral("BP_PSTATE"), QStringLiteral("TOO LONG"));
            return true;
        },
        &error);
    QCOMPARE(id, 0);
    QVERIFY2(error.contains(QStringLiteral("BP_PSTATE")), qPrintable(error));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")), 0);
    OtherStation other(m_database); // the write lock is gone
    QVERIFY(other.takeWriteLock());
    other.release();
}

// The other station holds the write lock for kBusyTimeoutMs + 1500 ms, so the insert cannot
// succeed within a single busy wait and must retry.
void TestRecordServices::insertWaitsOutALongWriteElsewhere() {
    // Another station holds the write lock for longer than one statement
    // waits for it.
    std::atomic<bool> locked{false};
    // For the file engine, the other station opens BPDATA.MDB in the working folder; otherwise it
    // uses the test shop's name.
    const QString database =
        m_engine == TestEngine::File ? m_folder->file(QStringLiteral("BPDATA.MDB")) : m_database;
    std::thread other([&] {
        OtherStation writer(database, true);
        writer.takeWriteLock();
        writer.exec(
            QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, 'OTHER')"));
        locked = true;
        QThread::msleep(SqlDialect::kBusyTimeoutMs + 1500);
        writer.commit();
    });
    // Waits until the thread has inserted its row while holding the lock, so the insert is sure to
    // meet the lock.
    while (!locked)
        QThread::msleep(5);
    DataConnection& d = DataConnections::instance().Data1;
    const int retriesBefore = d.busyRetries();
    QString error;
    QElapsedTimer waited;
    waited.start();
    const int32_t id =
        InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"), nullptr, &error);
    qInfo("inserted after %lld ms, %d retries", static_cast<long long>(waited.elapsed()),
          d.busyRetries() - retriesBefore);
    // The thread is joined before any check, so it has ended even if a check fails.
    other.join();
    QCOMPARE(error, QString());
    // The other station's bowler 1 is committed before this number is taken, so this insert gets
    // 2.
    QCOMPARE(id, 2); // numbered after the other station's bowler
    QVERIFY(d.busyRetries() > retriesBefore);
}

void TestRecordServices::twoProgramsInsertingAtOnce_data() {
    QTest::addColumn<bool>("cards");
    QTest::newRow("bowlers") << false;
    QTest::newRow("cards of one bowler") << true;
}

// Each worker prints "ready" and waits for "go", so both start inserting together. Each must
// report all 500 rows inserted and none failed.
void TestRecordServices::twoProgramsInsertingAtOnce() {
    // Two copies of the program, each its own process, add bowlers (or cards
    // of one bowler) to the same shop as fast as they can.
    QFETCH(bool, cards);
    // The worker is found in the build folder named by ORBPRO_BUILD_DIR.
    const QString worker =
        qEnvironmentVariable("ORBPRO_BUILD_DIR") + QStringLiteral("/insertworker");
    QVERIFY2(QFileInfo(worker).isExecutable(), qPrintable(worker));
    const int each = 500;
    if (cards)
        addBowler(42);
    QProcess first;
    QProcess second;
    auto arguments = [&](const QString& name) {
        QStringList a{m_folder->path(), QString::number(each), name, m_database};
        if (cards)
            a << QStringLiteral("42");
        return a;
    };
    first.start(worker, arguments(QStringLiteral("FIRST")));
    second.start(worker, arguments(QStringLiteral("SECOND")));
    for (QProcess* p : {&first, &second}) {
        QVERIFY(p->waitForReadyRead(60000));
        QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
    }
    for (QProcess* p : {&first, &second})
        p->write("go\n");
    for (QProcess* p : {&first, &second}) {
        QVERIFY(p->waitForFinished(240000));
        const QString report = QString::fromLocal8Bit(p->readAllStandardOutput()).trimmed();
        qInfo("%s", qPrintable(report));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(p->readAllStandardError())));
        QVERIFY(report.startsWith(QStringLiteral("inserted %1 failed 0 ").arg(each)));
    }
    // All 1000 cards belong to bowler 42, no card number repeats, and the largest is 1000. The
    // second copy's 500 cards are told apart by notes beginning with SECOND.
    if (cards) {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BPHAND WHERE BP_HIDNUM = 42")),
                 2 * each);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT BP_HCARD) FROM BPHAND")), 2 * each);
        QCOMPARE(count(QStringLiteral("SELECT MAX(BP_HCARD) FROM BPHAND")), 2 * each);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BPHAND WHERE BP_HNOTE LIKE 'SECOND%'")),
                 each);
        return;
    }
    // No number handed out twice, none lost.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")), 2 * each);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT BP_PIDNUM) FROM BPBOWLER")), 2 * each);
    QCOMPARE(count(QStringLiteral("SELECT MAX(BP_PIDNUM) FROM BPBOWLER")), 2 * each);
    // The second copy's 500 bowlers are those stored with the last name SECOND.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PLNAME = 'SECOND'")),
             each);
}

ORB_TEST_MAIN_ENGINES(TestRecordServices)
#include "tst_recordservices.moc"
