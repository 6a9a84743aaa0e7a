/*
 * Drives the bowler personal-information screen (frmBOWLER) with real keystrokes, clicks and menu
 * shortcuts through Qt Test. Each check covers three things: what the screen shows, which messages
 * and questions it raises, and what ends up in the BPBOWLER table. Qt Test runs init before every
 * test function and cleanup after it. init sets a fixed clock through initScreenTest and registers
 * a fresh factory for the screen. RecordScreenTest supplies the shop folder, the prompter that
 * records every message and answers questions from queued answers, and helpers such as whenModal
 * and OtherProgram. openScreen opens the screen through Screens in a chosen mode and swaps its
 * beep for a counter. Each _data function fills named columns that the test function of the same
 * name fetches row by row.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Screens.h"
#include "core/Shutdown.h"
#include "data/DataConnections.h"
#include "lookup/frmDIRECT.h"
#include "lookup/frmSELECT.h"
#include "print/PrintEngine.h"
#include "screens/bowlers/frmBOWLER.h"
#include "support/RecordScreenTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// Every window title the tests expect is this prefix followed by " - " and the mode's own text.
const QString kTitle = QStringLiteral("ORB Pro Shop for Windows");

// One column of one stored bowler, as text ("<null>" for a missing value).
QString stored(int id, const char* column) {
    // Reads one row keyed by BP_PIDNUM. Tests compare the result with "<null>" for an SQL NULL and
    // with an empty QString for empty text, so the two stay distinct. For example, a new bowler's
    // blank date of birth is stored as NULL while the blank zip and phone are stored as empty
    // text.
    return storedValue("BPBOWLER", {{"BP_PIDNUM", id}}, QString::fromLatin1(column));
}

// The screen's controls, by object name.
QLineEdit* lineEdit(QWidget* w, const char* name) {
    // findChild returns null when no child has that object name. The callers use the result at
    // once, so every name passed here must match the screen's control names exactly.
    return w->findChild<QLineEdit*>(QString::fromLatin1(name));
}
QLabel* label(QWidget* w, const char* name) {
    return w->findChild<QLabel*>(QString::fromLatin1(name));
}
QComboBox* combo(QWidget* w, const char* name) {
    return w->findChild<QComboBox*>(QString::fromLatin1(name));
}
QPushButton* button(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
}
QRadioButton* radio(QWidget* w, const char* name) {
    return w->findChild<QRadioButton*>(QString::fromLatin1(name));
}
QCheckBox* box(QWidget* w, const char* name) {
    return w->findChild<QCheckBox*>(QString::fromLatin1(name));
}

// Counts every row, whichever connection wrote it. Tests use it to prove that a refused or failed
// save added nothing.
int bowlerCount() {
    return ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER"));
}

// Delivers one press and release to the given widget, not necessarily the focused one. Most
// callers pass QApplication::focusWidget() so the key lands where a user's key would.
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w, k, modifiers);
}
} // namespace

// Each private slot other than init, cleanup and the _data feeders is one test function. The
// RecordScreenTest base provides m_prompter, m_shop and the helpers the slots call, and its state
// is prepared and torn down through initScreenTest and cleanupScreenTest.
class TestBowlerScreen : public QObject, public RecordScreenTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldsAndPrompts_data();
    void fieldsAndPrompts();
    void tabOrderAndEnter();
    void pickListsAndMenus();
    void saveNewBowler_data();
    void saveNewBowler();
    void saveRefused_data();
    void saveRefused();
    void storedBowlerMayTakeAnotherName();
    void zipAsStored_data();
    void zipAsStored();
    void dateOfBirthAndAge();
    void leaveFieldNormalisation_data();
    void leaveFieldNormalisation();
    void datesStayMonthFirstInADayFirstLocale();
    void nextAndPreviousInNameOrder();
    void fromANewBowlerAndWithoutBowlers();
    void answeringNoDiscardsTheEdits();
    void deleteCommand_data();
    void deleteCommand();
    void selectCommand();
    void failedWriteShowsNoIdentifier();
    void bowlerGoneMeanwhile();
    void valuesThatDoNotFitAreNamed();
    void refusedSaveOnLeavingKeepsTheEdits_data();
    void refusedSaveOnLeavingKeepsTheEdits();
    void storedValuesThatDoNotFitTheMask_data();
    void storedValuesThatDoNotFitTheMask();
    void ownDialogsKeepTheEdits();
    void viewEditModeFromTheCardScreen();
    void failedActivationGoesBackToTheOpener();
    void enterBowlerFromTheMainWindow();
    void printCommand();
    void ctrlAndAltKeysNeverType_data();
    void ctrlAndAltKeysNeverType();
    void newPutsTheFocusInTheLastName_data();
    void newPutsTheFocusInTheLastName();
    void leavingAppliesTheFocusedFieldFirst_data();
    void leavingAppliesTheFocusedFieldFirst();
    void changedAtAnotherStation_data();
    void changedAtAnotherStation();
    void bowlerDeletedBeforeViewEdit();
    void typingReplacesWhatTheProgramPutThere_data();
    void typingReplacesWhatTheProgramPutThere();
    void keyboardReach();
    void futureDateOfBirthShowsNoAge();
    void freeZipTakesNoMoreThanItsColumn();

private:
    // The defaults open enter mode on a blank new bowler. Passing "H" with an identifier opens
    // view/edit mode on that stored bowler, the way the card screen hands over.
    frmBOWLER* openScreen(const QString& lastForm = QStringLiteral("M"),
                          const QString& id = QStringLiteral("*New*"));
    // Registers frmHAND as a StandIn that keeps the labels lblCONTROL and lblBP_HIDNUM, so tests
    // can read what frmBOWLER passed to it and whether it is shown. Tests that never call this
    // have no card screen registered, and then saving a new bowler asks no card question.
    void registerCardScreen();
    // Moves on with Tab (which runs the field's leave rules) unless told not to.
    static void typeInto(QWidget* field, const QString& text, bool thenTab = true) {
        // Passes the focus reason a mouse click gives, so the field is entered as if clicked
        // before the text is typed.
        typeIntoField(field, text, thenTab, Qt::MouseFocusReason);
    }
    // Incremented by the beep hook that openScreen installs. init resets it, so counts always
    // start at zero.
    int m_beeps = 0;
};

void TestBowlerScreen::init() {
    // The clock is fixed at 15 June 2024, 10:00. That makes the default Date Entered "6/15/2024"
    // and every computed age repeatable.
    initScreenTest(QDateTime(QDate(2024, 6, 15), QTime(10, 0)), false);
    m_beeps = 0;
    // The factory only builds the screen. Later lookups go through Screens::existing, which
    // returns the instance Screens created.
    Screens::registerScreen(QStringLiteral("frmBOWLER"), [] { return new frmBOWLER(); },
                            {.hidesHub = true});
}

void TestBowlerScreen::cleanup() {
    cleanupScreenTest();
}

frmBOWLER* TestBowlerScreen::openScreen(const QString& lastForm, const QString& id) {
    // The two entries are the screen's opening values. lblLASTFORM picks the mode ("M" enter, "H"
    // view/edit) and lblBP_PIDNUM the bowler, with "*New*" meaning none.
    Screens::open(QStringLiteral("frmBOWLER"), {{QStringLiteral("lblLASTFORM"), lastForm},
                                                {QStringLiteral("lblBP_PIDNUM"), id}});
    // Whether or not activation succeeded, the screen object exists after open. A hidden result is
    // returned as it is, so tests of failed activation can check that it is not visible.
    auto* w = static_cast<frmBOWLER*>(Screens::existing(QStringLiteral("frmBOWLER")));
    if (!w || !w->isVisible())
        return w;
    // The hook is set only on a visible screen, so every beep from typing in the test is counted
    // instead of sounding.
    w->beep = [this] { ++m_beeps; };
    // Keys sent before the window is active may not arrive. A timeout returns null, which each
    // caller's QVERIFY(w) turns into a failure.
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

// Uses the same hidesHub option as frmBOWLER, so both screens are registered alike.
void TestBowlerScreen::registerCardScreen() {
    Screens::registerScreen(QStringLiteral("frmHAND"),
                            [] {
                                return new StandIn("frmHAND", {"lblCONTROL", "lblBP_HIDNUM"});
                            },
                            {.hidesHub = true});
}

void TestBowlerScreen::fieldsAndPrompts_data() {
    QTest::addColumn<QString>("name");
    // A value of -1 marks controls that are not line edits. Only positive lengths are compared, so
    // masked fields (0) are checked for their mask alone.
    QTest::addColumn<int>("maxLength"); // 0: a masked field
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("prompt");
    // Date Entered expects 32767, which is QLineEdit's default maximum, and an empty prompt, so
    // taking focus there blanks the status line.
    QTest::newRow("Date Entered") << "txtBP_PDATE" << 32767 << ""
                                  << "";
    QTest::newRow("last name") << "txtBP_PLNAME" << 20 << ""
                               << "Enter Bowler's last name";
    QTest::newRow("first name") << "txtBP_PFNAME" << 15 << ""
                                << "Enter Bowler's first name";
    // In Qt's mask syntax a 0 is a digit that may be left out. That is why partial dates, zips and
    // phones can be typed and then tested further down.
    QTest::newRow("date of birth") << "txtBP_PDOB" << 0 << "00/00/0000"
                                   << "Enter Bowler's date of birth";
    QTest::newRow("address") << "txtBP_PADDR1" << 30 << ""
                             << "Enter Bowler's address";
    QTest::newRow("address 2") << "txtBP_PADDR2" << 30 << ""
                               << "Enter Bowler's address";
    QTest::newRow("city") << "txtBP_PCITY" << 25 << ""
                          << "Enter city bowler lives In";
    QTest::newRow("state") << "txtBP_PSTATE" << 2 << ""
                           << "Enter state bowler lives in";
    QTest::newRow("zip") << "txtBP_PZCODE" << 0 << "00000-0000"
                         << "Enter zip code";
    QTest::newRow("home phone") << "txtBP_PTNUM1" << 0 << "(000) 000-0000"
                                << "Enter telephone number";
    QTest::newRow("work phone") << "txtBP_PTNUM2" << 0 << "(000) 000-0000"
                                << "Enter work number";
    QTest::newRow("email") << "txtBP_PEMAILNO" << 40 << ""
                           << "Enter email address";
    QTest::newRow("average") << "txtBP_CAVERG" << 3 << ""
                             << "Enter Bowler's average";
    QTest::newRow("note") << "txtBP_PNOTE" << 60 << ""
                          << "Enter any additional notes for this bowler";
    // The hand options and the pick lists are not line edits, so only their prompts are checked.
    QTest::newRow("right") << "optBP_CHAND(0)" << -1 << ""
                           << "Select this option if bowler is right handed";
    QTest::newRow("left") << "optBP_CHAND(1)" << -1 << ""
                          << "Select this option if bowler is left handed";
    QTest::newRow("mailing list") << "chkBP_PMAILLIST" << -1 << ""
                                  << "Check to include bowler on email list";
    QTest::newRow("grip") << "cboBP_CGRIPTY" << -1 << ""
                          << "Select type of grip that bowler uses";
    QTest::newRow("style") << "cboBP_CSTYLE" << -1 << ""
                           << "Select bowler's style";
    QTest::newRow("roll") << "cboBP_CROLL" << -1 << ""
                          << "Select type of ball roll";
    QTest::newRow("speed") << "cboBP_CSPEED" << -1 << ""
                           << "Select bowler's ball speed";
    QTest::newRow("weight") << "cboBP_CWEIGHT" << -1 << ""
                            << "Weight of ball that bowler uses";
    // The five command buttons each set a prompt when focused, just as the fields do.
    QTest::newRow("next") << "cmdNEXT" << -1 << ""
                          << "Advance to next record on file";
    QTest::newRow("previous") << "cmdPREVIOUS" << -1 << ""
                              << "Advance to previous record on file";
    QTest::newRow("new") << "cmdNEW" << -1 << ""
                         << "Enter a new bowler";
    QTest::newRow("select") << "cmdSELECT" << -1 << ""
                            << "Select bowler";
    QTest::newRow("delete") << "cmdDELETE" << -1 << ""
                            << "Delete current bowler";
}

void TestBowlerScreen::fieldsAndPrompts() {
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(QString, mask);
    QFETCH(QString, prompt);
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // Looked up as a plain QWidget so that one table covers line edits, radios, check boxes,
    // combos and buttons.
    QWidget* field = w->findChild<QWidget*>(name);
    QVERIFY(field);
    // The mask is compared only for line edits. A non-masked edit must report an empty mask, so
    // adding a mask to such a field fails its row.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        QCOMPARE(edit->inputMask(), mask);
        if (maxLength > 0)
            QCOMPARE(edit->maxLength(), maxLength);
    }
    // The prompt appears through focus alone, with no key pressed.
    field->setFocus(Qt::TabFocusReason);
    QCOMPARE(label(w, "lblSTATUS")->text(), prompt);
}

void TestBowlerScreen::tabOrderAndEnter() {
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), kTitle + " - Enter Bowler's Personal Information");
    // The screen opens with the last name focused and its prompt already shown.
    QCOMPARE(QApplication::focusWidget(), lineEdit(w, "txtBP_PLNAME"));
    QCOMPARE(label(w, "lblSTATUS")->text(), QStringLiteral("Enter Bowler's last name"));
    QStringList order{"txtBP_PLNAME"};
    // Twenty-six Tabs from the last name walk the whole chain once and land back on it. Together
    // with the start that gives the 27 names below. The Left option and the off-screen cmdNOTHING
    // never take focus along the way.
    for (int i = 0; i < 26; ++i) {
        key(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // The two hand options are one group: Tab enters it at the chosen one.
    const QStringList expected = {
        "txtBP_PLNAME",   "txtBP_PFNAME", "txtBP_PDOB",     "txtBP_PADDR1",    "txtBP_PADDR2",
        "txtBP_PCITY",    "txtBP_PSTATE", "txtBP_PZCODE",   "txtBP_PTNUM1",    "txtBP_PTNUM2",
        "txtBP_PEMAILNO", "txtBP_CAVERG", "optBP_CHAND(0)", "chkBP_PMAILLIST", "txtBP_PNOTE",
        "cboBP_CGRIPTY",  "cboBP_CSTYLE", "cboBP_CROLL",    "cboBP_CSPEED",    "cboBP_CWEIGHT",
        "cmdNEXT",        "cmdPREVIOUS",  "cmdNEW",         "cmdSELECT",       "cmdDELETE",
        "txtBP_PDATE",    "txtBP_PLNAME"};
    QCOMPARE(order, expected);
    // Enter in the note moves on to the first pick list and presses nothing.
    lineEdit(w, "txtBP_PNOTE")->setFocus(Qt::TabFocusReason);
    // Return is sent directly to the note field, which was focused with a tab reason.
    key(lineEdit(w, "txtBP_PNOTE"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cboBP_CGRIPTY"));
    QCOMPARE(label(w, "lblSTATUS")->text(), QStringLiteral("Select type of grip that bowler uses"));
    // Down in a pick list picks the next item; elsewhere it moves on.
    key(QApplication::focusWidget(), Qt::Key_Down);
    // Down from the default "Convent." moves to the second item, so the combo changes value
    // instead of passing focus on.
    QCOMPARE(combo(w, "cboBP_CGRIPTY")->currentText(), QStringLiteral("Fing. Tip"));
    lineEdit(w, "txtBP_PLNAME")->setFocus(Qt::TabFocusReason);
    key(lineEdit(w, "txtBP_PLNAME"), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), lineEdit(w, "txtBP_PFNAME"));
    // Nothing was asked, which shows that neither Return nor Down pressed a command button on the
    // way.
    QVERIFY(m_prompter->shown.isEmpty());
}

void TestBowlerScreen::pickListsAndMenus() {
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // Appends "=" plus the current text so that one comparison checks both the item list and the
    // default selection.
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out + QStringList{"=" + c->currentText()};
    };
    QCOMPARE(items(combo(w, "cboBP_CGRIPTY")), (QStringList{"Convent.", "Fing. Tip", "Semi Tip",
                                                            "Collier", "Modified", "=Convent."}));
    QCOMPARE(items(combo(w, "cboBP_CSTYLE")),
             (QStringList{"Straight", "Stroker", "Cranker", "Backup", "Down & In", "Tweener",
                          "=Straight"}));
    QCOMPARE(items(combo(w, "cboBP_CROLL")),
             (QStringList{"Spinner", "Low 3/4", "3/4 Roll", "High 3/4", "Full Rlr", "Inverted",
                          "Ovr. Thumb", "=Spinner"}));
    QCOMPARE(items(combo(w, "cboBP_CSPEED")),
             (QStringList{"Slow", "Slow/Med", "Medium", "Med/Fast", "Fast", "=Slow"}));
    QCOMPARE(items(combo(w, "cboBP_CWEIGHT")),
             (QStringList{"8", "9", "10", "11", "12", "13", "14", "15", "16", "=16"}));
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    // A new bowler's Date Entered is the clock date in M/D/YYYY without leading zeros, while age
    // and average start at "0".
    QCOMPARE(lineEdit(w, "txtBP_PDATE")->text(), QStringLiteral("6/15/2024"));
    QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("0"));
    QCOMPARE(lineEdit(w, "txtBP_CAVERG")->text(), QStringLiteral("0"));
    QVERIFY(radio(w, "optBP_CHAND(0)")->isChecked());
    QVERIFY(!box(w, "chkBP_PMAILLIST")->isChecked());

    // Collects the texts of labels and buttons visible within the window. Only containment is
    // checked below, so extra captions never fail the test.
    QStringList captions;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w))
            captions << l->text();
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(w))
            captions << b->text();
    for (const char* caption : {"Bowler's Personal Information",
                                "Bowler Id#",
                                "Date Entered",
                                "Last Name",
                                "First Name",
                                "DOB",
                                "Age",
                                "Address",
                                "City",
                                "State",
                                "Zip",
                                "Home Phone",
                                "Work Phone",
                                "Email Address",
                                "Average:",
                                "Right Handed",
                                "Left Handed",
                                "Include bowler on mailing list",
                                "Note:",
                                "Type of Grip",
                                "Bowler Style",
                                "Ball Roll",
                                "Bowler Speed",
                                "Ball Weight",
                                "&Next",
                                "&Previous",
                                "N&ew",
                                "&Select",
                                "&Delete"})
        QVERIFY2(captions.contains(QString::fromLatin1(caption)), caption);
    // cmdNOTHING must exist, since the result is used directly, but its geometry must lie wholly
    // outside the window's rectangle.
    QVERIFY(!w->findChild<QPushButton*>("cmdNOTHING")->geometry().intersects(w->rect()));

    QStringList tops;
    for (QAction* a : w->menuBar()->actions())
        tops << a->text();
    // The top-level captions carry trailing spaces and are compared exactly.
    QCOMPARE(tops, (QStringList{"&Save         ", "&Print         ", "&Options         ",
                                "&Exit         ", "&Help         "}));
    const QList<std::tuple<const char*, const char*, QKeySequence>> items2 = {
        {"mnuSAVE", "&Save Bowler", QKeySequence("Ctrl+S")},
        {"mnuPRINT", "&Print Bowler Information", QKeySequence("Ctrl+P")},
        {"mnuDIRECTORY", "&Directory", QKeySequence("F2")},
        {"mnuEXIT", "&Exit", QKeySequence("Ctrl+X")},
        {"mnuHELP", "&Help", QKeySequence("F1")},
        {"mnuHELPTOPIC", "Help &Topics", QKeySequence()},
        {"mnuABOUT", "&About ORB Pro Shop", QKeySequence("Ctrl+A")},
    };
    // w->item finds a menu action by object name, and QVERIFY2 names the one that is absent. An
    // empty QKeySequence means Help Topics has no shortcut.
    for (const auto& [name, caption, shortcut] : items2) {
        QAction* a = w->item(QString::fromLatin1(name));
        QVERIFY2(a, name);
        QCOMPARE(a->text(), QString::fromLatin1(caption));
        QCOMPARE(a->shortcut(), shortcut);
    }
    // The print call and help are not part of the program yet.
    QVERIFY(!w->item("mnuPRINT")->isEnabled());
    QVERIFY(!w->item("mnuHELP")->isEnabled());
    QVERIFY(w->item("mnuSAVE")->isEnabled());
    QVERIFY(w->item("mnuDIRECTORY")->isEnabled());
    int abouts = 0;
    // The About action gets a counter as its handler, so pressing the shortcut only counts.
    w->setCommand("mnuABOUT", [&] { ++abouts; });
    key(lineEdit(w, "txtBP_PLNAME"), Qt::Key_A, Qt::ControlModifier); // the menu's, not select-all
    QCOMPARE(abouts, 1);
}

void TestBowlerScreen::saveNewBowler_data() {
    QTest::addColumn<bool>("cardScreen");
    QTest::addColumn<int>("answer");
    // An answer of -1 queues nothing, because no question is expected when no card screen is
    // registered.
    QTest::newRow("no card screen yet: nothing to offer") << false << -1;
    QTest::newRow("card now") << true << int(PromptAnswer::Yes);
    QTest::newRow("card later") << true << int(PromptAnswer::No);
}

void TestBowlerScreen::saveNewBowler() {
    QFETCH(bool, cardScreen);
    QFETCH(int, answer);
    if (cardScreen)
        registerCardScreen();
    if (answer >= 0)
        m_prompter->answers.enqueue(static_cast<PromptAnswer>(answer));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // The last name is left with Tab, so its leave rules uppercase it. The first name is left
    // focused, so the Ctrl+S save must apply the focused field itself, giving "JOHN" on screen and
    // in the table.
    typeInto(lineEdit(w, "txtBP_PLNAME"), "smith");
    typeInto(lineEdit(w, "txtBP_PFNAME"), "john", false);
    QVERIFY(w->entry->changed());
    key(lineEdit(w, "txtBP_PFNAME"), Qt::Key_S, Qt::ControlModifier);

    // On an empty table the first identifier handed out is 1, and the label changes from "*New*"
    // to it.
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("1"));
    QCOMPARE(lineEdit(w, "txtBP_PFNAME")->text(),
             QStringLiteral("JOHN")); // the field still in focus
    QVERIFY(!w->entry->changed());
    // The application-wide current bowler name is built as "LAST, FIRST" from the saved fields.
    QCOMPARE(AppState.currentBowlerName, QStringLiteral("SMITH, JOHN"));
    QCOMPARE(stored(1, "BP_PLNAME"), QStringLiteral("SMITH"));
    QCOMPARE(stored(1, "BP_PFNAME"), QStringLiteral("JOHN"));
    // Untouched controls are stored with their defaults: mailing list "N", right hand "R", weight
    // "16", the first grip, average "0" and the clock date in ISO form.
    QCOMPARE(stored(1, "BP_PMAILLIST"), QStringLiteral("N"));
    QCOMPARE(stored(1, "BP_CHAND"), QStringLiteral("R"));
    QCOMPARE(stored(1, "BP_CWEIGHT"), QStringLiteral("16"));
    QCOMPARE(stored(1, "BP_CGRIPTY"), QStringLiteral("Convent."));
    QCOMPARE(stored(1, "BP_CAVERG"), QStringLiteral("0"));
    QCOMPARE(stored(1, "BP_PDATE"), QStringLiteral("2024-06-15"));
    QCOMPARE(stored(1, "BP_PDOB"), QStringLiteral("<null>"));
    QCOMPARE(stored(1, "BP_PZCODE"), QString());
    QCOMPARE(stored(1, "BP_PTNUM1"), QString());

    // With no card screen registered, the save stays silent and the screen remains open.
    if (!cardScreen) {
        QVERIFY(m_prompter->shown.isEmpty());
        QVERIFY(w->isVisible());
        return;
    }
    // The carriage return inside the message is part of the expected text.
    QCOMPARE(m_prompter->texts(), QStringList{"New Bowler Saved!  Would you like to enter the \r"
                                              "bowler's card information at this time?"});
    QCOMPARE(m_prompter->titles(), QStringList{"Bowler #1"});
    // This may be null, because frmHAND is created only if the screen opened it.
    auto* card = static_cast<StandIn*>(Screens::existing("frmHAND"));
    // Answering No leaves the user on the bowler screen, and the card screen never shows.
    if (answer == int(PromptAnswer::No)) {
        QVERIFY(w->isVisible());
        QVERIFY(!card || !card->isVisible());
        return;
    }
    QVERIFY(card && card->isVisible());
    QVERIFY(!w->isVisible());
    // Yes hides this screen and hands the new identifier to the card screen with control code "P".
    QCOMPARE(card->label("lblBP_HIDNUM"), QStringLiteral("1"));
    QCOMPARE(card->label("lblCONTROL"), QStringLiteral("P"));
}

void TestBowlerScreen::saveRefused_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Blank checks run last name first, and a name of spaces alone counts as blank. In each such
    // case the focus goes to the blank field.
    QTest::newRow("both blank: the last name first") << ""
                                                     << ""
                                                     << "Last name field cannot be blank!"
                                                     << "txtBP_PLNAME";
    QTest::newRow("last name of spaces") << "   "
                                         << "ANN"
                                         << "Last name field cannot be blank!"
                                         << "txtBP_PLNAME";
    QTest::newRow("first name of spaces") << "DOE"
                                          << "  "
                                          << "First name field cannot be blank!"
                                          << "txtBP_PFNAME";
    // Both names pass the leave rules and become "SMITH" and "JOHN", matching the stored bowler.
    // That refusal leaves focus where it was, on Date Entered.
    QTest::newRow("stored name, other case")
        << "Smith"
        << "jOHN"
        << "Bowler's Name exist already, cannot save as a new bowler!"
        << "txtBP_PDATE";
}

void TestBowlerScreen::saveRefused() {
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Seeding one bowler gives the duplicate-name row something to collide with, and gives the
    // count below its expected 1.
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    typeInto(lineEdit(w, "txtBP_PLNAME"), last);
    typeInto(lineEdit(w, "txtBP_PFNAME"), first);
    typeInto(lineEdit(w, "txtBP_PDATE"), QString(), false); // focus away from both names
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Each refusal shows exactly one message titled "Msg", and none of them offers a card screen.
    QCOMPARE(m_prompter->texts(), QStringList{message});
    QCOMPARE(m_prompter->titles(), QStringList{"Msg"});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    // The edits stay unsaved on screen and nothing is written, so the seeded row remains the only
    // one.
    QVERIFY(w->entry->changed());
    QCOMPARE(bowlerCount(), 1);
}

// Renaming stored bowler #2 to the name stored for #1 is accepted, because the duplicate-name
// refusal is tested here only for new bowlers.
void TestBowlerScreen::storedBowlerMayTakeAnotherName() {
    registerCardScreen();
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    QVERIFY(ShopFolder::addBowler(2, "DOE", "JANE"));
    frmBOWLER* w = openScreen("H", "2");
    QVERIFY(w);
    QCOMPARE(lineEdit(w, "txtBP_PLNAME")->text(), QStringLiteral("DOE"));
    typeInto(lineEdit(w, "txtBP_PLNAME"), "smith");
    typeInto(lineEdit(w, "txtBP_PFNAME"), "john");
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // An update confirms with its own message, titled with the bowler's number.
    QCOMPARE(m_prompter->texts(), QStringList{"Bowler Successfully Updated!"});
    QCOMPARE(m_prompter->titles(), QStringList{"Bowler #2"});
    QCOMPARE(stored(2, "BP_PLNAME"), QStringLiteral("SMITH"));
    QCOMPARE(bowlerCount(), 2);
}

void TestBowlerScreen::zipAsStored_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("zip");
    // With MULTIPLE_ZIPCODES=N the zip uses the mask 00000-0000, so nine digits are stored with
    // the hyphen, "12345-6789". Five digits are stored as "12345-", with the mask's hyphen and
    // blank digits dropped.
    QTest::newRow("masked: the hyphen goes in") << "N"
                                                << "123456789"
                                                << "12345-6789";
    QTest::newRow("masked: five digits") << "N"
                                         << "12345"
                                         << "12345-";
    // With Y the zip is free text. "k1a 0b6 extra" (13 characters) is uppercased when left and cut
    // to ten characters, giving "K1A 0B6 EX".
    QTest::newRow("free text: the first ten characters") << "Y"
                                                         << "k1a 0b6 extra"
                                                         << "K1A 0B6 EX";
}

void TestBowlerScreen::zipAsStored() {
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(QString, zip);
    // The INI has to exist before opening, because the mask is compared immediately after
    // openScreen.
    QVERIFY(writeAllBytes(m_shop->file("ORBPRO.INI"),
                          "[CONFIG]\r\nMULTIPLE_ZIPCODES=" + setting.toLatin1() + "\r\n"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // The mask is present exactly when the setting is not "Y".
    QCOMPARE(lineEdit(w, "txtBP_PZCODE")->inputMask().isEmpty(), setting == "Y");
    typeInto(lineEdit(w, "txtBP_PLNAME"), "DOE");
    typeInto(lineEdit(w, "txtBP_PFNAME"), "JANE");
    typeInto(lineEdit(w, "txtBP_PZCODE"), typed);
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(stored(1, "BP_PZCODE"), zip);
    // Saving a new bowler with no card screen shows no message in either mode.
    QCOMPARE(m_prompter->shown.size(), 0);
}

void TestBowlerScreen::dateOfBirthAndAge() {
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    typeInto(lineEdit(w, "txtBP_PLNAME"), "DOE");
    typeInto(lineEdit(w, "txtBP_PFNAME"), "JANE");
    // Clearing the flag here means the next checks see only what the date-of-birth field itself
    // does.
    w->entry->setChanged(false);
    // Its change events set nothing; leaving it with another text beeps once.
    typeInto(lineEdit(w, "txtBP_PDOB"), "06161990", false);
    QVERIFY(!w->entry->changed());
    key(lineEdit(w, "txtBP_PDOB"), Qt::Key_Tab);
    QCOMPARE(m_beeps, 1);
    QVERIFY(w->entry->changed());
    // Worked example: the clock says 15 June 2024 and the birthday is 16 June 1990. 2024 minus
    // 1990 is 34, less one because the birthday falls tomorrow, which gives 33.
    QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("33")); // a day before the birthday
    // Passing through without a change: no beep.
    lineEdit(w, "txtBP_PDOB")->setFocus(Qt::TabFocusReason);
    key(lineEdit(w, "txtBP_PDOB"), Qt::Key_Tab);
    QCOMPARE(m_beeps, 1);
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // A date of birth typed as MMDDYYYY digits is stored as yyyy-MM-dd.
    QCOMPARE(stored(1, "BP_PDOB"), QStringLiteral("1990-06-16"));

    // Half a date: the age keeps its value and nothing is stored.
    lineEdit(w, "txtBP_PDOB")->setFocus(Qt::TabFocusReason);
    lineEdit(w, "txtBP_PDOB")->clear();
    // Seven of the eight digits form no full date. Leaving the field still beeps (count 2), but
    // the age is not recomputed.
    typeInto(lineEdit(w, "txtBP_PDOB"), "0307199", true);
    QCOMPARE(m_beeps, 2);
    QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("33"));
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // The save still goes ahead for the other fields. The date of birth that does not fit is named
    // in a message of its own, shown before the success message, and its stored value is left
    // alone.
    QCOMPARE(m_prompter->texts(),
             (QStringList{"These fields were not stored, their values do not fit:\n\nDOB",
                          "Bowler Successfully Updated!"}));
    QCOMPARE(stored(1, "BP_PDOB"), QStringLiteral("1990-06-16"));
    // The screen shows what was stored, not the half date it refused.
    QCOMPARE(lineEdit(w, "txtBP_PDOB")->displayText(), QStringLiteral("06/16/1990"));
    QVERIFY(!w->entry->changed());

    // A new bowler with half a date of birth: none stored, age 0 when shown.
    m_prompter->shown.clear();
    // Clicking New asks nothing because the previous save cleared the changed flag. The next
    // identifier will be 2.
    button(w, "cmdNEW")->click();
    typeInto(lineEdit(w, "txtBP_PLNAME"), "ROE");
    typeInto(lineEdit(w, "txtBP_PFNAME"), "RICHARD");
    typeInto(lineEdit(w, "txtBP_PDOB"), "0307", true);
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("2"));
    QCOMPARE(stored(2, "BP_PDOB"), QStringLiteral("<null>"));
    // Reloading bowler #2 from the table shows a NULL birth date as an empty mask, whose blanks
    // leave only the slashes, and an age of "0".
    QCOMPARE(w->LoadBowler(2), BowlerLoad::Found);
    QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("0"));
    QCOMPARE(lineEdit(w, "txtBP_PDOB")->displayText(), QStringLiteral("  /  /    "));
}

void TestBowlerScreen::leaveFieldNormalisation_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Names and city are uppercased when left, accented letters included, so é becomes É. Email
    // and note keep the case as typed.
    QTest::newRow("last name") << "txtBP_PLNAME"
                               << "bob"
                               << "BOB";
    QTest::newRow("accented first name") << "txtBP_PFNAME"
                                         << "ren\u00e9e"
                                         << "REN\u00c9E";
    QTest::newRow("city") << "txtBP_PCITY"
                          << "springfield"
                          << "SPRINGFIELD";
    QTest::newRow("email keeps its case") << "txtBP_PEMAILNO"
                                          << "Bob@Example.com"
                                          << "Bob@Example.com";
    QTest::newRow("note keeps its case") << "txtBP_PNOTE"
                                         << "Likes a Tacky Cover"
                                         << "Likes a Tacky Cover";
    // A valid Date Entered is rewritten zero-padded as MM/DD/YYYY. Text that is not a date, or no
    // text, falls back to the clock date in its unpadded form.
    QTest::newRow("date entered") << "txtBP_PDATE"
                                  << "3/7/2001"
                                  << "03/07/2001";
    QTest::newRow("date entered, not a date") << "txtBP_PDATE"
                                              << "garbage"
                                              << "6/15/2024";
    QTest::newRow("date entered, empty") << "txtBP_PDATE"
                                         << ""
                                         << "6/15/2024";
}

void TestBowlerScreen::leaveFieldNormalisation() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    auto* edit = w->findChild<QLineEdit*>(field);
    edit->setFocus(Qt::TabFocusReason);
    // Cleared first, because Date Entered starts out holding the clock date.
    edit->clear();
    typeInto(edit, typed);
    QCOMPARE(edit->text(), shown);
    // Focus must have moved on, showing that the leave rules accepted the text and did not hold
    // the user in the field.
    QVERIFY(QApplication::focusWidget() != edit);
}

void TestBowlerScreen::datesStayMonthFirstInADayFirstLocale() {
    // A German default locale reads dates day first. The screen must still read "3/4/2001" as 4
    // March and show it month first.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    typeInto(lineEdit(w, "txtBP_PLNAME"), "DOE");
    typeInto(lineEdit(w, "txtBP_PFNAME"), "JANE");
    typeInto(lineEdit(w, "txtBP_PDATE"), "3/4/2001");
    typeInto(lineEdit(w, "txtBP_PDOB"), "03041990");
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(stored(1, "BP_PDATE"), QStringLiteral("2001-03-04"));
    QCOMPARE(stored(1, "BP_PDOB"), QStringLiteral("1990-03-04"));
    // Shown again and saved again: still March.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(w->LoadBowler(1), BowlerLoad::Found);
        QCOMPARE(lineEdit(w, "txtBP_PDATE")->text(), QStringLiteral("03/04/2001"));
        QCOMPARE(lineEdit(w, "txtBP_PDOB")->text(), QStringLiteral("03/04/1990"));
        QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("34"));
        typeInto(lineEdit(w, "txtBP_PCITY"), QStringLiteral("TOWN%1").arg(pass));
        // Saving with Date Entered focused also sends its text through the focused-field rules at
        // save time.
        lineEdit(w, "txtBP_PDATE")->setFocus(Qt::TabFocusReason);
        key(lineEdit(w, "txtBP_PDATE"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(stored(1, "BP_PDATE"), QStringLiteral("2001-03-04"));
        QCOMPARE(stored(1, "BP_PDOB"), QStringLiteral("1990-03-04"));
    }
}

void TestBowlerScreen::nextAndPreviousInNameOrder() {
    // The identifiers are inserted out of name order, and "baker" is lower case. Ignoring case,
    // bowlers 1 and 2 tie as BAKER, BOB, so the tie goes to the lower identifier. From a new
    // bowler Next therefore yields 3, 1, 2, 4, then stays on 4.
    QVERIFY(ShopFolder::addBowler(4, "ZED", "ZOE"));
    QVERIFY(ShopFolder::addBowler(2, "baker", "BOB"));
    QVERIFY(ShopFolder::addBowler(1, "BAKER", "BOB"));
    QVERIFY(ShopFolder::addBowler(3, "ADAMS", "ANN"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        button(w, "cmdNEXT")->click();
        seen << label(w, "lblBP_PIDNUM")->text();
    }
    // Last name, first name, letter case ignored; ties by identifier; the
    // last stays.
    QCOMPARE(seen, (QStringList{"3", "1", "2", "4", "4"}));
    // On the last bowler Next reloads it, dropping declined edits.
    typeInto(lineEdit(w, "txtBP_PCITY"), "ELSEWHERE");
    // No answers the changes question, so bowler #4 is reread and the typed city is dropped.
    m_prompter->answers.enqueue(PromptAnswer::No);
    button(w, "cmdNEXT")->click();
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("4"));
    QCOMPARE(lineEdit(w, "txtBP_PCITY")->text(), QString());
    QVERIFY(!w->entry->changed());
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        button(w, "cmdPREVIOUS")->click();
        seen << label(w, "lblBP_PIDNUM")->text();
    }
    // Previous from #4 yields 2, 1, 3 and then stays on 3. The only question in the whole run is
    // the one about bowler #4.
    QCOMPARE(seen, (QStringList{"2", "1", "3", "3"}));
    QCOMPARE(m_prompter->titles(), QStringList{"Changes Made to bowler #4"});
}

void TestBowlerScreen::fromANewBowlerAndWithoutBowlers() {
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // No bowlers: Next and Previous give a fresh new bowler.
    lineEdit(w, "txtBP_PDATE")->setText("1/1/2000");
    w->entry->setChanged(false);
    button(w, "cmdNEXT")->click();
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    // With no rows, Next resets to a new bowler, putting the clock date back in place of the text
    // that was set.
    QCOMPARE(lineEdit(w, "txtBP_PDATE")->text(), QStringLiteral("6/15/2024"));
    lineEdit(w, "txtBP_PDATE")->setText("1/1/2000");
    w->entry->setChanged(false);
    button(w, "cmdPREVIOUS")->click();
    QCOMPARE(lineEdit(w, "txtBP_PDATE")->text(), QStringLiteral("6/15/2024"));
    QVERIFY(m_prompter->shown.isEmpty());

    // From a new bowler both go to the first by name, not the last.
    QVERIFY(ShopFolder::addBowler(1, "ZED", "ZOE"));
    QVERIFY(ShopFolder::addBowler(2, "ADAMS", "ANN"));
    // From a new bowler Previous goes to ADAMS (#2), the first by name, not ZED (#1), the last.
    button(w, "cmdPREVIOUS")->click();
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("2"));
    button(w, "cmdNEW")->click();
    button(w, "cmdNEXT")->click();
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("2"));
    QCOMPARE(lineEdit(w, "txtBP_PLNAME")->text(), QStringLiteral("ADAMS"));
}

void TestBowlerScreen::answeringNoDiscardsTheEdits() {
    QVERIFY(ShopFolder::addBowler(1, "ADAMS", "ANN"));
    QVERIFY(ShopFolder::addBowler(2, "BAKER", "BOB"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    button(w, "cmdNEXT")->click();
    typeInto(lineEdit(w, "txtBP_PCITY"), "ELSEWHERE");
    // Index 4 of the speed list is "Fast". The change has to be dropped along with the city.
    combo(w, "cboBP_CSPEED")->setCurrentIndex(4);
    m_prompter->answers.enqueue(PromptAnswer::No);
    button(w, "cmdNEXT")->click();
    QCOMPARE(m_prompter->texts(),
             QStringList{
                 "Changes have been made to this bowler.  Would you like to save these changes?"});
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("2"));
    button(w, "cmdPREVIOUS")->click();
    QCOMPARE(lineEdit(w, "txtBP_PCITY")->text(), QString());
    // The seeded bowler had no city or speed, so both stay NULL after the edits are discarded.
    QCOMPARE(stored(1, "BP_PCITY"), QStringLiteral("<null>"));
    QCOMPARE(stored(1, "BP_CSPEED"), QStringLiteral("<null>"));
    // Yes saves before moving on.
    typeInto(lineEdit(w, "txtBP_PCITY"), "ELSEWHERE");
    // Yes stores the city before moving, and the move still ends on #2.
    m_prompter->answers.enqueue(PromptAnswer::Yes);
    button(w, "cmdNEXT")->click();
    QCOMPARE(stored(1, "BP_PCITY"), QStringLiteral("ELSEWHERE"));
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("2"));
}

void TestBowlerScreen::deleteCommand_data() {
    QTest::addColumn<bool>("card");
    QTest::addColumn<QStringList>("texts");
    // Each row answers No to saving the edited city and then Yes to the delete confirmation. The
    // card row adds a card under bowler 1, which blocks the delete.
    QTest::newRow("refused while a card exists")
        << true
        << QStringList{"Changes have been made to this bowler.  Would you like to save these "
                       "changes?",
                       "Are you sure you want to delete this bowler?",
                       "Cards exist under this bowler which must be deleted first!"};
    QTest::newRow("deleted")
        << false
        << QStringList{"Changes have been made to this bowler.  Would you like to save these "
                       "changes?",
                       "Are you sure you want to delete this bowler?", "Bowler Deleted!"};
}

void TestBowlerScreen::deleteCommand() {
    QFETCH(bool, card);
    QFETCH(QStringList, texts);
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    if (card)
        QVERIFY(ShopFolder::addCard(1, 1));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // On a new bowler the delete fails at once with a single message and no confirmation.
    button(w, "cmdDELETE")->click(); // a new bowler cannot be deleted
    QCOMPARE(m_prompter->texts(), QStringList{"Cannot delete!"});
    m_prompter->shown.clear();
    button(w, "cmdNEXT")->click();
    typeInto(lineEdit(w, "txtBP_PCITY"), "ELSEWHERE");
    m_prompter->answers.enqueue(PromptAnswer::No);
    m_prompter->answers.enqueue(PromptAnswer::Yes);
    button(w, "cmdDELETE")->click();
    QCOMPARE(m_prompter->texts(), texts);
    // The confirmation, the second message, is titled with the number and "LAST, FIRST".
    QCOMPARE(m_prompter->titles().value(1), QStringLiteral("Bowler #1 - DOE, JANE"));
    // Either way the declined city edit is gone. After a refusal bowler #1 is shown again, and
    // after a delete the screen is a blank new bowler.
    QVERIFY(!w->entry->changed());
    QCOMPARE(bowlerCount(), card ? 1 : 0);
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(),
             card ? QStringLiteral("1") : QStringLiteral("*New*"));
    QCOMPARE(lineEdit(w, "txtBP_PLNAME")->text(), card ? QStringLiteral("DOE") : QString());
}

void TestBowlerScreen::selectCommand() {
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    QVERIFY(ShopFolder::addBowler(2, "ZED", "ZOE"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // whenModal must be set up before the click, because the dialog's modal loop blocks until it
    // closes. Typing "zed, zoe" and Return picks bowler #2.
    whenModal("frmSELECT", [](QWidget* d) {
        auto* dialog = static_cast<frmSELECT*>(d);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Bowler"));
        QTest::keyClicks(dialog->txtNAME, "zed, zoe");
        QTest::keyClick(dialog->txtNAME, Qt::Key_Return);
    });
    button(w, "cmdSELECT")->click();
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("2"));
    QCOMPARE(lineEdit(w, "txtBP_PFNAME")->text(), QStringLiteral("ZOE"));
    // Given up: the screen stays as it was.
    whenModal("frmSELECT", [](QWidget* d) {
        QTest::keyClick(static_cast<frmSELECT*>(d)->txtNAME, Qt::Key_Escape);
    });
    button(w, "cmdSELECT")->click();
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("2"));
    QVERIFY(m_prompter->shown.isEmpty());
}

void TestBowlerScreen::failedWriteShowsNoIdentifier() {
    // The trigger makes every insert abort with its own text, which the screen must pass into its
    // error message.
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse BEFORE INSERT ON BPBOWLER "
                             "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    typeInto(lineEdit(w, "txtBP_PLNAME"), "ROE");
    typeInto(lineEdit(w, "txtBP_PFNAME"), "RICHARD");
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->texts().size(), 1);
    QVERIFY(m_prompter->texts()[0].startsWith("The bowler could not be saved.  "));
    QVERIFY(m_prompter->texts()[0].contains("the disk is full"));
    QCOMPARE(m_prompter->titles(), QStringList{"Error"});
    // The identifier label returns to "*New*" and the edits stay pending, so the user can try
    // again.
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    QVERIFY(w->entry->changed());
    QCOMPARE(bowlerCount(), 0);

    // Meanwhile another station stores the number this save had taken.
    QVERIFY(ShopFolder::exec("DROP TRIGGER refuse"));
    {
        // The separate connection is closed when the block ends, before the screen saves again.
        OtherProgram other;
        QVERIFY(other.exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                           "VALUES (1, 'OTHER', 'STATION')"));
    }
    m_prompter->shown.clear();
    // The retry takes the next free identifier, 2, instead of reusing 1. It saves silently because
    // no card screen is registered.
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_prompter->shown.isEmpty());
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("2"));
    QCOMPARE(stored(1, "BP_PLNAME"), QStringLiteral("OTHER"));
    QCOMPARE(stored(2, "BP_PLNAME"), QStringLiteral("ROE"));

    // An update that fails is reported too, and claims no success.
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse BEFORE UPDATE ON BPBOWLER "
                             "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    typeInto(lineEdit(w, "txtBP_PCITY"), "ELSEWHERE");
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->titles(), QStringList{"Error"});
    QVERIFY(w->entry->changed());
    // The failed update leaves the city as the insert stored it, empty text rather than NULL, and
    // the screen still counts its edits as unsaved.
    QCOMPARE(stored(2, "BP_PCITY"), QString());
}

void TestBowlerScreen::bowlerGoneMeanwhile() {
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    QVERIFY(ShopFolder::addBowler(2, "ZED", "ZOE"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    button(w, "cmdNEXT")->click();
    {
        // The row the screen shows is deleted on another connection while the screen holds it.
        OtherProgram other;
        QVERIFY(other.exec("DELETE FROM BPBOWLER WHERE BP_PIDNUM = 1"));
    }
    typeInto(lineEdit(w, "txtBP_PCITY"), "ELSEWHERE");
    m_prompter->answers.enqueue(PromptAnswer::Ok);
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->texts(), QStringList{"Error: Can't find bowler Id"});
    QCOMPARE(m_prompter->titles(), QStringList{"Error"});
    // The update finds no row. It reports an OK/Cancel error, answered Ok, and does not insert the
    // bowler again, so only ZED remains.
    QCOMPARE(m_prompter->shown[0].buttons, PromptButtons::OkCancel);
    QCOMPARE(bowlerCount(), 1);
    // Next from a bowler that is gone: a blank new bowler, asked about once.
    m_prompter->answers.enqueue(PromptAnswer::No);
    button(w, "cmdNEXT")->click();
    // Two messages in all: the earlier error and the single changes question, answered No.
    QCOMPARE(m_prompter->shown.size(), 2);
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    QCOMPARE(lineEdit(w, "txtBP_PCITY")->text(), QString());
    QVERIFY(!w->entry->changed());
}

void TestBowlerScreen::valuesThatDoNotFitAreNamed() {
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    // The values are written directly so that the loaded pick lists show them before typing
    // replaces them.
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_CSPEED = 'Fast', BP_CWEIGHT = '15'"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    button(w, "cmdNEXT")->click();
    // Typing stops at what the column keeps, so what is shown is stored.
    typeInto(combo(w, "cboBP_CSPEED"), "Very Fast Bowler");
    typeInto(combo(w, "cboBP_CWEIGHT"), "160");
    typeInto(lineEdit(w, "txtBP_PCITY"), "ELSEWHERE");
    QCOMPARE(combo(w, "cboBP_CSPEED")->currentText(), QStringLiteral("Very Fast "));
    QCOMPARE(combo(w, "cboBP_CWEIGHT")->currentText(), QStringLiteral("16"));
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Because typing is limited, nothing is reported as not fitting, and only the update message
    // appears.
    QCOMPARE(m_prompter->texts(), QStringList{"Bowler Successfully Updated!"});
    QCOMPARE(stored(1, "BP_CSPEED"), QStringLiteral("Very Fast "));
    QCOMPARE(stored(1, "BP_CWEIGHT"), QStringLiteral("16"));
    QCOMPARE(stored(1, "BP_PCITY"), QStringLiteral("ELSEWHERE"));
    // A value typed into a pick list that fits is stored as typed.
    typeInto(combo(w, "cboBP_CSPEED"), "Quick");
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(stored(1, "BP_CSPEED"), QStringLiteral("Quick"));
}

void TestBowlerScreen::refusedSaveOnLeavingKeepsTheEdits_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("first"); // the first name typed
    QTest::addColumn<QString>("message");
    // The two refusal texts that the rows expect after the save question.
    const QString exists = "Bowler's Name exist already, cannot save as a new bowler!";
    const QString blank = "First name field cannot be blank!";
    QTest::newRow("Exit, name exists") << "exit"
                                       << "JOHN" << exists;
    QTest::newRow("Next, name exists") << "next"
                                       << "JOHN" << exists;
    QTest::newRow("Previous, blank first name") << "previous"
                                                << "" << blank;
    QTest::newRow("New, blank first name") << "new"
                                           << "" << blank;
    QTest::newRow("Select, name exists") << "select"
                                         << "JOHN" << exists;
    QTest::newRow("Delete, blank first name") << "delete"
                                              << "" << blank;
    QTest::newRow("close box, name exists") << "close"
                                            << "JOHN" << exists;
}

void TestBowlerScreen::refusedSaveOnLeavingKeepsTheEdits() {
    QFETCH(QString, command);
    QFETCH(QString, first);
    QFETCH(QString, message);
    int shutdowns = 0;
    // The shutdown handler is replaced with a counter. Only the close-box row expects it to run,
    // once, even though the close itself is refused.
    setShutdownHandler([&] { ++shutdowns; });
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    typeInto(lineEdit(w, "txtBP_PLNAME"), "smith");
    typeInto(lineEdit(w, "txtBP_PFNAME"), first);
    typeInto(lineEdit(w, "txtBP_PCITY"), "springfield");
    // Yes to "Save this bowler information?" starts a save, and the save is refused. The command
    // must then stop, leaving the screen and its edits in place.
    m_prompter->answers.enqueue(PromptAnswer::Yes);
    if (command == "exit")
        key(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    else if (command == "next")
        button(w, "cmdNEXT")->click();
    else if (command == "previous")
        button(w, "cmdPREVIOUS")->click();
    else if (command == "new")
        button(w, "cmdNEW")->click();
    else if (command == "select")
        button(w, "cmdSELECT")->click(); // no dialog opens: a stray one would fail the test
    else if (command == "delete")
        button(w, "cmdDELETE")->click();
    else
        QVERIFY(!w->close());
    // The save question comes first and the refusal second. Nothing else runs after them,
    // including any dialog or move.
    QCOMPARE(m_prompter->texts(), (QStringList{"Save this bowler information?", message}));
    QVERIFY(w->isVisible());
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    QCOMPARE(lineEdit(w, "txtBP_PLNAME")->text(), QStringLiteral("SMITH"));
    QCOMPARE(lineEdit(w, "txtBP_PCITY")->text(), QStringLiteral("SPRINGFIELD"));
    QVERIFY(w->entry->changed());
    QCOMPARE(bowlerCount(), 1);
    QCOMPARE(shutdowns, command == "close" ? 1 : 0);
    // Puts back a handler that starts the shutdown timer, as other tests expect.
    setShutdownHandler([] { ShutdownSequence::instance().Timer1.start(); });
}

void TestBowlerScreen::storedValuesThatDoNotFitTheMask_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("masked");
    QTest::newRow("zip that fits") << "BP_PZCODE"
                                   << "txtBP_PZCODE"
                                   << "12345-6789" << true;
    // "12345-" fits the zip mask and is shown masked. "12345" without the hyphen, a foreign
    // postcode and a short phone do not fit, so each is shown in a field whose mask has been
    // removed.
    QTest::newRow("five-digit zip") << "BP_PZCODE"
                                    << "txtBP_PZCODE"
                                    << "12345-" << true;
    QTest::newRow("zip of another country") << "BP_PZCODE"
                                            << "txtBP_PZCODE"
                                            << "K1A 0B6" << false;
    QTest::newRow("zip without its hyphen") << "BP_PZCODE"
                                            << "txtBP_PZCODE"
                                            << "12345" << false;
    QTest::newRow("phone that fits") << "BP_PTNUM1"
                                     << "txtBP_PTNUM1"
                                     << "(555) 123-4567" << true;
    QTest::newRow("phone without area code") << "BP_PTNUM2"
                                             << "txtBP_PTNUM2"
                                             << "555-1234" << false;
    QTest::newRow("birth date that is no date") << "BP_PDOB"
                                                << "txtBP_PDOB"
                                                << "sometime in 1970" << false;
}

void TestBowlerScreen::storedValuesThatDoNotFitTheMask() {
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, masked);
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    // The update has no WHERE clause and runs before bowler #2 exists, so it changes bowler 1
    // alone. The value is passed as a bound parameter.
    QVERIFY(ShopFolder::exec(QStringLiteral("UPDATE BPBOWLER SET %1 = ?").arg(column), {value}));
    QVERIFY(ShopFolder::addBowler(2, "ZED", "ZOE"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    button(w, "cmdNEXT")->click();
    auto* edit = w->findChild<QLineEdit*>(field);
    // The mask is present exactly when the stored value fits it, and the field is never left
    // blank.
    QCOMPARE(edit->inputMask().isEmpty(), !masked);
    QCOMPARE(edit->text().isEmpty(), false);
    // A masked field pads with blanks, so its display text is trimmed. An unmasked field must hold
    // the stored text exactly.
    QCOMPARE(masked ? edit->displayText().trimmed() : edit->text(), value);
    // Saved again, the value stays as it was.
    typeInto(lineEdit(w, "txtBP_PCITY"), "ELSEWHERE");
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Saving another edit must write the odd value back unchanged. For example, "12345" must not
    // become "12345-".
    QCOMPARE(stored(1, column.toLatin1().constData()), value);
    QCOMPARE(stored(1, "BP_PCITY"), QStringLiteral("ELSEWHERE"));
    // The next bowler has the mask again.
    button(w, "cmdNEXT")->click();
    // The same widget gets its mask back when a bowler whose stored value fits is loaded.
    QVERIFY(!edit->inputMask().isEmpty());
}

void TestBowlerScreen::ownDialogsKeepTheEdits() {
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    typeInto(lineEdit(w, "txtBP_PLNAME"), "smith");
    typeInto(lineEdit(w, "txtBP_PCITY"), "springfield", false);
    // The directory, opened and closed again.
    whenModal("frmDIRECT", [](QWidget* d) {
        QTest::keyClick(static_cast<frmDIRECT*>(d)->txtNAME, Qt::Key_Escape);
    });
    key(lineEdit(w, "txtBP_PCITY"), Qt::Key_F2);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // A message of the screen's own.
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Only the last name was typed, so the screen's own refusal names the blank first name. That
    // refusal does not clear the edits either.
    QCOMPARE(m_prompter->texts(), QStringList{"First name field cannot be blank!"});
    // The select dialog, given up after declining the save.
    m_prompter->answers.enqueue(PromptAnswer::No);
    whenModal("frmSELECT", [](QWidget* d) {
        QTest::keyClick(static_cast<frmSELECT*>(d)->txtNAME, Qt::Key_Escape);
    });
    button(w, "cmdSELECT")->click();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    QCOMPARE(lineEdit(w, "txtBP_PLNAME")->text(), QStringLiteral("SMITH"));
    QCOMPARE(lineEdit(w, "txtBP_PCITY")->text(), QStringLiteral("SPRINGFIELD"));
    QVERIFY(w->entry->changed());
}

void TestBowlerScreen::viewEditModeFromTheCardScreen() {
    registerCardScreen();
    // The extra arguments are stored as the home phone and the email, which the checks below read
    // back.
    QVERIFY(ShopFolder::addBowler(5, "DOE", "JANE", "(555) 123-4567", "jane@example.com"));
    QWidget* card = Screens::screen("frmHAND");
    // The card screen is shown before the bowler screen opens and hidden afterwards, so Esc has
    // somewhere to return to.
    card->show();
    frmBOWLER* w = openScreen("H", "5");
    QVERIFY(w);
    card->hide();
    QCOMPARE(w->windowTitle(), kTitle + " - View/Edit Bowler's Personal Information");
    QCOMPARE(lineEdit(w, "txtBP_PLNAME")->text(), QStringLiteral("DOE"));
    QCOMPARE(lineEdit(w, "txtBP_PTNUM1")->text(), QStringLiteral("(555) 123-4567"));
    QCOMPARE(lineEdit(w, "txtBP_PEMAILNO")->text(), QStringLiteral("jane@example.com"));
    // View/edit mode disables all five record buttons, Options and Directory, but Save stays
    // enabled.
    for (QPushButton* b : {button(w, "cmdNEXT"), button(w, "cmdPREVIOUS"), button(w, "cmdNEW"),
                           button(w, "cmdSELECT"), button(w, "cmdDELETE")})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!w->item("mnuMOPTIONS")->isEnabled());
    QVERIFY(!w->item("mnuDIRECTORY")->isEnabled());
    QVERIFY(w->item("mnuSAVE")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), lineEdit(w, "txtBP_PLNAME"));
    // Esc goes back to the card screen.
    key(lineEdit(w, "txtBP_PLNAME"), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QVERIFY(card->isVisible());
    QVERIFY(m_prompter->shown.isEmpty());

    // Opened from the main window later: enter mode on a blank new bowler.
    card->hide();
    w = openScreen();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), kTitle + " - Enter Bowler's Personal Information");
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    QCOMPARE(lineEdit(w, "txtBP_PLNAME")->text(), QString());
    QVERIFY(button(w, "cmdNEXT")->isEnabled());
    QVERIFY(w->item("mnuDIRECTORY")->isEnabled());
}

void TestBowlerScreen::failedActivationGoesBackToTheOpener() {
    registerCardScreen();
    // With the table dropped, loading bowler 5 fails.
    QVERIFY(ShopFolder::exec("DROP TABLE BPBOWLER"));
    frmBOWLER* w = openScreen("H", "5");
    QVERIFY(w);
    // The failure shows one message with an empty title. The screen then stays hidden and the card
    // screen that opened it is visible.
    QCOMPARE(m_prompter->texts(), QStringList{"Problem with the filename!"});
    QCOMPARE(m_prompter->titles(), QStringList{QString()});
    QVERIFY(!w->isVisible());
    QWidget* card = Screens::existing("frmHAND");
    QVERIFY(card && card->isVisible());
}

void TestBowlerScreen::enterBowlerFromTheMainWindow() {
    // Uses the real main window and the real screen registrations instead of the test's own
    // openScreen.
    MainWindowFixture main;
    attachMainWindow(main.window());
    RegisterRecordScreens();
    main.window().show();
    QVERIFY(QTest::qWaitForWindowActive(&main.window()));
    // Ctrl+E in the main window opens this screen in enter mode and hides the main window.
    key(&main.window(), Qt::Key_E, Qt::ControlModifier);
    auto* w = static_cast<frmBOWLER*>(Screens::existing("frmBOWLER"));
    QVERIFY(w && w->isVisible());
    QVERIFY(!main.window().isVisible());
    QCOMPARE(w->windowTitle(), kTitle + " - Enter Bowler's Personal Information");
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    QVERIFY(w->item("mnuABOUT")->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Ctrl+X in a text field is the Exit command, not Cut.
    typeInto(lineEdit(w, "txtBP_PLNAME"), "smith", false);
    // Selecting the text means a Cut would visibly remove it. The Exit question is answered No, so
    // nothing is stored and the main window comes back.
    lineEdit(w, "txtBP_PLNAME")->selectAll();
    m_prompter->answers.enqueue(PromptAnswer::No);
    key(lineEdit(w, "txtBP_PLNAME"), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(m_prompter->texts(), QStringList{"Save this bowler information?"});
    QVERIFY(!w->isVisible());
    QVERIFY(main.window().isVisible());
    QCOMPARE(bowlerCount(), 0);
}

void TestBowlerScreen::printCommand() {
    QVERIFY(ShopFolder::addBowler(3, "DOE", "JANE"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    QList<int> printed;
    // The print call is replaced with a recorder. Its checks show that, by the time it runs, the
    // screen has turned off print preview, which the test switches on first, and that no print job
    // is running.
    w->setPrintCall([&](int32_t id) {
        QCOMPARE(AppState.printToPreview, false);
        QVERIFY(!PrintJobRunning());
        printed << id;
    });
    QVERIFY(w->item("mnuPRINT")->isEnabled());
    AppState.printToPreview = true;
    // Printing a new bowler is refused with a single message.
    key(lineEdit(w, "txtBP_PLNAME"), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_prompter->texts(), QStringList{"New bowler must be saved first"});
    button(w, "cmdNEXT")->click();
    m_prompter->answers.enqueue(PromptAnswer::Yes);
    key(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    // After Next loads #3 and the Print question, titled with the number, is answered Yes, the
    // print call receives identifier 3.
    QCOMPARE(m_prompter->titles().value(1), QStringLiteral("Bowler #3"));
    QCOMPARE(m_prompter->texts().value(1), QStringLiteral("Print this bowler information?"));
    QCOMPARE(printed, QList<int>{3});
}

void TestBowlerScreen::ctrlAndAltKeysNeverType_data() {
    QTest::addColumn<QString>("mode"); // "H" view/edit (Next, Delete unavailable), "M" enter
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    const int alt = Qt::AltModifier;
    const int ctrl = Qt::ControlModifier;
    // Alt or Ctrl combinations that no command takes, or whose command is disabled in view/edit
    // mode, must not type a letter into the field or change a pick list.
    QTest::newRow("last name, Alt+N, Next unavailable")
        << "H"
        << "txtBP_PLNAME" << int(Qt::Key_N) << alt << "O'BRIEN";
    QTest::newRow("last name, Alt+D, Delete unavailable")
        << "H"
        << "txtBP_PLNAME" << int(Qt::Key_D) << alt << "O'BRIEN";
    QTest::newRow("last name, Alt+Q, nothing takes it")
        << "M"
        << "txtBP_PLNAME" << int(Qt::Key_Q) << alt << "O'BRIEN";
    QTest::newRow("last name, Ctrl+Alt+Z")
        << "M"
        << "txtBP_PLNAME" << int(Qt::Key_Z) << (alt | ctrl) << "O'BRIEN";
    QTest::newRow("last name, Ctrl+K") << "M"
                                       << "txtBP_PLNAME" << int(Qt::Key_K) << ctrl << "O'BRIEN";
    QTest::newRow("date of birth, Alt+1") << "H"
                                          << "txtBP_PDOB" << int(Qt::Key_1) << alt << "06/16/1990";
    QTest::newRow("home phone, Alt+5")
        << "M"
        << "txtBP_PTNUM1" << int(Qt::Key_5) << alt << "(555) 123-4567";
    QTest::newRow("weight pick list, Alt+Q") << "H"
                                             << "cboBP_CWEIGHT" << int(Qt::Key_Q) << alt << "15";
    QTest::newRow("weight pick list, Alt+N, Next unavailable")
        << "H"
        << "cboBP_CWEIGHT" << int(Qt::Key_N) << alt << "15";
    // A command that is there runs, and leaves the field as it was.
    QTest::newRow("last name, Ctrl+S saves")
        << "H"
        << "txtBP_PLNAME" << int(Qt::Key_S) << ctrl << "O'BRIEN";
}

void TestBowlerScreen::ctrlAndAltKeysNeverType() {
    QFETCH(QString, mode);
    QFETCH(QString, field);
    QFETCH(int, code);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    // The phone, date of birth and weight give the masked fields and the weight list a stored
    // value to keep.
    QVERIFY(ShopFolder::addBowler(1, "O'BRIEN", "PAT", "(555) 123-4567"));
    QVERIFY(ShopFolder::exec(
        "UPDATE BPBOWLER SET BP_PDOB = '1990-06-16', BP_CWEIGHT = '15' WHERE BP_PIDNUM = 1"));
    registerCardScreen();
    // View/edit mode opens bowler 1 directly, while enter mode opens a new bowler and uses Next to
    // load 1.
    frmBOWLER* w = mode == "H" ? openScreen("H", "1") : openScreen();
    QVERIFY(w);
    if (mode == "M")
        button(w, "cmdNEXT")->click();
    QWidget* target = w->findChild<QWidget*>(field);
    target->setFocus(Qt::TabFocusReason);
    QWidget* focused = QApplication::focusWidget();
    // With the cursor at the start, a typed character would appear in front of the text, so any
    // insertion shows in the display text.
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        edit->setCursorPosition(0);
    const bool saves = code == Qt::Key_S;
    QTest::keyClick(focused, Qt::Key(code), Qt::KeyboardModifiers(modifiers));
    auto text = [&] {
        if (auto* combo = qobject_cast<QComboBox*>(target))
            return combo->currentText();
        return static_cast<QLineEdit*>(target)->displayText();
    };
    QCOMPARE(text(), shown);
    // Only the Ctrl+S row shows a message, the update confirmation.
    QCOMPARE(m_prompter->texts(),
             saves ? QStringList{"Bowler Successfully Updated!"} : QStringList{});
    // Leaving the field and the screen finds nothing to save.
    key(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(text(), shown);
    QVERIFY(!w->entry->changed());
    QCOMPARE(stored(1, "BP_PLNAME"), QStringLiteral("O'BRIEN"));
}

void TestBowlerScreen::newPutsTheFocusInTheLastName_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("clicked") << "click";
    QTest::newRow("Alt+E from a field") << "field";
    QTest::newRow("Alt+E from the button") << "button";
}

void TestBowlerScreen::newPutsTheFocusInTheLastName() {
    QFETCH(QString, how);
    QVERIFY(ShopFolder::addBowler(1, "O'BRIEN", "PAT", "(555) 123-4567"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    button(w, "cmdNEXT")->click();
    QCOMPARE(w->findChild<QLabel*>("lblBP_PIDNUM")->text(), QStringLiteral("1"));
    QPushButton* New = button(w, "cmdNEW");
    if (how == "click") {
        QTest::mouseClick(New, Qt::LeftButton);
    } else {
        // Alt+E is sent either from a field or from the New button itself.
        QWidget* from = how == "button" ? static_cast<QWidget*>(New) : lineEdit(w, "txtBP_PCITY");
        from->setFocus(Qt::TabFocusReason);
        // &Exit on the menu bar shares the letter; the button's key runs the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    }
    // QTRY_COMPARE polls until the label reads "*New*" or times out.
    QTRY_COMPARE(w->findChild<QLabel*>("lblBP_PIDNUM")->text(), QStringLiteral("*New*"));
    // New must place the focus in the last name, where typing lands at once.
    QCOMPARE(QApplication::focusWidget(), lineEdit(w, "txtBP_PLNAME"));
    QTest::keyClicks(QApplication::focusWidget(), "JONES");
    QCOMPARE(lineEdit(w, "txtBP_PLNAME")->text(), QStringLiteral("JONES"));
    QCOMPARE(lineEdit(w, "txtBP_PCITY")->text(), QString());
    // The loaded bowler had no edits, so New asks nothing and blanks the city.
    QCOMPARE(m_prompter->texts(), QStringList{});
}

void TestBowlerScreen::leavingAppliesTheFocusedFieldFirst_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    // Six commands times three fields gives 18 rows. The stored values show that the leave rule
    // ran: "05061985" becomes 1985-05-06, "62704" becomes "62704-" and "boston" becomes "BOSTON".
    const QStringList commands = {"Esc", "Ctrl+X", "Next", "Previous", "New", "close box"};
    for (const QString& c : commands) {
        QTest::addRow("%s, date of birth", qPrintable(c)) << c << "txtBP_PDOB"
                                                          << "05061985"
                                                          << "BP_PDOB"
                                                          << "1985-05-06";
        QTest::addRow("%s, zip", qPrintable(c)) << c << "txtBP_PZCODE"
                                                << "62704"
                                                << "BP_PZCODE"
                                                << "62704-";
        QTest::addRow("%s, city", qPrintable(c)) << c << "txtBP_PCITY"
                                                 << "boston"
                                                 << "BP_PCITY"
                                                 << "BOSTON";
    }
}

void TestBowlerScreen::leavingAppliesTheFocusedFieldFirst() {
    QFETCH(QString, command);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    int shutdowns = 0;
    setShutdownHandler([&] { ++shutdowns; });
    registerCardScreen();
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    button(w, "cmdNEXT")->click();
    auto* edit = w->findChild<QLineEdit*>(field);
    edit->setFocus(Qt::TabFocusReason);
    // Typed, and the field not yet left.
    for (const QChar ch : typed)
        QTest::keyClick(edit, ch.toLatin1());
    // Yes to the changes question. The stored value then shows whether the focused field was
    // applied before the save.
    m_prompter->answers.enqueue(PromptAnswer::Yes);
    if (command == "Esc")
        key(edit, Qt::Key_Escape);
    else if (command == "Ctrl+X")
        key(edit, Qt::Key_X, Qt::ControlModifier);
    else if (command == "Next")
        button(w, "cmdNEXT")->click();
    else if (command == "Previous")
        button(w, "cmdPREVIOUS")->click();
    else if (command == "New")
        button(w, "cmdNEW")->click();
    else
        QVERIFY(!w->close());
    QCOMPARE(m_prompter->texts(),
             QStringList{"Changes have been made to this bowler.  Would you like to save these "
                         "changes?"});
    QCOMPARE(stored(1, qPrintable(column)), expected);
    // Only the close box runs the shutdown handler. The close itself is refused, as the QVERIFY in
    // that branch expects.
    QCOMPARE(shutdowns, command == "close box" ? 1 : 0);
    setShutdownHandler([] { ShutdownSequence::instance().Timer1.start(); });
}

void TestBowlerScreen::changedAtAnotherStation_data() {
    QTest::addColumn<QString>("answer"); // as the question's choices answer
    QTest::addColumn<QString>("city");   // stored afterwards
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("shownCity");
    QTest::addColumn<bool>("changed"); // edits still unsaved on screen
    // SAVE overwrites the other station's change: the city goes back to this screen's empty value
    // and the typed phone is stored. SAVENEW loads their row, keeping BOSTON and dropping the
    // phone edit. CANCEL stores nothing and leaves this screen's edits pending.
    QTest::newRow("overwrite theirs") << "SAVE"
                                      << ""
                                      << "(217) 555-1234"
                                      << "" << false;
    QTest::newRow("load theirs") << "SAVENEW"
                                 << "BOSTON"
                                 << "<null>"
                                 << "BOSTON" << false;
    QTest::newRow("cancel") << "CANCEL"
                            << "BOSTON"
                            << "<null>"
                            << "" << true;
}

void TestBowlerScreen::changedAtAnotherStation() {
    QFETCH(QString, answer);
    QFETCH(QString, city);
    QFETCH(QString, phone);
    QFETCH(QString, shownCity);
    QFETCH(bool, changed);
    QVERIFY(ShopFolder::addBowler(5, "SMITH", "JOHN"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    button(w, "cmdNEXT")->click();
    {
        OtherProgram other;
        // Changes the row behind the screen's back, after it was loaded, so the next save sees a
        // stored change.
        QVERIFY(other.exec("UPDATE BPBOWLER SET BP_PCITY = 'BOSTON' WHERE BP_PIDNUM = 5"));
    }
    typeInto(lineEdit(w, "txtBP_PTNUM1"), "2175551234");
    // The choice is queued separately from the ordinary answers and is consumed by the
    // stored-change question.
    m_prompter->saveChoices.enqueue(answer);
    key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->saveQuestions.size(), 1);
    const SaveQuestion q = m_prompter->saveQuestions.first();
    // QCOMPARE inside a helper returns only from the helper, so a failure there is detected and
    // stops this test.
    compareStoredChangeQuestion(q, QStringLiteral("bowler"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(q.mode, QStringLiteral("S"));
    // An empty text may be stored as no value at all.
    QCOMPARE(stored(5, "BP_PCITY").replace("<null>", ""), city);
    QCOMPARE(stored(5, "BP_PTNUM1").replace("<null>", ""), phone.replace("<null>", ""));
    QCOMPARE(lineEdit(w, "txtBP_PCITY")->text(), shownCity);
    QCOMPARE(w->entry->changed(), changed);
    QCOMPARE(label(w, "lblBP_PIDNUM")->text(), QStringLiteral("5"));
    // What this screen wrote or loaded is what it compares with next time.
    if (answer != "CANCEL") {
        typeInto(lineEdit(w, "txtBP_PSTATE"), "IL");
        key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_prompter->saveQuestions.size(), 1);
        QCOMPARE(stored(5, "BP_PSTATE"), QStringLiteral("IL"));
    }
}

void TestBowlerScreen::bowlerDeletedBeforeViewEdit() {
    registerCardScreen();
    QVERIFY(ShopFolder::addBowler(5, "DOE", "JANE"));
    QVERIFY(ShopFolder::addBowler(6, "ROE", "RICHARD"));
    QWidget* card = Screens::screen("frmHAND");
    card->show();
    frmBOWLER* w = openScreen("H", "5");
    QVERIFY(w);
    // Esc returns to the card screen before the bowler it will hand over next is deleted.
    key(lineEdit(w, "txtBP_PLNAME"), Qt::Key_Escape);
    QVERIFY(card->isVisible());
    // Gone at another station before the card screen hands over again.
    QVERIFY(ShopFolder::exec("DELETE FROM BPBOWLER WHERE BP_PIDNUM = 6"));
    Screens::open(QStringLiteral("frmBOWLER"),
                  {{QStringLiteral("lblLASTFORM"), "H"}, {QStringLiteral("lblBP_PIDNUM"), "6"}});
    // Bowler #6 is gone, so the screen reports it and stays hidden with no pending edits. The card
    // screen remains visible and only bowler 5 is left.
    QCOMPARE(m_prompter->texts(), QStringList{"Bowler Not Found"});
    QCOMPARE(m_prompter->titles(), QStringList{"Msg"});
    QVERIFY(!w->isVisible());
    QVERIFY(card->isVisible());
    QVERIFY(!w->entry->changed());
    QCOMPARE(bowlerCount(), 1);
}

void TestBowlerScreen::typingReplacesWhatTheProgramPutThere_data() {
    QTest::addColumn<QString>("from"); // the field before
    QTest::addColumn<int>("move");     // the key that moves on
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Entering a field by keyboard must let typing replace the text the program put there. The
    // average starts at "0", and typing 185 gives "185", not "0185". The weight starts at "16",
    // and typing 15 gives "15".
    QTest::newRow("Tab to the average") << "txtBP_PEMAILNO" << int(Qt::Key_Tab) << "txtBP_CAVERG"
                                        << "185"
                                        << "185";
    QTest::newRow("Enter to the average")
        << "txtBP_PEMAILNO" << int(Qt::Key_Return) << "txtBP_CAVERG"
        << "185"
        << "185";
    QTest::newRow("Down to the average") << "txtBP_PEMAILNO" << int(Qt::Key_Down) << "txtBP_CAVERG"
                                         << "185"
                                         << "185";
    QTest::newRow("Tab to the weight") << "cboBP_CSPEED" << int(Qt::Key_Tab) << "cboBP_CWEIGHT"
                                       << "15"
                                       << "15";
}

void TestBowlerScreen::typingReplacesWhatTheProgramPutThere() {
    QFETCH(QString, from);
    QFETCH(int, move);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    w->findChild<QWidget*>(from)->setFocus(Qt::TabFocusReason);
    // Each row moves on with a different key, because Tab, Return and Down all move focus here.
    key(QApplication::focusWidget(), Qt::Key(move));
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QWidget* f = w->findChild<QWidget*>(field);
    if (auto* combo = qobject_cast<QComboBox*>(f))
        QCOMPARE(combo->currentText(), shown);
    else
        QCOMPARE(static_cast<QLineEdit*>(f)->text(), shown);
}

void TestBowlerScreen::keyboardReach() {
    // The names fill their columns: 19 characters of last name and 15 of first name. That makes it
    // visible whether the long text is shown from its start.
    QVERIFY(ShopFolder::addBowler(1, "WOLFESCHLEGELSTEINH", "MAXIMILIANOJOSE", "(217) 555-1234"));
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_CWEIGHT = '16', BP_CGRIPTY = 'Semi Tip', "
                             "BP_CHAND = 'R' WHERE BP_PIDNUM = 1"));
    registerCardScreen();
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // A pick list goes on from the value shown: a new bowler's default ...
    combo(w, "cboBP_CWEIGHT")->setFocus(Qt::TabFocusReason);
    // Up from the default "16" gives "15", the item before it.
    key(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(combo(w, "cboBP_CWEIGHT")->currentText(), QStringLiteral("15"));
    // ... and a loaded value.
    QCOMPARE(w->LoadBowler(1), BowlerLoad::Found);
    combo(w, "cboBP_CGRIPTY")->setFocus(Qt::TabFocusReason);
    // Down from the loaded "Semi Tip" gives "Collier", the next item.
    key(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(combo(w, "cboBP_CGRIPTY")->currentText(), QStringLiteral("Collier"));
    // Reloading discards the pick-list change and resets every cursor before the check below.
    QCOMPARE(w->LoadBowler(1), BowlerLoad::Found);
    // Every field shows its text from its start.
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        QVERIFY2(e->cursorPosition() == 0, qPrintable(e->objectName()));

    // The hand: Right, Left and Space switch between the two buttons.
    radio(w, "optBP_CHAND(0)")->setFocus(Qt::TabFocusReason);
    // Right both checks and focuses the Left option, and Left goes back. Space on the checked
    // Right option switches to Left, which counts as a change.
    key(radio(w, "optBP_CHAND(0)"), Qt::Key_Right);
    QVERIFY(radio(w, "optBP_CHAND(1)")->isChecked());
    QCOMPARE(QApplication::focusWidget(), radio(w, "optBP_CHAND(1)"));
    key(radio(w, "optBP_CHAND(1)"), Qt::Key_Left);
    QVERIFY(radio(w, "optBP_CHAND(0)")->isChecked());
    key(radio(w, "optBP_CHAND(0)"), Qt::Key_Space);
    QVERIFY(radio(w, "optBP_CHAND(1)")->isChecked());
    QVERIFY(w->entry->changed());
    key(radio(w, "optBP_CHAND(1)"), Qt::Key_Down); // Up and Down still move between fields
    QCOMPARE(QApplication::focusWidget(), box(w, "chkBP_PMAILLIST"));
    w->entry->setChanged(false);

    // Unavailable buttons look unavailable.
    w->hide();
    w = openScreen("H", "1");
    QVERIFY(w);
    for (QPushButton* b : {button(w, "cmdNEXT"), button(w, "cmdPREVIOUS"), button(w, "cmdNEW"),
                           button(w, "cmdSELECT"), button(w, "cmdDELETE")}) {
        QVERIFY(!b->isEnabled());
        // Disabled buttons must draw their text in a different colour from active ones.
        QVERIFY(b->palette().color(QPalette::Disabled, QPalette::ButtonText) !=
                b->palette().color(QPalette::Active, QPalette::ButtonText));
    }
}

void TestBowlerScreen::futureDateOfBirthShowsNoAge() {
    QVERIFY(ShopFolder::addBowler(1, "DOE", "JANE"));
    // A future birth date gives age "0" rather than a negative number.
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_PDOB = '2030-01-01' WHERE BP_PIDNUM = 1"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    button(w, "cmdNEXT")->click();
    QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("0"));
    typeInto(lineEdit(w, "txtBP_PDOB"), "06161990");
    // Typed 06161990 gives 33, the same worked example as above, with a beep for the changed date.
    QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("33"));
    QCOMPARE(m_beeps, 1);
    typeInto(lineEdit(w, "txtBP_PDOB"), "01012030");
    QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("0"));
    QCOMPARE(m_beeps, 2);
    // Left again as it is: still no age, and the beep again.
    lineEdit(w, "txtBP_PDOB")->setFocus(Qt::TabFocusReason);
    // Unlike a past date, a future date beeps even when the field is left without a change.
    key(lineEdit(w, "txtBP_PDOB"), Qt::Key_Tab);
    QCOMPARE(label(w, "lblBP_PAGE")->text(), QStringLiteral("0"));
    QCOMPARE(m_beeps, 3);
}

void TestBowlerScreen::freeZipTakesNoMoreThanItsColumn() {
    QVERIFY(writeAllBytes(m_shop->file("ORBPRO.INI"), "[CONFIG]\r\nMULTIPLE_ZIPCODES=Y\r\n"));
    frmBOWLER* w = openScreen();
    QVERIFY(w);
    // Free-text mode limits the field to ten characters while typing. Without a Tab, the lower
    // case stays as typed.
    typeInto(lineEdit(w, "txtBP_PZCODE"), "k1a 0b6 extra", false);
    QCOMPARE(lineEdit(w, "txtBP_PZCODE")->text(), QStringLiteral("k1a 0b6 ex"));
    lineEdit(w, "txtBP_PZCODE")->clear();
    QApplication::clipboard()->setText(QStringLiteral("SW1A 1AA LONDON"));
    // Pasting is cut to ten characters too, so "SW1A 1AA LONDON" becomes "SW1A 1AA L".
    key(lineEdit(w, "txtBP_PZCODE"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(lineEdit(w, "txtBP_PZCODE")->text(), QStringLiteral("SW1A 1AA L"));
}

// QTEST_MAIN creates the application object and runs every test function. The .moc include
// compiles the Q_OBJECT class declared in this file.
QTEST_MAIN(TestBowlerScreen)
#include "tst_bowlerscreen.moc"
