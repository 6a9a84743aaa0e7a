/*
 * Qt Test cases that print one ball's drilling block, or a whole report of balls, into a recording
 * job and check the text, position, font, rules and page breaks that come out. init builds a shop
 * folder with bowler 1 and ball 1, filled from kFilledBall, and a RecordingJobs that captures
 * every print item. cleanup ends any job still open and releases everything in reverse order.
 * printBall starts a job, blank or not depending on m_blank, lays out bowler 1's ball at a given
 * top and heading mode, and ends the report so the items can be read back. Positions are twips
 * from the block's top, and lines are one PrintLineHeight of the bold 10-point font apart.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "print/BallPrint.h"
#include "print/PrintTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

namespace {
using Values = QList<std::pair<QString, QString>>;

// Default top for printBall. Expected positions derive from it; for example, the first field line
// sits at 550 + 500 = 1050.
const int kTop = 550;
// The font every field of the block is expected in. Its PrintLineHeight is the step between the
// block's lines.
const PrintFont kBold{.size = 10, .bold = true};

// A ball with every value filled, each one different so that it can be found
// on the page.
const Values kFilledBall = {
    {"BP_BNAME", "THUNDER"},  {"BP_BWEIGHT", "15"},  {"BP_BTOPW", "3-1/2"},
    {"BP_BPINLOC", "OUT"},    {"BP_BCOLOR", "RED"},  {"BP_BSURF", "POLISHED"},
    {"BP_BTOP", "1-1/4"},     {"BP_BBOTTOM", "1/2"}, {"BP_BSIDE", "3/8"},
    {"BP_BNEG", "1/16"},      {"BP_BFINGER", "5/8"}, {"BP_BTHUMB", "7/8"},
    {"BP_BCG", "3"},          {"BP_BPIN", "4-1/2"},  {"BP_BHOLE", "2-1/4"},
    {"BP_BDRILL", "STACKED"}, {"BP_BPRO", "RB"},     {"BP_BDATE", "2003-08-05"},
    {"BP_BPIND", "2-1/2"},    {"BP_BPINL", "1-3/4"}, {"BP_BSERNUM", "SN12345"},
    {"BP_BHAND", "R"},        {"BP_BCARDNO", "2"},   {"BP_BNOTES", "Check in a week"},
    {"BP_BUSED", "Y"},        {"BP_BPLTH", "Y"},     {"BP_BPLMF", "N"},
    {"BP_BPLRF", "N"},        {"BP_BPLWH", "N"},     {"BP_BPLIF", "N"},
    {"BP_BPLPF", "N"},        {"BP_BPLRS", "N"},     {"BP_BPLDB", "Y"},
};

// Builds one UPDATE with a "?" for each value, then binds the bowler and ball keys after the
// values in that order. For example, two values give "SET A = ?, B = ?" with four bound values. It
// returns exec's result so that callers can QVERIFY it.
bool setBall(int bowler, int ball, const Values& values) {
    // Column names come from the list above, never from outside.
    QStringList sets;
    QVariantList bound;
    for (const auto& [column, value] : values) {
        sets << column + " = ?";
        bound << value;
    }
    return ShopFolder::exec(
        QString("UPDATE BPBALL SET %1 WHERE BP_BIDNUM = ? AND BP_BBALL = ?").arg(sets.join(", ")),
        bound + QVariantList{bowler, ball});
}

// The pages of the last job: the items between page breaks.
QList<QList<PrintItem>> pages(const RecordingJobs& jobs) {
    // Starts with one empty page so that items before the first page break land on page 1; with no
    // log the result is a single empty page. Each NewPage item opens a new list and is not kept
    // itself.
    QList<QList<PrintItem>> out{{}};
    if (jobs.log)
        for (const PrintItem& i : jobs.log->items) {
            if (i.kind == PrintItem::Kind::NewPage)
                out.append(QList<PrintItem>{});
            else
                out.last().append(i);
        }
    return out;
}
} // namespace

// Each slot runs between init and cleanup, so every test starts from a fresh shop folder and a
// fresh recorder.
class TestBallLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkLines();
    void middleColumn_data();
    void middleColumn();
    void weightsDiagram_data();
    void weightsDiagram();
    void noteAndRule();
    void valuesPrintAsStored();
    void heading_data();
    void heading();
    void blankForm();
    void missingBowlerOrBall();
    void ballInformation();
    void allBallsThreeToAPage_data();
    void allBallsThreeToAPage();
    void allBallsOfABowlerWithout();
    void documentsForALook();

private:
    // With no arguments it prints ball 1 at kTop with heading mode "N".
    void printBall(int ball = 1, int top = kTop, const QString& mode = "N");
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<RecordingJobs> m_jobs;
    bool m_blank = false; // printBall prints blank forms
};

// A QVERIFY failing here aborts the test before its body runs. The clock is fixed so that printed
// dates do not depend on when the test runs.
void TestBallLayout::init() {
    resetAppState();
    AppState.shopName = "Strike Zone Pro Shop";
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 30)));
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    QVERIFY(ShopFolder::addBall(1, 1, 2));
    QVERIFY(setBall(1, 1, kFilledBall));
    m_jobs = std::make_unique<RecordingJobs>();
}

// Ends a job left open by a check that failed midway, so the next test does not start inside it;
// then it releases in the reverse order of init.
void TestBallLayout::cleanup() {
    if (PrintJobRunning())
        EndReport();
    m_jobs.reset();
    Screens::reset();
    m_shop.reset();
    m_clock.reset();
}

// A failed QVERIFY returns from this helper only; the calling test goes on and fails on its own
// checks.
void TestBallLayout::printBall(int ball, int top, const QString& mode) {
    AppState.printToPreview = false;
    // The second argument makes the job print a blank form when m_blank is set.
    PrintJob* job = startJob(QString(), m_blank);
    QVERIFY(job);
    // headingMode turns the test's mode letter ("N", "Y", "-") into the layout's heading mode.
    PrintBallLayout(*job, 1, ball, top, headingMode(mode));
    EndReport();
}

// The left column of check boxes. A "Y" flag prints "[X]" and an "N" flag prints "[  ]", in the
// order of the plugged columns in kFilledBall. The empty entry is a gap line that still takes its
// own line height.
void TestBallLayout::checkLines() {
    printBall();
    const QStringList expected = {"[X] Used Ball",
                                  "",
                                  "[X] Thumb Hole Plugged",
                                  "[  ] Middle Finger Plugged",
                                  "[  ] Ring Finger Plugged",
                                  "[  ] Weight Hole Plugged",
                                  "[  ] Index Finger Plugged",
                                  "[  ] Pinky Finger Plugged",
                                  "[  ] Resurface Ball",
                                  "[X] Repair Ball"};
    QStringList left;
    QList<int> ys;
    for (const PrintItem& i : m_jobs->texts())
        if (i.x == 500 && i.y < kTop + 4050) {
            left << i.text;
            ys << i.y;
            QCOMPARE(i.font, kBold);
        }
    QCOMPARE(left, expected);
    // One under the other from 500 below the block's top.
    QCOMPARE(ys.first(), kTop + 500);
    const int step = PrintLineHeight(kBold);
    for (qsizetype k = 1; k < ys.size(); ++k)
        QCOMPARE(ys[k], ys[k - 1] + step);
}

void TestBallLayout::middleColumn_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("line"); // from the block's top + 500
    // Each row is named after its text, so a failure shows which field moved.
    const auto row = [](const char* text, int x, int line) {
        QTest::newRow(text) << QString(text) << x << line;
    };
    row("Ball Name:", 4500, 0);
    row("THUNDER", 5800, 0);
    row("Ball Color:", 4500, 1);
    row("RED", 5800, 1);
    row("Ball Weight: 15", 4500, 2);
    row("Initial Top Weight: 3-1/2", 4500, 4);
    row("Initial Pin Location: OUT", 4500, 5);
    row("Pin Distance from CG: 2-1/2", 4500, 6);
    row("Surface: POLISHED", 4500, 7);
    row("Serial #: SN12345", 4500, 8);
    row("Drilling: STACKED", 4500, 9);
    row("Card # Drilled with: 2", 4500, 10);
    row("Drilled By: RB", 4500, 12);
    // The stored year-month-day value prints as month/day/year.
    row("Date Drilled: 8/5/2003", 4500, 13);
}

void TestBallLayout::middleColumn() {
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, line);
    printBall();
    // Requiring exactly one match makes sure text() finds this field and not another with the same
    // text.
    QCOMPARE(m_jobs->textList().count(text), 1);
    const PrintItem i = m_jobs->text(text);
    QCOMPARE(QPoint(i.x, i.y), QPoint(x, kTop + 500 + line * PrintLineHeight(kBold)));
    QCOMPARE(i.font, kBold);
}

// The weights diagram on the right side of the block uses the same line numbering as the middle
// column.
void TestBallLayout::weightsDiagram_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("line");
    const auto row = [](const char* text, int x, int line) {
        QTest::newRow(text) << QString(text) << x << line;
    };
    // The top weight after drilling, not the initial one.
    row("Top Wt: 1-1/4", 8500, 0);
    // The vertical bar between the top and bottom weight captions is itself a text item, padded
    // with spaces.
    row("                   |", 8500, 1);
    row("Bot Wt: 1/2", 8500, 2);
    // The negative weight left of its caption, on the line of the arrow and
    // the side weight's caption; the side weight below.
    row("1/16", 7500, 4);
    row("Neg Wt.", 8500, 4);
    row("<-->", 9500, 4);
    row("Side Wt.", 10000, 4);
    row("3/8", 10200, 5);
    row("Finger Wt:   5/8", 8500, 6);
    row("      |", 9500, 7);
    row("Thumb Wt:   7/8", 8500, 8);
    row("Pin from PAP: 4-1/2", 8500, 10);
    row("CG from PAP: 3", 8500, 11);
    row("Wt. Hole from CG: 2-1/4", 8500, 12);
    row("Over Label Pin: 1-3/4", 8500, 13);
}

// Same check as middleColumn, for the weights diagram's items.
void TestBallLayout::weightsDiagram() {
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, line);
    printBall();
    QCOMPARE(m_jobs->textList().count(text), 1);
    const PrintItem i = m_jobs->text(text);
    QCOMPARE(QPoint(i.x, i.y), QPoint(x, kTop + 500 + line * PrintLineHeight(kBold)));
    QCOMPARE(i.font, kBold);
}

void TestBallLayout::noteAndRule() {
    printBall(1, 5000, "-");
    const PrintItem note = m_jobs->text("Note: Check in a week");
    QCOMPARE(QPoint(note.x, note.y), QPoint(500, 9050));
    QCOMPARE(note.font, kBold);
    const QList<PrintItem> rule = m_jobs->of(PrintItem::Kind::Line);
    QCOMPARE(rule.size(), 2); // two twips thick
    for (const PrintItem& l : rule) {
        QCOMPARE(l.x, 500);
        QCOMPARE(l.x2, 11000);
    }
    QCOMPARE(rule.first().y, 9501);
    QCOMPARE(rule.last().y, 9500);
    // A block low on the page stays whole, on one page.
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 0);
}

// A flag in lower case counts as not set, so the box prints empty.
void TestBallLayout::valuesPrintAsStored() {
    // Thousandths are for cards; a ball's weights print as typed.
    AppState.printUnits = PrintUnits::Thousandths;
    QVERIFY(setBall(1, 1, {{"BP_BTOP", "1 1/4"}, {"BP_BPLTH", "y"}}));
    // A NULL name must still print, as an empty text, rather than shifting the items after it.
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BNAME = NULL"));
    printBall();
    QVERIFY(m_jobs->hasText("Top Wt: 1 1/4"));
    QVERIFY(m_jobs->hasText("Initial Top Weight: 3-1/2"));
    QVERIFY(m_jobs->hasText("[  ] Thumb Hole Plugged"));
    // A value that is not there prints empty, in its place.
    const QStringList t = m_jobs->textList();
    // The item after "Ball Name:" in print order is its value, expected empty but at the value's
    // usual x of 5800.
    const qsizetype name = t.indexOf("Ball Name:") + 1;
    QCOMPARE(t.at(name), QString());
    QCOMPARE(m_jobs->texts().at(name).x, 5800);
}

// "N" prints first name first and "Y" prints last name, first name. An empty hand is named Left
// Handed, and "-" prints no heading at all.
void TestBallLayout::heading_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("hand");
    QTest::addColumn<QString>("text"); // empty: no heading
    QTest::newRow("N, right") << "N"
                              << "R"
                              << "John Smith - Right Handed";
    QTest::newRow("Y, left") << "Y"
                             << "L"
                             << "Smith, John - Left Handed";
    QTest::newRow("N, no hand") << "N"
                                << ""
                                << "John Smith - Left Handed";
    QTest::newRow("-: none") << "-"
                             << "R"
                             << "";
}

// The bowler is set to left-handed, so a "Right Handed" heading can only come from the ball's own
// hand.
void TestBallLayout::heading() {
    QFETCH(QString, mode);
    QFETCH(QString, hand);
    QFETCH(QString, text);
    // The ball's own hand names it, not the bowler's.
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_CHAND = 'L'"));
    QVERIFY(setBall(1, 1, {{"BP_BHAND", hand}}));
    printBall(1, 5000, mode);
    const QList<PrintItem> t = m_jobs->texts();
    // With no heading, the first text printed is the first check box.
    if (text.isEmpty()) {
        QCOMPARE(t[0].text, QString("[X] Used Ball"));
        return;
    }
    QCOMPARE(t[0].text, text);
    // The heading sits at x 2700, 100 below the block's top of 5000.
    QCOMPARE(QPoint(t[0].x, t[0].y), QPoint(2700, 5100));
    QCOMPARE(t[0].font, (PrintFont{.size = 10, .bold = true, .underline = true}));
}

// With ball 0 on a blank job, every value prints as an underscore line and no bowler name appears.
void TestBallLayout::blankForm() {
    m_blank = true;
    printBall(0, kTop, "N");
    QVERIFY(m_jobs->hasText("Name: _______________________"));
    QVERIFY(!m_jobs->textList().join('|').contains("Smith"));
    int boxes = 0;
    for (const QString& t : m_jobs->textList()) {
        QVERIFY2(!t.startsWith("[X]"), qPrintable(t));
        if (t.startsWith("[  ] "))
            ++boxes;
    }
    // Nine empty boxes: the ten left-column entries minus the gap line. The check above ensures
    // none is ticked.
    QCOMPARE(boxes, 9);
    const QStringList expected = {"Initial Pin Location: [   ] In  [   ] Out",
                                  "Ball Weight: ______",
                                  "Initial Top Weight: _______",
                                  "Serial #: __________",
                                  "Date Drilled: __________",
                                  "Card # Drilled with: __________",
                                  "Top Wt: _______",
                                  "Side Wt.",
                                  "Pin from PAP: _________",
                                  "Wt. Hole from CG: ________",
                                  QString("Note: ") + QString(47, '_')};
    for (const QString& e : expected)
        QVERIFY2(m_jobs->hasText(e), qPrintable(e));
    // The widths tell the blanks apart: 18 underscores is the ball name's value and 8 is the
    // negative weight.
    QCOMPARE(m_jobs->text(QString(18, '_')).x, 5800);
    QCOMPARE(m_jobs->text(QString(8, '_')).x, 7500); // the negative weight
    // Without a heading mode, no name line either.
    printBall(0, kTop, "-");
    QVERIFY(!m_jobs->hasText("Name: _______________________"));
}

// Ball 9 of bowler 1 and any ball of bowler 7 do not exist. Both calls must print nothing, not
// even the rule.
void TestBallLayout::missingBowlerOrBall() {
    PrintJob* job = startJob();
    QVERIFY(job);
    PrintBallLayout(*job, 1, 9, kTop, HeadingMode::Names);
    PrintBallLayout(*job, 7, 1, kTop, HeadingMode::Names);
    EndReport();
    QVERIFY(m_jobs->texts().isEmpty());
    QCOMPARE(m_jobs->count(PrintItem::Kind::Line), 0);
}

// The full one-ball report runs its own job: one job, ended, with the report's title line, a page
// number, and the block at 550, so the heading is at 650 and the fields start at 1050.
void TestBallLayout::ballInformation() {
    AppState.printUnits = PrintUnits::Fractions;
    PrintBallInformation(1, 1);
    QCOMPARE(m_jobs->jobs, 1);
    QVERIFY(m_jobs->log->ended);
    QVERIFY(m_jobs->hasText("Bowler's Ball Information - Strike Zone Pro Shop"));
    QVERIFY(m_jobs->hasText("Page 1"));
    const PrintItem heading = m_jobs->text("John Smith - Right Handed");
    QCOMPARE(heading.y, 550 + 100);
    QCOMPARE(m_jobs->text("Ball Name:").y, 550 + 500);
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 0);
    QVERIFY(!PrintJobRunning());
}

// Each inner list holds the block tops on one page. Three blocks fit at 500, 5000 and 9500, and
// the fourth starts a new page at 500 again.
void TestBallLayout::allBallsThreeToAPage_data() {
    QTest::addColumn<int>("balls");
    QTest::addColumn<QList<QList<int>>>("tops"); // per page, the blocks' tops
    QTest::newRow("one") << 1 << QList<QList<int>>{{500}};
    QTest::newRow("three: no second page") << 3 << QList<QList<int>>{{500, 5000, 9500}};
    QTest::newRow("four") << 4 << QList<QList<int>>{{500, 5000, 9500}, {500}};
    QTest::newRow("seven") << 7 << QList<QList<int>>{{500, 5000, 9500}, {500, 5000, 9500}, {500}};
}

// Balls 2 through n get distinct names and a right hand, so each block's heading reads "Right
// Handed".
void TestBallLayout::allBallsThreeToAPage() {
    QFETCH(int, balls);
    QFETCH(QList<QList<int>>, tops);
    for (int n = 2; n <= balls; ++n) {
        QVERIFY(ShopFolder::addBall(1, n));
        QVERIFY(setBall(1, n, {{"BP_BNAME", QString("BALL %1").arg(n)}, {"BP_BHAND", "R"}}));
    }
    // Another bowler's ball is not among them.
    QVERIFY(ShopFolder::addBowler(2, "JONES", "MARY"));
    // A ball of bowler 2, which must not appear in bowler 1's report.
    QVERIFY(ShopFolder::addBall(2, 1));
    PrintAllBalls(1);
    QCOMPARE(m_jobs->jobs, 1);
    QCOMPARE(LastPrintJob()->title, QString("Ball Information Report for John Smith"));
    const QList<QList<PrintItem>> p = pages(*m_jobs);
    QCOMPARE(p.size(), tops.size());
    QStringList names;
    for (qsizetype page = 0; page < p.size(); ++page) {
        const QList<PrintItem>& items = p[page];
        QList<int> found;
        QStringList texts;
        for (qsizetype k = 0; k < items.size(); ++k) {
            texts << items[k].text;
            if (items[k].text == "Smith, John - Right Handed") {
                QCOMPARE(items[k].x, 2700);
                // The heading prints 100 below its block's top, so subtracting 100 recovers the
                // top.
                found << items[k].y - 100;
            }
            // The item after "Ball Name:" is the ball's name; collecting these across pages checks
            // order and completeness.
            if (items[k].text == "Ball Name:" && k + 1 < items.size())
                names << items[k + 1].text;
        }
        QCOMPARE(found, tops[page]);
        // Every page has the report's title and its number.
        QVERIFY(texts.contains("Ball Information Report for John Smith"));
        QVERIFY(texts.contains(QString("Page %1").arg(page + 1)));
    }
    // In ball-number order.
    QStringList expected{"THUNDER"};
    for (int n = 2; n <= balls; ++n)
        expected << QString("BALL %1").arg(n);
    QCOMPARE(names, expected);
}

// A bowler with no balls gets one message titled "Msg" and no print job.
void TestBallLayout::allBallsOfABowlerWithout() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addBowler(2, "JONES", "MARY"));
    PrintAllBalls(2);
    QCOMPARE(prompter.texts(), QStringList{"No balls selected within range."});
    QCOMPARE(prompter.titles(), QStringList{"Msg"});
    QCOMPARE(m_jobs->jobs, 0);
    // A bowler who is not there: nothing, and nothing said.
    PrintAllBalls(9);
    QCOMPARE(prompter.texts().size(), 1);
    QCOMPARE(m_jobs->jobs, 0);
    QVERIFY(!PrintJobRunning());
}

// Writes PDFs into the build folder's prints folder when the environment variable names one,
// otherwise into the temp folder.
void TestBallLayout::documentsForALook() {
    // PDFs of a bowler's four balls and of the blank form, for a person to look at.
    const QString build = qEnvironmentVariable("ORBPRO_BUILD_DIR");
    const QString folder =
        build.isEmpty() ? QDir::tempPath() + "/orbpro-prints" : build + "/prints";
    QVERIFY(QDir().mkpath(folder));
    for (int n = 2; n <= 4; ++n) {
        // Balls 2 through 4 copy ball 1's values, then get their own name and an unused flag so
        // the report differs from block to block.
        QVERIFY(ShopFolder::addBall(1, n, 1));
        QVERIFY(setBall(1, n, kFilledBall));
        QVERIFY(setBall(1, n, {{"BP_BNAME", QString("BALL %1").arg(n)}, {"BP_BUSED", "N"}}));
    }
    // The recorder is released before the document factory is installed.
    m_jobs.reset();
    QString path;
    // The lambda captures path by reference, so each document gets the value path holds when the
    // factory is called; path is set before each job.
    InstallSurfaceFactory([&path](bool) {
        return std::make_unique<DocumentSurface>(path, QFileInfo(path).baseName());
    });
    path = folder + "/balls-all.pdf";
    QFile::remove(path);
    PrintAllBalls(1);
    QVERIFY(readAllBytes(path).startsWith("%PDF"));
    path = folder + "/ball-blank-form.pdf";
    QFile::remove(path);
    PrintJob* job = startJob("Blank Ball Form", true);
    QVERIFY(job);
    job->pageHeader(job->title, "", "", false);
    // The blank form fills one page with three blocks, at the same tops the report uses.
    for (int top : {500, 5000, 9500})
        PrintBallLayout(*job, 0, 0, top, HeadingMode::Names);
    EndReport();
    // Removing the factory before the file checks lets later tests print without it.
    InstallSurfaceFactory({});
    QVERIFY(readAllBytes(path).startsWith("%PDF"));

    // The first page as a picture, when the tool for it is there.
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        return;
    for (const char* name : {"balls-all", "ball-blank-form"}) {
        QProcess p;
        // -singlefile renders only the first page and writes name.png without a page-number
        // suffix; -r 100 sets 100 dpi.
        p.start(pdftoppm, {"-png", "-r", "100", "-singlefile", folder + "/" + name + ".pdf",
                           folder + "/" + name});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(QFileInfo::exists(folder + "/" + name + ".png"));
    }
}

QTEST_MAIN(TestBallLayout)
#include "tst_balllayout.moc"
