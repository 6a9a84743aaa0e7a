// A shop's Jet-format BPDATA.MDB brought over: every row, key and value, all
// or nothing, and the start-up's conversion of the file in place.
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/JetFile.h"
#include "support/JetFixtures.h"
#include "support/TestSupport.h"
#include "utilities/OldShopImport.h"

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using jet::Type;

namespace {

// One value of the open shop, "<null>" for none, "<no row>" when none matched.
QString stored(const QString& sql) {
    // Reads the first column of the first row through Data3; a failing statement and an empty
    // result both give "<no row>", and either fails a value comparison.
    QSqlQuery q(DataConnections::instance().Data3.database());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<no row>");
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

// The table name is pasted into the SQL, so it must be a plain table name.
int rowsIn(const QString& table) {
    return ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
}

// Writes a Jet 4 file of these tables; on failure the writer's message goes to the test log and
// false fails the caller's QVERIFY.
bool writeShop(const QString& path, const QList<jet::Table>& tables) {
    QString error;
    const bool ok = jet::writeJet4File(path, tables, {}, &error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// A bowler of awkward values beside the plain ones of jetShop().
QList<jet::Table> shopWithAwkwardBowler(int bowlers, int cards, int balls) {
    // Adds one bowler, key 70001, with a card and a ball of its own, so each count grows by one:
    // 10000, 8000 and 6000 become 10001, 8001 and 6001.
    QList<jet::Table> shop = jetShop(bowlers, cards, balls);
    jet::Table& b = shop[0];
    // Non-Latin text, a date before 1900, an empty but not NULL address, a note that starts like a
    // formula and holds quotes, and the last second of a year all have to come over unchanged.
    b.rows << jetRow(b, {{"BP_PIDNUM", 70001},
                         {"BP_PLNAME", QStringLiteral("MÜLLER-ŁÓDŹ")},
                         {"BP_PFNAME", QStringLiteral("陳大文")},
                         {"BP_PDOB", QDate(1850, 6, 15)},
                         {"BP_PADDR1", QStringLiteral("")},
                         {"BP_PCITY", QStringLiteral("Zürich")},
                         {"BP_PNOTE", QStringLiteral("=1+2, \"quoted\"")},
                         {"BP_PZCODE", QStringLiteral("12345")},
                         {"BP_PDATE", QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))}});
    // The 16-bit limits 32767 and -32768 and the 32-bit maximum 2147483647 check that numbers are
    // not narrowed on the way.
    shop[1].rows << jetRow(shop[1], {{"BP_HIDNUM", 70001}, {"BP_HCARD", 32767}});
    shop[2].rows << jetRow(
        shop[2], {{"BP_BIDNUM", 70001}, {"BP_BBALL", 2147483647}, {"BP_BCARDNO", -32768}});
    return shop;
}

} // namespace

class TestOldImport : public QObject {
    Q_OBJECT
private slots:
    // A prompter per test, so that any message raised during an import is captured and not shown.
    void init() { m_prompter = std::make_unique<ScriptedPrompter>(); }
    void cleanup() { m_prompter.reset(); }

    // Ten thousand bowlers with their cards and balls; every key and number
    // as the file holds it, text and dates as written.
    void everyRowAndKeyComesOver() {
        ShopFolder shop;
        QVERIFY(shop.ready());
        const QString file = shop.file("OLD.MDB");
        QVERIFY(writeShop(file, shopWithAwkwardBowler(10000, 8000, 6000)));
        const QByteArray before = readAllBytes(file);
        qint64 last = -1;
        bool wrong = false;
        // done must never go down and never pass total; returning true lets the import run to the
        // end.
        const OldImportOutcome o = ImportOldDatabase(file, [&](qint64 done, qint64 total) {
            wrong = wrong || done < last || done > total;
            last = done;
            return true;
        });
        QVERIFY(!wrong);
        QVERIFY2(o.ok, qPrintable(o.problems.join('\n')));
        QCOMPARE(o.counts(), QStringLiteral("10001 bowlers, 8001 cards, 6001 balls and the shop's "
                                            "information"));
        QCOMPARE(rowsIn("BPBOWLER"), 10001);
        QCOMPARE(rowsIn("BPHAND"), 8001);
        QCOMPARE(rowsIn("BPBALL"), 6001);
        QCOMPARE(rowsIn("BPSHOP"), 1);
        QCOMPARE(readAllBytes(file), before); // only read
        // An ordinary jetShop bowler: key 9999 is named BOWLER9999.
        QCOMPARE(stored("SELECT BP_PLNAME FROM BPBOWLER WHERE BP_PIDNUM = 9999"),
                 QStringLiteral("BOWLER9999"));
        const QString awkward = "SELECT %1 FROM BPBOWLER WHERE BP_PIDNUM = 70001";
        // BP_PADDR2 and BP_CAVERG were never given, so they must arrive as NULL, while BP_PADDR1's
        // empty string stays empty and not NULL.
        const QList<QPair<QString, QString>> values = {
            {"BP_PLNAME", "MÜLLER-ŁÓDŹ"},
            {"BP_PFNAME", "陳大文"},
            {"BP_PDOB", "1850-06-15"},
            {"BP_PADDR1", ""},
            {"BP_PADDR2", "<null>"},
            {"BP_PCITY", "Zürich"},
            {"BP_PNOTE", "=1+2, \"quoted\""},
            {"BP_PZCODE", "12345"}, // as stored: no mask is put on a conversion
            {"BP_PDATE", "2099-12-31 23:59:59"},
            {"BP_CAVERG", "<null>"}};
        for (const auto& [column, value] : values)
            QCOMPARE(stored(awkward.arg(column)), value);
        QCOMPARE(stored("SELECT BP_HCARD FROM BPHAND WHERE BP_HIDNUM = 70001"), "32767");
        QCOMPARE(stored("SELECT BP_BBALL FROM BPBALL WHERE BP_BIDNUM = 70001"), "2147483647");
        QCOMPARE(stored("SELECT BP_BCARDNO FROM BPBALL WHERE BP_BIDNUM = 70001"), "-32768");
        // Values jetShop writes into every shop, fraction text and dates alike, come over as
        // written.
        QCOMPARE(stored("SELECT BP_HSPANL FROM BPHAND WHERE BP_HIDNUM = 17"), "4-3/16");
        QCOMPARE(stored("SELECT BP_SOWNER FROM BPSHOP"), "PAT O'BRIEN");
        QCOMPARE(stored("SELECT BP_SDATE FROM BPSHOP"), "1998-03-14");
    }

    // Anything the shop cannot take stops the whole conversion; the message
    // names the table, the row with its key and the column.
    void nothingIsStoredWhenARowCannotBeTaken_data() {
        // problem is the exact text that must appear among the outcome's problems for that fault.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("problem");
        QTest::newRow("text longer than its column")
            << "long name"
            << "BPBOWLER row 2 (BP_PIDNUM 2): BP_PLNAME (Last Name): "
               "ABCDEFGHIJKLMNOPQRSTUVWXY has 25 characters; the field takes at most 20.";
        QTest::newRow("date out of range")
            << "bad date"
            << "BPBALL row 1 (BP_BIDNUM 1, BP_BBALL 1): BP_BDATE: the date (-1000000 days from 30 "
               "December 1899) is outside the years 100 to 9999.";
        QTest::newRow("a card without its bowler")
            << "orphan card"
            << "BPHAND row 3 (BP_HIDNUM 99, BP_HCARD 1): no bowler 99 in BPBOWLER.";
        // With three bowlers the copy of row 1 becomes row 4, with the same key 1.
        QTest::newRow("a key twice")
            << "twice"
            << "BPBOWLER row 4 (BP_PIDNUM 1): Bowler Id# 1 is also on row 1.";
        QTest::newRow("no last name")
            << "no name"
            << "BPBOWLER row 2 (BP_PIDNUM 2): Last name field cannot be blank!";
        // BPSHOP must hold a single row.
        QTest::newRow("two shop rows") << "two shops"
                                       << "BPSHOP holds 2 rows; a shop's own information is one.";
        // The only fault that leaves rows behind: the bowler added before the import stays, and
        // nothing from the file is added.
        QTest::newRow("the shop already holds bowlers")
            << "not empty"
            << "The shop already holds bowlers, cards or balls.  A CSV export is restored only "
               "into an empty shop.";
    }
    void nothingIsStoredWhenARowCannotBeTaken() {
        QFETCH(QString, fault);
        QFETCH(QString, problem);
        ShopFolder shop;
        QVERIFY(shop.ready());
        QList<jet::Table> tables = jetShop(3, 2, 2);
        // tables[0] holds bowlers, [1] cards, [2] balls and [3] the shop's row; column 1 of a
        // bowler is BP_PLNAME, as the expected messages name it.
        jet::Table& b = tables[0];
        // Text columns as wide as the file allows, so the file can hold more.
        for (jet::Column& c : b.columns)
            if (c.type == Type::Text)
                c.size = 255;
        // Each fault changes one thing: rows[1] is the second bowler, and the orphan card is
        // appended as row 3 after jetShop's two cards.
        if (fault == "long name")
            b.rows[1][1] = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
        else if (fault == "bad date")
            tables[2].rows[0][19] = -1e6; // BP_BDATE
        else if (fault == "orphan card")
            tables[1].rows << jetRow(tables[1], {{"BP_HIDNUM", 99}, {"BP_HCARD", 1}});
        else if (fault == "twice")
            b.rows << b.rows[0];
        else if (fault == "no name")
            b.rows[1][1] = QStringLiteral("  ");
        else if (fault == "two shops")
            tables[3].rows << tables[3].rows[0];
        else if (fault == "not empty")
            QVERIFY(ShopFolder::addBowler(500, "KEPT"));
        // Written after the fault is put in, so the file itself carries it.
        QVERIFY(writeShop(shop.file("OLD.MDB"), tables));
        const OldImportOutcome o = ImportOldDatabase(shop.file("OLD.MDB"));
        // All or nothing: any fault fails the whole import.
        QVERIFY(!o.ok);
        QVERIFY2(o.problems.contains(problem), qPrintable(o.problems.join('\n')));
        // Only the bowler of the not-empty case remains, and every other table is empty in every
        // case.
        QCOMPARE(rowsIn("BPBOWLER"), fault == "not empty" ? 1 : 0);
        QCOMPARE(rowsIn("BPHAND") + rowsIn("BPBALL") + rowsIn("BPSHOP"), 0);
    }

    // A shop's own information from the file replaces what the shop had.
    void theShopsOwnInformationIsReplaced() {
        ShopFolder shop;
        QVERIFY(shop.ready());
        // The shop already has a BPSHOP row before the import; afterwards there is exactly one,
        // the file's.
        QVERIFY(ShopFolder::exec("INSERT INTO BPSHOP (BP_SNAME) VALUES ('NEW SHOP')"));
        QVERIFY(writeShop(shop.file("OLD.MDB"), jetShop(2, 0, 0)));
        const OldImportOutcome o = ImportOldDatabase(shop.file("OLD.MDB"));
        QVERIFY2(o.ok, qPrintable(o.problems.join('\n')));
        QCOMPARE(rowsIn("BPSHOP"), 1);
        QCOMPARE(stored("SELECT BP_SNAME FROM BPSHOP"), "STRIKE ZONE PRO SHOP");
        QVERIFY(
            o.notes.contains("The shop's own information was replaced by the one brought over."));
    }

    // In place: the original keeps its bytes as <name>.jet, the converted
    // file takes its name; on a failure the folder is as it was. The two
    // files of a multi-shop pair each keep their own rows.
    void theShopFileIsConvertedInPlace() {
        TempWorkingFolder folder;
        QList<jet::Table> first = jetShop(40, 30, 20);
        QList<jet::Table> second = jetShop(7, 3, 2);
        second[0].rows[0][1] = QStringLiteral("ONLY IN 02");
        QVERIFY(writeShop(folder.file("BPDATA01.MDB"), first));
        QVERIFY(writeShop(folder.file("BPDATA02.MDB"), second));
        const QByteArray original01 = readAllBytes(folder.file("BPDATA01.MDB"));
        const QByteArray original02 = readAllBytes(folder.file("BPDATA02.MDB"));
        // Each file is converted where it lies, and its original bytes move to the same name with
        // .jet added.
        for (const char* name : {"BPDATA01.MDB", "BPDATA02.MDB"}) {
            const OldImportOutcome o = ConvertOldShopFile(folder.file(name));
            QVERIFY2(o.ok, qPrintable(o.problems.join('\n')));
        }
        QCOMPARE(readAllBytes(folder.file("BPDATA01.MDB.jet")), original01);
        QCOMPARE(readAllBytes(folder.file("BPDATA02.MDB.jet")), original02);
        // The exact listing shows that nothing but the two converted files and the two kept
        // originals is left in the folder.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::Files, QDir::Name),
            QStringList({"BPDATA01.MDB", "BPDATA01.MDB.jet", "BPDATA02.MDB", "BPDATA02.MDB.jet"}));
        // The converted files are loaded as the shop in use, the second first, to show that each
        // kept its own rows.
        QVERIFY(OpenOrCreateDatabase(folder.file("BPDATA02.MDB")));
        QVERIFY(
            SetDataConnections(DataMode::Load, folder.file("BPDATA02.MDB"), HelpConnection::Later));
        QCOMPARE(rowsIn("BPBOWLER"), 7);
        QCOMPARE(stored("SELECT BP_PLNAME FROM BPBOWLER WHERE BP_PIDNUM = 1"), "ONLY IN 02");
        QVERIFY(
            SetDataConnections(DataMode::Load, folder.file("BPDATA01.MDB"), HelpConnection::Later));
        QCOMPARE(rowsIn("BPBOWLER"), 40);
        QCOMPARE(rowsIn("BPHAND"), 30);
        QCOMPARE(rowsIn("BPBALL"), 20);
        // Unloaded, so that the next conversions in this folder start with no shop open.
        SetDataConnections(DataMode::Unload, folder.file("BPDATA01.MDB"), HelpConnection::Later);

        // A second conversion finds its name for the original taken.
        QVERIFY(writeShop(folder.file("BPDATA03.MDB"), second));
        // A file already holding the .jet name stops the conversion, and its bytes must be left as
        // they were.
        QVERIFY(writeAllBytes(folder.file("BPDATA03.MDB.jet"), "mine"));
        OldImportOutcome o = ConvertOldShopFile(folder.file("BPDATA03.MDB"));
        QVERIFY(!o.ok);
        QVERIFY2(o.problems.first().endsWith("already exists, so the original cannot be kept under "
                                             "that name.  Move it away and start again.  Nothing "
                                             "was changed."),
                 qPrintable(o.problems.first()));
        QCOMPARE(readAllBytes(folder.file("BPDATA03.MDB.jet")), QByteArray("mine"));

        // A row the shop cannot take, and a cancel: nothing changes.
        QVERIFY(QFile::remove(folder.file("BPDATA03.MDB.jet")));
        // The file's last-name column is widened to 40 so that it can hold 30 characters, more
        // than the shop takes; rows[2] is the third bowler, reported as row 3.
        second[0].columns[1].size = 40;
        second[0].rows[2][1] = QString(30, QLatin1Char('X'));
        QVERIFY(writeShop(folder.file("BPDATA03.MDB"), second));
        const QByteArray bad = readAllBytes(folder.file("BPDATA03.MDB"));
        const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        // The failed conversion must leave the same file listing and the same bytes.
        o = ConvertOldShopFile(folder.file("BPDATA03.MDB"));
        QVERIFY(!o.ok);
        QCOMPARE(o.problems.size(), 1);
        QVERIFY(o.problems.first().startsWith("BPBOWLER row 3 (BP_PIDNUM 3): BP_PLNAME"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), filesBefore);
        QCOMPARE(readAllBytes(folder.file("BPDATA03.MDB")), bad);
        QVERIFY(writeShop(folder.file("BPDATA03.MDB"), jetShop(3000, 0, 0)));
        // Answers false once done reaches three quarters of total; for a total of 1000 that is
        // from done 750 on.
        o = ConvertOldShopFile(folder.file("BPDATA03.MDB"),
                               [](qint64 done, qint64 total) { return done < total * 3 / 4; });
        QVERIFY(o.cancelled);
        QVERIFY(!o.ok);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), filesBefore);
        // The file on disk is still the Jet 4 original, not a converted one.
        QCOMPARE(jetKindOf(folder.file("BPDATA03.MDB")), JetKind::Jet4);
    }

private:
    // Made in init and dropped in cleanup, so each test has its own record of messages.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

QTEST_MAIN(TestOldImport)
#include "tst_oldimport.moc"
