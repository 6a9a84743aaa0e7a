/*
 * Drives the registered bowler and card screens end to end against a temporary shop folder,
 * checking which window is visible after each menu command. init resets the shared AppState and
 * registers the record screens before each test, and cleanup clears the Screens registry so no
 * screen carries over into the next test. The tests reach widgets only by object name through
 * findChild. The two helpers below either trigger an enabled action or read a label's text,
 * returning a marker string when the label is absent.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "print/PrintTestSupport.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// The real bowler and card screens handing over to each other through the
// registry, as the program wires them.
class TestHandOver : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newBowlerThenCardThenPersonalInfo();
    void bowlerScreenPrintsPersonalInformation();
};

namespace {
// Fails the current test, naming the item, when the action is absent or disabled; QVERIFY2 returns
// from this helper only, so the calling test goes on after the failure is recorded.
void trigger(QWidget* screen, const char* item) {
    auto* action = screen->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY2(action && action->isEnabled(), item);
    action->trigger();
}
// Returns "<missing>" instead of dereferencing a null label, so a QCOMPARE against it fails with a
// readable value rather than crashing.
QString label(QWidget* screen, const char* name) {
    auto* l = screen->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing>");
}
} // namespace

void TestHandOver::init() {
    resetAppState();
    AppState.appTitle = "ORB Pro Shop for Windows";
    // Registration has to follow the reset so that Screens::open and Screens::existing can find
    // frmBOWLER and frmHAND by name.
    RegisterRecordScreens();
}

void TestHandOver::cleanup() {
    Screens::reset();
}

void TestHandOver::bowlerScreenPrintsPersonalInformation() {
    ShopFolder shop;
    QVERIFY(shop.ready());
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    ScriptedPrompter prompter;
    RecordingJobs jobs;
    AppState.shopName = "Strike Zone Pro Shop";
    AppState.printToPreview = true; // the screen prints to the printer whatever was set
    // The preset labels pass the number of the bowler added above, 1, so the screen opens on that
    // record.
    Screens::open("frmBOWLER", {{"lblLASTFORM", "M"}, {"lblBP_PIDNUM", "1"}});
    QWidget* bowler = Screens::existing("frmBOWLER");
    QVERIFY(bowler && bowler->isVisible());
    prompter.answers << PromptAnswer::Yes; // "Print this bowler information?"
    trigger(bowler, "mnuPRINT");
    // Exactly one job must be started and ended with items in it, and the name line must land at y
    // 750 in the job's coordinates.
    QCOMPARE(jobs.jobs, 1);
    QVERIFY(jobs.log->ended);
    QVERIFY(!jobs.log->items.isEmpty());
    QVERIFY(jobs.hasText("Bowler's Personal Information - Strike Zone Pro Shop"));
    QCOMPARE(jobs.text("Bowler's Name (#1)").y, 750);
    // Printing leaves the preview flag cleared, so the true set above does not outlast the print.
    QVERIFY(!AppState.printToPreview);
}

void TestHandOver::newBowlerThenCardThenPersonalInfo() {
    ShopFolder shop;
    QVERIFY(shop.ready());
    ScriptedPrompter prompter;
    MainWindowFixture main;
    // Attached, the main window hides while a record screen is up and shows again on exit; its
    // activation query always succeeds, so no failure prompt is raised.
    attachMainWindow(main.window());
    main.window().activationQuery = [](QString&) { return true; };
    main.window().show();

    main.window().runCommand("mnuENTERBOWLER");
    QWidget* bowler = Screens::existing("frmBOWLER");
    QVERIFY(bowler && bowler->isVisible());
    QVERIFY(!main.window().isVisible());
    bowler->findChild<QLineEdit*>("txtBP_PLNAME")->setText("smith");
    bowler->findChild<QLineEdit*>("txtBP_PFNAME")->setText("john");
    prompter.answers << PromptAnswer::Yes; // enter the card now
    trigger(bowler, "mnuSAVE");
    // Saving stores the name in upper case, which is why the count looks for 'SMITH' after "smith"
    // was typed.
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PLNAME = 'SMITH'"), 1);

    QWidget* card = Screens::existing("frmHAND");
    QVERIFY(card && card->isVisible());
    QVERIFY(!bowler->isVisible());
    // The card opens for the bowler just saved, number 1, because the folder started empty.
    QCOMPARE(label(card, "lblBP_HIDNUM"), QStringLiteral("1"));
    QCOMPARE(label(card, "lblCONTROL"), QStringLiteral("Y")); // "P" taken on activation
    QVERIFY(!main.window().isVisible());

    // Personal information from the card: the same bowler screen, view/edit.
    trigger(card, "mnuBOWLER");
    // The card hands over to the already open bowler screen rather than a new one, and hides
    // itself while that screen is shown.
    QVERIFY(bowler->isVisible() && !card->isVisible());
    QCOMPARE(label(bowler, "lblLASTFORM"), QStringLiteral("H"));
    QVERIFY(bowler->windowTitle().endsWith(" - View/Edit Bowler's Personal Information"));
    QCOMPARE(bowler->findChild<QLineEdit*>("txtBP_PLNAME")->text(), QStringLiteral("SMITH"));
    // Exit from the view/edit bowler screen returns to the card, not to the main window.
    trigger(bowler, "mnuEXIT");
    QVERIFY(card->isVisible() && !bowler->isVisible());

    // Exit from the card goes back to the main window.
    trigger(card, "mnuEXIT");
    QVERIFY(!card->isVisible());
    QVERIFY(main.window().isVisible());
    // The card question answered at save time is the only prompt raised during the whole round
    // trip.
    QCOMPARE(prompter.shown.size(), 1);
}

QTEST_MAIN(TestHandOver)
#include "tst_handover.moc"
