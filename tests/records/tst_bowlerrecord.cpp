/*
 * Checks the bowler record against a fresh shop folder. The tests cover how screen dates are read
 * and shown, the result codes of a save, what is stored and loaded back, values left out for not
 * fitting, failed writes, and defaults on load. They also cover stepping through bowlers in name
 * order, the changed-elsewhere guard, and deleting a bowler with its checks and prompts. init
 * gives each test a fixed clock, a scripted prompter that records prompts, and a new shop folder,
 * and cleanup releases them. Tests set rows through ShopFolder, plain SQL or a second program
 * connection, call the record functions, and read stored columns back through stored.
 */
#include "core/AppState.h"
#include "data/DataConnections.h"
#include "data/RecordServices.h"
#include "lookup/BowlerCommands.h"
#include "records/BowlerOrder.h"
#include "records/BowlerRecord.h"
#include "support/StoredValue.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {
// One column of one stored bowler, as text ("<null>" for a missing value).
QString stored(int id, const char* column) {
    return storedValue("BPBOWLER", {{"BP_PIDNUM", id}}, QString::fromLatin1(column))
        .replace(QStringLiteral("<none>"), QStringLiteral("<no row>"));
}

// A bowler as typed on the screen, with the given names, a date entered and fixed ball values;
// every other field keeps the Bowler default.
Bowler typed(const QString& last, const QString& first) {
    Bowler b;
    b.lastName = last;
    b.firstName = first;
    b.dateEntered = QStringLiteral("6/15/2024");
    b.roll = QStringLiteral("Spinner");
    b.style = QStringLiteral("Straight");
    b.speed = QStringLiteral("Slow");
    b.gripType = QStringLiteral("Convent.");
    b.weight = QStringLiteral("16");
    return b;
}

// Follows a step function from the given id, collecting ids until a step is not Found or returns
// the id it was given, which is how the ends answer; the 1000-step bound ends a walk that never
// reaches an end.
QList<int> walk(NameOrderStep (*step)(int32_t), int from) {
    QList<int> seen{from};
    for (int guard = 0; guard < 1000; ++guard) {
        const NameOrderStep s = step(seen.constLast());
        if (s.status != NameOrderStep::Status::Found || s.id == seen.constLast())
            break;
        seen << s.id;
    }
    return seen;
}
} // namespace

// Qt runs the slots in declaration order, each between init and cleanup, so each starts with its
// own empty folder.
class TestBowlerRecord : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readScreenDate_data();
    void readScreenDate();
    void resultCodes_data();
    void resultCodes();
    void newBowlerStoredAndLoadedBack();
    void valuesThatDoNotFitAreLeftOutAndNamed_data();
    void valuesThatDoNotFitAreLeftOutAndNamed();
    void failedWriteIsNoSuccess_data();
    void failedWriteIsNoSuccess();
    void loadClearsWhatIsNotStored();
    void nameOrderMatchesTheSortedTable();
    void stepsAtTheEndsAndWithoutBowlers();
    void changeAtAnotherStationStopsTheSave_data();
    void changeAtAnotherStationStopsTheSave();
    void deleteBowler_data();
    void deleteBowler();

private:
    // Owned per test: created in init and released in cleanup.
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<FixedClock> m_clock;
};

void TestBowlerRecord::init() {
    resetAppState();
    // The clock is fixed, so anything the code under test reads from it is the same on every run.
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
}

void TestBowlerRecord::cleanup() {
    // Released in the reverse of the order init creates them, the shop folder first.
    m_shop.reset();
    m_prompter.reset();
    m_clock.reset();
}

// Month comes first, with slashes or dashes but not both. Mask blanks inside a part are ignored,
// and the stored year-month-day form is read too. A year needs four digits, and the date must
// exist, so 29 February passes only in a leap year.
void TestBowlerRecord::readScreenDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid = no date
    QTest::newRow("month first") << "3/7/2001" << QDate(2001, 3, 7);
    QTest::newRow("two digits each") << "03/07/2001" << QDate(2001, 3, 7);
    QTest::newRow("blanks of a date mask") << "12/3 /2001" << QDate(2001, 12, 3);
    QTest::newRow("dashes") << "3-7-2001" << QDate(2001, 3, 7);
    QTest::newRow("stored form") << "2001-03-07" << QDate(2001, 3, 7);
    QTest::newRow("29 February of a leap year") << "2/29/2000" << QDate(2000, 2, 29);
    QTest::newRow("29 February otherwise") << "2/29/2001" << QDate();
    QTest::newRow("month 13") << "13/1/2001" << QDate();
    QTest::newRow("two-digit year") << "03/07/19" << QDate();
    QTest::newRow("year not typed") << "03/07/    " << QDate();
    QTest::newRow("mixed separators") << "3/7-2001" << QDate();
    QTest::newRow("empty mask") << "  /  /    " << QDate();
    QTest::newRow("words") << "yesterday" << QDate();
}

void TestBowlerRecord::readScreenDate() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDate> read = ReadScreenDate(text);
    QCOMPARE(read.has_value(), date.isValid());
    if (read)
        QCOMPARE(*read, date);
    // The screen form pads month and day to two digits; the short form does not.
    QCOMPARE(ScreenDateText(QDate(2001, 3, 7)), QStringLiteral("03/07/2001"));
    QCOMPARE(ShortDateText(QDate(2001, 3, 7)), QStringLiteral("3/7/2001"));
}

// Columns are the typed names, the id (0 for a new bowler), the expected code and the row count
// afterwards; three bowlers exist, so a new one gets id 4. Blank last name is told before blank
// first name, and a name clash is found regardless of case, ü against Ü and a quote included. A
// stored bowler may take another's exact name; a stored id without a row gives NOID.
void TestBowlerRecord::resultCodes_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("id"); // 0 = a new bowler
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("bowlers"); // rows afterwards
    QTest::newRow("both blank: last name first") << ""
                                                 << "" << 0 << "BLANKLAST" << 3;
    QTest::newRow("last name of spaces") << "   "
                                         << "JANE" << 0 << "BLANKLAST" << 3;
    QTest::newRow("first name of spaces") << "DOE"
                                          << "  " << 0 << "BLANKFIRST" << 3;
    QTest::newRow("stored name in other case") << "smith"
                                               << "John" << 0 << "NAMEEXIST" << 3;
    QTest::newRow("name with a quote") << "o'brien"
                                       << "pat" << 0 << "NAMEEXIST" << 3;
    QTest::newRow("accented name in other case")
        << QStringLiteral("m\u00fcller") << "hans" << 0 << "NAMEEXIST" << 3;
    QTest::newRow("new name") << "DOE"
                              << "JANE" << 0 << "BOWLERSAVED" << 4;
    QTest::newRow("stored bowler takes another's name") << "SMITH"
                                                        << "JOHN" << 2 << "BOWLERUPDATED" << 3;
    QTest::newRow("stored bowler whose row is gone") << "DOE"
                                                     << "JANE" << 9 << "NOID" << 3;
}

void TestBowlerRecord::resultCodes() {
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(int, bowlers);
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    // Stored by this program: upper-cased by the same rule a search uses.
    QVERIFY(ShopFolder::addBowler(2, QStringLiteral("M\u00dcLLER"), "HANS"));
    QVERIFY(ShopFolder::addBowler(3, "O'BRIEN", "PAT"));

    Bowler b = typed(last, first);
    b.id = id;
    // The second argument says whether this is a new bowler.
    const BowlerSaveResult r = SaveBowler(b, id == 0);
    QCOMPARE(r.code, code);
    // None of these outcomes is a failed write, so the error text stays empty.
    QCOMPARE(r.error, QString());
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBOWLER"), bowlers);
    if (code == QLatin1String("BOWLERSAVED"))
        QCOMPARE(r.id, 4);
    if (code == QLatin1String("BOWLERUPDATED"))
        QCOMPARE(stored(2, "BP_PLNAME") + QLatin1Char(',') + stored(2, "BP_PFNAME"),
                 QStringLiteral("SMITH,JOHN"));
}

void TestBowlerRecord::newBowlerStoredAndLoadedBack() {
    Bowler b = typed(QStringLiteral("m\u00fcller"), QStringLiteral("hans"));
    // Typed in the short form; stored as year-month-day and loaded back in the padded screen form.
    b.dateEntered = QStringLiteral("3/7/2001");
    b.zip = QStringLiteral("12345-6789");
    b.homePhone = QStringLiteral("(555) 123-4567");
    b.email = QStringLiteral("Hans@Example.com");
    b.note = QStringLiteral("Likes a Tacky Cover");
    b.average = QStringLiteral("187");
    b.hand = QStringLiteral("L");
    const BowlerSaveResult r = SaveBowler(b, true);
    QCOMPARE(r.code, QStringLiteral("BOWLERSAVED"));
    QCOMPARE(r.id, 1); // the first bowler of an empty table
    QCOMPARE(r.notStored, QStringList());
    // Names are stored upper-cased, ü included, while the e-mail keeps its case.
    QCOMPARE(stored(1, "BP_PLNAME"), QStringLiteral("M\u00dcLLER"));
    QCOMPARE(stored(1, "BP_PFNAME"), QStringLiteral("HANS"));
    QCOMPARE(stored(1, "BP_PDATE"), QStringLiteral("2001-03-07"));
    // No date of birth typed: none stored, not the column's default.
    QCOMPARE(stored(1, "BP_PDOB"), QStringLiteral("<null>"));
    // A mailing list left unticked is stored as "N".
    QCOMPARE(stored(1, "BP_PMAILLIST"), QStringLiteral("N"));
    QCOMPARE(stored(1, "BP_CHAND"), QStringLiteral("L"));
    QCOMPARE(stored(1, "BP_CWEIGHT"), QStringLiteral("16"));
    QCOMPARE(stored(1, "BP_PEMAILNO"), QStringLiteral("Hans@Example.com"));

    Bowler back;
    QCOMPARE(LoadBowler(1, &back), BowlerLoad::Found);
    QCOMPARE(back.id, 1);
    QCOMPARE(back.lastName, QStringLiteral("M\u00dcLLER"));
    QCOMPARE(back.dateEntered, QStringLiteral("03/07/2001"));
    QCOMPARE(back.dateOfBirth, QString());
    QCOMPARE(back.zip, b.zip);
    QCOMPARE(back.homePhone, b.homePhone);
    QCOMPARE(back.note, b.note);
    QCOMPARE(back.average, b.average);
    QCOMPARE(back.hand, QStringLiteral("L"));
    QCOMPARE(back.mailingList, false);
    QCOMPARE(back.weight, QStringLiteral("16"));
    QCOMPARE(LoadBowler(2, &back), BowlerLoad::NotFound);
}

// For an update, the columns that do not fit keep their stored values; for a new bowler they get
// no value at all.
void TestBowlerRecord::valuesThatDoNotFitAreLeftOutAndNamed_data() {
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("dobAfter");
    QTest::addColumn<QString>("speedAfter");
    QTest::newRow("stored bowler keeps the stored values") << false << "1970-01-02"
                                                           << "Fast";
    QTest::newRow("new bowler gets no value") << true << "<null>"
                                              << "<null>";
}

void TestBowlerRecord::valuesThatDoNotFitAreLeftOutAndNamed() {
    QFETCH(bool, isNew);
    QFETCH(QString, dobAfter);
    QFETCH(QString, speedAfter);
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    QVERIFY(ShopFolder::exec(
        "UPDATE BPBOWLER SET BP_PDOB = '1970-01-02', BP_CSPEED = 'Fast', BP_PCITY = 'OLD'"));
    Bowler b = typed(QStringLiteral("ROE"), QStringLiteral("RICHARD"));
    b.id = isNew ? 0 : 1;
    b.dateOfBirth = QStringLiteral("03/07/19"); // a year half typed
    // Too long for its column, as "160" is for the ball weight, while the "16" of typed() fits.
    b.speed = QStringLiteral("Very Fast Bowler");
    b.weight = QStringLiteral("160");
    b.city = QStringLiteral("NEW");
    const BowlerSaveResult r = SaveBowler(b, isNew);
    QCOMPARE(r.code, isNew ? QStringLiteral("BOWLERSAVED") : QStringLiteral("BOWLERUPDATED"));
    // notStored names the fields by their screen labels in this order, and the save still counts
    // as a success.
    QCOMPARE(r.notStored, (QStringList{"DOB", "Bowler Speed", "Ball Weight"}));
    // The new bowler takes id 2 because bowler 1 already exists.
    const int id = isNew ? 2 : 1;
    QCOMPARE(stored(id, "BP_PDOB"), dobAfter);
    QCOMPARE(stored(id, "BP_CSPEED"), speedAfter);
    // Every other value went in.
    QCOMPARE(stored(id, "BP_PCITY"), QStringLiteral("NEW"));
    QCOMPARE(stored(id, "BP_PLNAME"), QStringLiteral("ROE"));
    QCOMPARE(stored(id, "BP_CROLL"), QStringLiteral("Spinner"));
}

void TestBowlerRecord::failedWriteIsNoSuccess_data() {
    QTest::addColumn<bool>("isNew");
    QTest::newRow("insert") << true;
    QTest::newRow("update") << false;
}

void TestBowlerRecord::failedWriteIsNoSuccess() {
    QFETCH(bool, isNew);
    QVERIFY(ShopFolder::addBowler(5, "DOE", "JANE"));
    // The trigger aborts the insert or the update, whichever the case under test performs.
    QVERIFY(ShopFolder::exec(isNew ? "CREATE TRIGGER refuse BEFORE INSERT ON BPBOWLER "
                                     "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"
                                   : "CREATE TRIGGER refuse BEFORE UPDATE ON BPBOWLER "
                                     "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    Bowler b = typed(QStringLiteral("ROE"), QStringLiteral("RICHARD"));
    b.id = isNew ? 0 : 5;
    const BowlerSaveResult r = SaveBowler(b, isNew);
    // A failed write gives NOTSAVED with id 0 and the database message, and the row count and
    // bowler 5's name stay as they were.
    QCOMPARE(r.code, QStringLiteral("NOTSAVED"));
    QCOMPARE(r.id, 0);
    QVERIFY2(r.error.contains(QLatin1String("the disk is full")), qPrintable(r.error));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBOWLER"), 1);
    QCOMPARE(stored(5, "BP_PLNAME"), QStringLiteral("DOE"));
    // Nothing is left locked or half written: the next save goes through.
    QVERIFY(ShopFolder::exec("DROP TRIGGER refuse"));
    QCOMPARE(SaveBowler(b, isNew).code,
             isNew ? QStringLiteral("BOWLERSAVED") : QStringLiteral("BOWLERUPDATED"));
    // After the retry, an insert has added bowler 6, so the next id is 7; an update added nothing,
    // so it is 6, after bowler 5.
    QCOMPARE(NextId("BPBOWLER", "BP_PIDNUM"), 6 + (isNew ? 1 : 0));
}

void TestBowlerRecord::loadClearsWhatIsNotStored() {
    // Row 7 has nulls and a lower-case y; row 8 has a text that is no date, an impossible date, a
    // lower-case l and no mailing flag.
    QVERIFY(ShopFolder::exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PDATE, BP_PDOB, "
                             "BP_PMAILLIST, BP_CHAND, BP_CAVERG) VALUES "
                             "(7, 'DOE', NULL, NULL, 'y', NULL, NULL), "
                             "(8, 'ROE', 'not a date', '1970-02-29', NULL, 'l', '201')"));
    Bowler b;
    QCOMPARE(LoadBowler(7, &b), BowlerLoad::Found);
    QCOMPARE(b.firstName, QString());
    QCOMPARE(b.dateEntered, QString());
    QCOMPARE(b.dateOfBirth, QString());
    // A lower-case y counts as ticked, a missing hand loads as "R", a missing average as "0", and
    // missing texts as empty.
    QCOMPARE(b.mailingList, true);
    QCOMPARE(b.hand, QStringLiteral("R"));
    QCOMPARE(b.average, QStringLiteral("0"));
    QCOMPARE(b.roll, QString());
    QCOMPARE(LoadBowler(8, &b), BowlerLoad::Found);
    // A stored value that is no date comes as it is, never blanked.
    QCOMPARE(b.dateEntered, QStringLiteral("not a date"));
    QCOMPARE(b.dateOfBirth, QStringLiteral("1970-02-29"));
    QCOMPARE(b.mailingList, false);
    // The hand is upper-cased on load.
    QCOMPARE(b.hand, QStringLiteral("L"));
    QCOMPARE(b.average, QStringLiteral("201"));

    // With the table gone, the load reports Failed and fills the error text.
    QVERIFY(ShopFolder::exec("DROP TABLE BPBOWLER"));
    QString error;
    QCOMPARE(LoadBowler(7, &b, &error), BowlerLoad::Failed);
    QVERIFY(!error.isEmpty());
}

void TestBowlerRecord::nameOrderMatchesTheSortedTable() {
    // Few names in mixed case, so that many bowlers share a last name or both
    // names; some names missing; identifiers not in name or storing order.
    const QStringList lasts = {"SMITH", "smith", "Jones", "JONES", "ADAMS", "O'BRIEN", "ZED"};
    const QStringList firsts = {"ANN", "ann", "BOB", "Carl", "CARL"};
    // The fixed seed makes the rows and the shuffle the same on every run.
    QRandomGenerator r(4711);
    // The 400 inserts go in one write on Data2 and are committed before anything is read.
    QVERIFY(DataConnections::instance().Data2.beginWrite());
    QList<int> ids;
    for (int i = 1; i <= 400; ++i)
        ids << i;
    std::shuffle(ids.begin(), ids.end(), r);
    for (int i = 0; i < ids.size(); ++i) {
        // A pick below 5 leaves the last name null and 5 to 11 the first name, so about 5% and 7%
        // of rows lack one name and no row lacks both.
        const int pick = r.bounded(100);
        const QVariant last = pick < 5 ? QVariant() : QVariant(lasts[r.bounded(lasts.size())]);
        const QVariant first =
            pick >= 5 && pick < 12 ? QVariant() : QVariant(firsts[r.bounded(firsts.size())]);
        QVERIFY(DataConnections::instance().Data2.exec(
            "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) VALUES (?, ?, ?)",
            {ids[i], last, first}));
    }
    // A row without an identifier cannot be shown and is never reached.
    QVERIFY(DataConnections::instance().Data2.exec(
        "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) VALUES (NULL, NULL, NULL)"));
    QVERIFY(DataConnections::instance().Data2.commit());

    QList<int> expected;
    // The expected order comes from SQLite itself on Data3: last name, first name, then id, with
    // its default case-sensitive comparison and nulls first. The walks must match it exactly, ties
    // included.
    QSqlQuery q(DataConnections::instance().Data3.database());
    QVERIFY(q.exec("SELECT BP_PIDNUM FROM BPBOWLER WHERE BP_PIDNUM IS NOT NULL "
                   "ORDER BY BP_PLNAME, BP_PFNAME, BP_PIDNUM"));
    while (q.next())
        expected << q.value(0).toInt();
    q.finish();
    QCOMPARE(expected.size(), 400);

    const NameOrderStep first = FirstBowlerByName();
    QCOMPARE(first.status, NameOrderStep::Status::Found);
    // Walking forward from the first and backward from the last must each visit all 400 ids once,
    // in that order.
    QCOMPARE(walk(&NextBowlerByName, first.id), expected);
    QList<int> backwards = expected;
    std::reverse(backwards.begin(), backwards.end());
    QCOMPARE(walk(&PreviousBowlerByName, expected.constLast()), backwards);
}

void TestBowlerRecord::stepsAtTheEndsAndWithoutBowlers() {
    // An empty table gives NotFound for the first bowler and for any step.
    QCOMPARE(FirstBowlerByName().status, NameOrderStep::Status::NotFound);
    QCOMPARE(NextBowlerByName(1).status, NameOrderStep::Status::NotFound);
    QVERIFY(ShopFolder::addBowler(2, "ZED", "ANN"));
    QVERIFY(ShopFolder::addBowler(1, "ADAMS", "ANN"));
    // At either end a step stays put and returns the same id as Found.
    const NameOrderStep last = NextBowlerByName(2);
    QCOMPARE(last.status, NameOrderStep::Status::Found);
    QCOMPARE(last.id, 2);                    // stays on the last
    QCOMPARE(PreviousBowlerByName(1).id, 1); // stays on the first
    QCOMPARE(NextBowlerByName(1).id, 2);
    QCOMPARE(PreviousBowlerByName(2).id, 1);
    // Stepping from an id that has no row is NotFound, not an error.
    QCOMPARE(NextBowlerByName(3).status, NameOrderStep::Status::NotFound);
    // Dropping the table turns a step into Failed with an error text.
    QVERIFY(ShopFolder::exec("DROP TABLE BPBOWLER"));
    const NameOrderStep failed = NextBowlerByName(1);
    QCOMPARE(failed.status, NameOrderStep::Status::Failed);
    QVERIFY(!failed.error.isEmpty());
}

// Each row gives the SQL a second program runs between load and save, whether to overwrite, the
// expected code, and the city stored afterwards. Any change to the row counts, even an empty note
// where there was none or a column the screen never shows; a deleted row gives NOID.
void TestBowlerRecord::changeAtAnotherStationStopsTheSave_data() {
    QTest::addColumn<QString>("meanwhile"); // what the other station does
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("city"); // stored afterwards
    QTest::newRow("nothing") << "" << false << "BOWLERUPDATED"
                             << "";
    QTest::newRow("city set") << "UPDATE BPBOWLER SET BP_PCITY = 'BOSTON'" << false
                              << "CHANGEDELSEWHERE"
                              << "BOSTON";
    QTest::newRow("note emptied, no value before")
        << "UPDATE BPBOWLER SET BP_PNOTE = ''" << false << "CHANGEDELSEWHERE"
        << "<null>";
    QTest::newRow("a column the screen does not show")
        << "UPDATE BPBOWLER SET BP_PINUSE = 'Y'" << false << "CHANGEDELSEWHERE"
        << "<null>";
    QTest::newRow("city set, overwritten")
        << "UPDATE BPBOWLER SET BP_PCITY = 'BOSTON'" << true << "BOWLERUPDATED"
        << "";
    QTest::newRow("deleted") << "DELETE FROM BPBOWLER" << false << "NOID"
                             << "<no row>";
}

void TestBowlerRecord::changeAtAnotherStationStopsTheSave() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, overwrite);
    QFETCH(QString, code);
    QFETCH(QString, city);
    QVERIFY(ShopFolder::addBowler(5, "SMITH", "JOHN"));
    Bowler b;
    // Load fills b.stored with the row as read, which then becomes asLoaded.
    QCOMPARE(LoadBowler(5, &b), BowlerLoad::Found);
    QVERIFY(!b.stored.isEmpty());
    if (!meanwhile.isEmpty()) {
        OtherProgram other;
        QVERIFY(other.exec(meanwhile));
    }
    // Only the phone changes on screen, so its column shows whether the save wrote.
    b.homePhone = QStringLiteral("(217) 555-1234");
    SaveGuard guard;
    guard.asLoaded = b.stored;
    guard.overwrite = overwrite;
    const BowlerSaveResult r = SaveBowler(b, false, &guard);
    QCOMPARE(r.code, code);
    // changedElsewhere is set only when the save is refused for a change.
    QCOMPARE(guard.changedElsewhere, code == "CHANGEDELSEWHERE");
    // An empty text may be stored as no value at all.
    QCOMPARE(stored(5, "BP_PCITY").replace("<null>", ""), city.replace("<null>", ""));
    // The phone is the new number when written, reads "<no row>" for NOID, and is still without a
    // value when refused.
    const bool written = code == "BOWLERUPDATED";
    QCOMPARE(stored(5, "BP_PTNUM1"),
             written ? QStringLiteral("(217) 555-1234")
                     : (code == "NOID" ? QStringLiteral("<no row>") : QStringLiteral("<null>")));
    if (!written)
        return;
    // The row as written is the row the next save compares with.
    b.state = QStringLiteral("IL");
    SaveGuard next;
    // Comparing against guard.written rather than the first load keeps this follow-up save from
    // being refused for the change just made.
    next.asLoaded = guard.written;
    QCOMPARE(SaveBowler(b, false, &next).code, QStringLiteral("BOWLERUPDATED"));
    QCOMPARE(stored(5, "BP_PSTATE"), QStringLiteral("IL"));
}

void TestBowlerRecord::deleteBowler_data() {
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("balls");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("outcome");
    // Cards are checked before balls, so with both only the cards are told. An unknown id is told
    // under the title "Msg", and a deletion that went through shows no prompt.
    const QString cannot = QStringLiteral("Cannot Delete Bowler");
    QTest::newRow("two cards") << 2 << 0 << 7 << cannot
                               << "Cards exist under this bowler which must be deleted first!"
                               << false << int(BowlerDeletionOutcome::CardsExist);
    QTest::newRow("cards and balls: cards are told")
        << 1 << 1 << 7 << cannot << "Cards exist under this bowler which must be deleted first!"
        << false << int(BowlerDeletionOutcome::CardsExist);
    QTest::newRow("balls only") << 0 << 1 << 7 << cannot
                                << "Balls exist under this bowler which must be deleted first!"
                                << false << int(BowlerDeletionOutcome::BallsExist);
    QTest::newRow("unknown bowler")
        << 0 << 0 << 99 << "Msg"
        << "Bowler Not Found!" << false << int(BowlerDeletionOutcome::NotFound);
    QTest::newRow("nothing depends on it")
        << 0 << 0 << 7 << QString() << QString() << true << int(BowlerDeletionOutcome::Deleted);
}

void TestBowlerRecord::deleteBowler() {
    QFETCH(int, cards);
    QFETCH(int, balls);
    QFETCH(int, id);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, deleted);
    QFETCH(int, outcome);
    QVERIFY(ShopFolder::addBowler(3, QStringLiteral("ADAMS")));
    QVERIFY(ShopFolder::addBowler(7, QStringLiteral("SMITH")));
    // A second row with the same number stays.
    QVERIFY(ShopFolder::addBowler(7, QStringLiteral("SMITH TOO")));
    for (int i = 1; i <= cards; ++i)
        QVERIFY(ShopFolder::addCard(7, i));
    for (int i = 1; i <= balls; ++i)
        QVERIFY(ShopFolder::exec(
            QStringLiteral("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL) VALUES (?, ?)"), {7, i}));

    // DeleteBowler only checks and deletes; TellBowlerDeletion then shows any prompt and returns
    // true only for Deleted.
    const BowlerDeletion result = DeleteBowler(id);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.error, QString());
    // Clears what earlier steps recorded, so only this prompt is checked.
    m_prompter->shown.clear();
    QCOMPARE(TellBowlerDeletion(result), deleted);
    QCOMPARE(m_prompter->titles(), title.isEmpty() ? QStringList() : QStringList{title});
    QCOMPARE(m_prompter->texts(), text.isEmpty() ? QStringList() : QStringList{text});
    // Any prompt shown offers only an Ok button.
    QVERIFY(m_prompter->shown.isEmpty() || m_prompter->shown.first().buttons == PromptButtons::Ok);
    // Deleting removes one of the two rows with id 7, and the one named SMITH TOO is expected to
    // remain; when refused, both stay.
    QCOMPARE(ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PIDNUM = 7")),
             deleted ? 1 : 2);
    if (deleted)
        QCOMPARE(ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PLNAME = "
                                                  "'SMITH TOO'")),
                 1);
    QCOMPARE(ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER")), deleted ? 2 : 3);
    // Cards and balls are never deleted along with the bowler.
    QCOMPARE(ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM BPHAND")), cards);
    QCOMPARE(ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM BPBALL")), balls);
    OtherProgram other; // checks and delete left no lock behind
    // BEGIN IMMEDIATE needs SQLite's write lock at once, which a write transaction still open on
    // the shop connection would block; the rollback releases it again.
    QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
}

QTEST_MAIN(TestBowlerRecord)
#include "tst_bowlerrecord.moc"
