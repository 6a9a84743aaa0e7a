/*
 * Checks the drilled-ball record functions against a fresh shop folder in each test that touches
 * rows. The tests cover the ball columns and their screen controls, the next ball number, how Save
 * and Save as New write, and how stored texts map to check boxes and the pin-location option. They
 * also cover values refused for width or validity, reporting of failed writes, and reading,
 * deleting and listing balls. Each test builds rows through ShopFolder helpers or plain SQL, calls
 * a record function, then reads single stored columns back through ballValue. The save-guard test
 * shows the order a caller keeps: load, copy stored into asLoaded, write, then carry written into
 * the next guard.
 */
#include "core/AppState.h"
#include "data/Schema.h"
#include "records/BallRecord.h"
#include "support/StoredValue.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {
QString ballValue(int bowler, int ball, const QString& column) {
    return storedValue("BPBALL", {{"BP_BIDNUM", bowler}, {"BP_BBALL", ball}}, column);
}

// A ball of bowler 1 as the screen would hand it over: every flag "N", pin
// location "IN", right hand, card 1, a date, the given values.
DrilledBall ball(int number, const QHash<QString, QString>& values = {}) {
    // Built without touching the database, so it can also feed the pure checks such as
    // BallColumnsThatDoNotFit.
    DrilledBall b;
    b.bowlerId = 1;
    b.number = number;
    // Flag columns start as "N" and every other screen column as an empty text, so each column the
    // screen has is present before the fixed values below and the caller's values overwrite some
    // of them.
    for (const BallColumn& col : BallColumns())
        b.values.insert(col.column,
                        col.kind == BallValueKind::Flag ? QStringLiteral("N") : QString());
    b.values.insert(QStringLiteral("BP_BPINLOC"), QStringLiteral("IN"));
    b.values.insert(QStringLiteral("BP_BHAND"), QStringLiteral("R"));
    b.values.insert(QStringLiteral("BP_BCARDNO"), QStringLiteral("1"));
    b.values.insert(QStringLiteral("BP_BDATE"), QStringLiteral("8/5/2003"));
    // QHash::insert replaces an existing key, so a caller's value for any column, the four fixed
    // ones included, wins over the defaults.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        b.values.insert(it.key(), it.value());
    return b;
}
} // namespace

// One slot per behaviour, with _data slots feeding the table-driven ones; Qt runs the slots in
// declaration order, each after init.
class TestBallRecord : public QObject {
    Q_OBJECT
private slots:
    void init();
    void changeAtAnotherStationStopsTheSave();
    void columnsFollowTheTable();
    void numbering_data();
    void numbering();
    void saveKeepsOrAddsTheNumber();
    void valuesRoundTrip();
    void storedTextsAsTheScreenReadsThem_data();
    void storedTextsAsTheScreenReadsThem();
    void valuesThatDoNotFitAreNotWritten_data();
    void valuesThatDoNotFitAreNotWritten();
    void failedWritesAreReported();
    void deleteAndMissingRows();
    void ballListCaptions();
    void titleLine();
};

// Runs before every test slot, so state left by one test does not reach the next.
void TestBallRecord::init() {
    resetAppState();
}

void TestBallRecord::columnsFollowTheTable() {
    // Every BPBALL column but the two keys and the maker (which the screen
    // never shows), each once, with its control.
    const TableDescriptor* table = tableDescriptor("BPBALL");
    QVERIFY(table);
    QStringList expected;
    for (const ColumnDescriptor& c : table->columns)
        if (c.name != "BP_BIDNUM" && c.name != "BP_BBALL" && c.name != "BP_BMANUF")
            expected << c.name;
    QStringList columns;
    for (const BallColumn& c : BallColumns()) {
        columns << c.column;
        // A control name is a kind prefix plus the column name: check box for a flag, option for
        // pin location, label for hand and card number, text box for the rest; a Flag column X
        // must have the control chkX.
        const QString prefix =
            c.kind == BallValueKind::Flag                                          ? "chk"
            : c.kind == BallValueKind::PinLocation                                 ? "opt"
            : c.kind == BallValueKind::Hand || c.kind == BallValueKind::CardNumber ? "lbl"
                                                                                   : "txt";
        QCOMPARE(c.control, prefix + c.column);
    }
    // Together with the set comparison, the fixed count of 33 catches a column listed twice.
    QCOMPARE(columns.size(), 33);
    QCOMPARE(QSet<QString>(columns.begin(), columns.end()),
             QSet<QString>(expected.begin(), expected.end()));
    // Loading copies the card number before the hand, and the plugs last.
    QVERIFY(columns.indexOf("BP_BCARDNO") < columns.indexOf("BP_BHAND"));
    QCOMPARE(columns.first(), QString("BP_BNAME"));
    QCOMPARE(columns.last(), QString("BP_BPLDB"));
    // Lookup goes by control name; a control the ball screen does not have yields a null result.
    QCOMPARE(BallColumnFor("txtBP_BSERNUM")->column, QString("BP_BSERNUM"));
    QVERIFY(!BallColumnFor("txtBP_HSPANL"));
}

// Each row gives the ball numbers stored for bowler 1, one to delete (0 for none), and the number
// the next ball must get. With 1, 2, 3 stored, deleting 3 leaves 2 as the highest, so 3 is handed
// out again; deleting 2 leaves 3 as the highest, so the next is 4.
void TestBallRecord::numbering_data() {
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("next");
    QTest::newRow("first ball") << QList<int>{} << 0 << 1;
    QTest::newRow("after 1 to 3") << QList<int>{1, 2, 3} << 0 << 4;
    QTest::newRow("the highest deleted is given again") << QList<int>{1, 2, 3} << 3 << 3;
    QTest::newRow("a lower deleted one is not") << QList<int>{1, 2, 3} << 2 << 4;
}

void TestBallRecord::numbering() {
    QFETCH(QList<int>, stored);
    QFETCH(int, deleted);
    QFETCH(int, next);
    ShopFolder shop;
    QVERIFY(shop.ready());
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::addBowler(2, "JONES"));
    QVERIFY(ShopFolder::addBall(2, 9)); // another bowler's balls do not count
    for (int n : stored)
        QVERIFY(ShopFolder::addBall(1, n));
    if (deleted)
        QCOMPARE(DeleteDrilledBall(1, deleted), BallDeletion::Deleted);
    QCOMPARE(NextBallNumber(1), next);
    // A new ball gets exactly that number, and the list shows it last.
    QCOMPARE(WriteDrilledBall(ball(0, {{"BP_BNAME", "HAMMER"}}), BallSaveMode::Save), next);
    QList<BallListEntry> balls;
    QVERIFY(BallList(1, balls));
    QCOMPARE(balls.last().number, next);
    // Bowler 2's ball 9 is still stored after bowler 1's deletes and saves.
    QCOMPARE(ballValue(2, 9, "BP_BBALL"), QString("9"));
}

void TestBallRecord::saveKeepsOrAddsTheNumber() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QCOMPARE(WriteDrilledBall(ball(0, {{"BP_BNAME", "ONE"}}), BallSaveMode::Save), 1);
    QCOMPARE(WriteDrilledBall(ball(0, {{"BP_BNAME", "TWO"}}), BallSaveMode::SaveNew), 2);
    // Sets a column the ball screen never shows, so the next Save can prove it leaves such a
    // column alone.
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BMANUF = 'MAKER' WHERE BP_BBALL = 2"));

    // Save rewrites the stored ball, leaving the column the screen does not
    // show; Save as New adds a copy and leaves the original.
    QCOMPARE(WriteDrilledBall(ball(2, {{"BP_BNAME", "TWO B"}}), BallSaveMode::Save), 2);
    QCOMPARE(ballValue(1, 2, "BP_BMANUF"), QString("MAKER"));
    QCOMPARE(WriteDrilledBall(ball(2, {{"BP_BNAME", "THREE"}}), BallSaveMode::SaveNew), 3);
    QCOMPARE(ballValue(1, 2, "BP_BNAME"), QString("TWO B"));
    QCOMPARE(ballValue(1, 3, "BP_BNAME"), QString("THREE"));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 3);

    // A ball another station deleted meanwhile is added again, under a new number.
    QVERIFY(ShopFolder::exec("DELETE FROM BPBALL WHERE BP_BBALL = 3"));
    // With 1 and 2 stored, the next number is 3, so the re-added ball happens to keep its old
    // number.
    QCOMPARE(WriteDrilledBall(ball(3, {{"BP_BNAME", "BACK"}}), BallSaveMode::Save), 3);
    QVERIFY(ShopFolder::exec("DELETE FROM BPBALL WHERE BP_BBALL = 1"));
    // With 2 and 3 stored, the deleted ball 1 comes back as 4, and the row count stays 3.
    QCOMPARE(WriteDrilledBall(ball(1, {{"BP_BNAME", "ONE AGAIN"}}), BallSaveMode::Save), 4);
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 3);
}

void TestBallRecord::valuesRoundTrip() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    const QHash<QString, QString> values = {
        {"BP_BNAME", "HAMMER"},   {"BP_BWEIGHT", "15"},  {"BP_BTOPW", "3-1/2"},
        {"BP_BPINLOC", "OUT"},    {"BP_BCOLOR", "RED"},  {"BP_BSURF", "POLISHED"},
        {"BP_BTOP", "1"},         {"BP_BBOTTOM", "2"},   {"BP_BSIDE", "1/2"},
        {"BP_BNEG", "1/4"},       {"BP_BFINGER", "3/4"}, {"BP_BTHUMB", "1/8"},
        {"BP_BCG", "3"},          {"BP_BPIN", "4"},      {"BP_BHOLE", "5"},
        {"BP_BDRILL", "STACKED"}, {"BP_BPRO", "RB"},     {"BP_BDATE", "12/31/2024"},
        {"BP_BPIND", "2-1/2"},    {"BP_BPINL", "YES"},   {"BP_BSERNUM", "SN123456789"},
        {"BP_BCARDNO", "2"},      {"BP_BHAND", "L"},     {"BP_BNOTES", "Check after a week"},
        {"BP_BUSED", "Y"},        {"BP_BPLTH", "Y"},     {"BP_BPLDB", "Y"},
    };
    // The date typed as 12/31/2024 is stored as year-month-day but read back in the typed form;
    // every other value comes back unchanged.
    QCOMPARE(WriteDrilledBall(ball(0, values), BallSaveMode::Save), 1);
    QCOMPARE(ballValue(1, 1, "BP_BDATE"), QString("2024-12-31"));
    QCOMPARE(ballValue(1, 1, "BP_BCARDNO"), QString("2"));
    // BP_BPLMF was not among the values, so it keeps the "N" the ball helper gives every flag.
    QCOMPARE(ballValue(1, 1, "BP_BPLMF"), QString("N"));
    DrilledBall read;
    QCOMPARE(ReadDrilledBall(1, 1, read), RecordLookup::Found);
    QCOMPARE(read.number, 1);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        QCOMPARE(read.value(it.key()), it.value());
    QCOMPARE(read.value("BP_BPLMF"), QString("N"));
}

// Flags are read case-sensitively, so only "Y" sets one; pin location is "IN" in any case, and any
// other text, the empty one included, counts as out.
void TestBallRecord::storedTextsAsTheScreenReadsThem_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("flagSet");
    QTest::addColumn<bool>("pinIn");
    QTest::newRow("upper case") << "Y" << true << false;
    QTest::newRow("lower-case flag") << "y" << false << false;
    QTest::newRow("IN") << "IN" << false << true;
    QTest::newRow("in, any case") << "In" << false << true;
    QTest::newRow("OUT") << "OUT" << false << false;
    QTest::newRow("anything else is out") << "INSIDE" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestBallRecord::storedTextsAsTheScreenReadsThem() {
    QFETCH(QString, stored);
    QFETCH(bool, flagSet);
    QFETCH(bool, pinIn);
    QCOMPARE(BallFlagSet(stored), flagSet);
    QCOMPARE(PinLocationIn(stored), pinIn);
    // Written back, only the two forms remain.
    QCOMPARE(BallFlagValue(flagSet), QString(flagSet ? "Y" : "N"));
    QCOMPARE(PinLocationValue(pinIn), QString(pinIn ? "IN" : "OUT"));
}

// Each row either overfills one column by one character or gives a text that is no valid date or
// card number. BP_BWEIGHT gets a fitting "16", so the test can see that no part of the row was
// written.
void TestBallRecord::valuesThatDoNotFitAreNotWritten_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("initial top weight") << "BP_BTOPW"
                                        << "3 1/2 oz";
    QTest::newRow("serial number") << "BP_BSERNUM" << QString(16, 'A');
    QTest::newRow("note") << "BP_BNOTES" << QString(51, 'n');
    QTest::newRow("name") << "BP_BNAME" << QString(31, 'N');
    QTest::newRow("date that is none") << "BP_BDATE"
                                       << "13/45/2001";
    QTest::newRow("card number") << "BP_BCARDNO"
                                 << "70000";
}

void TestBallRecord::valuesThatDoNotFitAreNotWritten() {
    QFETCH(QString, column);
    QFETCH(QString, value);
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::addBall(1, 1));
    const DrilledBall b = ball(1, {{column, value}, {"BP_BWEIGHT", "16"}});
    // Only the bad column is named, not the fitting weight.
    QCOMPARE(BallColumnsThatDoNotFit(b), QStringList{column});
    QString error;
    // A refused save returns 0 instead of a ball number and names the column in the error text.
    QCOMPARE(WriteDrilledBall(b, BallSaveMode::Save, &error), 0);
    QVERIFY2(error.contains(column), qPrintable(error));
    // Save as New is refused as well, so no second row appears.
    QCOMPARE(WriteDrilledBall(b, BallSaveMode::SaveNew), 0);
    // The row from addBall has no weight, so "<null>" proves the fitting 16 was not written
    // either.
    QCOMPARE(ballValue(1, 1, "BP_BWEIGHT"), QString("<null>"));
    // One character fewer must then fit; date and card number are skipped there, because a shorter
    // text is no width test for them.
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 1);
    // At the column's width it fits.
    if (column != "BP_BDATE" && column != "BP_BCARDNO")
        QVERIFY(BallColumnsThatDoNotFit(ball(1, {{column, value.chopped(1)}})).isEmpty());
}

void TestBallRecord::failedWritesAreReported() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::addBall(1, 1));
    // A SQLite trigger that aborts every insert makes the new ball's write fail; the abort message
    // must reach the caller's error text.
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse_add BEFORE INSERT ON BPBALL "
                             "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    QString error;
    QCOMPARE(WriteDrilledBall(ball(0, {{"BP_BNAME", "NEW ONE"}}), BallSaveMode::Save, &error), 0);
    QVERIFY2(error.contains("the disk is full"), qPrintable(error));
    // A second trigger blocks deletes the same way, and the refused delete leaves the one row in
    // place.
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON BPBALL "
                             "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    QCOMPARE(DeleteDrilledBall(1, 1, &error), BallDeletion::Failed);
    QVERIFY2(error.contains("locked"), qPrintable(error));
    // Both triggers stay, yet saving the stored ball 1 is an update, which neither trigger covers,
    // so it must succeed after the two failures.
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 1);
    // The connection is usable again afterwards.
    QCOMPARE(WriteDrilledBall(ball(1, {{"BP_BNAME", "KEPT"}}), BallSaveMode::Save), 1);
    QCOMPARE(ballValue(1, 1, "BP_BNAME"), QString("KEPT"));
}

void TestBallRecord::deleteAndMissingRows() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::addBall(1, 1));
    QVERIFY(ShopFolder::addBall(1, 2));
    // Clears the dates so ball 2 is a row whose name and date both lack values.
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BDATE = NULL"));
    DrilledBall b;
    // A ball number or a bowler without a row reads as NotFound, not as an error.
    QCOMPARE(ReadDrilledBall(1, 3, b), RecordLookup::NotFound);
    QCOMPARE(ReadDrilledBall(7, 1, b), RecordLookup::NotFound);
    QCOMPARE(DeleteDrilledBall(1, 3), BallDeletion::NotFound);
    QCOMPARE(DeleteDrilledBall(1, 1), BallDeletion::Deleted);
    // Only ball 1's row is gone; ball 2 is untouched.
    QCOMPARE(ballValue(1, 1, "BP_BBALL"), QString("<none>"));
    QCOMPARE(ballValue(1, 2, "BP_BBALL"), QString("2"));
    // A row without values reads as absent values, not as empty texts.
    QCOMPARE(ReadDrilledBall(1, 2, b), RecordLookup::Found);
    QVERIFY(!b.has("BP_BNAME"));
    QVERIFY(!b.has("BP_BDATE"));
    QCOMPARE(b.value("BP_BCARDNO"), QString("1"));
}

void TestBallRecord::ballListCaptions() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    // Stored out of order, so the list has to sort by ball number.
    for (int n : {3, 1, 2})
        QVERIFY(ShopFolder::addBall(1, n));
    QVERIFY(ShopFolder::exec(
        "UPDATE BPBALL SET BP_BNAME = 'HAMMER', BP_BDATE = '2003-08-05' WHERE BP_BBALL = 1"));
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BDATE = NULL WHERE BP_BBALL > 1"));
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BNAME = 'SPARE' WHERE BP_BBALL = 3"));
    QList<BallListEntry> balls;
    QVERIFY(BallList(1, balls));
    QCOMPARE(balls.size(), 3);
    QCOMPARE(balls[0].number, 1);
    // A caption is the name, " - ", then the date as month/day/year without leading zeros; a
    // missing name or date leaves its side empty, so ball 2 reads " - ".
    QCOMPARE(balls[0].caption, QString("HAMMER - 8/5/2003"));
    QCOMPARE(balls[1].caption, QString(" - "));
    QCOMPARE(balls[2].number, 3);
    QCOMPARE(balls[2].caption, QString("SPARE - "));
    // A bowler without balls gives success and an emptied list, even though the list held bowler
    // 1's entries before.
    QVERIFY(BallList(2, balls));
    QVERIFY(balls.isEmpty());
}

void TestBallRecord::titleLine() {
    // The title joins first and last name with a space, then the hand: "R" reads as right handed,
    // while "L" and an empty hand read as left handed.
    QCOMPARE(BallTitle("John", "Smith", "R"), QString("John Smith - Right Handed"));
    QCOMPARE(BallTitle("John", "Smith", "L"), QString("John Smith - Left Handed"));
    QCOMPARE(BallTitle("", "", ""), QString("  - Left Handed"));
}

void TestBallRecord::changeAtAnotherStationStopsTheSave() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QCOMPARE(WriteDrilledBall(ball(0, {{"BP_BNAME", "HAMMER"}}), BallSaveMode::Save), 1);
    DrilledBall b;
    QCOMPARE(ReadDrilledBall(1, 1, b), RecordLookup::Found);
    {
        // A second connection changes the ball after it was loaded; leaving the scope closes that
        // program before the save.
        OtherProgram other;
        QVERIFY(other.exec("UPDATE BPBALL SET BP_BCOLOR = 'RED' WHERE BP_BBALL = 1"));
    }
    b.values.insert("BP_BSURF", "POLISHED");
    // asLoaded holds the row as it was read; the save compares it with the current row and refuses
    // when they differ.
    SaveGuard guard;
    guard.asLoaded = b.stored;
    QString error;
    // Refused: 0 is returned, changedElsewhere is set, the new surface is not stored, and the
    // other station's color stays.
    QCOMPARE(WriteDrilledBall(b, BallSaveMode::Save, &error, &guard), 0);
    QVERIFY(guard.changedElsewhere);
    QVERIFY(ballValue(1, 1, "BP_BSURF") != QString("POLISHED"));
    QCOMPARE(ballValue(1, 1, "BP_BCOLOR"), QString("RED"));
    // With overwrite the same save goes through and returns ball 1.
    guard.overwrite = true;
    QCOMPARE(WriteDrilledBall(b, BallSaveMode::Save, &error, &guard), 1);
    QCOMPARE(ballValue(1, 1, "BP_BSURF"), QString("POLISHED"));
    SaveGuard next;
    // guard.written is the row as this save left it, so a next save compared against it is not
    // refused.
    next.asLoaded = guard.written;
    b.values.insert("BP_BDRILL", "LEVERAGE");
    QCOMPARE(WriteDrilledBall(b, BallSaveMode::Save, &error, &next), 1);
    QCOMPARE(ballValue(1, 1, "BP_BDRILL"), QString("LEVERAGE"));
    // Deleted meanwhile: stored as a new ball with the next number, as before.
    QVERIFY(ShopFolder::exec("DELETE FROM BPBALL WHERE BP_BBALL = 1"));
    SaveGuard gone;
    gone.asLoaded = next.written;
    // With no row to compare, the save adds the ball under the next number, 1 again in the now
    // empty table, and reports no change elsewhere.
    QCOMPARE(WriteDrilledBall(b, BallSaveMode::Save, &error, &gone), 1);
    QVERIFY(!gone.changedElsewhere);
}

QTEST_MAIN(TestBallRecord)
#include "tst_ballrecord.moc"
