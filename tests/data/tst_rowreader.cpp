#include "data/DataConnections.h"
#include "data/RowReader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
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

QTEST_MAIN(TestRowReader)
#include "tst_rowreader.moc"
