#include "core/AppState.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/SourceShape.h"
#include "data/SqlDialect.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {
// Compares two values of a sort column as the engine sorts them: nulls first
// on the file, last on the server; text without regard to letter case.
int compareSorted(const QVariant& a, const QVariant& b, bool nullsFirst) {
    if (a.isNull() || b.isNull())
        return (int(!a.isNull()) - int(!b.isNull())) * (nullsFirst ? 1 : -1);
    if (a.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    return a.toLongLong() < b.toLongLong() ? -1 : a.toLongLong() > b.toLongLong();
}

struct Seen {
    QStringList marks; // BP_PNOTE, unique per row
    QList<QVariantList> sortValues;
};
} // namespace

class TestRecordSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sourceShapes_data();
    void sourceShapes();
    void walksEveryRowOnceEachWay_data();
    void walksEveryRowOnceEachWay();
    void writesNameTheRowByItsKey_data();
    void writesNameTheRowByItsKey();
    void rowChangedByAnotherStationIsNotOverwritten();

private:
    TestEngine m_engine = testEngine();
    QString m_database;
    std::unique_ptr<TempWorkingFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TestRecordSet::init() {
    resetAppState();
    m_folder = std::make_unique<TempWorkingFolder>();
    m_folder->copyHelpDatabase();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_database = freshTestShop(m_engine);
    QVERIFY(OpenOrCreateDatabase(m_database));
    QVERIFY(SetDataConnections(DataMode::Load, m_database));
}

void TestRecordSet::cleanup() {
    DataConnections::instance().Data2.setPageRows(DataConnection::kPageRows);
    SetDataConnections(DataMode::Unload, QString());
    dropTestShop(m_database);
    m_prompter.reset();
    m_folder.reset();
}

void TestRecordSet::sourceShapes_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("oneTable");
    QTest::addColumn<bool>("pageable");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("order"); // "-" in front: descending
    QTest::newRow("table name") << "BPBOWLER" << true << true << "BPBOWLER"
                                << "" << QStringList();
    QTest::newRow("pick list") << QString::fromLatin1(kPickListSource) << true << true << "BPBOWLER"
                               << "" << QStringList{"BP_PLNAME", "BP_PFNAME"};
    QTest::newRow("condition and descending order")
        << "select * from BPHAND where BP_HIDNUM = ? order by BP_HCARD desc" << true << true
        << "BPHAND"
        << "BP_HIDNUM = ?" << QStringList{"-BP_HCARD"};
    QTest::newRow("some columns") << "SELECT BP_PLNAME, BP_PFNAME FROM BPBOWLER" << true << true
                                  << "BPBOWLER"
                                  << "" << QStringList();
    QTest::newRow("words in quotes")
        << "SELECT * FROM BPBOWLER WHERE BP_PNOTE = 'x ORDER BY y, "
           "GROUP BY z' ORDER BY BP_PLNAME"
        << true << true << "BPBOWLER"
        << "BP_PNOTE = 'x ORDER BY y, GROUP BY z'" << QStringList{"BP_PLNAME"};
    QTest::newRow("subquery") << "SELECT * FROM BPBOWLER WHERE BP_PIDNUM IN (SELECT BP_HIDNUM "
                                 "FROM BPHAND GROUP BY 1 ORDER BY 1) ORDER BY BP_PLNAME"
                              << true << true << "BPBOWLER"
                              << "BP_PIDNUM IN (SELECT BP_HIDNUM FROM BPHAND GROUP BY 1 ORDER BY 1)"
                              << QStringList{"BP_PLNAME"};
    QTest::newRow("ordered by an expression")
        << "SELECT * FROM BPBOWLER ORDER BY BP_PLNAME || BP_PFNAME" << true << false << "BPBOWLER"
        << "" << QStringList();
    QTest::newRow("limited") << "SELECT * FROM BPBOWLER ORDER BY BP_PLNAME LIMIT 5" << true << false
                             << "BPBOWLER"
                             << "" << QStringList();
    const char* notOneTable[] = {
        "SELECT MAX(BP_PIDNUM) AS MAXID FROM BPBOWLER",
        "SELECT * FROM BPBOWLER WHERE BP_PIDNUM = 0 GROUP BY BP_PLNAME",
        "SELECT * FROM BPBOWLER, BPHAND WHERE BP_PIDNUM = BP_HIDNUM",
        "SELECT * FROM BPBOWLER JOIN BPHAND ON BP_PIDNUM = BP_HIDNUM",
        "SELECT * FROM BPBOWLER B WHERE B.BP_PIDNUM = 1",
        "SELECT * FROM BPBOWLER UNION SELECT * FROM BPBOWLER",
        "SELECT DISTINCT BP_PLNAME FROM BPBOWLER",
        "SELECT COUNT(*) FROM BPBOWLER",
        "SELECT * FROM BPBOWLER; DELETE FROM BPBOWLER",
    };
    for (const char* sql : notOneTable)
        QTest::newRow(sql) << sql << false << false << ""
                           << "" << QStringList();
}

void TestRecordSet::sourceShapes() {
    QFETCH(QString, source);
    QFETCH(bool, oneTable);
    QFETCH(bool, pageable);
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(QStringList, order);
    const SourceShape s = shapeOf(source);
    QCOMPARE(s.oneTable, oneTable);
    QCOMPARE(s.pageable, pageable);
    if (!oneTable)
        return;
    QCOMPARE(s.table, table);
    QCOMPARE(s.where, where);
    QStringList got;
    for (const auto& [column, descending] : s.order)
        got << (descending ? "-" : "") + column;
    QCOMPARE(got, order);
}

void TestRecordSet::walksEveryRowOnceEachWay_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QVariantList>("binds");
    QTest::addColumn<QStringList>("sortColumns"); // "-" in front: descending
    QTest::addColumn<int>("rows");                // rows the source selects
    QTest::addColumn<int>("pageRows");

    // 350 bowlers: a run of 160 "SMITH"/"Smith" with the same first name,
    // nulls in both name columns and identifiers given twice (a faulty file:
    // nothing in it forbids that). Small pages put page ends everywhere.
    const struct {
        const char* name;
        QString source;
        QVariantList binds;
        QStringList sortColumns;
        int rows;
    } sources[] = {
        {"pick list order",
         QString::fromLatin1(kPickListSource),
         {},
         {"BP_PLNAME", "BP_PFNAME"},
         350},
        {"no order: key order", QStringLiteral("BPBOWLER"), {}, {"BP_PIDNUM"}, 350},
        {"descending, filtered",
         QStringLiteral("SELECT * FROM BPBOWLER WHERE BP_PLNAME LIKE ? OR BP_PLNAME IS NULL "
                        "ORDER BY BP_PFNAME DESC, BP_PLNAME"),
         {QStringLiteral("S%")},
         {"-BP_PFNAME", "BP_PLNAME"},
         167},
        {"some columns",
         QStringLiteral("SELECT BP_PNOTE, BP_PFNAME FROM BPBOWLER ORDER BY BP_PFNAME"),
         {},
         {"BP_PFNAME"},
         350},
    };
    for (int pageRows : {int(DataConnection::kPageRows), 3})
        for (const auto& c : sources)
            QTest::addRow("%s, pages of %d", c.name, pageRows)
                << c.source << c.binds << c.sortColumns << c.rows << pageRows;
}

void TestRecordSet::walksEveryRowOnceEachWay() {
    QFETCH(QString, source);
    QFETCH(QVariantList, binds);
    QFETCH(QStringList, sortColumns);
    QFETCH(int, rows);
    QFETCH(int, pageRows);
    {
        OtherStation s(m_database);
        QVERIFY(s.exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < 350; ++i) {
            QVariant last = QStringLiteral("ADAMS%1").arg(i % 40);
            QVariant first = QStringLiteral("F%1").arg(i % 7);
            if (i >= 100 && i < 260) {
                last = i % 2 ? QStringLiteral("Smith") : QStringLiteral("SMITH");
                first = QStringLiteral("JOHN");
            } else if (i % 25 == 0) {
                last = QVariant(QMetaType::fromType<QString>());
            } else if (i % 30 == 0) {
                first = QVariant(QMetaType::fromType<QString>());
            }
            // Some identifiers twice, where the shop can hold them: a server
            // shop keeps bowler numbers unique.
            const bool twice = i % 50 == 7 && testEngine() == TestEngine::File;
            const int id = twice ? i - 1 : i;
            QVERIFY(s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, "
                                          "BP_PNOTE) VALUES (?, ?, ?, ?)"),
                           {(id * 7919) % 1000, last, first, QStringLiteral("R%1").arg(i)}));
        }
        QVERIFY(s.exec(QStringLiteral("COMMIT")));
    }
    DataConnection& d = DataConnections::instance().Data2;
    d.setPageRows(pageRows);
    d.setRecordSource(source, binds);
    QVERIFY2(d.refresh(), qPrintable(d.lastError()));
    QVERIFY(d.rowsHeld() <= pageRows + 1);

    auto read = [&](Seen* seen) {
        seen->marks << d.value(QStringLiteral("BP_PNOTE")).toString();
        QVariantList v;
        for (const QString& c : sortColumns)
            v << d.value(c.startsWith('-') ? c.mid(1) : c);
        seen->sortValues << v;
    };
    Seen forward;
    for (d.moveFirst(); !d.isEOF(); d.moveNext())
        read(&forward);
    QVERIFY(!d.isBOF());
    Seen backward;
    for (d.moveLast(); !d.isBOF(); d.movePrevious())
        read(&backward);
    QVERIFY(d.isEOF()); // before the first row there is no current row either

    QCOMPARE(forward.marks.size(), rows);
    QCOMPARE(d.recordCount(), rows);
    QCOMPARE(QSet<QString>(forward.marks.begin(), forward.marks.end()).size(), rows);
    std::reverse(backward.marks.begin(), backward.marks.end());
    QCOMPARE(backward.marks, forward.marks);
    for (int i = 1; i < rows; ++i) {
        for (int c = 0; c < sortColumns.size(); ++c) {
            int cmp = compareSorted(forward.sortValues[i - 1][c], forward.sortValues[i][c],
                                    m_engine == TestEngine::File);
            if (sortColumns[c].startsWith('-'))
                cmp = -cmp;
            QVERIFY2(cmp <= 0, qPrintable(QStringLiteral("rows %1 and %2 out of order on %3")
                                              .arg(i - 1)
                                              .arg(i)
                                              .arg(sortColumns[c])));
            if (cmp < 0)
                break;
        }
    }
    // Back and forth across a page end, and straight to a row.
    d.moveFirst();
    const int at = pageRows + 1;
    for (int i = 0; i < at; ++i)
        d.moveNext();
    QCOMPARE(d.value("BP_PNOTE").toString(), forward.marks[at]);
    d.movePrevious();
    d.movePrevious();
    QCOMPARE(d.value("BP_PNOTE").toString(), forward.marks[at - 2]);
    QCOMPARE(d.position(), at - 2);
    d.moveNext();
    QCOMPARE(d.value("BP_PNOTE").toString(), forward.marks[at - 1]);
    QVERIFY(d.moveTo(rows - 3));
    QCOMPARE(d.value("BP_PNOTE").toString(), forward.marks[rows - 3]);
    QVERIFY(!d.moveTo(rows));
    QVERIFY(d.findFirst(QStringLiteral("BP_PNOTE"), forward.marks[rows / 2]));
    QCOMPARE(d.position(), rows / 2);
    d.moveNext();
    QCOMPARE(d.value("BP_PNOTE").toString(), forward.marks[rows / 2 + 1]);
    QVERIFY(!d.findFirst(QStringLiteral("BP_PNOTE"), QStringLiteral("NOBODY")));
    QCOMPARE(d.value("BP_PNOTE").toString(), forward.marks[rows / 2 + 1]);
    QVERIFY(d.rowsHeld() <= pageRows + 1);
}

void TestRecordSet::writesNameTheRowByItsKey_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("key");
    QTest::addColumn<QString>("note");
    QTest::newRow("bowler: identifier")
        << QStringLiteral("BPBOWLER") << QStringList{"BP_PIDNUM"} << QStringLiteral("BP_PNOTE");
    QTest::newRow("card: bowler and card number")
        << QStringLiteral("BPHAND") << QStringList{"BP_HIDNUM", "BP_HCARD"}
        << QStringLiteral("BP_HNOTE");
    QTest::newRow("ball: bowler and ball number")
        << QStringLiteral("BPBALL") << QStringList{"BP_BIDNUM", "BP_BBALL"}
        << QStringLiteral("BP_BNOTES");
}

void TestRecordSet::writesNameTheRowByItsKey() {
    QFETCH(QString, table);
    QFETCH(QStringList, key);
    QFETCH(QString, note);
    // Keys (7,1) (7,2) (7,3) (8,1), or identifiers 71, 72, 73, 81.
    const QList<QPair<int, int>> keys = {{7, 1}, {7, 2}, {7, 3}, {8, 1}};
    OtherStation s(m_database);
    for (const auto& [a, b] : keys) {
        const QVariantList values =
            key.size() == 2 ? QVariantList{a, b, QStringLiteral("N%1%2").arg(a).arg(b)}
                            : QVariantList{a * 10 + b, QStringLiteral("N%1%2").arg(a).arg(b)};
        QVERIFY(s.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                           .arg(table, key.join(", "), note,
                                QStringList(values.size(), QStringLiteral("?")).join(", ")),
                       values));
    }
    auto notes = [&] {
        return s.column(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(note, table, key.join(", ")));
    };
    DataConnection& d = DataConnections::instance().Data1;
    // Ordered by the note, descending, so the key order is not the read order.
    d.setRecordSource(QStringLiteral("SELECT * FROM %1 ORDER BY %2 DESC").arg(table, note));
    QVERIFY(d.refresh());
    QVERIFY(d.findFirst(note, QStringLiteral("N72")));
    QVERIFY(d.edit());
    d.setValue(note, QStringLiteral("EDITED"));
    QVERIFY2(d.update(), qPrintable(d.lastError()));
    QCOMPARE(notes(), QStringList({"N71", "EDITED", "N73", "N81"}));
    QCOMPARE(d.value(note).toString(), QStringLiteral("EDITED")); // the edited row stays current

    // A change of the key itself: the row keeps being the current one.
    QVERIFY(d.edit());
    d.setValue(key.last(), key.size() == 2 ? 9 : 79);
    QVERIFY(d.update());
    QCOMPARE(d.value(key.last()).toInt(), key.size() == 2 ? 9 : 79);
    QVERIFY(d.edit());
    d.setValue(note, QStringLiteral("N79"));
    QVERIFY(d.update());
    QCOMPARE(notes(), QStringList({"N71", "N73", "N79", "N81"}));
    // After the current row, in the source's order ("N79" > "N73" > "N71").
    d.moveNext();
    QCOMPARE(d.value(note).toString(), QStringLiteral("N73"));

    // Deleting: only that row goes; the following row becomes current.
    QVERIFY(d.deleteCurrent());
    QCOMPARE(notes(), QStringList({"N71", "N79", "N81"}));
    QCOMPARE(d.value(note).toString(), QStringLiteral("N71"));
    QVERIFY(d.deleteCurrent()); // the last row: the one before it follows
    QCOMPARE(d.value(note).toString(), QStringLiteral("N79"));
    QCOMPARE(d.recordCount(), 2);

    // A row added is current afterwards, even when the source's condition
    // does not select it.
    d.setRecordSource(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, note),
                      {QStringLiteral("N81")});
    QVERIFY(d.refresh());
    d.addNew();
    d.setValue(key.first(), 5);
    d.setValue(note, QStringLiteral("NEW"));
    QVERIFY2(d.update(), qPrintable(d.lastError()));
    QCOMPARE(d.value(note).toString(), QStringLiteral("NEW"));
    QCOMPARE(d.value(key.first()).toInt(), 5);
}

void TestRecordSet::rowChangedByAnotherStationIsNotOverwritten() {
    OtherStation s(m_database);
    QVERIFY(s.exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HNOTE) VALUES (7, "
                                  "1, 'FIRST'), (8, 1, 'MINE')")));
    DataConnection& d = DataConnections::instance().Data1;
    d.setRecordSource(QStringLiteral("SELECT * FROM BPHAND WHERE BP_HIDNUM = ?"), {8});
    QVERIFY(d.refresh());
    QVERIFY(d.edit());
    d.setValue(QStringLiteral("BP_HNOTE"), QStringLiteral("CHANGED"));
    // Meanwhile the other station deletes that card and adds another one,
    // which the file stores in the place the deleted row had.
    QVERIFY(s.exec(QStringLiteral("DELETE FROM BPHAND WHERE BP_HIDNUM = 8")));
    QVERIFY(s.exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HNOTE) VALUES (9, "
                                  "1, 'THEIRS')")));
    QVERIFY(!d.update());
    QVERIFY2(d.lastError().contains(QStringLiteral("another station")), qPrintable(d.lastError()));
    QVERIFY(!d.deleteCurrent());
    QCOMPARE(s.column(QStringLiteral("SELECT BP_HNOTE FROM BPHAND ORDER BY BP_HIDNUM")),
             QStringList({"FIRST", "THEIRS"}));
    QVERIFY(!d.inTransaction()); // its own transaction was rolled back
}

ORB_TEST_MAIN_ENGINES(TestRecordSet)
#include "tst_recordset.moc"
