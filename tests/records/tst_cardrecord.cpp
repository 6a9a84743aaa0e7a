/*
 * Checks the drill card records kept in the BPHAND table and the display helpers of the card
 * screen. Each slot starts from a reset application state. Most slots open a ShopFolder, add
 * bowlers and cards, call the record functions, then read single stored values back through
 * cardValue. The conflict slot also passes a SaveGuard holding the row as it was loaded. With that
 * guard, a save can see a change made at another station, and its written row becomes the loaded
 * row for the next save. The remaining slots feed fixed inputs to pure helpers: date reading,
 * prompt placeholders, thumb texts, drop marks and the fraction conversion table.
 */
#include "core/AppState.h"
#include "core/Twips.h"
#include "records/CardDisplay.h"
#include "records/CardRecord.h"
#include "support/StoredValue.h"
#include "support/TestSupport.h"

#include <QFont>
#include <QtTest>

namespace {
// The bowler and card number pick one BPHAND row, and column names the stored value to return, so
// a test can look at one field without building a DrillCard.
QString cardValue(int bowler, int card, const QString& column) {
    // A missing value reads as empty here.
    return storedValue("BPHAND", {{"BP_HIDNUM", bowler}, {"BP_HCARD", card}}, column)
        .replace(QStringLiteral("<null>"), QString());
}

// A card of bowler 1 as the screen would hand it over: every flag "N", the
// date of the card, the given values.
DrillCard card(int number, const QHash<QString, QString>& values = {}) {
    // Tests pass number 0 for a card that is not stored yet, and SaveDrillCard then hands out the
    // next free number.
    DrillCard c;
    c.bowlerId = 1;
    c.number = number;
    // Every column of the table gets an entry, so the saved card carries the full set of columns
    // the way the screen sends it: flags "N", other values empty.
    for (const CardColumn& col : CardColumns())
        c.values.insert(col.column,
                        col.kind == CardValueKind::Flag ? QStringLiteral("N") : QString());
    c.values.insert(QStringLiteral("BP_HHAND"), QStringLiteral("R"));
    // The date is in the month-first form ReadCardDate accepts, 4 March 2001.
    c.values.insert(QStringLiteral("BP_HDATE"), QStringLiteral("3/4/2001"));
    // QHash::insert replaces an existing key, so the given values override the defaults set above.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        c.values.insert(it.key(), it.value());
    return c;
}
} // namespace

class TestCardRecord : public QObject {
    Q_OBJECT
private slots:
    void init();
    void changeAtAnotherStationStopsTheSave();
    void columnsFollowTheTable();
    void numbering_data();
    void numbering();
    void saveKeepsOrAddsTheNumber();
    void flagsAndDatesRoundTrip();
    void valuesThatDoNotFitAreNotWritten();
    void deleteIsRefusedForACardWithBalls();
    void missingRows();
    void readDates_data();
    void readDates();
    void gripTypeIsCutToTheCardsColumn();
    void prompts_data();
    void prompts();
    void thumbAndGripTexts_data();
    void thumbAndGripTexts();
    void dropMarks_data();
    void dropMarks();
    void offsetArrowsAndPairs();
    void conversionTable();
};

// Runs before each slot, so a setting or clock left by one case cannot change the next.
void TestCardRecord::init() {
    resetAppState();
}

// The control name is the column with a prefix chosen by kind: "chk" for flags, "lbl" for the hand
// and the grip type, "txt" for the rest.
void TestCardRecord::columnsFollowTheTable() {
    // Every BPHAND column but the two keys, each once, with its control.
    QStringList columns;
    for (const CardColumn& c : CardColumns()) {
        columns << c.column;
        const QString prefix = c.kind == CardValueKind::Flag ? "chk"
                               : c.kind == CardValueKind::Hand || c.kind == CardValueKind::GripType
                                   ? "lbl"
                                   : "txt";
        QCOMPARE(c.control, prefix + c.column);
    }
    // The list and its set having the same size, 55, means no column appears twice.
    QCOMPARE(columns.size(), 55);
    QCOMPARE(QSet<QString>(columns.begin(), columns.end()).size(), 55);
    QVERIFY(!columns.contains("BP_HIDNUM") && !columns.contains("BP_HCARD"));
    QCOMPARE(columns.first(), QString("BP_HGRIP"));
    QCOMPARE(columns.last(), QString("BP_HFGRIP"));
    // CardColumnFor finds an entry by its control name, which is the way the screen looks a column
    // up.
    QCOMPARE(CardColumnFor("txtBP_HSPANL")->column, QString("BP_HSPANL"));
}

// The next number is the highest stored number plus one, and gaps are not filled. After 1, 2 and 4
// comes 5. Deleting 5 from 1, 2, 4, 5 leaves 4 as the highest, so 5 is given again. Deleting 2
// leaves 5 as the highest, so 6 comes next.
void TestCardRecord::numbering_data() {
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("next");
    QTest::newRow("first card") << QList<int>{} << 0 << 1;
    QTest::newRow("after 1, 2 and 4") << QList<int>{1, 2, 4} << 0 << 5;
    QTest::newRow("the highest deleted is given again") << QList<int>{1, 2, 4, 5} << 5 << 5;
    QTest::newRow("a lower deleted one is not") << QList<int>{1, 2, 4, 5} << 2 << 6;
}

void TestCardRecord::numbering() {
    QFETCH(QList<int>, stored);
    QFETCH(int, deleted);
    QFETCH(int, next);
    ShopFolder shop;
    QVERIFY(shop.ready());
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::addBowler(2, "JONES"));
    // If other bowlers' cards counted, this card 9 would push every expected number to 10.
    QVERIFY(ShopFolder::addCard(2, 9)); // another bowler's cards do not count
    for (int n : stored)
        QVERIFY(ShopFolder::addCard(1, n));
    // A deleted value of 0 means nothing is removed before the number is asked for.
    if (deleted)
        QCOMPARE(DeleteDrillCard(1, deleted), CardDeletion::Deleted);
    QCOMPARE(NextCardNumber(1), next);
    // A new card gets exactly that number, and the list shows it last.
    QCOMPARE(SaveDrillCard(card(0), CardSaveMode::Save), next);
    QList<int> numbers;
    QVERIFY(CardNumbers(1, numbers));
    QCOMPARE(numbers.last(), next);
    // CardNumbers gives the bowler's numbers in ascending order.
    QVERIFY(std::is_sorted(numbers.begin(), numbers.end()));
}

// Traced: a new card saves as 1, and a new card saved as new gets 2. Save on card 2 rewrites that
// row. Save as New from card 2 adds card 3, so three rows exist.
void TestCardRecord::saveKeepsOrAddsTheNumber() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QCOMPARE(SaveDrillCard(card(0, {{"BP_HBRIDGE", "1/2"}}), CardSaveMode::Save), 1);
    QCOMPARE(SaveDrillCard(card(0, {{"BP_HBRIDGE", "5/8"}}), CardSaveMode::SaveNew), 2);

    // Save rewrites the stored card; Save as New adds a copy and leaves it.
    QCOMPARE(SaveDrillCard(card(2, {{"BP_HBRIDGE", "3/4"}}), CardSaveMode::Save), 2);
    QCOMPARE(SaveDrillCard(card(2, {{"BP_HBRIDGE", "7/8"}}), CardSaveMode::SaveNew), 3);
    QCOMPARE(cardValue(1, 2, "BP_HBRIDGE"), QString("3/4"));
    QCOMPARE(cardValue(1, 3, "BP_HBRIDGE"), QString("7/8"));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND"), 3);

    // A card another station deleted meanwhile is added again, under a new number.
    QVERIFY(ShopFolder::exec("DELETE FROM BPHAND WHERE BP_HCARD = 1"));
    // The highest number left is 3, so the re-added card becomes 4, not 1 again.
    QCOMPARE(SaveDrillCard(card(1, {{"BP_HBRIDGE", "1"}}), CardSaveMode::Save), 4);
}

// The row is written directly, so the stored forms are exact: a lowercase flag, an ISO date, and
// most columns null.
void TestCardRecord::flagsAndDatesRoundTrip() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::exec("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HINSERT, BP_HSLUG, "
                             "BP_HDATE, BP_HSPANL) VALUES (1, 1, 'y', 'Y', '2001-03-04', '4')"));
    DrillCard c;
    QCOMPARE(ReadDrillCard(1, 1, c), RecordLookup::Found);
    QCOMPARE(c.value("BP_HINSERT"), QString("y"));
    // CardFlagSet treats the lowercase "y" as not set, though the value is kept as stored.
    QVERIFY(!CardFlagSet(c.value("BP_HINSERT")));
    QVERIFY(CardFlagSet(c.value("BP_HSLUG")));
    // An ISO date from the table is shown month first, without leading zeros.
    QCOMPARE(c.value("BP_HDATE"), QString("3/4/2001"));
    QVERIFY(!c.has("BP_HNOTE")); // a column without value is left out
    QVERIFY(!c.has("BP_HGRIP"));

    // Stored back: only "Y" stays set; the date is a date again.
    QCOMPARE(SaveDrillCard(c, CardSaveMode::Save), 1);
    // When stored back, the unset lowercase flag and the flag column that had no value are both
    // written as "N".
    QCOMPARE(cardValue(1, 1, "BP_HINSERT"), QString("N"));
    QCOMPARE(cardValue(1, 1, "BP_HSLUG"), QString("Y"));
    QCOMPARE(cardValue(1, 1, "BP_HGRIP"), QString("N"));
    QCOMPARE(cardValue(1, 1, "BP_HDATE"), QString("2001-03-04"));
}

// A column fits or not by its own limit: "1-15/16" fits BP_HSPANL but not BP_HMFLEFT, and a note
// of 51 characters is too long.
void TestCardRecord::valuesThatDoNotFitAreNotWritten() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    // A pitch normalised to seven characters, a cut typed with seven, a long note.
    const DrillCard c = card(0, {{"BP_HMFLEFT", "1-15/16"},
                                 {"BP_HRFCT", "1-13/16"},
                                 {"BP_HNOTE", QString(51, 'x')},
                                 {"BP_HSPANL", "1-15/16"}});
    QCOMPARE(CardColumnsThatDoNotFit(c), (QStringList{"BP_HMFLEFT", "BP_HNOTE", "BP_HRFCT"}));
    QString error;
    // A card with any unfitting value is refused whole: the result is 0, the error names a column,
    // and no row is added.
    QCOMPARE(SaveDrillCard(c, CardSaveMode::Save, &error), 0);
    QVERIFY(error.contains("BP_HMFLEFT"));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND"), 0);

    DrillCard noDate = card(0);
    noDate.values.insert("BP_HDATE", "13/45/2001");
    // A date that ReadCardDate cannot read is reported as not fitting too.
    QCOMPARE(CardColumnsThatDoNotFit(noDate), QStringList{"BP_HDATE"});
}

// A card can be deleted only while no ball of the same bowler is drilled with it. Bowler 2's ball
// on card 1 does not block bowler 1's card 1.
void TestCardRecord::deleteIsRefusedForACardWithBalls() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::addBowler(2, "JONES"));
    for (int n : {1, 2})
        QVERIFY(ShopFolder::addCard(1, n));
    QVERIFY(ShopFolder::addBall(1, 1, 2));
    QVERIFY(ShopFolder::addBall(2, 1, 1)); // another bowler's ball drilled with "card 1"
    QCOMPARE(DeleteDrillCard(1, 2), CardDeletion::BallsExist);
    QCOMPARE(DeleteDrillCard(1, 1), CardDeletion::Deleted);
    // Once the card is deleted, deleting it again reports NotFound, not Deleted.
    QCOMPARE(DeleteDrillCard(1, 1), CardDeletion::NotFound);
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND WHERE BP_HIDNUM = 1"), 1);
    // The one row left for bowler 1 holds card 2.
    QCOMPARE(ShopFolder::count("SELECT BP_HCARD FROM BPHAND WHERE BP_HIDNUM = 1"), 2);
}

// ReadCardBowler fills a CardBowler from the bowler row. Columns without a value are left out, as
// with cards.
void TestCardRecord::missingRows() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_CHAND = 'L', BP_CGRIPTY = 'Fing. Tip' "
                             "WHERE BP_PIDNUM = 1"));
    CardBowler b;
    QCOMPARE(ReadCardBowler(1, b), RecordLookup::Found);
    QCOMPARE(b.value("BP_CHAND"), QString("L"));
    QCOMPARE(b.value("BP_PLNAME"), QString("SMITH"));
    QVERIFY(!b.has("BP_CAVERG"));
    // An unknown bowler, or a card number with no row, gives NotFound rather than an empty record.
    QCOMPARE(ReadCardBowler(7, b), RecordLookup::NotFound);
    DrillCard c;
    QCOMPARE(ReadDrillCard(1, 1, c), RecordLookup::NotFound);
}

// Dates are read month first, with slashes or dashes, or in ISO form. A two-digit year of 01 gives
// 2001 and 85 gives 1985. A date without a year takes the year of the pinned clock. A first number
// above 12, an impossible day, text or an empty string gives an invalid QDate.
void TestCardRecord::readDates_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::newRow("month first") << "3/4/2001" << QDate(2001, 3, 4);
    QTest::newRow("leading zeros") << "03/04/2001" << QDate(2001, 3, 4);
    QTest::newRow("ISO") << "2001-03-04" << QDate(2001, 3, 4);
    QTest::newRow("dashes") << "12-31-1999" << QDate(1999, 12, 31);
    QTest::newRow("two-digit year, this century") << "3/4/01" << QDate(2001, 3, 4);
    QTest::newRow("two-digit year, last century") << "3/4/85" << QDate(1985, 3, 4);
    QTest::newRow("without year") << "3/4" << QDate(2024, 3, 4);
    QTest::newRow("spaces around") << "  3/4/2001 " << QDate(2001, 3, 4);
    QTest::newRow("no such day") << "13/45/2001" << QDate();
    QTest::newRow("29 February of a common year") << "2/29/2001" << QDate();
    QTest::newRow("day first is not read") << "25/12/2001" << QDate();
    QTest::newRow("text") << "tomorrow" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestCardRecord::readDates() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    // Pinning today to 1 June 2024 makes the year-less and two-digit-year rows give the same
    // result on every run.
    FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    QCOMPARE(ReadCardDate(typed), date);
    // Reading the text that CardDateText writes gives the same date back, so a shown date survives
    // being saved.
    if (date.isValid())
        QCOMPARE(ReadCardDate(CardDateText(date)), date);
    QCOMPARE(CardDateText(QDate(2001, 3, 4)), QString("3/4/2001"));
    QCOMPARE(CardDateText(QDate(2001, 12, 24)), QString("12/24/2001"));
    // StoredCardDate drops a time part that the table may return with the date.
    QCOMPARE(StoredCardDate(QString("2001-03-04 00:00:00")), QDate(2001, 3, 4));
}

// "Ovr. Thumb" has ten characters and comes back cut to nine. "Convent." has eight and is kept
// whole.
void TestCardRecord::gripTypeIsCutToTheCardsColumn() {
    QCOMPARE(CardGripType("Ovr. Thumb"), QString("Ovr. Thum"));
    QCOMPARE(CardGripType("Convent."), QString("Convent."));
}

// Placeholders change with the hand. For "R", &FINGL is the middle finger and &FINGR the ring
// finger, &SPANMSGL asks for the span and &SPANMSGR for the rise, &INDEX is the index and &PINKY
// the pinky. A left-handed bowler gets each swapped, and text without a placeholder is unchanged.
void TestCardRecord::prompts_data() {
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    QTest::newRow("left finger") << "Enter left lateral pitch for &FINGL"
                                 << "Enter left lateral pitch for middle finger"
                                 << "Enter left lateral pitch for ring finger";
    QTest::newRow("right finger") << "Enter the end mill for &FINGR"
                                  << "Enter the end mill for ring finger"
                                  << "Enter the end mill for middle finger";
    QTest::newRow("left span") << "&SPANMSGL"
                               << "Enter span between middle finger and thumb"
                               << "Enter rise between ring finger and thumb";
    QTest::newRow("right span") << "&SPANMSGR"
                                << "Enter rise between ring finger and thumb"
                                << "Enter span between middle finger and thumb";
    QTest::newRow("index") << "Enter distance from finger hole to &INDEX hole"
                           << "Enter distance from finger hole to index hole"
                           << "Enter distance from finger hole to pinky hole";
    QTest::newRow("pinky") << "Check if bowler uses &PINKY finger"
                           << "Check if bowler uses pinky finger"
                           << "Check if bowler uses index finger";
    QTest::newRow("no placeholder") << "Enter bridge"
                                    << "Enter bridge"
                                    << "Enter bridge";
}

void TestCardRecord::prompts() {
    QFETCH(QString, prompt);
    QFETCH(QString, right);
    QFETCH(QString, left);
    QCOMPARE(CardPrompt(prompt, "R"), right);
    QCOMPARE(CardPrompt(prompt, "L"), left);
    QCOMPARE(CardPrompt(prompt, ""), left); // anything but "R" reads left-handed
}

// An insert and a slug exclude each other, and the insert is kept when both are given. A bevel
// adds " - Beveled" to either text, or gives "Thumb Beveled" alone.
void TestCardRecord::thumbAndGripTexts_data() {
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("slug");
    QTest::addColumn<bool>("bevel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("insertAfter");
    QTest::addColumn<bool>("slugAfter");
    QTest::newRow("nothing") << false << false << false << "" << false << false;
    QTest::newRow("insert") << true << false << false << "Thumb Insert" << true << false;
    QTest::newRow("slug") << false << true << false << "Thumb Slug" << false << true;
    QTest::newRow("bevel") << false << false << true << "Thumb Beveled" << false << false;
    QTest::newRow("insert, bevelled")
        << true << false << true << "Thumb Insert - Beveled" << true << false;
    QTest::newRow("slug, bevelled")
        << false << true << true << "Thumb Slug - Beveled" << false << true;
    QTest::newRow("both: the insert stays")
        << true << true << false << "Thumb Insert" << true << false;
}

void TestCardRecord::thumbAndGripTexts() {
    QFETCH(bool, insert);
    QFETCH(bool, slug);
    QFETCH(bool, bevel);
    QFETCH(QString, text);
    QFETCH(bool, insertAfter);
    QFETCH(bool, slugAfter);
    const ThumbWork w = ExcludeInsertOrSlug(insert, slug);
    QCOMPARE(w.insert, insertAfter);
    QCOMPARE(w.slug, slugAfter);
    QCOMPARE(ThumbText(w.insert, w.slug, bevel), text);
    // Only a grip that is marked but not full reads "Cut Grip". The other combinations shown read
    // "Full Grip".
    QCOMPARE(GripCaption(true, true), QString("Full Grip"));
    QCOMPARE(GripCaption(true, false), QString("Cut Grip"));
    QCOMPARE(GripCaption(false, false), QString("Full Grip"));
}

// A right-handed card gets the Right mark when its left span is longer, and a left-handed card
// gets the Left mark when its right span is longer. Every other case gets no mark. Four digits
// without a point are thousandths, so "6000" equals "6" and "6250" exceeds it. "4.75" is inches
// and beats "4-1/2". An unreadable or blank span, or a hand other than R or L, gives no mark.
void TestCardRecord::dropMarks_data() {
    QTest::addColumn<QString>("hand");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("mark");
    // The enum is stored as int so it can go through a QTest data column.
    const int none = int(DropMark::None), l = int(DropMark::Left), r = int(DropMark::Right);
    QTest::newRow("right-handed, longer left span") << "R"
                                                    << "6-1/4"
                                                    << "6" << r;
    QTest::newRow("left-handed, same spans") << "L"
                                             << "6-1/4"
                                             << "6" << none;
    QTest::newRow("left-handed, longer right span") << "L"
                                                    << "6"
                                                    << "6-1/4" << l;
    QTest::newRow("right-handed, longer right span") << "R"
                                                     << "6"
                                                     << "6-1/4" << none;
    QTest::newRow("equal") << "R"
                           << "6"
                           << "6000" << none;
    QTest::newRow("thousandths against a fraction") << "R"
                                                    << "6250"
                                                    << "6" << r;
    QTest::newRow("a decimal is inches") << "R"
                                         << "4.75"
                                         << "4-1/2" << r;
    QTest::newRow("a decimal is inches, other side") << "R"
                                                     << "4-1/2"
                                                     << "4.75" << none;
    QTest::newRow("not a number") << "R"
                                  << "4.7.5"
                                  << "4" << none;
    QTest::newRow("blank span") << "R"
                                << "6"
                                << "  " << none;
    QTest::newRow("other hand") << "X"
                                << "6-1/4"
                                << "6" << none;
}

void TestCardRecord::dropMarks() {
    QFETCH(QString, hand);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, mark);
    QCOMPARE(int(DropMarkFor(hand, left, right)), mark);
}

// A right hand puts the offset arrow on row 0 and the CLT arrow on row 1, and a left hand swaps
// them. PairPartner works both ways, and a control without a partner gives an empty string.
void TestCardRecord::offsetArrowsAndPairs() {
    QCOMPARE(OffsetArrowsFor("R").offsetRow, 0);
    QCOMPARE(OffsetArrowsFor("R").cltRow, 1);
    QCOMPARE(OffsetArrowsFor("L").offsetRow, 1);
    QCOMPARE(OffsetArrowsFor("L").cltRow, 0);
    QCOMPARE(PairPartner("txtBP_HMFLEFT"), QString("txtBP_HMFRIGH"));
    QCOMPARE(PairPartner("txtBP_HMFRIGH"), QString("txtBP_HMFLEFT"));
    QCOMPARE(PairPartner("txtBP_HPAPDN"), QString("txtBP_HPAPUP"));
    QCOMPARE(PairPartner("txtBP_HTFOR"), QString("txtBP_HTREV"));
    QCOMPARE(PairPartner("txtBP_HSPANL"), QString());
}

void TestCardRecord::conversionTable() {
    const QFont font("DejaVu Sans", 8);
    // The same measurement everywhere gives one line; fields outside the
    // table's limits (sizes, offset, oval angle) are not in it.
    QList<std::pair<QString, int>> fields;
    // Thirty-three fields with the same fraction and a second value of 5 or 7 give one entry. The
    // fields with 0 and 6 fall outside the table and add nothing.
    for (int i = 0; i < 33; ++i)
        fields.append({"1-1/4", i % 2 ? 5 : 7});
    fields.append({"2", 0});
    fields.append({"3", 6});
    const QList<ConversionEntry> one = CardConversionEntries(fields);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one[0].fraction, QString("1-1/4"));
    QCOMPARE(one[0].thousandths, QString("1250"));

    // Distinct by fraction, ordered as text; blank and unusable texts left out.
    const QList<ConversionEntry> sorted = CardConversionEntries(
        {{"5/8", 5}, {"1/2", 7}, {"1 1/4", 7}, {"", 5}, {"abc", 5}, {"10/16", 5}, {"5/8", 7}});
    QStringList fractions;
    for (const ConversionEntry& e : sorted)
        fractions << e.fraction + "=" + e.thousandths;
    QCOMPARE(fractions, (QStringList{"1-1/4=1250", "1/2=500", "10/16=625", "5/8=625"}));

    // Each line is the fraction, padding up to " -   ", then the thousandths last.
    const QStringList lines = CardConversionLines(sorted, font);
    QCOMPARE(lines.size(), 4);
    for (const QString& line : lines) {
        QVERIFY(line.contains(" -   "));
        const QString left = line.left(line.indexOf(" -   "));
        // The advance in pixels times twips per pixel gives the fraction part's width in twips,
        // which must reach at least 1000 so the thousandths line up.
        QVERIFY(QFontMetricsF(font).horizontalAdvance(left) * twips::perPixelX() >= 1000);
    }
    QVERIFY(lines[0].startsWith("1-1/4 "));
    QCOMPARE(lines[0].trimmed().section(' ', -1), QString("1250"));
    // CardConversionText ends every line with "|", so four lines give four bars, and no lines give
    // an empty string.
    const QString text = CardConversionText(lines);
    QCOMPARE(text.count('|'), 4);
    QVERIFY(text.endsWith('|'));
    QCOMPARE(CardConversionText({}), QString());
}

// c.stored keeps the row as it was read, and SaveGuard::asLoaded is compared with the row stored
// now before Save rewrites it.
void TestCardRecord::changeAtAnotherStationStopsTheSave() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QCOMPARE(SaveDrillCard(card(0, {{"BP_HBRIDGE", "1/2"}}), CardSaveMode::Save), 1);
    DrillCard c;
    QCOMPARE(ReadDrillCard(1, 1, c), RecordLookup::Found);
    {
        // The other program's change is made in its own scope, so that connection is gone before
        // the save.
        OtherProgram other;
        QVERIFY(other.exec("UPDATE BPHAND SET BP_HSPANL = '5' WHERE BP_HCARD = 1"));
    }
    c.values.insert("BP_HBRIDGE", "3/4");
    SaveGuard guard;
    guard.asLoaded = c.stored;
    QString error;
    // The other station changed BP_HSPANL, so Save returns 0, marks the guard, and writes nothing:
    // the old bridge and the other station's span both stay.
    QCOMPARE(SaveDrillCard(c, CardSaveMode::Save, &error, &guard), 0);
    QVERIFY(guard.changedElsewhere);
    QCOMPARE(cardValue(1, 1, "BP_HBRIDGE"), QString("1/2"));
    QCOMPARE(cardValue(1, 1, "BP_HSPANL"), QString("5"));
    // Save as New adds a copy whatever the stored card holds now.
    SaveGuard copy;
    copy.asLoaded = c.stored;
    QCOMPARE(SaveDrillCard(c, CardSaveMode::SaveNew, &error, &copy), 2);
    // Save as New never compares, so it stores card 2 without marking the guard.
    QVERIFY(!copy.changedElsewhere);
    // Overwriting is the user's choice; the row written is compared next.
    guard.overwrite = true;
    QCOMPARE(SaveDrillCard(c, CardSaveMode::Save, &error, &guard), 1);
    QCOMPARE(cardValue(1, 1, "BP_HBRIDGE"), QString("3/4"));
    // With overwrite set, the whole card is written, and its empty span replaces the 5 the other
    // station stored.
    QCOMPARE(cardValue(1, 1, "BP_HSPANL"), QString(""));
    SaveGuard next;
    // guard.written holds the row as just written, so using it as the loaded state keeps the next
    // save from seeing its own write as a change.
    next.asLoaded = guard.written;
    c.values.insert("BP_HSPANR", "4");
    QCOMPARE(SaveDrillCard(c, CardSaveMode::Save, &error, &next), 1);
    QCOMPARE(cardValue(1, 1, "BP_HSPANR"), QString("4"));
    // Deleted meanwhile: added again under a new number, as before.
    QVERIFY(ShopFolder::exec("DELETE FROM BPHAND WHERE BP_HCARD = 1"));
    SaveGuard gone;
    gone.asLoaded = next.written;
    // The row the guard was built for is gone. The card is added again as highest stored, 2, plus
    // one.
    QCOMPARE(SaveDrillCard(c, CardSaveMode::Save, &error, &gone), 3);
}

QTEST_MAIN(TestCardRecord)
#include "tst_cardrecord.moc"
