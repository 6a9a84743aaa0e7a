/*
 * Checks the report printers (bowler listing, mailing labels, personal blocks and pages, card,
 * ball and complete reports, blank forms) by running them against a test shop folder and
 * inspecting what each job recorded: every text with its x and y, lines and page breaks. init
 * gives each test a fixed clock, the shop name, fraction units, a fresh shop, a job recorder and a
 * scripted prompter; cleanup ends any job still running and tears these down again. The helpers
 * split the recorded texts into pages and filter them by prefix. PreviewUser acts on the preview
 * window from a timer while a report waits there.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "print/PersonalPrint.h"
#include "print/PrintEngine.h"
#include "print/PrintTestSupport.h"
#include "print/frmMDIPREV.h"
#include "reports/Reports.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QSet>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// Texts of each page, split at the page breaks.
QList<QList<PrintItem>> pages(const RecordingJobs& jobs) {
    // Starts with one open page so texts before the first break land on page one; no log, or a log
    // without texts, still gives one empty page.
    QList<QList<PrintItem>> out{{}};
    if (jobs.log)
        for (const PrintItem& i : jobs.log->items) {
            // A NewPage as the last item leaves a trailing empty page, which is how the tests
            // below detect a needless break after the last row.
            if (i.kind == PrintItem::Kind::NewPage)
                out.append(QList<PrintItem>());
            else if (i.kind == PrintItem::Kind::Text)
                out.last().append(i);
        }
    return out;
}

// Matches by prefix and keeps the drawing order, so results can be compared as ordered lists.
QStringList textsStartingWith(const QList<PrintItem>& items, const QString& start) {
    QStringList out;
    for (const PrintItem& i : items)
        if (i.text.startsWith(start))
            out << i.text;
    return out;
}

// A card's heading number ("Card #5"), not the ball block's "Card # Drilled with:".
QStringList cardHeadings(const QList<PrintItem>& items) {
    QStringList out = textsStartingWith(items, "Card #");
    // The ball block's label also starts with "Card #", so it is removed to leave only card
    // numbers.
    out.removeIf([](const QString& t) { return t.startsWith("Card # Drilled"); });
    return out;
}

// Gives every bowler the same address, a right hand and the zip "55401-", the form the mask leaves
// for five digits; the update is skipped if the add fails, and either failure returns false.
bool addBowler(int id, const QString& last, const QString& first = "JOHN") {
    return ShopFolder::addBowler(id, last, first) &&
           ShopFolder::exec("UPDATE BPBOWLER SET BP_PADDR1 = ?, BP_PADDR2 = ?, BP_PCITY = ?, "
                            "BP_PSTATE = ?, BP_PZCODE = ?, BP_CHAND = 'R' WHERE BP_PIDNUM = ?",
                            {"12 ELM ST", "APT 4", "MINNEAPOLIS", "MN", "55401-", id});
}

// Answers the preview once it waits on the page named.
class PreviewUser {
public:
    // Polls every 5 ms, so it only acts while an event loop runs, such as while the report waits
    // in the preview; the step runs when the preview exists, is visible, a job is running and that
    // job is on page m_page.
    PreviewUser(int page, std::function<void(frmMDIPREV*)> step)
        : m_page(page), m_step(std::move(step)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* w = Screens::find<frmMDIPREV>();
            const PrintJob* job = RunningPrintJob();
            if (!m_step || !w || !w->isVisible() || !job || job->page != m_page)
                return;
            // Clearing m_step before calling the step means a timeout arriving while the step runs
            // finds nothing to do, so the step runs at most once and finished() turns true.
            auto step = std::move(m_step);
            m_step = nullptr;
            step(w);
        });
        m_timer.start(5);
    }
    bool finished() const { return !m_step; }

private:
    int m_page;
    std::function<void(frmMDIPREV*)> m_step;
    // Owned by the object, so the polling stops when the PreviewUser goes out of scope at the end
    // of a test.
    QTimer m_timer;
};
} // namespace

class TestReportPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listingWithAddress();
    void listingWithoutAddress();
    void listingMissingBirthDate();
    void listingHeadingsOnEveryPage();
    void labelLines();
    void labelSheets_data();
    void labelSheets();
    void personalBlock();
    void personalInformationPage();
    void personalReportPages_data();
    void personalReportPages();
    void cardSpecCountsAcrossBowlers();
    void completeReportLatestCard();
    void ballSpecCountsAcrossBowlers();
    void completeReportDoneStopsAfterTheBowler();
    void completeReportBallSectionWholeOnThePreview();
    void blankFormCopies_data();
    void blankFormCopies();
    void nothingSelectedPrintsNothing();
    void fiveDigitZipPrintsWithoutTheDash_data();
    void fiveDigitZipPrintsWithoutTheDash();

private:
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<RecordingJobs> m_jobs;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// The clock is fixed at 6/1/2024 10:30, which makes printed ages ("54yrs" for a 1970-03-15 birth)
// and the "06/01/24" date stable; a shop that isn't ready fails the test here.
void TestReportPrint::init() {
    resetAppState();
    AppState.shopName = "Strike Zone Pro Shop";
    AppState.printUnits = PrintUnits::Fractions;
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 30)));
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    m_jobs = std::make_unique<RecordingJobs>();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

// A job left running by a failed check is ended before the recorder goes; SetPrinterCheck({})
// undoes the printer check replaced in the ball-section test.
void TestReportPrint::cleanup() {
    if (PrintJobRunning())
        EndReport();
    SetPrinterCheck({});
    m_prompter.reset();
    m_jobs.reset();
    Screens::reset();
    m_shop.reset();
    m_clock.reset();
}

void TestReportPrint::listingWithAddress() {
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(addBowler(2, "BAKER"));
    PrintBowlerListing({}, "NA");
    const QList<PrintItem> items = m_jobs->texts();
    QVERIFY(m_jobs->hasText("Name/Address"));
    // Stored names print in title case, "ADAMS" as "Adams, John"; the address lines below are
    // title-cased the same way.
    const PrintItem first = m_jobs->text("Adams, John");
    const PrintItem second = m_jobs->text("Baker, John");
    QVERIFY(m_jobs->hasText("12 Elm St"));
    QVERIFY(m_jobs->hasText("Apt 4"));
    QVERIFY(m_jobs->hasText("Minneapolis, MN 55401"));
    // Name, two address lines, city line and an empty line.
    QSet<int> lines;
    // Counts the distinct y values from Adams's first line up to Baker's: with the address shown
    // each bowler takes five lines.
    for (const PrintItem& i : items)
        if (i.y >= first.y && i.y < second.y)
            lines.insert(i.y);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(m_jobs->text("12 Elm St").x, 500);
}

void TestReportPrint::listingWithoutAddress() {
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(addBowler(2, "BAKER"));
    QVERIFY(
        ShopFolder::exec("UPDATE BPBOWLER SET BP_PTNUM1 = '(612) 555-0100', BP_CAVERG = '180'"));
    PrintBowlerListing({}, "NVP");
    const QStringList headings = {"Name", "Phone #", "Average"};
    for (const QString& h : headings)
        QVERIFY2(m_jobs->hasText(h), qPrintable(h));
    // Each column's heading has a fixed x: "Phone #" at 2300, "Average" at 3900.
    QCOMPARE(m_jobs->text("Phone #").x, 2300);
    QCOMPARE(m_jobs->text("Average").x, 3900);
    const PrintItem first = m_jobs->text("Adams, John");
    const PrintItem second = m_jobs->text("Baker, John");
    // One line a bowler, nothing between them.
    QSet<int> lines;
    for (const PrintItem& i : m_jobs->texts())
        if (i.y >= first.y && i.y < second.y)
            lines.insert(i.y);
    // Without the address every column of a bowler shares one line.
    QCOMPARE(lines.size(), 1);
    QVERIFY(!m_jobs->hasText("12 Elm St"));
}

void TestReportPrint::listingMissingBirthDate() {
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(addBowler(2, "BAKER"));
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_PDOB = '1970-03-15' WHERE BP_PIDNUM = 1"));
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_PDOB = NULL WHERE BP_PIDNUM = 2"));
    PrintBowlerListing({}, "NGD");
    // Born 3/15/1970 and with the clock at 6/1/2024 the birthday has passed, so the age is 54; the
    // date prints without leading zeros.
    QVERIFY(m_jobs->hasText("54"));
    QVERIFY(m_jobs->hasText("3/15/1970"));
    const int bakerY = m_jobs->text("Baker, John").y;
    // With a NULL birth date every item on Baker's line right of x 300 must be drawn with empty
    // text rather than a value.
    for (const PrintItem& i : m_jobs->texts())
        if (i.y == bakerY && i.x > 300)
            QVERIFY2(i.text.isEmpty(), qPrintable(QString("%1 at %2").arg(i.text).arg(i.x)));
}

void TestReportPrint::listingHeadingsOnEveryPage() {
    // Eighty bowlers, NAME001 to NAME080 with zero-padded numbers so they sort in order, are
    // enough to need more than one page.
    for (int id = 1; id <= 80; ++id)
        QVERIFY(addBowler(id, QString("NAME%1").arg(id, 3, 10, QChar('0'))));
    PrintBowlerListing({}, "NA");
    const QList<QList<PrintItem>> all = pages(*m_jobs);
    QVERIFY(all.size() > 1);
    for (const QList<PrintItem>& page : all) {
        QCOMPARE(textsStartingWith(page, "Name/Address").size(), 1);
        // The headings come before the page's first row.
        int headingsAt = -1;
        int firstRow = -1;
        for (int k = 0; k < page.size(); ++k) {
            if (page[k].text == "Name/Address")
                headingsAt = k;
            // Names print as "Name001, John", so "Name0" marks a bowler row; a page without rows
            // passes as long as it has its headings.
            if (firstRow < 0 && page[k].text.startsWith("Name0"))
                firstRow = k;
        }
        QVERIFY(headingsAt >= 0 && (firstRow < 0 || headingsAt < firstRow));
    }
}

void TestReportPrint::labelLines() {
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_PADDR2 = NULL"));
    PrintMailingLabels({}, 1);
    // Each label has six lines; with the second address line NULL the city moves up and the three
    // empty lines fill the rest; the address lines carry a trailing space.
    const QStringList expected = {
        "Adams, John", "12 Elm St ", "Minneapolis, MN 55401 ", "", "", ""};
    QCOMPARE(m_jobs->textList(), expected);
    const QList<PrintItem> items = m_jobs->texts();
    // A one-column label starts at x 5000, y 750, and nothing else such as a page footer is drawn.
    QCOMPARE(items.first().x, 5000);
    QCOMPARE(items.first().y, 750);
    // No header and no footer on label stock.
    QVERIFY(!m_jobs->hasText("Page 1"));
}

void TestReportPrint::labelSheets_data() {
    QTest::addColumn<int>("bowlers");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("sheets");
    // A sheet holds ten labels per column: 31 in three columns needs two sheets, while exactly 30
    // must not leave an empty second sheet.
    QTest::newRow("31 in three columns") << 31 << 3 << 2;
    QTest::newRow("30 in three columns: one sheet") << 30 << 3 << 1;
    QTest::newRow("21 in two columns") << 21 << 2 << 2;
    QTest::newRow("10 in one column") << 10 << 1 << 1;
}

void TestReportPrint::labelSheets() {
    QFETCH(int, bowlers);
    QFETCH(int, columns);
    QFETCH(int, sheets);
    for (int id = 1; id <= bowlers; ++id)
        QVERIFY(addBowler(id, QString("NAME%1").arg(id, 3, 10, QChar('0'))));
    PrintMailingLabels({}, columns);
    const QList<QList<PrintItem>> all = pages(*m_jobs);
    QCOMPARE(all.size(), sheets);
    // For three columns this is 30, so the first sheet of 31 shows 30 names and the second starts
    // with "Name031, John".
    const int perSheet = 10 * columns;
    QCOMPARE(textsStartingWith(all.first(), "Name").size(), std::min(bowlers, perSheet));
    if (sheets > 1) {
        // The next sheet starts like the first: top left at 750, no header.
        const PrintItem first = all[1].first();
        QCOMPARE(first.text, QString("Name%1, John").arg(perSheet + 1, 3, 10, QChar('0')));
        // One column is placed at x 5000; with more columns the left one is at 500.
        QCOMPARE(first.x, columns == 1 ? 5000 : 500);
        QCOMPARE(first.y, 750);
        QCOMPARE(textsStartingWith(all[1], "Page").size(), 0);
    }
    // Rows of a three-column sheet share their lines.
    if (columns == 3) {
        // Labels are drawn across a row before moving down: the first three names share a y at x
        // 500, 4200 and 8400, and the fourth starts the next row at 500.
        QList<PrintItem> row;
        for (const PrintItem& i : all.first())
            if (i.text.startsWith("Name"))
                row << i;
        QCOMPARE(row[0].y, row[1].y);
        QCOMPARE(row[1].y, row[2].y);
        QCOMPARE(row[1].x, 4200);
        QCOMPARE(row[2].x, 8400);
        QVERIFY(row[3].y > row[0].y);
        QCOMPARE(row[3].x, 500);
    }
}

void TestReportPrint::personalBlock() {
    // Bowler 12 has a home phone, a second phone, a birth date and an average; bowler 13 has no
    // birth date; bowler 99 doesn't exist.
    QVERIFY(ShopFolder::addBowler(12, "SMITH", "JOHN", "(612) 555-0100"));
    QVERIFY(ShopFolder::exec(
        "UPDATE BPBOWLER SET BP_PDOB = '1970-03-15', BP_PTNUM2 = "
        "'(612) 555-0199', BP_CAVERG = '185', BP_CHAND = 'R' WHERE BP_PIDNUM = 12"));
    QVERIFY(ShopFolder::addBowler(13, "JONES", "AMY"));
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_PDOB = NULL WHERE BP_PIDNUM = 13"));
    // Without the preview StartReport records into the job directly, so the blocks can be drawn
    // one by one at chosen tops.
    AppState.printToPreview = false;
    PrintJob* job = StartReport(QString());
    QVERIFY(job);
    PrintPersonalLayout(*job, 12, 750);
    PrintPersonalLayout(*job, 13, 5500);
    PrintPersonalLayout(*job, 99, 9500); // no such bowler: nothing
    EndReport();
    const PrintItem caption = m_jobs->text("Bowler's Name (#12)");
    const PrintItem name = m_jobs->text("Smith, John");
    QCOMPARE(caption.y, 750);
    QCOMPARE(name.x, 500);
    QVERIFY(name.y > caption.y);
    // Date and age share the name's line at x 5650, and the hand line sits 300 below the 750
    // caption.
    const PrintItem dob = m_jobs->text("3/15/1970 - 54yrs");
    QCOMPARE(dob.x, 5650);
    QCOMPARE(dob.y, name.y);
    QCOMPARE(m_jobs->text("(612) 555-0100 ").x, 500);
    QCOMPARE(m_jobs->text("(612) 555-0199").x, 2500);
    QCOMPARE(m_jobs->text("Business #").x, 2500);
    QCOMPARE(m_jobs->text("Bowlers Average: 185").x, 7600);
    QCOMPARE(m_jobs->text("Bowler's Hand: R").y, 1050);
    // Without a date of birth the DOB value is empty.
    const PrintItem amy = m_jobs->text("Jones, Amy");
    bool emptyDob = false;
    // Finds the text drawn at the DOB column on Amy's line; the last such item decides.
    for (const PrintItem& i : m_jobs->texts())
        if (i.x == 5650 && i.y == amy.y)
            emptyDob = i.text.isEmpty();
    QVERIFY(emptyDob);
    QVERIFY(!m_jobs->hasText("Bowler's Name (#99)"));
    // Each block draws two line items, so two blocks were drawn and bowler 99 drew none.
    QCOMPARE(m_jobs->count(PrintItem::Kind::Line) / 2, 2);
}

void TestReportPrint::personalInformationPage() {
    QVERIFY(ShopFolder::addBowler(12, "SMITH", "JOHN"));
    AppState.printToPreview = false;
    // Starts and ends its own job, adding the titled header and the "Page 1" footer around a block
    // at 750.
    PrintPersonalInformation(12);
    QVERIFY(m_jobs->log->ended);
    QVERIFY(m_jobs->hasText("Bowler's Personal Information - Strike Zone Pro Shop"));
    QVERIFY(m_jobs->hasText("Page 1"));
    QCOMPARE(m_jobs->text("Bowler's Name (#12)").y, 750);
}

void TestReportPrint::personalReportPages_data() {
    QTest::addColumn<int>("bowlers");
    QTest::addColumn<QList<int>>("perPage");
    // Three blocks fit a page, at tops 750, 5500 and 9500; six bowlers fill two pages exactly,
    // with no third empty one.
    QTest::newRow("seven: three pages") << 7 << QList<int>{3, 3, 1};
    QTest::newRow("six: two pages, none empty") << 6 << QList<int>{3, 3};
    QTest::newRow("one") << 1 << QList<int>{1};
}

void TestReportPrint::personalReportPages() {
    QFETCH(int, bowlers);
    QFETCH(QList<int>, perPage);
    for (int id = 1; id <= bowlers; ++id)
        QVERIFY(addBowler(id, QString("NAME%1").arg(id)));
    PrintPersonalReport({});
    const QList<QList<PrintItem>> all = pages(*m_jobs);
    QCOMPARE(all.size(), perPage.size());
    for (int p = 0; p < all.size(); ++p) {
        const QStringList blocks = textsStartingWith(all[p], "Bowler's Name (#");
        QCOMPARE(blocks.size(), perPage[p]);
        QList<int> tops;
        for (const PrintItem& i : all[p])
            if (i.text.startsWith("Bowler's Name (#"))
                tops << i.y;
        // mid takes the first tops only, e.g. just {750} on the last page of seven.
        QCOMPARE(tops, (QList<int>{750, 5500, 9500}.mid(0, perPage[p])));
    }
}

// Two cards fit a page, each under a "name - Right Handed" heading; six cards need three pages,
// the pages run on across bowlers, and Cook, who has no cards, prints nothing.
void TestReportPrint::cardSpecCountsAcrossBowlers() {
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(addBowler(2, "BAKER"));
    QVERIFY(addBowler(3, "COOK")); // no cards: nothing
    for (int b = 1; b <= 2; ++b)
        for (int c = 1; c <= 3; ++c)
            QVERIFY(ShopFolder::addCard(b, c));
    QVERIFY(ShopFolder::exec("UPDATE BPHAND SET BP_HHAND = 'R'"));
    PrintCardSpecReport({});
    const QList<QList<PrintItem>> all = pages(*m_jobs);
    QCOMPARE(all.size(), 3);
    const QList<QStringList> expected = {
        {"Adams, John - Right Handed", "Card #1", "Adams, John - Right Handed", "Card #2"},
        {"Adams, John - Right Handed", "Card #3", "Baker, John - Right Handed", "Card #1"},
        {"Baker, John - Right Handed", "Card #2", "Baker, John - Right Handed", "Card #3"}};
    for (int p = 0; p < 3; ++p) {
        QStringList headings;
        QList<int> ys;
        for (const PrintItem& i : all[p])
            if (i.text.startsWith("Card #") || i.text.endsWith("Handed")) {
                headings << i.text;
                ys << i.y;
            }
        QCOMPARE(headings, expected[p]);
        // Heading and card number share a line, at 850 for the top card and 7200 for the bottom
        // one.
        QCOMPARE(ys, (QList<int>{850, 850, 7200, 7200}));
    }
    QVERIFY(m_jobs->hasText("Bowler's Complete Card Report - Strike Zone Pro Shop"));
}

void TestReportPrint::completeReportLatestCard() {
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(addBowler(2, "BAKER"));
    // Of cards 1, 2 and 5 only card 5, the highest, is printed; of balls 1 and 3 only BALL3.
    for (int c : {1, 2, 5})
        QVERIFY(ShopFolder::addCard(1, c));
    for (int b : {1, 3})
        QVERIFY(ShopFolder::addBall(1, b, 1));
    QVERIFY(ShopFolder::exec("UPDATE BPHAND SET BP_HHAND = 'R'"));
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BNAME = 'BALL' || BP_BBALL, BP_BHAND = 'R'"));
    PrintCompleteReport({});
    const QList<QList<PrintItem>> all = pages(*m_jobs);
    // One page a bowler, no empty page after the last.
    QCOMPARE(all.size(), 2);
    QCOMPARE(cardHeadings(all[0]), QStringList{"Card #5"});
    QCOMPARE(textsStartingWith(all[0], "Bowler's Name (#1)").size(), 1);
    // The complete report puts the personal block at 600, not the 750 of the personal page.
    QCOMPARE(m_jobs->text("Bowler's Name (#1)").y, 600);
    QCOMPARE(textsStartingWith(all[0], "Right Handed Drilling").size(), 1);
    // No bowling style lines on the complete report's card.
    QVERIFY(textsStartingWith(all[0], "Bowler Avg").isEmpty());
    QCOMPARE(textsStartingWith(all[1], "No cards on file").size(), 1);
    // This check runs only if the text exists; the count check below makes sure it does.
    for (const PrintItem& i : all[1])
        if (i.text == "No cards on file")
            QCOMPARE(QPoint(i.x, i.y), QPoint(1000, 4500));
    // The latest ball, without a heading line; "No Balls on File" without one.
    QCOMPARE(textsStartingWith(all[0], "BALL"), QStringList{"BALL3"});
    QCOMPARE(textsStartingWith(all[0], "Ball Name:").size(), 1);
    QVERIFY(textsStartingWith(all[0], "No Balls on File").isEmpty());
    QVERIFY(textsStartingWith(all[1], "Ball Name:").isEmpty());
    for (const PrintItem& i : all[1])
        if (i.text == "No Balls on File")
            QCOMPARE(QPoint(i.x, i.y), QPoint(1000, 10500));
    QCOMPARE(textsStartingWith(all[1], "No Balls on File").size(), 1);
}

void TestReportPrint::ballSpecCountsAcrossBowlers() {
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(addBowler(2, "BAKER"));
    QVERIFY(addBowler(3, "COOK")); // no balls: nothing
    for (int b = 1; b <= 2; ++b)
        for (int ball = 1; ball <= 2; ++ball)
            QVERIFY(ShopFolder::addBall(b, ball, 1));
    // Names each ball BALL followed by bowler id and ball number, giving BALL11, BALL12, BALL21
    // and BALL22.
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BNAME = 'BALL' || BP_BIDNUM || BP_BBALL, "
                             "BP_BHAND = 'R'"));
    PrintBallSpecReport({});
    const QList<QList<PrintItem>> all = pages(*m_jobs);
    // Three a page across bowlers, and no empty page after the fourth.
    QCOMPARE(all.size(), 2);
    QCOMPARE(textsStartingWith(all[0], "BALL"), (QStringList{"BALL11", "BALL12", "BALL21"}));
    QCOMPARE(textsStartingWith(all[1], "BALL"), QStringList{"BALL22"});
    QCOMPARE(textsStartingWith(all[0], "Adams, John - Right Handed").size(), 2);
    QCOMPARE(textsStartingWith(all[0], "Baker, John - Right Handed").size(), 1);
    QList<int> ys;
    for (const PrintItem& i : all[0])
        if (i.text.endsWith("Handed"))
            ys << i.y;
    // The three ball headings on a page sit at 850, 5400 and 10100.
    QCOMPARE(ys, (QList<int>{850, 5400, 10100}));
    QVERIFY(m_jobs->hasText("Bowler's Complete Ball Report - Strike Zone Pro Shop"));
}

void TestReportPrint::completeReportDoneStopsAfterTheBowler() {
    for (int id = 1; id <= 3; ++id)
        QVERIFY(addBowler(id, QString("NAME%1").arg(id)));
    AppState.printToPreview = true;
    // Triggering Done in the preview on page 1 stops the whole report: only the first bowler was
    // printed and no job is left running.
    PreviewUser user(1, [](frmMDIPREV* w) { w->item("mnuDONE")->trigger(); });
    PrintCompleteReport({});
    QVERIFY(user.finished());
    QVERIFY(!PrintJobRunning());
    QVERIFY(m_jobs->hasText("Name1, John"));
    QVERIFY(!m_jobs->hasText("Name2, John"));
    QVERIFY(!m_jobs->hasText("Name3, John"));
}

void TestReportPrint::completeReportBallSectionWholeOnThePreview() {
    // A station without a printer previews on letter paper: the ball
    // section's weights diagram has its room there, "Side Wt." at the right
    // edge included, and prints at its own size.
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(ShopFolder::addBall(1, 1, 1));
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BNEG = '1/2', BP_BSIDE = '3/4'"));
    // The recorder is dropped here; this test records through its own surface factory instead.
    m_jobs.reset();
    SetPrinterCheck([] { return false; });
    std::shared_ptr<RecordingSurface::Log> log;
    // The factory stores the log through a reference to the local, so it must be uninstalled again
    // before this test returns.
    InstallSurfaceFactory([&log](bool preview) -> std::unique_ptr<PrintSurface> {
        auto surface = std::make_unique<RecordingSurface>(DefaultPrintSurface(preview, QString()));
        log = surface->log();
        return surface;
    });
    AppState.printToPreview = true;
    PreviewUser user(1, [](frmMDIPREV* w) { w->item("mnuDONE")->trigger(); });
    PrintCompleteReport({});
    InstallSurfaceFactory({});
    QVERIFY(user.finished());
    QVERIFY(log);
    // Every text in the ball section's band, 9900 to 14400, must keep the 10-point bold design
    // font, i.e. the diagram isn't scaled.
    const PrintFont design{.size = 10, .bold = true};
    QStringList section;
    for (const PrintItem& i : log->items)
        if (i.kind == PrintItem::Kind::Text && i.y >= 9900 && i.y < 9900 + 4500) {
            section << i.text;
            QVERIFY2(i.font == design, qPrintable(i.text));
        }
    for (const char* label : {"Neg Wt.", "<-->", "Side Wt.", "1/2", "3/4"})
        QVERIFY2(section.contains(label), label);
}

void TestReportPrint::blankFormCopies_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("pageCount");
    // One page per copy; zero copies or the unknown kind "X" start no job at all.
    QTest::newRow("three of all") << "A"
                                  << "Complete Bowler's Info. - " << 3 << 3;
    QTest::newRow("personal") << "P"
                              << "Bowler's Personal Info. - " << 1 << 1;
    QTest::newRow("card") << "H"
                          << "Bowler's Card Information - " << 2 << 2;
    QTest::newRow("ball") << "B"
                          << "Bowler's Ball Information - " << 2 << 2;
    QTest::newRow("no copies") << "P"
                               << "" << 0 << 0;
    QTest::newRow("unknown kind") << "X"
                                  << "" << 2 << 0;
}

void TestReportPrint::blankFormCopies() {
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(int, copies);
    QFETCH(int, pageCount);
    AppState.printToPreview = true; // blank forms go to the printer whatever was set
    PrintBlankForms(kind, copies);
    if (pageCount == 0) {
        QCOMPARE(m_jobs->jobs, 0);
        return;
    }
    QVERIFY(!m_jobs->log->items.isEmpty());
    // The forms went to the printer, so no preview window is visible.
    QVERIFY(!Screens::find<frmMDIPREV>() || !Screens::find<frmMDIPREV>()->isVisible());
    const QList<QList<PrintItem>> all = pages(*m_jobs);
    QCOMPARE(all.size(), pageCount);
    for (const QList<PrintItem>& page : all) {
        QCOMPARE(textsStartingWith(page, title + "Strike Zone Pro Shop").size(), 1);
        QVERIFY(textsStartingWith(page, "Page").isEmpty());
        // The header carries the fixed date as 06/01/24; blank forms print no page number.
        QCOMPARE(textsStartingWith(page, "06/01/24").size(), 1);
        if (kind == "A" || kind == "P") {
            // The name caption prints without the "(#id)" a real bowler gets.
            QCOMPARE(textsStartingWith(page, "Bowler's Name").size(), 1);
            QVERIFY(textsStartingWith(page, "Bowler's Name (#").isEmpty());
        }
        if (kind == "A" || kind == "H")
            QCOMPARE(cardHeadings(page).size(), 1);
        QCOMPARE(textsStartingWith(page, "Ball Name:").size(), kind == "A" || kind == "B" ? 1 : 0);
    }
    if (kind == "A")
        QVERIFY(m_jobs->text(QString(36, '_') + " ").y > 750);
    // The blank forms were a job of their own: the next one prints values.
    QVERIFY(LastPrintJob()->blankForm);
    // The flag belongs to the job: a job started afterwards has it false.
    QVERIFY(StartReport(QString()) && !RunningPrintJob()->blankForm);
    EndReport();
}

// No last name from "X" up matches Adams, so each print asks one save question, answered CANCEL,
// and starts no job.
void TestReportPrint::nothingSelectedPrintsNothing() {
    QVERIFY(addBowler(1, "ADAMS"));
    BowlerCriteria c;
    c.nameMin = "X";
    m_prompter->saveChoices.enqueue("CANCEL");
    m_prompter->saveChoices.enqueue("CANCEL");
    PrintMailingLabels(c, 2);
    PrintCompleteReport(c);
    QCOMPARE(m_jobs->jobs, 0);
    QCOMPARE(m_prompter->saveQuestions.size(), 2);
}

void TestReportPrint::fiveDigitZipPrintsWithoutTheDash_data() {
    QTest::addColumn<std::function<void()>>("print");
    QTest::newRow("listing") << std::function<void()>([] { PrintBowlerListing({}, "NA"); });
    QTest::newRow("labels") << std::function<void()>([] { PrintMailingLabels({}, 1); });
    QTest::newRow("personal report") << std::function<void()>([] { PrintPersonalReport({}); });
    QTest::newRow("one bowler's information")
        << std::function<void()>([] { PrintPersonalInformation(1); });
    QTest::newRow("complete report") << std::function<void()>([] { PrintCompleteReport({}); });
}

// The zip mask leaves "55401-" for five digits; no print shows the dash,
// while a full nine-digit code prints whole.
void TestReportPrint::fiveDigitZipPrintsWithoutTheDash() {
    QFETCH(std::function<void()>, print);
    QVERIFY(addBowler(1, "ADAMS"));
    QVERIFY(addBowler(2, "BAKER"));
    // Bowler 2 gets a nine-digit zip, which must print with its dash.
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_PZCODE = '55402-1234' WHERE BP_PIDNUM = 2"));
    AppState.printToPreview = false;
    print();
    QStringList zips;
    for (const PrintItem& i : m_jobs->texts())
        if (i.text.contains("5540"))
            zips << i.text;
    QVERIFY2(!zips.isEmpty(), "no zip printed");
    QVERIFY2(zips.filter("55401").size() >= 1, qPrintable(zips.join(" | ")));
    QVERIFY2(zips.filter("55401-").isEmpty(), qPrintable(zips.join(" | ")));
    // This row prints bowler 1 only, so there is no nine-digit zip to find.
    if (QTest::currentDataTag() != QLatin1String("one bowler's information"))
        QVERIFY2(zips.filter("55402-1234").size() >= 1, qPrintable(zips.join(" | ")));
}

// The moc include is needed because the Q_OBJECT test class is defined in this .cpp.
QTEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
