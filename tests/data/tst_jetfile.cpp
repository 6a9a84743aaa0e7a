// Reading the older Jet format: values to our column types, columns by name,
// what is left out, and files that cannot be read.
#include "data/JetFile.h"
#include "support/JetFixtures.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QtTest>

using jet::Type;

namespace {

// A BPBOWLER of the key, a last name and one column under test.
QList<jet::Table> oneColumn(const jet::Column& column, const QVariant& value) {
    // The tested column comes first, so BP_PIDNUM is always at index 1, where
    // valuesBecomeTheColumnsTypes removes it when the tested column is the key itself. The single
    // row follows the column order: the tested value, key 5, last name SMITH.
    jet::Table t{QStringLiteral("BPBOWLER"),
                 {column,
                  {QStringLiteral("BP_PIDNUM"), Type::Long},
                  {QStringLiteral("BP_PLNAME"), Type::Text, 20}},
                 {{value, 5, QStringLiteral("SMITH")}}};
    // A list of one table, the shape that writeJet4File takes.
    return {t};
}

// Writes the tables as a Jet 4 file and returns the same path, so a call can be passed straight to
// readJetFile. A failed write ends the whole test program through qFatal with the writer's error
// text, not just the current test.
QString written(const QString& path, const QList<jet::Table>& tables, const jet::Options& o = {}) {
    QString error;
    if (!jet::writeJet4File(path, tables, o, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

// Exact, case-sensitive match on the read table's name. Returns a pointer into r.tables, valid
// only while r lives, or nullptr when no table has that name.
const JetTable* tableOf(const JetRead& r, const QString& name) {
    for (const JetTable& t : r.tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

} // namespace

class TestJetFile : public QObject {
    Q_OBJECT
private slots:
    // Each row writes one value into a column of one Jet type and states what the reader should
    // hold, compared as text, or the end of the one problem it should report instead. For example,
    // Double 42.5 into BP_PIDNUM must give no value and a problem ending with "BP_PIDNUM: 42.5 is
    // not a whole number."
    void valuesBecomeTheColumnsTypes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected"); // null: no value
        QTest::addColumn<QString>("problem");   // empty: none
        // One null QVariant serves two purposes: a NULL to write, and an expectation of no value.
        const QVariant none;
        // The type travels as an int because the data column is declared as int; the test casts it
        // back with Type(type). The problem defaults to empty, so rows expecting a clean read
        // leave it out.
        auto row = [](const char* name, Type t, const char* column, QVariant value,
                      QVariant expected, const char* problem = "") {
            QTest::newRow(name) << int(t) << QString::fromLatin1(column) << value << expected
                                << QString::fromLatin1(problem);
        };
        row("text", Type::Text, "BP_PCITY", QStringLiteral("SPRINGFIELD"),
            QStringLiteral("SPRINGFIELD"));
        row("accents", Type::Text, "BP_PCITY", QStringLiteral("Zoë Ångström-Łódź"),
            QStringLiteral("Zoë Ångström-Łódź"));
        row("CJK", Type::Text, "BP_PNOTE", QStringLiteral("日本語のメモ"),
            QStringLiteral("日本語のメモ"));
        row("empty text stays empty", Type::Text, "BP_PCITY", QStringLiteral(""),
            QStringLiteral(""));
        row("NULL text", Type::Text, "BP_PCITY", none, none);
        row("memo", Type::Memo, "BP_PNOTE", QStringLiteral("Ĉu vi? ✓"), QStringLiteral("Ĉu vi? ✓"));
        // 2147483647 is the largest value a 32-bit Long can hold. Like every expectation here, it
        // is checked through toString, so the read value's QVariant type does not matter.
        row("long", Type::Long, "BP_PIDNUM", 2147483647, QStringLiteral("2147483647"));
        row("NULL long", Type::Long, "BP_PIDNUM", none, none);
        // -32768 is the lowest 16-bit value.
        row("integer", Type::Integer, "BP_CAVERG", -32768, QStringLiteral("-32768"));
        row("byte", Type::Byte, "BP_CWEIGHT", 16, QStringLiteral("16"));
        // Double, Single and Currency values written into columns the design holds as text come
        // back in their decimal form.
        row("double into text", Type::Double, "BP_CWEIGHT", 15.5, QStringLiteral("15.5"));
        row("single into text", Type::Single, "BP_CAVERG", 0.25, QStringLiteral("0.25"));
        row("currency into text", Type::Currency, "BP_PNOTE", 12.3456, QStringLiteral("12.3456"));
        // A Double that is whole fits the Long key column, while 42.5 in the next row is refused.
        row("whole double into long", Type::Double, "BP_PIDNUM", 42.0, QStringLiteral("42"));
        row("fraction into long", Type::Double, "BP_PIDNUM", 42.5, none,
            "BP_PIDNUM: 42.5 is not a whole number.");
        row("yes", Type::YesNo, "BP_PMAILLIST", true, QStringLiteral("Y"));
        row("no", Type::YesNo, "BP_PMAILLIST", false, QStringLiteral("N"));
        // Unlike the other types, a NULL yes/no reads back as "N" instead of no value.
        row("NULL yes/no is no", Type::YesNo, "BP_PMAILLIST", none, QStringLiteral("N"));
        row("date", Type::DateTime, "BP_PDOB", QDate(1971, 2, 28), QStringLiteral("1971-02-28"));
        row("date and time", Type::DateTime, "BP_PDATE",
            QDateTime(QDate(2003, 7, 4), QTime(15, 3, 0)), QStringLiteral("2003-07-04 15:03:00"));
        // The day the date problems count from: 30 December 1899, which is day zero. The rows that
        // follow check dates on either side of it.
        row("the epoch", Type::DateTime, "BP_PDOB", QDate(1899, 12, 30),
            QStringLiteral("1899-12-30"));
        row("before 1900", Type::DateTime, "BP_PDOB", QDate(1850, 6, 15),
            QStringLiteral("1850-06-15"));
        row("before 1900 with a time", Type::DateTime, "BP_PDOB",
            QDateTime(QDate(1899, 12, 29), QTime(6, 0)), QStringLiteral("1899-12-29 06:00:00"));
        row("last moment of 2099", Type::DateTime, "BP_PDATE",
            QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)),
            QStringLiteral("2099-12-31 23:59:59"));
        row("NULL date", Type::DateTime, "BP_PDOB", none, none);
        // A plain number written into a DateTime column is taken as a count of days. Here 4e6 lies
        // outside the years 100 to 9999, so the reader keeps no value.
        row("date out of range", Type::DateTime, "BP_PDOB", 4e6, none,
            "BP_PDOB: the date (4000000 days from 30 December 1899) is outside the years 100 to "
            "9999.");
        // Type mismatches in both directions: a Long in the date column BP_PDOB, and a DateTime in
        // the number column BP_PIDNUM.
        row("number into a date", Type::Long, "BP_PDOB", 7, none,
            "BP_PDOB: the number 7 is no date.");
        row("date into a number", Type::DateTime, "BP_PIDNUM", QDate(2000, 1, 1), none,
            "BP_PIDNUM: a date is no number.");
    }
    // Writes one table, reads it back and checks one of two outcomes. If a problem is expected,
    // there must be exactly one problem, it must start with "BPBOWLER row 1" and end with the
    // expected text, and r.ok must be false. Otherwise the column is found by name and compared
    // for null-ness, then as text.
    void valuesBecomeTheColumnsTypes() {
        QFETCH(int, type);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(QString, problem);
        TempWorkingFolder folder;
        // The key column may be the one under test; then the table has no other.
        QList<jet::Table> tables = oneColumn({column, Type(type), 60}, value);
        // Removing index 1 from both the columns and the row keeps each value beside its column.
        // The tested value then becomes the only key.
        if (column == QLatin1String("BP_PIDNUM")) {
            tables[0].columns.removeAt(1);
            tables[0].rows[0].removeAt(1);
        }
        // r.error is kept for failures of the whole file; problems with single values go to
        // r.problems, which is why the error must be empty in both cases.
        const JetRead r = readJetFile(written(folder.file("OLD.MDB"), tables));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        if (!problem.isEmpty()) {
            QCOMPARE(r.problems.size(), 1);
            QVERIFY2(r.problems.first().startsWith(QLatin1String("BPBOWLER row 1")),
                     qPrintable(r.problems.first()));
            QVERIFY2(r.problems.first().endsWith(problem), qPrintable(r.problems.first()));
            QVERIFY(!r.ok);
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.problems.join('\n')));
        const JetTable* t = tableOf(r, "BPBOWLER");
        QVERIFY(t);
        // Looked up by name because the reader's column order need not match the order written, as
        // columnsByNameAndWhatIsLeftOut shows.
        const qsizetype at = t->columns.indexOf(column);
        QVERIFY(at >= 0);
        const QVariant got = t->rows.first().values[at];
        // Comparing null-ness first makes a NULL read where a value was expected fail, and the
        // reverse as well.
        QCOMPARE(got.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(got.toString(), expected.toString());
    }

    // Columns by name in any order and letter case; what the design does not
    // know is named and left out; rows keep the file's order; a problem names
    // the table, the row, its key and the column.
    void columnsByNameAndWhatIsLeftOut() {
        TempWorkingFolder folder;
        // A lower-case table name and column names in mixed case, in an order unlike the expected
        // result, check that matching ignores both case and order. SHOESIZE is a column the design
        // does not know.
        jet::Table b{QStringLiteral("bpbowler"),
                     {{QStringLiteral("BP_PFNAME"), Type::Text, 15},
                      {QStringLiteral("SHOESIZE"), Type::Integer},
                      {QStringLiteral("bp_plname"), Type::Text, 20},
                      {QStringLiteral("Bp_PidNum"), Type::Long}},
                     {}};
        // Key i*3 and last name SMITHi: row 600 must therefore read back as key 1800 with last
        // name SMITH600.
        for (int i = 1; i <= 600; ++i)
            b.rows << QVariantList{QStringLiteral("ANN"), 9, QStringLiteral("SMITH%1").arg(i),
                                   i * 3};
        // One BPHAND row holds a date outside the allowed range. This yields the single problem,
        // and its place names both key columns, BP_HIDNUM 3 and BP_HCARD 1.
        jet::Table h = jetDesignTable(QStringLiteral("BPHAND"));
        h.rows << jetRow(h, {{"BP_HIDNUM", 3}, {"BP_HCARD", 1}, {"BP_HDATE", 4e6}});
        // BPPASS is known but deliberately not brought over, and it gets a note of its own.
        const jet::Table pass{QStringLiteral("BPPASS"),
                              {{QStringLiteral("USERID"), Type::Text, 7},
                               {QStringLiteral("PASSWORD"), Type::Text, 7}},
                              {{QStringLiteral("ADMIN"), QStringLiteral("SECRET")}}};
        const jet::Table inventory{QStringLiteral("INVENTORY"),
                                   {{QStringLiteral("ITEM"), Type::Text, 10}},
                                   {{QStringLiteral("BALL")}}};
        // Tables go into the file in the order INVENTORY, BPHAND, BPPASS, bpbowler. QCOMPARE on
        // lists checks order, so both the notes and the returned tables must come out in exactly
        // the order shown.
        const JetRead r = readJetFile(written(folder.file("OLD.MDB"), {inventory, h, pass, b}));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.notes, QStringList({"The table INVENTORY is not known and was left out.",
                                       "The table BPPASS (user names and passwords) was not "
                                       "brought over: this program does not use it.",
                                       "The column SHOESIZE of BPBOWLER is not known and was "
                                       "left out."}));
        QCOMPARE(r.problems,
                 QStringList({"BPHAND row 1 (BP_HIDNUM 3, BP_HCARD 1): BP_HDATE: the date "
                              "(4000000 days from 30 December 1899) is outside the years 100 to "
                              "9999."}));
        // Only the two design tables come back. BPHAND is kept even though one of its rows has a
        // problem.
        QCOMPARE(r.tables.size(), 2);
        const JetTable& bowlers = r.tables[0]; // the shop's order, not the file's
        QCOMPARE(bowlers.name, QStringLiteral("BPBOWLER"));
        QCOMPARE(bowlers.columns, QStringList({"BP_PFNAME", "BP_PLNAME", "BP_PIDNUM"}));
        QCOMPARE(bowlers.rows.size(), 600);
        // The Long key comes back as the text "1800", and the SHOESIZE value 9 is gone from the
        // row.
        QCOMPARE(bowlers.rows[599].values,
                 QVariantList(
                     {QStringLiteral("ANN"), QStringLiteral("SMITH600"), QStringLiteral("1800")}));
        QCOMPARE(bowlers.rows[599].where, QStringLiteral("BPBOWLER row 600 (BP_PIDNUM 1800)"));
        QCOMPARE(r.tables[1].name, QStringLiteral("BPHAND"));
        // Every column of the design's BPHAND table is returned, not just the three that were
        // given values.
        QCOMPARE(r.tables[1].columns.size(), 57);
    }

    // Each row names one kind of damage done to a well-formed file and gives the start of the
    // error expected; the test checks only the start, so any detail after it may vary. The "a page
    // lost" row quotes 3000 rows because the shop is written with 3000 bowlers.
    void filesThatCannotBeRead_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a Jet file") << "text"
                                        << "OLD.MDB is not a database in the older format.";
        QTest::newRow("cut inside a page") << "half page"
                                           << "OLD.MDB is cut short (";
        QTest::newRow("cut at a page's end") << "pages"
                                             << "OLD.MDB is damaged";
        QTest::newRow("a page lost")
            << "lost page"
            << "OLD.MDB is damaged or cut short: the table BPBOWLER should hold 3000 rows, ";
        QTest::newRow("only the header page") << "header"
                                              << "OLD.MDB is cut short (4096 bytes";
        QTest::newRow("encrypted") << "encrypted"
                                   << "OLD.MDB is encrypted and cannot be read.";
        QTest::newRow("database password") << "password"
                                           << "OLD.MDB is protected by a database password.";
        QTest::newRow("none of the design's tables")
            << "foreign"
            << "OLD.MDB holds none of the tables BPBOWLER, BPHAND, BPBALL, BPSHOP";
    }
    // Every case writes the same 3000-bowler shop, except "foreign", which writes only an unknown
    // table. The encryption key or password is set through the writer's options before writing;
    // the other kinds of damage are done to the written bytes afterwards.
    void filesThatCannotBeRead() {
        QFETCH(QString, damage);
        QFETCH(QString, error);
        TempWorkingFolder folder;
        const QString file = folder.file("OLD.MDB");
        jet::Options options;
        if (damage == "encrypted")
            options.encryptionKey = 0x12345678;
        if (damage == "password")
            options.password = QStringLiteral("bowl300");
        QList<jet::Table> tables = jetShop(3000, 10, 10);
        if (damage == "foreign")
            tables = {{QStringLiteral("CUSTOMERS"), {{"NAME", Type::Text, 10}}, {{"X"}}}};
        written(file, tables, options);
        // Damage to the bytes: "half page" keeps half the file plus 100 bytes, so it ends inside a
        // page. "pages" keeps half the whole 4096-byte pages; a 100000-byte file, for example,
        // gives 100000/4096 = 24, halved to 12, so 49152 bytes. "lost page" zeroes page 20 in
        // place, keeping the size. "header" keeps only the first page.
        QByteArray bytes = readAllBytes(file);
        if (damage == "text")
            bytes = "BP_PIDNUM,BP_PLNAME\r\n1,SMITH\r\n";
        else if (damage == "half page")
            bytes.truncate(bytes.size() / 2 + 100);
        else if (damage == "pages")
            bytes.truncate((bytes.size() / 4096 / 2) * 4096);
        else if (damage == "lost page")
            bytes.replace(20 * 4096, 4096, QByteArray(4096, '\0'));
        else if (damage == "header")
            bytes.truncate(4096);
        QVERIFY(writeAllBytes(file, bytes));
        const JetRead r = readJetFile(file);
        // Every failure gives an error and returns no tables at all, not a partial read.
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
        QVERIFY(r.tables.isEmpty());
        // jetKindOf judges only the header, so every damaged file still counts as Jet 4 except the
        // one replaced by text.
        QCOMPARE(jetKindOf(file), damage == "text" ? JetKind::NotJet : JetKind::Jet4);
    }

    // A Jet 3 file is known by its header; without a writer of that format the
    // tests stop there and at the size check, which needs no reading.
    void aJet3HeaderIsKnown() {
        TempWorkingFolder folder;
        const QString file = folder.file("OLD.MDB");
        // writeJet4 returns the file's bytes in memory, so the header can be changed before
        // anything is written to disk.
        QByteArray bytes = jet::writeJet4(jetShop(1, 0, 0));
        bytes[0x14] = '\0'; // version: Jet 3
        // 3*2048+100 = 6244 bytes, the size quoted in the error. It is not a multiple of 2048, so
        // the size check rejects the file before any page is read.
        bytes.truncate(3 * 2048 + 100);
        QVERIFY(writeAllBytes(file, bytes));
        QCOMPARE(jetKindOf(file), JetKind::Jet3);
        const JetRead r = readJetFile(file);
        QCOMPARE(r.error, QStringLiteral("OLD.MDB is cut short (6244 bytes): it was not copied "
                                         "completely."));
        bytes[0x14] = '\x07'; // a version no program wrote
        QVERIFY(writeAllBytes(file, bytes));
        QCOMPARE(jetKindOf(file), JetKind::NotJet);
    }

    // The ten thousand bowlers of a large shop, with their cards and balls:
    // every row read, over many pages, and the reading can be cancelled.
    void aLargeShopReadsWholeOrCancels() {
        TempWorkingFolder folder;
        // 10000 bowlers, 6000 card rows and 5000 ball rows, plus the single BPSHOP row.
        const QString file = written(folder.file("BPDATA.MDB"), jetShop(10000, 6000, 5000));
        qint64 last = 0;
        qint64 total = 0;
        bool backwards = false;
        // The progress callback records whether done ever went backwards, the last done and the
        // total. Returning true lets the read continue.
        const JetRead r = readJetFile(file, [&](qint64 done, qint64 all) {
            backwards = backwards || done < last;
            last = done;
            total = all;
            return true;
        });
        QVERIFY2(r.ok, qPrintable(r.error + r.problems.join('\n')));
        QVERIFY(!backwards);
        // Progress is counted in rows: 10000 + 6000 + 5000 + 1 = 21001.
        QCOMPARE(total, 21001);
        QCOMPARE(last, total);
        QCOMPARE(tableOf(r, "BPBOWLER")->rows.size(), 10000);
        QCOMPARE(tableOf(r, "BPHAND")->rows.size(), 6000);
        QCOMPARE(tableOf(r, "BPBALL")->rows.size(), 5000);
        QCOMPARE(tableOf(r, "BPSHOP")->rows.size(), 1);
        // The callback returns false once done reaches 1000, which must stop the read, mark it
        // cancelled and leave it not ok.
        const JetRead stopped = readJetFile(file, [](qint64 done, qint64) { return done < 1000; });
        QVERIFY(stopped.cancelled);
        QVERIFY(!stopped.ok);
    }
};

QTEST_GUILESS_MAIN(TestJetFile)
#include "tst_jetfile.moc"
