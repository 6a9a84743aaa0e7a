#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/RowReader.h"
#include "data/ServerSource.h"
#include "data/SqlDialect.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTest>

namespace {
const QString kPage = QStringLiteral(
    "SELECT BP_PIDNUM, BP_PLNAME FROM BPBOWLER WHERE BP_PIDNUM > ? ORDER BY BP_PIDNUM LIMIT ?");

// Handles this process holds on `file`, by the names the system gives them.
int handlesOn(const QString& file) {
    const QString target = QFileInfo(file).canonicalFilePath();
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == target)
            ++n;
    return n;
}
} // namespace

class TestRowReader : public QObject {
    Q_OBJECT
private slots:
    void pagesLeaveNoReadOpen();
    void closingLetsGoOfTheFile();
    void failuresAreTold();
    void likePatternFindsWhatLikeFinds_data();
    void likePatternFindsWhatLikeFinds();
    void textOrderIsAskedOfTheServer();
};

void TestRowReader::pagesLeaveNoReadOpen() {
    ShopFolder shop;
    QVERIFY(shop.ready());
    for (int id = 1; id <= 5; ++id)
        QVERIFY(ShopFolder::addBowler(id, QStringLiteral("N%1").arg(id)));
    DataConnection& c = DataConnections::instance().SelWinData;
    const QString name = c.database().connectionName();
    QList<int> ids;
    QStringList names;
    auto take = [&](const RowView& row) {
        ids << int(row.integer(0));
        names << row.text(1);
    };
    QString error;
    QVERIFY2(ReadRows(name, kPage, {0, 2}, take, &error), qPrintable(error));
    // Another program writes between the pages: no read of ours is left open.
    OtherProgram other;
    QVERIFY(other.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) "
                                      "VALUES (6, 'N6')")));
    QVERIFY2(ReadRows(name, kPage, {ids.last(), 10}, take, &error), qPrintable(error));
    QCOMPARE(ids, QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(names.first(), QStringLiteral("N1"));
    QCOMPARE(names.last(), QStringLiteral("N6"));
}

void TestRowReader::closingLetsGoOfTheFile() {
    ShopFolder shop;
    QVERIFY(shop.ready());
    const QString file = shop.file(QStringLiteral("BPDATA.MDB"));
    DataConnections::instance().closeAll();
    // The program's in-use mark has a handle of its own.
    const int before = handlesOn(file);
    DataConnection& c = DataConnections::instance().SelWinData;
    QVERIFY(ReadRows(
        c.database().connectionName(), kPage, {0, 1}, [](const RowView&) {}, nullptr));
    QCOMPARE(handlesOn(file), before + 1);
    // A statement kept for the next page would keep the handle open.
    DataConnections::instance().closeAll();
    QCOMPARE(handlesOn(file), before);
}

void TestRowReader::failuresAreTold() {
    ShopFolder shop;
    QVERIFY(shop.ready());
    DataConnection& c = DataConnections::instance().SelWinData;
    const QString name = c.database().connectionName();
    QString error;
    QVERIFY(!ReadRows(name, QStringLiteral("SELECT NOPE FROM BPBOWLER"), {}, {}, &error));
    QVERIFY(error.contains(QStringLiteral("NOPE")));
    error.clear();
    c.close();
    QVERIFY(!ReadRows(
        name, kPage, {0, 1}, [](const RowView&) {}, &error));
    QVERIFY(!error.isEmpty());
}

void TestRowReader::likePatternFindsWhatLikeFinds_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("from");
    QTest::newRow("prefix") << "SM%" << QString();
    QTest::newRow("prefix in small letters") << "sm%" << QString();
    QTest::newRow("whole name as prefix") << "SMITH%" << QString();
    QTest::newRow("prefix read on from a row") << "SM%"
                                               << "SMITH";
    QTest::newRow("prefix ending below A") << "AB@%" << QString();
    QTest::newRow("prefix ending in Z") << "Z%" << QString();
    QTest::newRow("accented prefix") << QStringLiteral("\u00c9C%") << QString();
    QTest::newRow("prefix beyond the first plane") << QStringLiteral("\U0001F600%") << QString();
    QTest::newRow("wildcard inside") << "S_I%" << QString();
    QTest::newRow("escaped percent") << "100\\%%" << QString();
    QTest::newRow("escaped underscore") << "A\\_B%" << QString();
    QTest::newRow("no prefix") << "%" << QString();
    QTest::newRow("no prefix, read on from a row") << "%"
                                                   << "SMITH";
    QTest::newRow("no wildcard") << "SM" << QString();
}

void TestRowReader::likePatternFindsWhatLikeFinds() {
    QFETCH(QString, pattern);
    QFETCH(QString, from);
    const QStringList names{"smith",
                            "SMITH",
                            "SMJ",
                            "SM",
                            "S",
                            "SNOW",
                            "SIX",
                            "AB@",
                            "AB@Z",
                            "ABA",
                            "AB",
                            "Z",
                            "ZZ",
                            "Z{",
                            "100%",
                            "100X",
                            "A_B",
                            "AXB",
                            QStringLiteral("\u00c9COLE"),
                            QStringLiteral("\u00c9D"),
                            QStringLiteral("\u00e9cole"),
                            QStringLiteral("\U0001F600X"),
                            QStringLiteral("\U0001F601"),
                            ""};
    // The same rows on each engine; the condition must find what a plain
    // LIKE finds there.
    auto check = [&](SqlDialect::Engine engine) {
        DataConnection& d = DataConnections::instance().Data2;
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(d.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) "
                                          "VALUES (?, ?)"),
                           {i + 1, names[i]}));
        QVERIFY(d.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM) VALUES (99)")));
        const QString name = DataConnections::instance().SelWinData.database().connectionName();
        auto ids = [&](const QString& condition, const QVariantList& binds) {
            QList<int> found;
            QString error;
            const bool ok = ReadRows(
                name,
                QStringLiteral("SELECT BP_PIDNUM FROM BPBOWLER WHERE %1 ORDER BY BP_PIDNUM")
                    .arg(condition),
                binds, [&](const RowView& row) { found << int(row.integer(0)); }, &error);
            return ok ? found : QList<int>{-1};
        };
        const QVariant start = from.isNull() ? QVariant() : QVariant(from);
        QList<int> expected =
            from.isNull() ? ids(QStringLiteral("BP_PLNAME LIKE ? ESCAPE '\\'"), {pattern})
                          : ids(QStringLiteral("BP_PLNAME LIKE ? ESCAPE '\\' AND BP_PLNAME >= ?"),
                                {pattern, from});
        QVERIFY(!expected.isEmpty());
        // The test server sorts by character code, where either form is right.
        for (const bool inCodeOrder : {false, true}) {
            const SqlDialect::BoundCondition c = SqlDialect::likePattern(
                QStringLiteral("BP_PLNAME"), pattern, start, engine, inCodeOrder);
            QCOMPARE(ids(c.sql, c.binds), expected);
        }
    };
    {
        ShopFolder shop;
        QVERIFY(shop.ready());
        check(SqlDialect::Engine::File);
    }
    if (testServerConnection().isEmpty())
        return;
    TempWorkingFolder folder;
    folder.copyHelpDatabase();
    const QString shop = freshTestShop(TestEngine::Server);
    QVERIFY(OpenOrCreateDatabase(shop));
    QVERIFY(SetDataConnections(DataMode::Load, shop));
    check(SqlDialect::Engine::Server);
    SetDataConnections(DataMode::Unload, QString());
    dropTestShop(shop);
}

// A prefix is one range of the name order only where text sorts by
// character code; a database sorting by a language's rules is not read so.
void TestRowReader::textOrderIsAskedOfTheServer() {
    {
        ShopFolder shop;
        QVERIFY(shop.ready());
        QVERIFY(SqlDialect::textSortsByCharacterCode(
            DataConnections::instance().SelWinData.database()));
    }
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    TempWorkingFolder folder;
    folder.copyHelpDatabase();
    const auto askedOf = [](const QString& connection) {
        const QString shop = ServerSource::sourceFor(connection, QStringLiteral("BPDATA.MDB"));
        const QString name = QStringLiteral("orb_text_order");
        int inCodeOrder = -1; // not opened
        {
            QSqlDatabase db = ServerSource::addDatabase(name, shop);
            if (db.open())
                inCodeOrder = SqlDialect::textSortsByCharacterCode(db) ? 1 : 0;
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return inCodeOrder;
    };
    TestServerDatabase codeOrder(QStringLiteral("TEMPLATE template0 LOCALE 'C.UTF-8'"));
    QVERIFY(codeOrder.ready());
    QCOMPARE(askedOf(codeOrder.connection()), 1);
    TestServerDatabase language(
        QStringLiteral("TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'en-US' LOCALE 'C'"));
    if (!language.ready())
        QSKIP("the test server makes no database sorting by a language's rules");
    QCOMPARE(askedOf(language.connection()), 0);
}

QTEST_MAIN(TestRowReader)
#include "tst_rowreader.moc"
