/*
 * Checks how BowlerSelection turns BowlerCriteria into a query over BPBOWLER, plus the DigitsValue
 * and ShortZip helpers. init seeds eleven bowlers from kPeople under a clock fixed at 6/1/2024,
 * with zips, entered dates and area codes derived from each id. selected() builds a selection and
 * returns the last names in the order the rows come back, or an empty list when build reports
 * kNoRecords. When nothing matches, build asks a save question, so tests expecting nobody queue a
 * "CANCEL" answer; an invalid date instead shows a message and asks nothing.
 */
#include "core/AppState.h"
#include "data/DataConnection.h"
#include "records/BowlerRecord.h"
#include "reports/BowlerSelection.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>

namespace {
using Range = BowlerCriteria::Range;

// A null dob or average is stored as NULL.
struct Person {
    const char* last;
    const char* hand;
    const char* dob; // ISO or null
    const char* average;
};

// Born so that the birthdays and ages sit around the fixed today, 6/1/2024.
const Person kPeople[] = {
    {"ABBOT", "R", "1980-03-14", "120"},    {"B", "R", nullptr, nullptr},
    {"BAKER", "L", "1970-03-20", "150"},    {"DYER", "R", "1994-06-01", "149"},
    {"DZIEDZIC", "R", "1994-06-02", "300"}, {"EVANS", "L", "1990-04-05", "210"},
    {"O'BRIEN", "R", "1985-04-10", "180"},  {"OBRIEN", "R", "1985-04-11", "95"},
    {"SMITH", "R", "1960-12-20", "175"},    {"SNOW", "L", "1999-01-05", "0"},
    {"1ST", "R", "2000-12-14", "350"},
};

QStringList selected(const BowlerCriteria& criteria) {
    QStringList names;
    BowlerSelection selection;
    // On kNoRecords no rows are read; the prompter must already hold an answer for the question
    // build asks.
    if (selection.build(criteria) == kNoRecords)
        return names;
    DataConnection& rows = selection.rows();
    for (; !rows.isEOF(); rows.moveNext())
        names << rows.value("BP_PLNAME").toString();
    return names;
}
} // namespace

// Needed so BowlerCriteria can be a QTest data column.
Q_DECLARE_METATYPE(BowlerCriteria)

class TestSelection : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void digitsValue_data();
    void digitsValue();
    void shortZip_data();
    void shortZip();
    void criteria_data();
    void criteria();
    void individualIgnoresOtherCriteria();
    void nothingSelectedIsANotice();
    void datesThatAreNoDatesAreNamed_data();
    void datesThatAreNoDatesAreNamed();
    void valuesAreBoundNeverSpliced();
    void aReportReadsOnlyTheColumnsItNames();
    void lettersAndHandsAsTheScreenShowsThem_data();
    void lettersAndHandsAsTheScreenShowsThem();

private:
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TestSelection::init() {
    resetAppState();
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    // Ids follow kPeople's order, so SMITH is id 9 and 1ST is id 11.
    int id = 1;
    for (const Person& p : kPeople) {
        QVERIFY(ShopFolder::addBowler(id, p.last, "ANN", "(612) 555-0100"));
        // Odd ids get zip "55401-", even ids "K1A0B1"; the entered month is id % 5 + 1, e.g. id 1
        // gets 2024-02-15 and id 5 gets 2024-01-15.
        QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_CHAND = ?, BP_PDOB = ?, BP_CAVERG = ?, "
                                 "BP_PZCODE = ?, BP_PDATE = ? WHERE BP_PIDNUM = ?",
                                 {p.hand, p.dob ? QVariant(p.dob) : QVariant(),
                                  p.average ? QVariant(p.average) : QVariant(),
                                  id % 2 ? "55401-" : "K1A0B1",
                                  QString("2024-0%1-15").arg(id % 5 + 1), id}));
        ++id;
    }
    // Only BAKER and SNOW get area code 952; everyone else keeps 612.
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_PTNUM1 = '(952) 555-0101' WHERE BP_PLNAME "
                             "IN ('BAKER', 'SNOW')"));
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestSelection::cleanup() {
    m_prompter.reset();
    m_shop.reset();
    m_clock.reset();
}

void TestSelection::digitsValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    // Only digits count, anything else is skipped; no digits gives 0 and too many saturate at the
    // qint64 maximum.
    QTest::newRow("digits among others") << "1-2a3" << qint64(123);
    QTest::newRow("typed letter after") << "12x" << qint64(12);
    QTest::newRow("blank") << "   " << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("no digits") << "abc" << qint64(0);
    QTest::newRow("leading zeros") << "007" << qint64(7);
    QTest::newRow("too many digits saturate")
        << "99999999999999999999999" << std::numeric_limits<qint64>::max();
}

void TestSelection::digitsValue() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(DigitsValue(text), value);
}

void TestSelection::shortZip_data() {
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("shown");
    // Only the dangling dash of a five-digit zip is dropped; other codes stay as stored.
    QTest::newRow("five digits from the mask") << "12345-"
                                               << "12345";
    QTest::newRow("nine digits") << "12345-6789"
                                 << "12345-6789";
    QTest::newRow("six-character postal code") << "K1A0B1"
                                               << "K1A0B1";
    QTest::newRow("five digits") << "12345"
                                 << "12345";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSelection::shortZip() {
    QFETCH(QString, zip);
    QFETCH(QString, shown);
    QCOMPARE(ShortZip(zip), shown);
}

void TestSelection::criteria_data() {
    QTest::addColumn<BowlerCriteria>("criteria");
    QTest::addColumn<QStringList>("names");
    // Default criteria select everyone, sorted by last name with "1ST" first.
    const BowlerCriteria all;
    const QStringList everyone = {"1ST",   "ABBOT",   "B",      "BAKER", "DYER", "DZIEDZIC",
                                  "EVANS", "O'BRIEN", "OBRIEN", "SMITH", "SNOW"};
    QTest::newRow("untouched AA to ZZ add no condition") << all << everyone;
    BowlerCriteria c = all;
    // Bounds ignore case and the upper bound counts as a prefix, so "d" keeps DZIEDZIC.
    c.nameMin = "b";
    c.nameMax = "d";
    QTest::newRow("b to d: every name starting B to D")
        << c << QStringList{"BAKER", "DYER", "DZIEDZIC"};
    c = all;
    c.nameMin = "A";
    // "SM" keeps SMITH, while SNOW lies beyond it.
    c.nameMax = "SM";
    QTest::newRow("A to SM keeps Smith")
        << c << QStringList{"ABBOT", "B",       "BAKER",  "DYER", "DZIEDZIC",
                            "EVANS", "O'BRIEN", "OBRIEN", "SMITH"};
    c = all;
    // A blank from field acts as AA, which leaves out "1ST", so the list is everyone but the
    // first.
    c.nameMin = "  ";
    QTest::newRow("emptied from field acts as AA") << c << everyone.mid(1);
    c = all;
    c.nameMin = "O'";
    c.nameMax = "O'";
    QTest::newRow("a quote is matched literally") << c << QStringList{"O'BRIEN"};
    c = all;
    c.averageMin = "0";
    // The full 0 to 300 range adds no condition, so B with no average stays in.
    c.averageMax = "300";
    QTest::newRow("average 0 to 300: no condition") << c << everyone;
    // With only the lower bound applied, 1ST's 350 passes while B's NULL average does not.
    c.averageMin = "150";
    QTest::newRow("average 150 to 300: lower bound only")
        << c << QStringList{"1ST", "BAKER", "DZIEDZIC", "EVANS", "O'BRIEN", "SMITH"};
    c = all;
    c.averageMax = "149";
    QTest::newRow("average to 149") << c << QStringList{"ABBOT", "DYER", "OBRIEN", "SNOW"};
    c = all;
    c.range = Range::Left;
    QTest::newRow("left handed") << c << QStringList{"BAKER", "EVANS", "SNOW"};
    c.range = Range::Right;
    c.nameMin = "D";
    c.nameMax = "E";
    QTest::newRow("right handed D to E") << c << QStringList{"DYER", "DZIEDZIC"};
    c = all;
    // Month and day only, both ends included: BAKER 3/20, EVANS 4/5 and O'BRIEN 4/10; ABBOT 3/14
    // and OBRIEN 4/11 fall outside.
    c.birthdayMin = "3/15";
    c.birthdayMax = "4/10";
    QTest::newRow("birthday 3/15 to 4/10") << c << QStringList{"BAKER", "EVANS", "O'BRIEN"};
    // A from later than the to wraps over the new year: SMITH 12/20 and SNOW 1/5, while 1ST on
    // 12/14 is out.
    c.birthdayMin = "12/15";
    c.birthdayMax = "1/10";
    QTest::newRow("birthday 12/15 to 1/10 wraps over the new year")
        << c << QStringList{"SMITH", "SNOW"};
    c.birthdayMin = "12/15";
    // With no to the range runs to year end, so SNOW's 1/5 no longer matches.
    c.birthdayMax.clear();
    QTest::newRow("birthday from only") << c << QStringList{"SMITH"};
    c = all;
    // DYER, born 1994-06-01, turns 30 on the fixed today and counts; DZIEDZIC, born a day later,
    // is still 29.
    c.ageMin = "30";
    QTest::newRow("age 30 and up: a birthday today counts")
        << c << QStringList{"ABBOT", "BAKER", "DYER", "EVANS", "O'BRIEN", "OBRIEN", "SMITH"};
    c = all;
    // B, who has no birth date, matches no age range.
    c.ageMax = "29";
    QTest::newRow("age to 29: the day before the 30th birthday")
        << c << QStringList{"1ST", "DZIEDZIC", "SNOW"};
    c = all;
    c.ageMin = "30";
    c.ageMax = "30";
    QTest::newRow("age exactly 30") << c << QStringList{"DYER"};
    c = all;
    c.birthYearMin = "1985";
    c.birthYearMax = "1994";
    QTest::newRow("birth years") << c
                                 << QStringList{"DYER", "DZIEDZIC", "EVANS", "O'BRIEN", "OBRIEN"};
    c = all;
    c.zip = "554";
    QTest::newRow("zip prefix") << c << QStringList{"1ST",      "ABBOT",   "BAKER",
                                                    "DZIEDZIC", "O'BRIEN", "SMITH"};
    // The % is matched as a character, so nobody is selected.
    c.zip = "5%";
    QTest::newRow("zip wildcard is a character") << c << QStringList{};
    c = all;
    c.areaCode = "952";
    QTest::newRow("area code") << c << QStringList{"BAKER", "SNOW"};
    c = all;
    c.enteredMin = "02/01/2024";
    c.enteredMax = "03/15/2024";
    QTest::newRow("date entered") << c << QStringList{"1ST", "ABBOT", "B", "EVANS", "O'BRIEN"};
}

void TestSelection::criteria() {
    QFETCH(BowlerCriteria, criteria);
    QFETCH(QStringList, names);
    // An empty expected list means build asks the save question, which CANCEL answers.
    if (names.isEmpty())
        m_prompter->saveChoices.enqueue("CANCEL");
    QCOMPARE(selected(criteria), names);
}

void TestSelection::individualIgnoresOtherCriteria() {
    BowlerCriteria c;
    // The individual range selects id 9 alone, even though the other criteria would exclude SMITH.
    c.range = Range::Individual;
    c.individualId = 9; // SMITH
    c.nameMin = "A";
    c.nameMax = "B";
    c.zip = "999";
    c.ageMin = "99";
    QCOMPARE(selected(c), QStringList{"SMITH"});
}

void TestSelection::nothingSelectedIsANotice() {
    BowlerCriteria c;
    // The question comes in mode "O" with the title "Message".
    c.range = Range::Individual; // never chosen: -1
    m_prompter->saveChoices.enqueue("CANCEL");
    QCOMPARE(BowlerSelection().build(c), kNoRecords);
    QCOMPARE(m_prompter->saveQuestions.size(), 1);
    const SaveQuestion q = m_prompter->saveQuestions.first();
    QCOMPARE(q.message, QString("No selected bowlers within range."));
    QCOMPARE(q.mode, QString("O"));
    QCOMPARE(q.title, QString("Message"));
}

// Each row fills one of the two fields with text that is no valid date.
void TestSelection::datesThatAreNoDatesAreNamed_data() {
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("birthday");
    QTest::newRow("date entered") << "13/45/2024"
                                  << "";
    QTest::newRow("date entered, letters") << "yesterday"
                                           << "";
    QTest::newRow("birthday month") << ""
                                    << "13/1";
    QTest::newRow("birthday day") << ""
                                  << "2/30";
    QTest::newRow("birthday without a slash") << ""
                                              << "3-15";
    QTest::newRow("birthday digits only") << ""
                                          << "315";
}

void TestSelection::datesThatAreNoDatesAreNamed() {
    QFETCH(QString, entered);
    QFETCH(QString, birthday);
    BowlerCriteria c;
    c.enteredMin = entered;
    c.birthdayMax = birthday;
    // The shown message must contain the bad text, and no save question is asked.
    QCOMPARE(BowlerSelection().build(c), kNoRecords);
    QCOMPARE(m_prompter->shown.size(), 1);
    QVERIFY(m_prompter->shown.first().text.contains(entered.isEmpty() ? birthday : entered));
    QVERIFY(m_prompter->saveQuestions.isEmpty());
}

// The hostile texts must reach the query only as bound values, and the table still holds its
// eleven rows afterwards.
void TestSelection::valuesAreBoundNeverSpliced() {
    BowlerCriteria c;
    c.nameMin = "'; DROP TABLE BPBOWLER; --";
    c.zip = "1' OR '1'='1";
    c.areaCode = "9')";
    const SelectionQuery q = BowlerSelectionQuery(c);
    QVERIFY(!q.sql.contains("DROP"));
    QVERIFY(!q.sql.contains("'1'"));
    QVERIFY(q.binds.contains(QVariant("1' OR '1'='1")));
    m_prompter->saveChoices.enqueue("CANCEL");
    QCOMPARE(selected(c), QStringList{});
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBOWLER"), 11);
}

void TestSelection::aReportReadsOnlyTheColumnsItNames() {
    BowlerSelection selection;
    // Asking for two columns gives rows with three fields, the bowler's identifier being added,
    // and currentBowler reads it.
    QVERIFY(selection.build({}, {"BP_PLNAME", "BP_PZCODE"}) != kNoRecords);
    DataConnection& rows = selection.rows();
    QStringList names;
    for (; !rows.isEOF(); rows.moveNext()) {
        QCOMPARE(rows.record().count(), 3); // the identifier comes along
        QVERIFY(selection.currentBowler() > 0);
        QVERIFY(!rows.value("BP_PZCODE").toString().isEmpty());
        names << rows.value("BP_PLNAME").toString();
    }
    // The same bowlers in the same order as with every column.
    QCOMPARE(names, selected({}));
}

void TestSelection::lettersAndHandsAsTheScreenShowsThem_data() {
    QTest::addColumn<BowlerCriteria>("criteria");
    QTest::addColumn<QStringList>("names");
    const BowlerCriteria all;
    // Accented names sort with their plain letter and the lower-case "baker" with B.
    const QStringList everyone{"baker", "ÉMILE", "Ève", "LEFTY", "ODD", "ZOLA"};
    QTest::newRow("no range: accented names sort with their letter") << all << everyone;
    for (const auto& [from, to] : {std::pair{"a", "z"}, {"A", "Z"}, {"aa", "zz"}}) {
        BowlerCriteria c;
        c.nameMin = from;
        c.nameMax = to;
        QTest::addRow("%s to %s leaves nobody out", from, to) << c << everyone;
    }
    for (const char* bound : {"e", "E", "é", "É", "ev"}) {
        BowlerCriteria c;
        c.nameMin = c.nameMax = bound;
        // One-letter bounds, accented or not, match both É names; the two-letter "ev" matches only
        // Ève.
        const QStringList names =
            QString(bound).size() == 2 ? QStringList{"Ève"} : QStringList{"ÉMILE", "Ève"};
        QTest::addRow("%s to %s", bound, bound) << c << names;
    }
    BowlerCriteria c;
    c.nameMin = c.nameMax = "b";
    QTest::newRow("stored lower case inside b to b") << c << QStringList{"baker"};
    c = all;
    c.nameMin = "F";
    QTest::newRow("accented E before F") << c << QStringList{"LEFTY", "ODD", "ZOLA"};
    // Zip prefixes match regardless of case against the stored lower-case "k1a0b1".
    for (const char* zip : {"K1A", "k1a", "K1A0B1"}) {
        c = all;
        c.zip = zip;
        QTest::addRow("zip %s against stored k1a0b1", zip) << c << QStringList{"baker"};
    }
    c = all;
    c.zip = "554";
    QTest::newRow("zip 554") << c << QStringList{"ÉMILE", "LEFTY", "ZOLA"};
    c = all;
    // Right takes "R", "r", " R" with a leading space and no hand at all; Left takes "l" and any
    // other value such as "X".
    c.range = Range::Right;
    QTest::newRow("right: R, no hand, \" R\", r")
        << c << QStringList{"baker", "ÉMILE", "Ève", "ZOLA"};
    c.range = Range::Left;
    QTest::newRow("left: l and anything not R") << c << QStringList{"LEFTY", "ODD"};
}

void TestSelection::lettersAndHandsAsTheScreenShowsThem() {
    QFETCH(BowlerCriteria, criteria);
    QFETCH(QStringList, names);
    // Replaces the seeded bowlers with six whose case, accents, hands and zips vary.
    QVERIFY(ShopFolder::exec("DELETE FROM BPBOWLER"));
    struct Stored {
        const char* last;
        const char* hand; // null: no hand stored
        const char* zip;
    };
    const Stored stored[] = {
        {"ZOLA", " R", "55401-"}, {"ÉMILE", "R", "55402"}, {"baker", nullptr, "k1a0b1"},
        {"Ève", "r", "K2B"},      {"LEFTY", "l", "55403"}, {"ODD", "X", "60601"},
    };
    int id = 1;
    for (const Stored& s : stored) {
        QVERIFY(ShopFolder::addBowler(id, QString::fromUtf8(s.last)));
        QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_CHAND = ?, BP_PZCODE = ? "
                                 "WHERE BP_PIDNUM = ?",
                                 {s.hand ? QVariant(s.hand) : QVariant(), s.zip, id}));
        ++id;
    }
    QCOMPARE(selected(criteria), names);
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
