/*
 * Drives the ball screen's Print Current Ball and Print All Balls commands end to end against a
 * seeded shop folder, and checks what reaches the recorded print jobs. Before each test, init
 * resets the app state and fixes the clock. It then seeds two bowlers, one card and two stored
 * balls for bowler 1, and builds the main window, the record screens and the job recorder; cleanup
 * ends any report still open and releases all of them in reverse order. Each test opens the screen
 * through open(), queues the prompter's answers, triggers a menu item or a key, and compares
 * prompter texts, job counts and the printed text list.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "print/PrintEngine.h"
#include "print/PrintTestSupport.h"
#include "screens/balls/frmBALL.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

// The ball screen's two print commands: the change question first, the
// refusal of a new ball, and the stored balls printed to the printer.
class TestBallPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newBallIsRefused();
    void currentBall_data();
    void currentBall();
    void newBallSavedFromTheQuestionIsPrinted();
    void noNameStopsThePrint();
    void allBalls();
    void allBallsOfABowlerWithout();
    void refusedWhileAnotherJobRuns();

private:
    frmBALL* open(int bowler);
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<MainWindowFixture> m_main;
    // Counts the print jobs started and keeps their text; a job count of zero is how a refused
    // print is told apart from one that ran.
    std::unique_ptr<RecordingJobs> m_jobs;
};

void TestBallPrint::init() {
    resetAppState();
    AppState.appTitle = "ORB Pro Shop for Windows";
    // The shop name ends the single-ball heading that currentBall looks for.
    AppState.shopName = "Strike Zone";
    // A fixed clock keeps every date the screen fills in the same from run to run.
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    QVERIFY(ShopFolder::addBowler(2, "JONES", "MARY"));
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(ShopFolder::addBall(1, 1));
    QVERIFY(ShopFolder::addBall(1, 2));
    // Every seeded ball is named "BALL " plus its number, so ball 2 is "BALL 2", and is
    // right-handed and blue; currentBall and allBalls search the printed text for these values.
    QVERIFY(ShopFolder::exec("UPDATE BPBALL SET BP_BNAME = 'BALL ' || BP_BBALL, BP_BHAND = 'R', "
                             "BP_BCOLOR = 'BLUE'"));
    m_main = std::make_unique<MainWindowFixture>();
    RegisterRecordScreens();
    m_jobs = std::make_unique<RecordingJobs>();
}

void TestBallPrint::cleanup() {
    // A test that fails between StartReport and EndReport would otherwise leave a job running into
    // the next test, where every print would be refused.
    if (PrintJobRunning())
        EndReport();
    // Released in the reverse of the order init created them.
    m_jobs.reset();
    Screens::reset();
    m_main.reset();
    m_shop.reset();
    m_clock.reset();
}

frmBALL* TestBallPrint::open(int bowler) {
    // The bowler, card 1, hand R and control value C reach the screen as label values before it
    // shows; it opens on a new ball.
    Screens::open("frmBALL", {{"lblCONTROL", "C"},
                              {"lblBP_BIDNUM", QString::number(bowler)},
                              {"lblBP_HCARDNO", "1"},
                              {"lblBP_BHAND", "R"}});
    auto* b = static_cast<frmBALL*>(Screens::existing("frmBALL"));
    b->activateWindow();
    QApplication::setActiveWindow(b);
    // QVERIFY returns from the function it sits in, which a pointer-returning function cannot do
    // with a bare return, so it runs inside a lambda here.
    [&] { QVERIFY(QTest::qWaitForWindowActive(b)); }();
    return b;
}

void TestBallPrint::newBallIsRefused() {
    ScriptedPrompter prompter;
    frmBALL* b = open(1);
    // With nothing typed, no change question is asked and the refusal comes at once under the
    // title "Msg".
    QVERIFY(b->isNewBall());
    QVERIFY(b->item("mnuPRINT")->isEnabled());
    b->item("mnuPRINT")->trigger();
    QCOMPARE(prompter.texts(), QStringList{"Cannot print a new ball.  Ball must be saved first."});
    QCOMPARE(prompter.titles(), QStringList{"Msg"});
    // Edits kept by Cancel in the question: still new, still refused, the
    // edits still on screen.
    auto* name = b->findChild<QLineEdit*>("txtBP_BNAME");
    name->setText("NEW ONE");
    // CANCEL keeps the edits, so the ball stays new and the print is refused again after the
    // question.
    prompter.saveChoices.enqueue("CANCEL");
    b->item("mnuPRINT")->trigger();
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QCOMPARE(prompter.texts().last(),
             QString("Cannot print a new ball.  Ball must be saved first."));
    QCOMPARE(name->text(), QString("NEW ONE"));
    QVERIFY(b->entry->changed());
    // Neither attempt starts a job.
    QCOMPARE(m_jobs->jobs, 0);
}

void TestBallPrint::currentBall_data() {
    QTest::addColumn<QString>("answer"); // to the change question; empty: no edits
    QTest::addColumn<QString>("colour"); // printed
    // Only SAVE stores RED before printing; CANCEL prints the stored BLUE while RED stays on
    // screen.
    QTest::newRow("no edits") << ""
                              << "BLUE";
    QTest::newRow("edits saved first") << "SAVE"
                                       << "RED";
    QTest::newRow("edits kept on screen") << "CANCEL"
                                          << "BLUE";
}

void TestBallPrint::currentBall() {
    QFETCH(QString, answer);
    QFETCH(QString, colour);
    ScriptedPrompter prompter;
    frmBALL* b = open(1);
    // Chooses stored ball 2 so the print has a saved ball to work from.
    b->item("mnuBALL(2)")->trigger();
    auto* field = b->findChild<QLineEdit*>("txtBP_BCOLOR");
    if (!answer.isEmpty()) {
        field->setText("RED");
        prompter.saveChoices.enqueue(answer);
    }
    // Both settings are set away from what printing leaves behind, so the checks below show the
    // command turning preview off and units back to Fractions.
    AppState.printToPreview = true;
    AppState.printUnits = PrintUnits::Thousandths;
    // Ctrl+P in a text field prints.
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_P, Qt::ControlModifier);
    // A change question comes only when the field was edited first.
    QCOMPARE(prompter.saveQuestions.size(), answer.isEmpty() ? 0 : 1);
    QCOMPARE(m_jobs->jobs, 1);
    QVERIFY(m_jobs->log->ended);
    QVERIFY(!m_jobs->log->items.isEmpty());
    QVERIFY(!AppState.printToPreview);
    QVERIFY(!LastPrintJob()->blankForm);
    QCOMPARE(AppState.printUnits, PrintUnits::Fractions);
    // In the printed text a value follows its caption, so indexOf(caption) + 1 finds the value.
    const QStringList t = m_jobs->textList();
    QVERIFY(t.contains("Bowler's Ball Information - Strike Zone"));
    QVERIFY(t.contains("John Smith - Right Handed"));
    QCOMPARE(t.at(t.indexOf("Ball Name:") + 1), QString("BALL 2"));
    QCOMPARE(t.at(t.indexOf("Ball Color:") + 1), colour);
    QCOMPARE(field->text(), QString(answer.isEmpty() ? "BLUE" : "RED"));
    // Only CANCEL leaves unsaved edits behind.
    QCOMPARE(b->entry->changed(), answer == "CANCEL");
}

void TestBallPrint::newBallSavedFromTheQuestionIsPrinted() {
    ScriptedPrompter prompter;
    frmBALL* b = open(1);
    b->findChild<QLineEdit*>("txtBP_BNAME")->setText("THIRD");
    prompter.saveChoices.enqueue("SAVE");
    b->item("mnuPRINT")->trigger();
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QCOMPARE(prompter.saveQuestions[0].message, QString("Save this new ball information?"));
    // Two balls were seeded, so the ball saved from the question becomes number 3.
    QCOMPARE(b->ballNumber(), 3);
    // The list knows the new ball and marks it.
    QCOMPARE(b->ballList().size(), 3);
    QVERIFY(b->item("mnuBALL(3)")->isChecked());
    QVERIFY(!b->item("mnuBALL(0)")->isChecked());
    QCOMPARE(m_jobs->jobs, 1);
    const QStringList t = m_jobs->textList();
    QCOMPARE(t.at(t.indexOf("Ball Name:") + 1), QString("THIRD"));
}

void TestBallPrint::noNameStopsThePrint() {
    ScriptedPrompter prompter;
    frmBALL* b = open(1);
    b->item("mnuBALL(1)")->trigger();
    // Blank spaces count as no name.
    b->findChild<QLineEdit*>("txtBP_BNAME")->setText("  ");
    // Both commands check the name before printing, so the same message appears twice and no job
    // starts.
    for (const char* item : {"mnuPRINT", "mnuPRINTALL"})
        b->item(item)->trigger();
    QCOMPARE(prompter.texts(),
             (QStringList{"You must enter a ball name!", "You must enter a ball name!"}));
    QCOMPARE(m_jobs->jobs, 0);
    QVERIFY(b->entry->changed());
}

void TestBallPrint::allBalls() {
    ScriptedPrompter prompter;
    frmBALL* b = open(1);
    // From a new ball too: every stored ball of the bowler, to the printer.
    AppState.printToPreview = true;
    b->item("mnuPRINTALL")->trigger();
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(m_jobs->jobs, 1);
    // Print All goes to the printer even with preview on, and clears the flag.
    QVERIFY(!AppState.printToPreview);
    QVERIFY(!LastPrintJob()->blankForm);
    const QStringList t = m_jobs->textList();
    QVERIFY(t.contains("Ball Information Report for John Smith"));
    // One header line per stored ball, with the name reversed, for the two seeded balls.
    QCOMPARE(t.count("Smith, John - Right Handed"), 2);
    QVERIFY(t.contains("BALL 1") && t.contains("BALL 2"));
}

void TestBallPrint::allBallsOfABowlerWithout() {
    ScriptedPrompter prompter;
    // Bowler 2 was seeded with no balls.
    frmBALL* b = open(2);
    b->item("mnuPRINTALL")->trigger();
    QCOMPARE(prompter.texts(), QStringList{"No balls selected within range."});
    QCOMPARE(prompter.titles(), QStringList{"Msg"});
    QCOMPARE(m_jobs->jobs, 0);
}

void TestBallPrint::refusedWhileAnotherJobRuns() {
    ScriptedPrompter prompter;
    frmBALL* b = open(1);
    b->item("mnuBALL(1)")->trigger();
    b->findChild<QLineEdit*>("txtBP_BCOLOR")->setText("RED");
    AppState.printToPreview = false;
    // A report the test starts itself is the job already running; the recorder counts it as job 1.
    QVERIFY(StartReport(QString()));
    // Refused before anything is asked.
    for (const char* item : {"mnuPRINT", "mnuPRINTALL"})
        b->item(item)->trigger();
    QCOMPARE(prompter.texts().size(), 2);
    QVERIFY(prompter.texts()[0].contains("still being printed or previewed"));
    // The colour edit would raise the change question, but the refusal comes first.
    QVERIFY(prompter.saveQuestions.isEmpty());
    QCOMPARE(m_jobs->jobs, 1);
    EndReport();
    // Once the running report ends, the same command goes through: CANCEL answers the question
    // that the RED edit raises, and the print becomes job 2.
    prompter.saveChoices.enqueue("CANCEL");
    b->item("mnuPRINT")->trigger();
    QCOMPARE(m_jobs->jobs, 2);
}

QTEST_MAIN(TestBallPrint)
#include "tst_ballprint.moc"
