/*
 * Tests the card screen's two print commands, one in fractions and one in thousandths, against a
 * shop folder with two bowlers where only bowler 1 has a stored card. init sets up the app state,
 * a fixed clock, the shop data, the main window and a RecordingJobs sink, in that order. cleanup
 * ends any running report and releases them in reverse. Each test opens frmHAND through Screens,
 * scripts the answers with a ScriptedPrompter and triggers a menu action. It then checks the
 * questions asked, the job count and the text lines that RecordingJobs captured.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "print/PrintEngine.h"
#include "print/PrintTestSupport.h"
#include "screens/cards/frmHAND.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

// The card screen's two print commands: what they ask, what they refuse and
// that they print the card as stored.
class TestCardPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newCardIsRefused_data();
    void newCardIsRefused();
    void printsTheStoredCard_data();
    void printsTheStoredCard();
    void ctrlPAsksToPrint();
    void refusedWhileAnotherJobRuns();
    void withoutAPrinterTheStatusLineSaysWhere();
    void printerFailureShowsInTheStatusLines();

private:
    frmHAND* open(int bowler);
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<RecordingJobs> m_jobs;
};

// The screens and print jobs use the app state, the clock and the shop folder, so those are set up
// first. RecordingJobs is created last, after the screens are registered.
void TestCardPrint::init() {
    resetAppState();
    // The title and shop name show up later in printed text. The shop name starts the printed
    // heading and the name of the saved PDF file.
    AppState.appTitle = "ORB Pro Shop for Windows";
    AppState.shopName = "Strike Zone";
    // The PDF saved without a printer carries this clock's date and time in its name. A fixed
    // clock keeps that name predictable.
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    QVERIFY(ShopFolder::addBowler(2, "JONES", "MARY"));
    // Only bowler 1 gets a card, so bowler 2 always opens as a new card.
    QVERIFY(ShopFolder::addCard(1, 1));
    // These stored values are what the printout must show. In thousands they become 750 for 3/4
    // and 250 for 1/4, and the left span 4-1/4 becomes 4250 in the conversion table.
    QVERIFY(ShopFolder::exec("UPDATE BPHAND SET BP_HHAND = 'R', BP_HMFSIZE = '3/4', "
                             "BP_HMFFOR = '1/4', BP_HSPANL = '4-1/4' WHERE BP_HIDNUM = 1"));
    m_main = std::make_unique<MainWindowFixture>();
    RegisterRecordScreens();
    // While this sink exists, jobs are counted and their text recorded. Resetting it, as one test
    // does, leaves printing to the program's own surfaces.
    m_jobs = std::make_unique<RecordingJobs>();
}

void TestCardPrint::cleanup() {
    // A test that stops midway can leave a report open. Ending it here keeps PrintJobRunning false
    // for the next test.
    if (PrintJobRunning())
        EndReport();
    m_jobs.reset();
    // Clears any printer-check override a test installed, so later tests see the default check
    // again.
    SetPrinterCheck({});
    Screens::reset();
    m_main.reset();
    m_shop.reset();
    m_clock.reset();
}

frmHAND* TestCardPrint::open(int bowler) {
    // Opens the screen the way the program does, passing the bowler number and control code "C" in
    // the two labels.
    Screens::open("frmHAND", {{"lblBP_HIDNUM", QString::number(bowler)}, {"lblCONTROL", "C"}});
    auto* h = static_cast<frmHAND*>(Screens::existing("frmHAND"));
    h->activateWindow();
    QApplication::setActiveWindow(h);
    // QVERIFY returns from the function it sits in, and this function returns a pointer. Wrapping
    // it in a lambda makes a failure return from the lambda instead.
    [&] { QVERIFY(QTest::qWaitForWindowActive(h)); }();
    return h;
}

void TestCardPrint::newCardIsRefused_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("fractions") << "mnuPRINT";
    QTest::newRow("thousands") << "mnuPRINTT";
}

// Bowler 2 has no card, so the screen shows a new card. Both print items are enabled, yet each
// refuses with one message and starts no job.
void TestCardPrint::newCardIsRefused() {
    QFETCH(QString, item);
    ScriptedPrompter prompter;
    frmHAND* h = open(2);
    QVERIFY(h->isNewCard());
    QVERIFY(h->item(item)->isEnabled());
    h->item(item)->trigger();
    QCOMPARE(prompter.texts(), QStringList{"New card must be saved first"});
    QCOMPARE(prompter.titles(), QStringList{"Msg"});
    QCOMPARE(m_jobs->jobs, 0);
}

void TestCardPrint::printsTheStoredCard_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<PromptAnswer>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("units"); // empty: nothing printed
    QTest::addColumn<bool>("table");
    const auto yes = PromptAnswer::Yes;
    const auto no = PromptAnswer::No;
    const QString fractions = "Print this card in fractions?";
    const QString table = "Would you like to print a conversion table with this card?";
    const QString thousands = "Print this card in thousands?";
    QTest::newRow("fractions with the table")
        << "mnuPRINT" << QList{yes, yes} << QStringList{fractions, table} << "F" << true;
    QTest::newRow("fractions without it")
        << "mnuPRINT" << QList{yes, no} << QStringList{fractions, table} << "F" << false;
    QTest::newRow("fractions declined")
        << "mnuPRINT" << QList{no} << QStringList{fractions} << "" << false;
    QTest::newRow("thousands") << "mnuPRINTT" << QList{yes} << QStringList{thousands} << "D"
                               << false;
    QTest::newRow("thousands declined")
        << "mnuPRINTT" << QList{no} << QStringList{thousands} << "" << false;
}

// Both columns of a row are checked: the exact questions asked, in order, and whether a job ran in
// the chosen units.
void TestCardPrint::printsTheStoredCard() {
    QFETCH(QString, item);
    QFETCH(QList<PromptAnswer>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QString, units);
    QFETCH(bool, table);
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    // Unsaved edits: the card prints as stored and nobody asks about them;
    // the table is built from what the screen shows.
    h->findChild<QLineEdit*>("txtBP_HMFFOR")->setText("5/16");
    h->findChild<QLineEdit*>("txtBP_HMFSIZE")->setText("7/8");
    // The card is marked as changed, but printing still asks no save question.
    h->entry->setChanged(true);
    // Set beforehand so the check afterwards shows that the print command turns preview off.
    AppState.printToPreview = true;
    for (const PromptAnswer a : answers)
        prompter.answers.enqueue(a);
    h->item(item)->trigger();
    QCOMPARE(prompter.texts(), questions);
    QCOMPARE(prompter.titles(), QStringList(questions.size(), "Msg"));
    if (units.isEmpty()) {
        QCOMPARE(m_jobs->jobs, 0);
        return;
    }
    QCOMPARE(m_jobs->jobs, 1);
    QVERIFY(!m_jobs->log->items.isEmpty() && m_jobs->log->ended);
    // Units "D" selects thousandths; "F" selects fractions.
    QCOMPARE(AppState.printUnits, units == "D" ? PrintUnits::Thousandths : PrintUnits::Fractions);
    QVERIFY(!AppState.printToPreview);
    QVERIFY(!LastPrintJob()->blankForm);
    const QStringList t = m_jobs->textList();
    // The heading is the third captured line.
    QCOMPARE(t.at(2), QString("Bowler's Card Information - Strike Zone"));
    QVERIFY(t.contains("John Smith - Right Handed"));
    // The stored 3/4 prints as 750 in thousands.
    QVERIFY(t.contains(units == "F" ? "3/4" : "750"));
    QVERIFY(t.contains(units == "F" ? "1/4" : "250"));
    // The screen's unsaved 7/8 and 5/16 (312 in thousands) must not appear in the card itself.
    QVERIFY(!t.contains("7/8") && !t.contains("5/16") && !t.contains("312"));
    QCOMPARE(t.contains("Conversion Table"), table);
    if (table) {
        // After the title and the two headings: the two measurements on screen.
        const QStringList entries = t.mid(t.indexOf("Conversion Table") + 3);
        QCOMPARE(entries.size(), 2);
        // 4-1/4 is 4.25 inches, shown as 4250 beside the fraction. The screen's 5/16 is 0.3125,
        // shown as 312. The stored 3/4 size is not a table entry.
        QVERIFY(entries[0].startsWith("4-1/4 ") && entries[0].contains(" -   4250"));
        QVERIFY(entries[1].startsWith("5/16 ") && entries[1].contains(" -   312"));
    }
    // The edits are still on screen, still unsaved.
    QCOMPARE(h->findChild<QLineEdit*>("txtBP_HMFFOR")->text(), QString("5/16"));
    QVERIFY(h->entry->changed());
}

// With focus in a text field, Ctrl+P must reach the print command rather than type into the field.
// The No answer stops before any job, and the note stays empty.
void TestCardPrint::ctrlPAsksToPrint() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    QLineEdit* note = h->findChild<QLineEdit*>("txtBP_HNOTE");
    note->setFocus(Qt::TabFocusReason);
    prompter.answers.enqueue(PromptAnswer::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(prompter.texts(), QStringList{"Print this card in fractions?"});
    QVERIFY(note->text().isEmpty());
}

// StartReport opens a job, which RecordingJobs counts as the first. While it runs, the card print
// is refused with a message and asks nothing, so no answer is queued yet. After EndReport the same
// command prints, and the count reaches 2.
void TestCardPrint::refusedWhileAnotherJobRuns() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    AppState.printToPreview = false;
    QVERIFY(StartReport(QString()));
    h->item("mnuPRINTT")->trigger();
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.texts()[0].contains("still being printed or previewed"));
    QCOMPARE(m_jobs->jobs, 1);
    EndReport();
    prompter.answers.enqueue(PromptAnswer::Yes);
    h->item("mnuPRINTT")->trigger();
    QCOMPARE(m_jobs->jobs, 2);
}

// Without RecordingJobs and with the printer check returning false, the card is written as a PDF
// into PRINTS under the working directory. Both status labels name that file, and only the
// thousands question is asked.
void TestCardPrint::withoutAPrinterTheStatusLineSaysWhere() {
    ScriptedPrompter prompter;
    m_jobs.reset(); // the program's own surfaces
    SetPrinterCheck([] { return false; });
    frmHAND* h = open(1);
    prompter.answers.enqueue(PromptAnswer::Yes);
    h->item("mnuPRINTT")->trigger();
    const QStringList written = QDir("PRINTS").entryList({"*.pdf"}, QDir::Files);
    QCOMPARE(written.size(), 1);
    // The file name is the heading without its apostrophe, followed by the fixed clock's date and
    // time.
    QVERIFY(written[0].startsWith("Bowlers Card Information - Strike Zone 2024-06-01 1000"));
    const QString where = QDir::toNativeSeparators("PRINTS/" + written[0]);
    QCOMPARE(h->findChild<QLabel*>("lblSTATUS")->text(),
             "No printer installed - printed to " + where);
    QCOMPARE(m_main->window().findChild<QLabel*>("lblSTATUS")->text(),
             "No printer installed - printed to " + where);
    QCOMPARE(prompter.texts().size(), 1);
}

// Drawing fails, so the job counts as a printer failure. Yes prints in fractions and No declines
// the table, so exactly two questions are shown. The failure surfaces only as "Printer Error" in
// both status lines. Afterwards the job's error flag is clear and no job is running.
void TestCardPrint::printerFailureShowsInTheStatusLines() {
    ScriptedPrompter prompter;
    m_jobs->failDrawing = true;
    frmHAND* h = open(1);
    prompter.answers.enqueue(PromptAnswer::Yes);
    prompter.answers.enqueue(PromptAnswer::No);
    h->item("mnuPRINT")->trigger();
    // Reported in the status lines, not by a message of its own.
    QCOMPARE(prompter.shown.size(), 2);
    QCOMPARE(h->findChild<QLabel*>("lblSTATUS")->text(), QString("Printer Error"));
    QCOMPARE(m_main->window().findChild<QLabel*>("lblSTATUS")->text(), QString("Printer Error"));
    QVERIFY(!LastPrintJob()->printerError);
    QVERIFY(!PrintJobRunning());
}

QTEST_MAIN(TestCardPrint)
#include "tst_cardprint.moc"
