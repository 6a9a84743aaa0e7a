/*
 * Exercises the CSV layer end to end: quoting and formula guarding of single fields, parsing with
 * separator and encoding detection, strict date reading, bowler import from spreadsheet files,
 * export of a whole shop and restore into an empty one, the menu commands with their dialogs, and
 * the command-line switches run in a child process. init() gives each test a new ShopFolder and a
 * FixedClock pinned to kNow, so dates filled in by default are predictable. The helpers read
 * tables back through Data3 as text rows, so a shop can be compared before and after a round trip;
 * fillShop writes through Data2 in one transaction. Problem messages are compared word for word,
 * so any change to the importer's wording needs the same change here.
 */
#include "core/AppState.h"
#include "core/Settings.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ShopLocation.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"
#include "utilities/Csv.h"
#include "utilities/CsvTransfer.h"
#include "utilities/FolderChooser.h"
#include "utilities/frmCSVIMPORT.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// Fixed instant handed to FixedClock in init(); its day is the value expected wherever a row's
// date entered is not given and is filled in.
const QDateTime kNow(QDate(2024, 6, 15), QTime(15, 3));

// Every row of a table in key order, each column as text ("<null>" for none).
QList<QStringList> tableRows(const QString& table, const QString& order) {
    QList<QStringList> rows;
    QSqlQuery q(DataConnections::instance().Data3.database());
    // Each row is read once, so no backward scrolling is needed even for the 10000-row tables.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order)))
        return {{q.lastError().text()}};
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << row;
    }
    return rows;
}

// Index 0 is bowlers, 1 cards, 2 balls. Each table is sorted by its full key, so two snapshots
// compare equal whatever order the database returns rows in.
QList<QList<QStringList>> wholeShop() {
    return {tableRows("BPBOWLER", "BP_PIDNUM"), tableRows("BPHAND", "BP_HIDNUM, BP_HCARD"),
            tableRows("BPBALL", "BP_BIDNUM, BP_BBALL")};
}

int bowlers() {
    return ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER"));
}

// One column of the bowler with that last name.
QString storedOf(const QString& last, const QString& column) {
    QSqlQuery q(DataConnections::instance().Data3.database());
    q.prepare(QStringLiteral("SELECT %1 FROM BPBOWLER WHERE BP_PLNAME = ?").arg(column));
    q.addBindValue(last);
    if (!q.exec() || !q.next())
        return QStringLiteral("<no row>");
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

// Writes the bytes to import.csv in the current directory and then runs the same read-then-import
// path the menu uses. If the write fails, a default-constructed outcome is returned.
CsvOutcome importBytes(const QByteArray& bytes) {
    const QString path = QDir::current().filePath(QStringLiteral("import.csv"));
    if (!writeAllBytes(path, bytes))
        return {};
    return ImportBowlers(ReadBowlerFile(path));
}

// A shop of awkward values: accents, quotes, commas, line breaks, formulas,
// measurements with a sign, dates missing, and `count` bowlers in all.
bool fillShop(int count) {
    // All inserts go into one transaction and are committed together at the end. Any insert that
    // fails makes the function return false before the commit.
    QSqlDatabase db = DataConnections::instance().Data2.database();
    if (!db.transaction())
        return false;
    QSqlQuery b(db);
    b.prepare("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PDOB, BP_PADDR1, "
              "BP_PCITY, BP_PNOTE, BP_PTNUM1, BP_PMAILLIST, BP_CHAND, BP_PDATE, BP_PINUSE) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= count; ++i) {
        // A null QVariant of string type, bound wherever a row should hold SQL NULL.
        const QVariant noDate{QMetaType(QMetaType::QString)};
        // Seven notes, picked by i % 7. For example, i = 1 takes the quoted-and-comma note and i =
        // 7 takes "plain". Together they cover embedded quotes, a line break, values starting with
        // '=' or '-', empty text and surrounding spaces.
        const QStringList notes = {"plain",   "say \"hi\", then leave", "two\nlines",
                                   "=1+2",    "-cmd|' /C calc'!A0",     "",
                                   " spaced "};
        // Identifiers are 3, 6, ..., 30000. They are not consecutive, so the restore must keep
        // them as stored and not renumber them.
        b.addBindValue(i * 3);
        // Every last name carries i, so no two bowlers share a name and the restore's name checks
        // never fire on this data.
        b.addBindValue(i % 7 == 0 ? QString("O'BRIEN-%1").arg(i) : QString("MÜLLER%1").arg(i));
        b.addBindValue(i % 5 == 0 ? QString("JÉRÔME, JR") : QString("ANNA"));
        // Every third bowler has no date of birth. The day is i % 28 + 1, padded to two digits: i
        // = 1 gives 02, i = 27 gives 28 and i = 28 gives 01. The day never passes 28, so every
        // February date is valid.
        b.addBindValue(i % 3 == 0
                           ? noDate
                           : QVariant(QString("1980-02-%1").arg(i % 28 + 1, 2, 10, QChar('0'))));
        b.addBindValue(QString("%1 Rue de l'Église").arg(i));
        // Odd i get a city with an accent; even i get NULL.
        b.addBindValue(i % 2 ? QVariant(QString("Zürich"))
                             : QVariant(QMetaType(QMetaType::QString)));
        b.addBindValue(notes[i % notes.size()]);
        // The suffix is i % 10000 padded to four digits, so i = 10000 gives 0000.
        b.addBindValue(QString("(555) 123-%1").arg(i % 10000, 4, 10, QChar('0')));
        b.addBindValue(i % 2 ? "Y" : "N");
        b.addBindValue(i % 4 ? "R" : "L");
        // Every eleventh bowler has a NULL date entered, to check that the restore does not fill
        // it in.
        b.addBindValue(i % 11 == 0 ? noDate : QVariant(QString("2024-06-15")));
        // Every thirteenth bowler stores empty text rather than NULL in BP_PINUSE, so the round
        // trip must keep the two apart.
        b.addBindValue(i % 13 == 0 ? QVariant(QString("")) : noDate);
        if (!b.exec())
            return false;
    }
    QSqlQuery c(db);
    c.prepare("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HSPANL, BP_HTREV, BP_HNOTE, BP_HDATE) "
              "VALUES (?, ?, ?, ?, ?, ?)");
    QSqlQuery ball(db);
    ball.prepare("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL, BP_BNAME, BP_BTOPW, BP_BCARDNO, "
                 "BP_BNOTES, BP_BDATE) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= count; i += 50) {
        for (int card = 1; card <= 2; ++card) {
            c.addBindValue(i * 3);
            c.addBindValue(card);
            c.addBindValue("4-13/16");
            // A measurement beginning with a minus sign, checking that formula guarding does not
            // change it through export and restore.
            c.addBindValue("-1/8");
            c.addBindValue("fits; \"snug\"\r\nnext visit");
            // Card 1 is dated and card 2 is NULL, so each bowler's pair covers both cases.
            c.addBindValue(card == 1 ? QVariant(QString("2023-12-31"))
                                     : QVariant(QMetaType(QMetaType::QString)));
            if (!c.exec())
                return false;
        }
        ball.addBindValue(i * 3);
        ball.addBindValue(1);
        ball.addBindValue("Crème, \"Brûlée\"");
        ball.addBindValue("+2-1/2");
        ball.addBindValue(2);
        ball.addBindValue("@home");
        ball.addBindValue("2024-01-02");
        if (!ball.exec())
            return false;
    }
    // A failed commit also counts as failure.
    return db.commit();
}
} // namespace

// QtTest runs these private slots in order, calling init() before and cleanup() after each one.
// Each *_data slot supplies the rows for the slot of the same name.
class TestCsv : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fields_data();
    void fields();
    void formulasComeBackAsStored_data();
    void formulasComeBackAsStored();
    void reading_data();
    void reading();
    void datesInOnlyTheirForms_data();
    void datesInOnlyTheirForms();
    void exportThenRestoreGivesTheShopBack();
    void exportedFileLooksAsSpreadsheetsExpect();
    void importBowlers_data();
    void importBowlers();
    void headersByNameOrCaption();
    void cancelledRunsStoreNothing();
    void restoreRefusals_data();
    void restoreRefusals();
    void exportOfWhatTheShopHoldsRestores();
    void restoreLeavesMissingColumnsEmpty();
    void restoreOnAServerRefusesTextItsColumnsCannotHold();
    void menuCommands();
    void commandLine();
    void commandLineSaysWhatItRead();

private:
    // Tests that need an empty target reset this and build a new one in the middle of the test.
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<FixedClock> m_clock;
};

// The clock is set before the shop is built. The old folder is released before the new one is
// created, so two are never alive at once.
void TestCsv::init() {
    m_clock = std::make_unique<FixedClock>(kNow);
    m_shop.reset();
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
}

void TestCsv::cleanup() {
    // The pickers are cleared because menuCommands installs lambdas that capture its own locals.
    // They must not outlive that test.
    setFolderPicker({});
    setCsvFilePicker({});
    m_shop.reset();
    m_clock.reset();
}

// Each row pairs a value with its exact written text. A null value writes nothing, while empty
// text writes two quotes, so the two stay distinct. A leading minus followed by a measurement
// stays bare, but the value beginning -2+3+ and any value starting with '=' or '@' get an
// apostrophe in front.
void TestCsv::fields_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("empty text") << QVariant(QString("")) << "\"\"";
    QTest::newRow("plain") << QVariant("SMITH") << "SMITH";
    QTest::newRow("comma") << QVariant("SMITH, JR") << "\"SMITH, JR\"";
    QTest::newRow("quote") << QVariant("say \"hi\"") << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << QVariant("a\r\nb") << "\"a\r\nb\"";
    QTest::newRow("spaces kept") << QVariant(" a ") << "\" a \"";
    QTest::newRow("number") << QVariant(42) << "42";
    QTest::newRow("measurement") << QVariant("-1-3/16") << "-1-3/16";
    QTest::newRow("formula") << QVariant("=SUM(A1:A9)") << "'=SUM(A1:A9)";
    QTest::newRow("command") << QVariant("-2+3+cmd|' /C calc'!A0") << "'-2+3+cmd|' /C calc'!A0";
    QTest::newRow("at") << QVariant("@home") << "'@home";
}

// After the exact text is checked, the value is written as the first field of a two-field record
// and parsed again. The extra "x" keeps the null case from becoming a blank line, which the parser
// skips (see the blank-lines row in reading_data). The last check says a field counts as present
// exactly when it is quoted or non-empty, which holds only for non-null values.
void TestCsv::fields() {
    QFETCH(QVariant, value);
    QFETCH(QString, written);
    QCOMPARE(csv::field(value), written);
    // Read back, each value is what was written out.
    const csv::Table t = csv::parse(csv::record({value, "x"}), QLatin1Char(','));
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    QCOMPARE(t.records.size(), 1);
    const csv::Field f = t.records[0].fields[0];
    QCOMPARE(csv::unguardFormula(f.text), value.isNull() ? QString() : value.toString());
    QCOMPARE(f.quoted || !f.text.isEmpty(), !value.isNull());
}

// Includes values that already begin with one or two apostrophes, lone prefix characters and a
// leading tab, so guarding must be undone exactly even on text that looks already guarded.
void TestCsv::formulasComeBackAsStored_data() {
    QTest::addColumn<QString>("value");
    for (const char* v : {"=1+2", "'=1+2", "''=1+2", "'", "''", "'x", "+1 (555) 123-4567",
                          "+SUM(1)", "-1/8", "-", "@", "\tTAB", "plain"})
        QTest::newRow(v) << QString(v);
}

void TestCsv::formulasComeBackAsStored() {
    QFETCH(QString, value);
    // Guard then unguard must give back the input for every row. So a value starting with an
    // apostrophe, such as "'x", must come back with its apostrophe.
    QCOMPARE(csv::unguardFormula(csv::guardFormula(value)), value);
    // Whatever is guarded no longer starts a formula.
    const QString guarded = csv::guardFormula(value);
    // Only changed values are checked: whatever guarding alters must now begin with an apostrophe.
    if (guarded != value)
        QVERIFY(guarded.startsWith('\''));
}

// Expected records are written as "line: field|field", where line is the physical line the record
// starts on. Rows that expect an error list no records, because reading() stops after comparing
// the error.
void TestCsv::reading_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("records"); // "line: field|field"
    QTest::addColumn<QString>("error");
    // The byte-order mark is dropped from the first field, and CR LF ends lines.
    QTest::newRow("byte-order mark, CR LF")
        << QByteArray("\xEF\xBB\xBFName,City\r\nAL,\"Ann Arbor\"\r\n") << ","
        << "UTF-8" << QStringList{"1: Name|City", "2: AL|Ann Arbor"} << "";
    // Semicolon is chosen as the separator even though commas appear, so "b,c" stays one field.
    // The trailing separator yields an empty last field.
    QTest::newRow("semicolons") << QByteArray("a;b,c;d\nx;\"y;z\";\n") << ";"
                                << "UTF-8" << QStringList{"1: a|b,c|d", "2: x|y;z|"} << "";
    QTest::newRow("tabs") << QByteArray("a\tb\nc\td") << "\t"
                          << "UTF-8" << QStringList{"1: a|b", "2: c|d"} << "";
    QTest::newRow("line break inside quotes")
        << QByteArray("n,note\r\n1,\"two\r\nlines\"\r\n2,x\r\n") << ","
        << "UTF-8" << QStringList{"1: n|note", "2: 1|two\r\nlines", "4: 2|x"} << "";
    QTest::newRow("blank lines and old Mac line ends")
        << QByteArray("a\r\r\nb\rc") << ","
        << "UTF-8" << QStringList{"1: a", "3: b", "4: c"} << "";
    QTest::newRow("Latin-1 read as Windows-1252")
        << QByteArray("M\xDCLLER,\x80 5,J\xC9R\xD4ME") << ","
        << "Windows-1252" << QStringList{"1: MÜLLER|€ 5|JÉRÔME"} << "";
    // Every row holding NUL bytes gives its length explicitly, because QByteArray built from a
    // char pointer alone would stop at the first NUL.
    QTest::newRow("UTF-16 from a spreadsheet") << QByteArray("\xFF\xFE"
                                                             "a\0\t\0\xE9\0",
                                                             8)
                                               << "\t"
                                               << "UTF-16" << QStringList{"1: a|é"} << "";
    // Common ending of the encoding error; each row puts "Line N" in front of it.
    const QString resave = " is not UTF-8 text.  Save the file as \"CSV UTF-8\" in the "
                           "spreadsheet and import it again.";
    QTest::newRow("UTF-8 throughout, accents and CJK")
        << QByteArray("M\xC3\x9CLLER\n\xE5\xB1\xB1\xE7\x94\xB0\n") << ","
        << "UTF-8" << QStringList{"1: MÜLLER", "2: 山田"} << "";
    // Once valid UTF-8 appears, the file is taken as UTF-8, so a single line that is not UTF-8
    // refuses the whole file and no records are returned.
    QTest::newRow("UTF-8 with one Windows-1252 row")
        << QByteArray("M\xC3\x9CLLER\r\n\xE5\xB1\xB1\xE7\x94\xB0\r\nM\xFCLLER\r\n") << ","
        << "UTF-8" << QStringList{} << "Line 3" + resave;
    QTest::newRow("Windows-1252 first, UTF-8 later")
        << QByteArray("a\n\"M\xFCL\nLER\"\nM\xC3\x9CLLER\n") << ","
        << "UTF-8" << QStringList{} << "Line 2" + resave;
    QTest::newRow("byte-order mark, then a byte that is not UTF-8")
        << QByteArray("\xEF\xBB\xBF"
                      "a\rb\xE9\r")
        << ","
        << "UTF-8" << QStringList{} << "Line 2" + resave;
    QTest::newRow("surrogate and overlong forms are not UTF-8")
        << QByteArray("\xC3\xA9\n\xED\xA0\x80\n\xC0\xAF\n") << ","
        << "UTF-8" << QStringList{} << "Line 2" + resave;
    // The same kind of bytes with no valid sequence anywhere fall back to Windows-1252 instead of
    // raising an error.
    QTest::newRow("no UTF-8 sequence at all: Windows-1252")
        << QByteArray("\xC0\xAF,\xE9\x80\n") << ","
        << "Windows-1252" << QStringList{"1: À¯|é€"} << "";
    QTest::newRow("NUL in a value")
        << QByteArray("a,b\r\n1,SM\0ITH\r\n", 15) << ","
        << "UTF-8" << QStringList{}
        << "Line 2 holds a NUL character (code 0), which no value can hold.";
    // Even when the file is refused, the encoding it was judged to be is still reported and
    // compared.
    QTest::newRow("NUL in a Windows-1252 file")
        << QByteArray("a\n\xE9\n\xE9\0\n", 7) << ","
        << "Windows-1252" << QStringList{}
        << "Line 3 holds a NUL character (code 0), which no value can hold.";
    QTest::newRow("quote left open") << QByteArray("a,b\n1,\"open\n2,3\n") << ","
                                     << "UTF-8" << QStringList{}
                                     << "Line 2: a quoted field is not closed before the end of "
                                        "the file.";
    QTest::newRow("text after a quote")
        << QByteArray("a\n\"x\"y\n") << ","
        << "UTF-8" << QStringList{} << "Line 2: text after the closing quote of a field.";
}

// Separator, encoding and error are compared before the early return, so error rows must also give
// the expected separator and encoding.
void TestCsv::reading() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QString, encoding);
    QFETCH(QStringList, records);
    QFETCH(QString, error);
    const csv::Table t = csv::read(bytes);
    QCOMPARE(QString(t.separator), separator);
    QCOMPARE(t.encoding, encoding);
    QCOMPARE(t.error, error);
    if (!error.isEmpty())
        return;
    QStringList got;
    for (const csv::Record& r : t.records) {
        QStringList fields;
        for (const csv::Field& f : r.fields)
            fields << f.text;
        got << QString("%1: %2").arg(r.line).arg(fields.join('|'));
    }
    QCOMPARE(got, records);
}

// Only year-month-day with a four-digit year, and month/day/four-digit year, are accepted, with
// surrounding spaces trimmed. Day-first, dotted, two-digit-year, word and date-time forms all give
// no date, as do impossible days.
void TestCsv::datesInOnlyTheirForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: no date
    QTest::newRow("YYYY-MM-DD") << "1990-03-04" << QDate(1990, 3, 4);
    QTest::newRow("YYYY-M-D, spaces around") << " 1990-3-4 " << QDate(1990, 3, 4);
    QTest::newRow("MM/DD/YYYY") << "03/04/1990" << QDate(1990, 3, 4);
    QTest::newRow("M/D/YYYY") << "3/4/1990" << QDate(1990, 3, 4);
    QTest::newRow("12/31") << "12/31/2023" << QDate(2023, 12, 31);
    QTest::newRow("dots") << "04.03.1990" << QDate();
    QTest::newRow("dashes month first") << "03-04-1990" << QDate();
    QTest::newRow("two-digit year") << "3/4/90" << QDate();
    QTest::newRow("day first past 12") << "25/12/1990" << QDate();
    QTest::newRow("no such day") << "2/30/2000" << QDate();
    QTest::newRow("slashes year first") << "1990/03/04" << QDate();
    QTest::newRow("year 90 in full form") << "0090-03-04" << QDate();
    QTest::newRow("words") << "4 March 1990" << QDate();
    QTest::newRow("date and time") << "1990-03-04 10:00:00" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestCsv::datesInOnlyTheirForms() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // An invalid QDate in the data means no date is expected back.
    const std::optional<QDate> read = csv::readDate(text);
    QCOMPARE(read.has_value(), date.isValid());
    if (read)
        QCOMPARE(*read, date);
}

// Fills 10000 bowlers with awkward values, exports them, restores into a new empty shop and
// compares every table row by row. Then it checks that a second restore into the now full shop is
// refused.
void TestCsv::exportThenRestoreGivesTheShopBack() {
    QVERIFY(fillShop(10000));
    const QList<QList<QStringList>> before = wholeShop();
    QCOMPARE(before[0].size(), 10000);
    QTemporaryDir out;
    const CsvOutcome exported = ExportCsv(out.path());
    QVERIFY2(exported.ok, qPrintable(exported.problems.join('\n')));
    // 10000 bowlers plus 200 fill passes × 2 cards = 400, plus 200 balls.
    QCOMPARE(exported.rows, 10000 + 400 + 200);

    // The exported folder survives, and a fresh empty shop becomes the target of the restore.
    m_shop.reset();
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    const CsvOutcome restored = RestoreCsv(out.path());
    QVERIFY2(restored.ok, qPrintable(restored.problems.join('\n')));
    QVERIFY(restored.notes.isEmpty());
    QCOMPARE(restored.readAs,
             (QStringList{"bowlers.csv was read as UTF-8.", "cards.csv was read as UTF-8.",
                          "balls.csv was read as UTF-8."}));
    QCOMPARE(restored.rows, 10600);
    const QList<QList<QStringList>> after = wholeShop();
    // Comparing row by row rather than whole lists makes a failure point at the first differing
    // row.
    for (int t = 0; t < 3; ++t) {
        QCOMPARE(after[t].size(), before[t].size());
        for (int r = 0; r < before[t].size(); ++r)
            QCOMPARE(after[t][r], before[t][r]);
    }
    // A second restore into the shop now full is refused and stores nothing.
    const CsvOutcome again = RestoreCsv(out.path());
    QVERIFY(!again.ok);
    QCOMPARE(again.problems,
             QStringList{"The shop already holds bowlers, cards or balls.  A CSV export is "
                         "restored only into an empty shop."});
    // The refused restore added nothing to the 10000 rows.
    QCOMPARE(bowlers(), 10000);
}

// Inserts a single row and checks the exact bytes of bowlers.csv. The expected header is the
// descriptor's column names in order, so adding or reordering a BPBOWLER column changes this
// expected line.
void TestCsv::exportedFileLooksAsSpreadsheetsExpect() {
    QVERIFY(ShopFolder::exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PDOB, "
                             "BP_PNOTE) VALUES (7, 'DOE', 'JANE', '1990-03-04', 'a, \"b\"')"));
    QTemporaryDir out;
    QVERIFY(ExportCsv(out.path()).ok);
    QStringList header;
    for (const ColumnDescriptor& c : tableDescriptor("BPBOWLER")->columns)
        header << c.name;
    // Columns without a value are empty; the date the row took by default
    // is written YYYY-MM-DD.
    QCOMPARE(readAllBytes(QDir(out.path()).filePath("bowlers.csv")),
             "\xEF\xBB\xBF" + header.join(',').toUtf8() +
                 "\r\n7,DOE,JANE,1990-03-04,,,,,,,,\"a, \"\"b\"\"\",,,,,,,,,,,2024-06-15\r\n");
    // The other two files need only start with the mark and a BP_ header.
    for (const char* name : {"cards.csv", "balls.csv"})
        QVERIFY(readAllBytes(QDir(out.path()).filePath(name))
                    .startsWith("\xEF\xBB\xBF"
                                "BP_"));
    // No folder, no files.
    QVERIFY(!ExportCsv(QDir(out.path()).filePath("missing")).ok);
}

// Captions such as "Last Name" map to columns. Stored values are given as "LAST.COLUMN=value" and
// checked only when the import succeeds.
void TestCsv::importBowlers_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QStringList>("stored"); // "LAST.COLUMN=value" after a good import

    const QByteArray head = "Last Name,First Name,DOB,Phone,Zip,Note\r\n";
    // Names are upper-cased. Phones are reformatted into the (###) ###-#### mask. A 5-digit zip is
    // stored with a trailing dash and a 9-digit one split after 5 digits. An empty phone stays
    // empty text, hand defaults to R and mailing list to N.
    QTest::newRow("good rows")
        << head + "doe,jane,3/4/1990,555-123-4567,12345,hi\r\n"
                  "Roe,Rick,1985-12-01,,123456789,\r\n"
        << QStringList{}
        << QStringList{
               "DOE.BP_PFNAME=JANE",    "DOE.BP_PDOB=1990-03-04",  "DOE.BP_PTNUM1=(555) 123-4567",
               "DOE.BP_PZCODE=12345-",  "DOE.BP_PDATE=2024-06-15", "ROE.BP_PZCODE=12345-6789",
               "ROE.BP_PTNUM1=",        "ROE.BP_CHAND=R",          "ROE.BP_PMAILLIST=N",
               "ROE.BP_PDOB=1985-12-01"};
    // Only forms that say which part is the day; a date of birth not given
    // stays none, a date entered not given is today.
    const QString forms = " is not a date (dates are read as YYYY-MM-DD or MM/DD/YYYY).";
    QTest::newRow("bad date") << head + "DOE,JANE,13/45/1990,,,\r\n"
                              << QStringList{"Line 2: DOB: 13/45/1990" + forms} << QStringList{};
    QTest::newRow("dates with dots, two-digit years and words are refused")
        << QByteArray("Last Name;First Name;DOB;Date Entered\r\n"
                      "DOE;JANE;04.03.1990;\r\nROE;RICK;3/4/90;2024-13-01\r\n"
                      "POE;ED;4 March 1990;1990/03/04\r\n")
        << QStringList{"Line 2: DOB: 04.03.1990" + forms, "Line 3: DOB: 3/4/90" + forms,
                       "Line 3: Date Entered: 2024-13-01" + forms,
                       "Line 4: DOB: 4 March 1990" + forms,
                       "Line 4: Date Entered: 1990/03/04" + forms}
        << QStringList{};
    QTest::newRow("no date given")
        << QByteArray("Last Name,First Name,DOB,Date Entered\r\nDOE,JANE,,\r\n"
                      "ROE,RICK,03/04/1990,12/31/2023\r\n")
        << QStringList{}
        << QStringList{"DOE.BP_PDOB=<null>", "DOE.BP_PDATE=2024-06-15", "ROE.BP_PDOB=1990-03-04",
                       "ROE.BP_PDATE=2023-12-31"};
    // Over-long text refuses an import; the restore instead keeps it with a note
    // (exportOfWhatTheShopHoldsRestores).
    QTest::newRow("name over its column")
        << head + "ABCDEFGHIJKLMNOPQRSTU,JANE,,,,\r\n"
        << QStringList{"Line 2: Last Name: ABCDEFGHIJKLMNOPQRSTU has 21 characters; the field "
                       "takes at most 20."}
        << QStringList{};
    QTest::newRow("name of a stored bowler")
        << head + "doe,jane,,,,\r\nsmith,John,,,,\r\n"
        << QStringList{"Line 3: Bowler's Name exist already, cannot save as a new bowler!"}
        << QStringList{};
    QTest::newRow("name twice in the file")
        << head + "DOE,JANE,,,,\r\nDoe,Jane,,,,\r\n"
        << QStringList{"Line 3: the name DOE, JANE is also on line 2."} << QStringList{};
    // A name of only spaces counts as blank.
    QTest::newRow("blank names") << head + " ,JANE,,,,\r\nDOE,,,,,\r\n"
                                 << QStringList{"Line 2: Last name field cannot be blank!",
                                                "Line 3: First name field cannot be blank!"}
                                 << QStringList{};
    QTest::newRow("line break inside quotes counts its lines")
        << head + "DOE,JANE,,,,\"two\r\nlines\"\r\nROE,RICK,2/30/2000,,,\r\n"
        << QStringList{"Line 4: DOB: 2/30/2000" + forms} << QStringList{};
    // Messages use the column's caption, "Home Phone", not the file's header "Phone".
    QTest::newRow("masks") << head + "DOE,JANE,,12,ABCDE,\r\n"
                           << QStringList{"Line 2: Home Phone: 12 does not fit (###) ###-####.",
                                          "Line 2: Zip: ABCDE does not fit #####-####."}
                           << QStringList{};
    // Mark, semicolons and CR LF together. Missing DOB stays NULL and date entered becomes the
    // clock's day.
    QTest::newRow("byte-order mark, semicolons, Windows line ends")
        << QByteArray("\xEF\xBB\xBF"
                      "Last Name;First Name;Hand;Mailing List\r\n"
                      "DOE;JANE;L;Y\r\n")
        << QStringList{}
        << QStringList{"DOE.BP_CHAND=L", "DOE.BP_PMAILLIST=Y", "DOE.BP_PDOB=<null>",
                       "DOE.BP_PDATE=2024-06-15"};
    // Names are upper-cased, accented letters included, but the note keeps its case.
    QTest::newRow("Latin-1 bytes")
        << QByteArray("Last Name,First Name,Note\nm\xFCller,j\xE9r\xF4me,"
                      "\x80 5 \x96 paid\n")
        << QStringList{} << QStringList{"MÜLLER.BP_PFNAME=JÉRÔME", "MÜLLER.BP_PNOTE=€ 5 – paid"};
    QTest::newRow("UTF-8 with one Windows-1252 row")
        << QByteArray("Last Name,First Name\n\xC3\x98STERG\xC3\x85RD,ANNA\n"
                      "\xE5\xB1\xB1\xE7\x94\xB0,TARO\nM\xFCLLER,HANS\n")
        << QStringList{"Line 4 is not UTF-8 text.  Save the file as \"CSV UTF-8\" in the "
                       "spreadsheet and import it again."}
        << QStringList{};
    QTest::newRow("UTF-8 throughout")
        << QByteArray("Last Name,First Name\n\xC3\x98sterg\xC3\xA5rd,ANNA\n"
                      "\xE5\xB1\xB1\xE7\x94\xB0,TARO\n")
        << QStringList{} << QStringList{"ØSTERGÅRD.BP_PFNAME=ANNA", "山田.BP_PFNAME=TARO"};
    // Explicit length because of the embedded NUL.
    QTest::newRow("NUL in a name")
        << QByteArray("Last Name,First Name\nDOE,JANE\nSM\0ITH,JOHN\n", 42)
        << QStringList{"Line 3 holds a NUL character (code 0), which no value can hold."}
        << QStringList{};
    // Headers may be column names as well. The mailing-list problem comes before the hand problem
    // although the hand column comes first, so this order follows the importer's checks, not the
    // file's columns.
    QTest::newRow("bad hand and flag")
        << QByteArray("Last Name,First Name,BP_CHAND,BP_PMAILLIST\nDOE,JANE,X,maybe\n")
        << QStringList{"Line 2: Include bowler on mailing list: maybe is not Y or N.",
                       "Line 2: Hand: X is not R or L."}
        << QStringList{};
    QTest::newRow("more fields than headers")
        << QByteArray("Last Name,First Name\nDOE,JANE,extra\n")
        << QStringList{"Line 2: more fields than the header row names."} << QStringList{};
    // A file-level problem carries no line number.
    QTest::newRow("no name columns")
        << QByteArray("Name,City\nDOE,X\n")
        << QStringList{"The header row names no last name and first name column (for example "
                       "\"Last Name\" and \"First Name\")."}
        << QStringList{};
}

// SMITH JOHN with identifier 4 is stored first. That gives the duplicate-name row something to
// clash with and fixes where new identifiers must start.
void TestCsv::importBowlers() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, problems);
    QFETCH(QStringList, stored);
    QVERIFY(ShopFolder::addBowler(4, "SMITH", "JOHN"));
    const CsvOutcome o = importBytes(file);
    QCOMPARE(o.problems, problems);
    QCOMPARE(o.ok, problems.isEmpty());
    if (!o.ok) {
        // A failed file stores nothing, so only the bowler stored above remains.
        QCOMPARE(bowlers(), 1); // nothing from a failed file
        return;
    }
    QCOMPARE(bowlers(), 1 + o.rows);
    // "DOE.BP_PDOB=x" is split into last name DOE and column BP_PDOB, and the stored value is
    // formatted the same way for comparison.
    for (const QString& s : stored) {
        const QString last = s.section('.', 0, 0);
        const QString column = s.section('.', 1).section('=', 0, 0);
        QCOMPARE(last + "." + column + "=" + storedOf(last, column), s);
    }
    // New identifiers follow the stored ones.
    QCOMPARE(ShopFolder::count("SELECT MIN(BP_PIDNUM) FROM BPBOWLER WHERE BP_PIDNUM > 4"), 5);
}

// Header matching ignores case, a trailing colon and extra spaces. BP_PIDNUM and unknown headers
// map to no column, so identifiers are never taken from an import file.
void TestCsv::headersByNameOrCaption() {
    for (const char* h : {"BP_PLNAME", "Last Name", "last name:", "  LAST   NAME "})
        QCOMPARE(BowlerColumnForHeader(h), QString("BP_PLNAME"));
    QCOMPARE(BowlerColumnForHeader("Zip"), QString("BP_PZCODE"));
    QCOMPARE(BowlerColumnForHeader("Phone"), QString("BP_PTNUM1"));
    QCOMPARE(BowlerColumnForHeader("Work Phone"), QString("BP_PTNUM2"));
    QCOMPARE(BowlerColumnForHeader("Date Entered"), QString("BP_PDATE"));
    QCOMPARE(BowlerColumnForHeader("BP_PIDNUM"), QString());
    QCOMPARE(BowlerColumnForHeader("Shoe Size"), QString());

    writeAllBytes("h.csv", "Shoe Size,Last Name,First Name,Last Name\nXL,DOE,JANE,ROE\n");
    const BowlerImportFile f = ReadBowlerFile("h.csv");
    // Columns line up with the file's positions; an empty entry marks a column that is ignored.
    // The second "Last Name" is ignored because the first already claimed BP_PLNAME.
    QCOMPARE(f.columns, (QStringList{"", "BP_PLNAME", "BP_PFNAME", ""}));
    QCOMPARE(f.ignored, (QStringList{"Shoe Size", "Last Name"}));
    const CsvOutcome o = ImportBowlers(f);
    QVERIFY(o.ok);
    // The ignored headers come back as notes on an import that still succeeds.
    QCOMPARE(o.notes, f.ignored);
    QCOMPARE(storedOf("DOE", "BP_PFNAME"), QString("JANE"));
}

// The progress callback gets done and total and cancels by returning false. Cancelling late in the
// import, in the middle of an export and part way through a restore must all leave nothing stored.
void TestCsv::cancelledRunsStoreNothing() {
    QByteArray file = "Last Name,First Name\n";
    for (int i = 0; i < 5000; ++i)
        file += "DOE" + QByteArray::number(i) + ",JANE\n";
    writeAllBytes("many.csv", file);
    qint64 calls = 0;
    const auto cancelLate = [&calls](qint64 done, qint64 total) {
        ++calls;
        // Continues until fewer than 100 rows remain. For example, with total 5000 it cancels at
        // done 4900, after most rows are already written.
        return done < total - 100; // in the middle of storing
    };
    const CsvOutcome o = ImportBowlers(ReadBowlerFile("many.csv"), cancelLate);
    QVERIFY(o.cancelled);
    QVERIFY(!o.ok);
    // Checks that progress is reported many times during the run, not once at the end.
    QVERIFY(calls > 10);
    QCOMPARE(bowlers(), 0);

    QVERIFY(ImportBowlers(ReadBowlerFile("many.csv")).ok);
    QTemporaryDir out;
    QVERIFY(ExportCsv(out.path()).ok);
    // Cancelling on the first progress call marks the export as cancelled.
    QVERIFY(ExportCsv(out.path(), [](qint64, qint64) { return false; }).cancelled);
    m_shop.reset();
    m_shop = std::make_unique<ShopFolder>();
    // Cancelled once 3000 rows are done; nothing is kept.
    const CsvOutcome r = RestoreCsv(out.path(), [](qint64 done, qint64) { return done < 3000; });
    QVERIFY(r.cancelled);
    QCOMPARE(bowlers(), 0);
}

// Each row gives bowlers.csv and cards.csv; balls.csv is always only a header. Problems name the
// file and line, and any problem refuses the whole restore.
void TestCsv::restoreRefusals_data() {
    QTest::addColumn<QByteArray>("bowlersFile");
    QTest::addColumn<QByteArray>("cardsFile");
    QTest::addColumn<QStringList>("problems");
    const QByteArray noCards = "BP_HIDNUM,BP_HCARD\r\n";
    const QByteArray head = "BP_PIDNUM,BP_PLNAME,BP_PFNAME\r\n";
    QTest::newRow("identifier twice")
        << QByteArray("BP_PIDNUM,BP_PLNAME\r\n1,A\r\n1,B\r\n") << noCards
        << QStringList{"bowlers.csv line 3: Bowler Id# 1 is also on line 2."};
    // The key of a card is the bowler identifier together with the card number.
    QTest::newRow("card twice") << QByteArray("BP_PIDNUM,BP_PLNAME\r\n1,A\r\n")
                                << QByteArray("BP_HIDNUM,BP_HCARD\r\n1,1\r\n1,1\r\n")
                                << QStringList{"cards.csv line 3: Bowler Id# 1 with Card number 1 "
                                               "is also on line 2."};
    QTest::newRow("card of no bowler")
        << QByteArray("BP_PIDNUM,BP_PLNAME\r\n1,A\r\n")
        << QByteArray("BP_HIDNUM,BP_HCARD\r\n2,1\r\n")
        << QStringList{"cards.csv line 2: no bowler 2 in bowlers.csv."};
    // Both problems on one line are reported. An identifier must fit a 32-bit signed integer.
    QTest::newRow("values the columns cannot take")
        << QByteArray("BP_PIDNUM,BP_PLNAME,BP_PDOB\r\nx,A,soon\r\n")
        << QByteArray("BP_HIDNUM,BP_HCARD\r\n")
        << QStringList{"bowlers.csv line 2: Bowler Id#: x is not a whole number from -2147483648 "
                       "to 2147483647.",
                       "bowlers.csv line 2: DOB: soon is not a date (dates are read as "
                       "YYYY-MM-DD or MM/DD/YYYY)."};
    QTest::newRow("dates are never guessed")
        << QByteArray("BP_PIDNUM,BP_PLNAME,BP_PDOB\r\n1,A,04.03.1990\r\n2,B,3/4/90\r\n")
        << QByteArray("BP_HIDNUM,BP_HCARD,BP_HDATE\r\n1,1,31.12.2023\r\n")
        << QStringList{"bowlers.csv line 2: DOB: 04.03.1990 is not a date (dates are read as "
                       "YYYY-MM-DD or MM/DD/YYYY).",
                       "bowlers.csv line 3: DOB: 3/4/90 is not a date (dates are read as "
                       "YYYY-MM-DD or MM/DD/YYYY).",
                       "cards.csv line 2: Date: 31.12.2023 is not a date (dates are read as "
                       "YYYY-MM-DD or MM/DD/YYYY)."};
    QTest::newRow("more fields than headers")
        << QByteArray("BP_PIDNUM,BP_PLNAME\r\n1,A,extra\r\n") << noCards
        << QStringList{"bowlers.csv line 2: more fields than the header row names."};
    QTest::newRow("key column missing")
        << QByteArray("BP_PLNAME\r\nA\r\n") << noCards
        << QStringList{"bowlers.csv has no column for Bowler Id# (its header is BP_PIDNUM)."};
    // A missing required column is named by its caption and its header.
    QTest::newRow("last name column missing")
        << QByteArray("BP_PIDNUM,BP_PFNAME\r\n1,JOHN\r\n") << noCards
        << QStringList{"bowlers.csv has no column for Last Name (its header is BP_PLNAME)."};
    // Empty, quoted spaces and quoted empty all count as blank. The fourth bowler, with no first
    // name, is accepted, unlike in the bowler import.
    QTest::newRow("no last name") << head + "1,,JOHN\r\n2,\"  \",ANN\r\n3,\"\",\r\n4,X,\r\n"
                                  << noCards
                                  << QStringList{
                                         "bowlers.csv line 2: Last name field cannot be blank!",
                                         "bowlers.csv line 3: Last name field cannot be blank!",
                                         "bowlers.csv line 4: Last name field cannot be blank!"};
    QTest::newRow("names that differ only by letter case")
        << head + "1,SMITH,JOHN\r\n2,smith,john\r\n3,SMITH,JOHN\r\n4,Smith,JOHN\r\n5,ÉLODIE,ANN\r\n"
                  "6,élodie,ANN\r\n"
        << noCards
        << QStringList{"bowlers.csv line 3: the name smith, john differs from SMITH, JOHN on "
                       "line 2 only by letter case.",
                       "bowlers.csv line 5: the name Smith, JOHN differs from SMITH, JOHN on "
                       "line 2 only by letter case.",
                       "bowlers.csv line 7: the name élodie, ANN differs from ÉLODIE, ANN on "
                       "line 6 only by letter case."};
    // Each file's encoding is judged separately; the message is prefixed by the file's name.
    QTest::newRow("mixed encodings")
        << head + "1,\xC3\x98STERG\xC3\x85RD,ANNA\r\n"
        << QByteArray("BP_HIDNUM,BP_HCARD,BP_HNOTE\r\n1,1,caf\xC3\xA9\r\n1,2,M\xFC\r\n")
        << QStringList{"cards.csv: Line 3 is not UTF-8 text.  Save the file as \"CSV UTF-8\" in "
                       "the spreadsheet and import it again."};
    QTest::newRow("NUL in a value")
        << QByteArray("BP_PIDNUM,BP_PLNAME\r\n1,SM\0ITH\r\n", 31) << noCards
        << QStringList{"bowlers.csv: Line 2 holds a NUL character (code 0), which no value can "
                       "hold."};
}

// All three files are written into a temporary folder, and the restore must be refused with
// nothing stored.
void TestCsv::restoreRefusals() {
    QFETCH(QByteArray, bowlersFile);
    QFETCH(QByteArray, cardsFile);
    QFETCH(QStringList, problems);
    QTemporaryDir in;
    writeAllBytes(QDir(in.path()).filePath("bowlers.csv"), bowlersFile);
    writeAllBytes(QDir(in.path()).filePath("cards.csv"), cardsFile);
    writeAllBytes(QDir(in.path()).filePath("balls.csv"), "BP_BIDNUM,BP_BBALL\r\n");
    const CsvOutcome o = RestoreCsv(in.path());
    QVERIFY(!o.ok);
    QCOMPARE(o.problems, problems);
    QCOMPARE(bowlers(), 0);
}

void TestCsv::exportOfWhatTheShopHoldsRestores() {
    // What other programs or older versions left in a shop file: text longer
    // than its column, a name twice (a stored bowler may take another's name
    // on the bowler screen), a bowler without a first name or any date.
    const QString address = QString("12345 Long Boulevard North, #7").append('B');
    QCOMPARE(address.size(), 31);
    QVERIFY(ShopFolder::exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PADDR1, "
                             "BP_PDOB, BP_PDATE) VALUES (1, 'SMITH', 'JOHN', ?, NULL, NULL)",
                             {address}));
    QVERIFY(ShopFolder::addBowler(2, "SMITH", "JOHN"));
    QVERIFY(ShopFolder::exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (3, 'ACME')"));
    QVERIFY(ShopFolder::exec("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL, BP_BNAME) VALUES "
                             "(2, 1, 'A BALL NAME THAT RUNS PAST THIRTY')"));
    const QList<QList<QStringList>> before = wholeShop();
    QTemporaryDir out;
    QVERIFY(ExportCsv(out.path()).ok);
    m_shop.reset();
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    const CsvOutcome o = RestoreCsv(out.path());
    QVERIFY2(o.ok, qPrintable(o.problems.join('\n')));
    // Over-long text is kept but noted with file, line, caption and length. The address message is
    // left(30) plus the final "B", which is the whole address.
    QCOMPARE(o.notes, (QStringList{"bowlers.csv line 2: Address: " + address.left(30) +
                                       "B has 31 characters; the field takes at most 30.  "
                                       "Restored as it is.",
                                   "balls.csv line 2: Ball Name: A BALL NAME THAT RUNS PAST "
                                   "THIRTY has 33 characters; the field takes at most 30.  "
                                   "Restored as it is."}));
    // Duplicates, the bowler with no first name, the NULL dates and the over-long text all come
    // back unchanged.
    QCOMPARE(wholeShop(), before);
}

// Columns that the files lack come back NULL, not the column's default. The date entered given in
// month/day/year form is stored as year-month-day.
void TestCsv::restoreLeavesMissingColumnsEmpty() {
    QTemporaryDir in;
    writeAllBytes(QDir(in.path()).filePath("bowlers.csv"),
                  "BP_PIDNUM,BP_PLNAME,BP_PFNAME,BP_PDATE\r\n1,DOE,JANE,3/4/1990\r\n");
    writeAllBytes(QDir(in.path()).filePath("cards.csv"), "BP_HIDNUM,BP_HCARD\r\n1,1\r\n");
    writeAllBytes(QDir(in.path()).filePath("balls.csv"), "BP_BIDNUM,BP_BBALL\r\n1,1\r\n");
    const CsvOutcome o = RestoreCsv(in.path());
    QVERIFY2(o.ok, qPrintable(o.problems.join('\n')));
    // No date of birth is made up from the column's default, nor any other value.
    QCOMPARE(storedOf("DOE", "BP_PDOB"), QString("<null>"));
    QCOMPARE(storedOf("DOE", "BP_PDATE"), QString("1990-03-04"));
    QCOMPARE(storedOf("DOE", "BP_PADDR1"), QString("<null>"));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND WHERE BP_HDATE IS NULL"), 1);
    QCOMPARE(ShopFolder::count(
                 "SELECT COUNT(*) FROM BPBALL WHERE BP_BDATE IS NULL AND BP_BCARDNO IS NULL"),
             1);
}

void TestCsv::restoreOnAServerRefusesTextItsColumnsCannotHold() {
    // Skipped unless a test server connection is configured.
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set");
    TestServerDatabase server;
    QVERIFY(server.ready());
    // The local connections are unloaded before the server connection is set.
    QVERIFY(SetDataConnections(DataMode::Unload, QString()));
    SetServerConnection(server.connection());
    // Runs on every exit from the test, including an early return from a failed QVERIFY, so later
    // tests get the local mode back.
    struct Back {
        ~Back() {
            SetDataConnections(DataMode::Unload, QString());
            SetServerConnection(QString());
        }
    } back;
    AppState.databasePath = ShopDatabasePath("BPDATA.MDB");
    QVERIFY(OpenOrCreateDatabase(AppState.databasePath));
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));

    // The server's column holds 30 characters at most: refused before
    // anything is written, with the file, the line and the field.
    QTemporaryDir in;
    writeAllBytes(QDir(in.path()).filePath("bowlers.csv"),
                  "BP_PIDNUM,BP_PLNAME,BP_PADDR1\r\n1,DOE,\"12345 Long Boulevard North, #7B\"\r\n"
                  "2,ROE,\r\n");
    writeAllBytes(QDir(in.path()).filePath("cards.csv"), "BP_HIDNUM,BP_HCARD\r\n");
    writeAllBytes(QDir(in.path()).filePath("balls.csv"), "BP_BIDNUM,BP_BBALL\r\n");
    // Text longer than the server's column is refused here, whereas a local restore keeps it with
    // a note. Nothing is written, not even the valid second row.
    const CsvOutcome o = RestoreCsv(in.path());
    QVERIFY(!o.ok);
    QCOMPARE(o.problems, QStringList{"bowlers.csv line 2: Address: 12345 Long Boulevard North, "
                                     "#7B has 31 characters; the field takes at most 30.  The "
                                     "server's column cannot hold more."});
    QCOMPARE(bowlers(), 0);

    // What the server's columns hold restores, and a column the files lack
    // gets no value there either.
    writeAllBytes(QDir(in.path()).filePath("bowlers.csv"),
                  "BP_PIDNUM,BP_PLNAME,BP_PADDR1\r\n1,DOE,\"12345 Long Boulevard North, #7\"\r\n");
    const CsvOutcome good = RestoreCsv(in.path());
    QVERIFY2(good.ok, qPrintable(good.problems.join('\n')));
    QCOMPARE(storedOf("DOE", "BP_PADDR1"), QString("12345 Long Boulevard North, #7"));
    QCOMPARE(storedOf("DOE", "BP_PDOB"), QString("<null>"));
}

// ScriptedPrompter records each message shown and answers from its queue. The folder picker
// returns a path with a trailing slash, which appears in the report in native separators.
void TestCsv::menuCommands() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    QTemporaryDir out;
    setFolderPicker([&out](QWidget*, const QString&) { return out.path() + "/"; });
    ExportCsvCommand(nullptr);
    QCOMPARE(prompter.texts().value(0),
             QString("1 rows exported to bowlers.csv, cards.csv and balls.csv in %1/")
                 .arg(QDir::toNativeSeparators(out.path())));
    // Files already there are replaced only when the user says so.
    prompter.answers.enqueue(PromptAnswer::No);
    ExportCsvCommand(nullptr);
    QCOMPARE(prompter.texts().value(1),
             QString("The folder already holds bowlers.csv, cards.csv, balls.csv.  Replace them?"));
    QCOMPARE(prompter.shown.size(), 2);

    // The preview shows the mapping; Cancel stores nothing, OK every row.
    writeAllBytes("in.csv", "Last Name;First Name;Shoe Size\r\nDOE;JANE;9\r\nROE;RICK;10\r\n");
    setCsvFilePicker([](QWidget*) { return QString("in.csv"); });
    bool previewed = false;
    whenModal("frmCSVIMPORT", [&previewed](QWidget* w) {
        previewed = true;
        QCOMPARE(w->windowTitle(), QString("Import Bowlers from CSV"));
        QCOMPARE(w->findChild<QLabel*>("lblSEPARATOR")->text(), QString("Separator: Semicolon"));
        QCOMPARE(w->findChild<QLabel*>("lblIGNORED")->text(),
                 QString("Ignored columns: Shoe Size"));
        auto* grid = w->findChild<QTableWidget*>("grdPREVIEW");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("Last Name\nLast Name"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("Shoe Size\n(ignored)"));
        QCOMPARE(grid->item(1, 0)->text(), QString("ROE"));
        QCOMPARE(grid->verticalHeaderItem(1)->text(), QString("3"));
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCANCEL"), Qt::LeftButton);
    });
    ImportBowlersCommand(nullptr);
    QVERIFY(previewed);
    QCOMPARE(bowlers(), 1);
    // Cancelling the preview stores nothing and shows no message.
    QCOMPARE(prompter.shown.size(), 2);

    whenModal("frmCSVIMPORT", [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    ImportBowlersCommand(nullptr);
    QCOMPARE(prompter.texts().value(2), QString("2 bowlers imported."));
    QCOMPARE(bowlers(), 3);

    // The same rows again are refused, with their lines.
    whenModal("frmCSVIMPORT", [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    // Both rows now clash with the stored names, so nothing is imported and each line is listed
    // under the Error title.
    ImportBowlersCommand(nullptr);
    QCOMPARE(prompter.titles().value(3), QString("Error"));
    QCOMPARE(prompter.texts().value(3),
             QString("Nothing was imported.  These rows cannot be stored:\n"
                     "Line 2: Bowler's Name exist already, cannot save as a new bowler!\n"
                     "Line 3: Bowler's Name exist already, cannot save as a new bowler!"));

    // A long import shows its progress bar, whose Cancel stores nothing.
    QByteArray many = "Last Name,First Name\n";
    for (int i = 0; i < 4000; ++i)
        many += "MANY" + QByteArray::number(i) + ",X\n";
    writeAllBytes("in.csv", many);
    whenModal("frmCSVIMPORT", [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    bool sawBar = false;
    QTimer watch;
    // Clicks the progress dialog's first push button as soon as it is visible, cancelling the
    // import while it runs.
    QObject::connect(&watch, &QTimer::timeout, [&sawBar] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "dlgCSVPROGRESS" && w->isVisible()) {
                sawBar = true;
                QTest::mouseClick(w->findChild<QPushButton*>(), Qt::LeftButton);
            }
    });
    // A zero interval fires whenever the event loop gets control during the import.
    watch.start(0);
    ImportBowlersCommand(nullptr);
    watch.stop();
    QVERIFY(sawBar);
    QCOMPARE(prompter.texts().value(4), QString("Import cancelled.  Nothing was stored."));
    QCOMPARE(bowlers(), 3);
}

// Runs the program named by the environment variable as a child process with import, export and
// restore switches, and checks exit codes and standard error.
void TestCsv::commandLine() {
    const QString binary = qEnvironmentVariable("ORBPRO_BINARY");
    QVERIFY(QFileInfo::exists(binary));
    QTemporaryDir shop;
    QTemporaryDir empty;
    QTemporaryDir out;
    // Waits up to a minute. A crash returns -1, so it cannot be mistaken for exit code 0 or 1.
    auto run = [&binary](const QStringList& args, QString* err = nullptr) {
        QProcess p;
        p.setProgram(binary);
        p.setArguments(args);
        p.start();
        p.waitForFinished(60000);
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    writeAllBytes("good.csv", "Last Name,First Name,Note\nDOE,JANE,\"a,\nb\"\n");
    writeAllBytes("bad.csv", "Last Name,First Name,DOB\nROE,RICK,99/99/1999\n,X,\n");
    const QString good = QDir::current().filePath("good.csv");
    const QString bad = QDir::current().filePath("bad.csv");
    QString err;
    QCOMPARE(run({"--import-bowlers", good, "--shop", shop.path()}), 0);
    QCOMPARE(run({"--import-bowlers", bad, "--shop", shop.path()}, &err), 1);
    QVERIFY2(err.contains("Line 2: DOB: 99/99/1999 is not a date (dates are read as YYYY-MM-DD "
                          "or MM/DD/YYYY).\n"),
             qPrintable(err));
    QVERIFY(err.contains("Line 3: Last name field cannot be blank!\n"));
    QCOMPARE(run({"--export-csv", out.path(), "--shop", shop.path()}), 0);
    // The note holding a comma and a line break is written quoted, as it was imported.
    QVERIFY(readAllBytes(QDir(out.path()).filePath("bowlers.csv")).contains("\"a,\nb\""));
    // The shop already holds the imported bowler, so the restore is refused.
    QCOMPARE(run({"--import-csv", out.path(), "--shop", shop.path()}, &err), 1);
    QVERIFY(err.contains("already holds bowlers"));
    QCOMPARE(run({"--import-csv", out.path(), "--shop", empty.path()}), 0);
    // Exporting into a folder that does not exist exits with 1.
    QCOMPARE(run({"--export-csv", QDir(out.path()).filePath("none"), "--shop", empty.path()}), 1);
}

void TestCsv::commandLineSaysWhatItRead() {
    const QString binary = qEnvironmentVariable("ORBPRO_BINARY");
    QVERIFY(QFileInfo::exists(binary));
    QTemporaryDir shop;
    QTemporaryDir empty;
    QTemporaryDir out;
    // err must not be null here: standard error is always read.
    auto run = [&binary](const QStringList& args, QString* err) {
        QProcess p;
        p.setProgram(binary);
        p.setArguments(args);
        p.start();
        p.waitForFinished(60000);
        *err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    writeAllBytes("mixed.csv",
                  "Last Name,First Name\n\xC3\x98STERG\xC3\x85RD,ANNA\nM\xFCLLER,HANS\n");
    writeAllBytes("latin.csv", "Last Name,First Name\nM\xDCLLER,J\xC9R\xD4ME\n");
    const QString mixed = QDir::current().filePath("mixed.csv");
    const QString latin = QDir::current().filePath("latin.csv");
    QString err;
    QCOMPARE(run({"--import-bowlers", mixed, "--shop", shop.path()}, &err), 1);
    QVERIFY2(
        err.contains("orbpro: Line 3 is not UTF-8 text.  Save the file as \"CSV UTF-8\" in the "
                     "spreadsheet and import it again.\n"),
        qPrintable(err));
    QCOMPARE(run({"--import-bowlers", latin, "--shop", shop.path()}, &err), 0);
    // The Windows-1252 file imports and says how it was read, naming the path as given.
    QVERIFY2(err.contains("orbpro: note: " + latin + " was read as Windows-1252.\n"),
             qPrintable(err));
    QCOMPARE(run({"--export-csv", out.path(), "--shop", shop.path()}, &err), 0);
    // Restoring what was just exported reports each of the three files as read as UTF-8.
    QCOMPARE(run({"--import-csv", out.path(), "--shop", empty.path()}, &err), 0);
    for (const char* name : {"bowlers.csv", "cards.csv", "balls.csv"})
        QVERIFY2(err.contains(QString("orbpro: note: %1 was read as UTF-8.\n").arg(name)),
                 qPrintable(err));
}

// Generates main() with an application object, which the dialog and progress-bar checks need.
QTEST_MAIN(TestCsv)
#include "tst_csv.moc"
