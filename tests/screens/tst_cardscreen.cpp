/*
 * Tests frmHAND, the screen that shows one bowler's finger- and thumb-hole measurements on a
 * drawing of the hand and lets them be edited, stored, deleted and printed as cards. Each test
 * opens the screen for bowler 1 through Screens and drives it with keys, clicks and menu actions.
 * Its questions are answered by a ScriptedPrompter queue: answers for yes/no questions,
 * saveChoices for the save question. The tests then compare the fields and labels with what
 * storedValue reads back from BPHAND. The helper functions read and write single columns of BPHAND
 * and BPBOWLER behind the screen's back, which lets tests set up data and simulate outside
 * changes.
 */
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Screens.h"
#include "core/Shutdown.h"
#include "core/Twips.h"
#include "lookup/BowlerCommands.h"
#include "measure/frmCONVERT.h"
#include "screens/cards/frmCARDLIST.h"
#include "screens/cards/frmHAND.h"
#include "support/RecordScreenTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
// kTodayText is the same day in the month/day/year form the date field shows, without leading
// zeros. Stored dates use the ISO form.
const QDate kToday(2024, 6, 1);
const QString kTodayText = QStringLiteral("6/1/2024");

QString cardValue(int bowler, int card, const QString& column) {
    // A missing value reads as empty here.
    return storedValue("BPHAND", {{"BP_HIDNUM", bowler}, {"BP_HCARD", card}}, column)
        .replace(QStringLiteral("<null>"), QString());
}

// Column names cannot be bound as parameters, so the column is spliced in with arg. The value and
// keys are bound.
bool setCard(int bowler, int card, const QString& column, const QString& value) {
    return ShopFolder::exec(
        QStringLiteral("UPDATE BPHAND SET %1 = ? WHERE BP_HIDNUM = ? AND BP_HCARD = ?").arg(column),
        {value, bowler, card});
}

bool setBowler(int bowler, const QString& column, const QString& value) {
    return ShopFolder::exec(
        QStringLiteral("UPDATE BPBOWLER SET %1 = ? WHERE BP_PIDNUM = ?").arg(column),
        {value, bowler});
}

// Sends the key to whatever widget has focus, so shortcuts go through the same path as a user's
// keystroke.
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k), modifiers);
}

// The text colour distinguishes the initials' olive, not-yet-visited state from the usual yellow.
QColor textColour(QWidget* w) {
    return w->palette().color(QPalette::Text);
}
} // namespace

class TestCardScreen : public QObject, public RecordScreenTest {
    Q_OBJECT
private slots:
    // Each test starts with bowler 1 and no card. hidesHub makes opening the card screen hide the
    // main window, as exitMarksTheMainWindow checks.
    void init();
    void cleanup();
    void windowMenusAndFields();
    void menuItems_data();
    void menuItems();
    void fieldPlaces_data();
    void fieldPlaces();
    void tabOrderAndKeys();
    void promptsByHand_data();
    void promptsByHand();
    void pairRule_data();
    void pairRule();
    void leaveRules_data();
    void leaveRules();
    void cardNumbers_data();
    void cardNumbers();
    void saveAsNewLeavesTheStoredCard();
    void cancelThenChooseLosesTheEdits();
    void newCardSavedFromTheQuestion();
    void lowerCaseFlagLoadsUnchecked();
    void deleteCard();
    void failedWritesChangeNothingOnScreen();
    void bowlerWithoutCards();
    void thumbAndGripTexts_data();
    void thumbAndGripTexts();
    void dropMarksAndArrows_data();
    void dropMarksAndArrows();
    void optionBoxesShowAndHide();
    void noThumbHole();
    void conversionTable();
    void valuesThatDoNotFitAreNotLost();
    void focusedFieldObeysItsRuleBeforeSaving();
    void ownDialogsKeepTheEdits();
    void exitMarksTheMainWindow_data();
    void exitMarksTheMainWindow();
    void nextBowlerGetsAFreshHeader();
    void selectBowlerOpensTheCardScreen();
    void personalInfoAndBack();
    void ballsFromANewCard();
    void moreThanFiftyCards();
    void missingCardLeavesTheScreen();
    void screenshots_data();
    void screenshots();
    void ctrlAndAltKeysNeverType_data();
    void ctrlAndAltKeysNeverType();
    void leavingAppliesTheFocusedFieldFirst_data();
    void leavingAppliesTheFocusedFieldFirst();
    void changedAtAnotherStation_data();
    void changedAtAnotherStation();

private:
    frmHAND* open(int bowler, const QString& code = QStringLiteral("C"));
    static QLineEdit* field(frmHAND* h, const QString& name) {
        return h->findChild<QLineEdit*>(name);
    }
    static QCheckBox* box(frmHAND* h, const QString& name) {
        return h->findChild<QCheckBox*>(name);
    }
    static QLabel* label(frmHAND* h, const QString& name) { return h->findChild<QLabel*>(name); }
    static QWidget* widget(frmHAND* h, const QString& name) { return h->findChild<QWidget*>(name); }
    // Focuses the box first, so any prompt tied to focus runs. It then clicks 6 pixels in from the
    // left edge, halfway down, so the click lands on the box itself.
    static void click(frmHAND* h, const QString& name);
};

void TestCardScreen::init() {
    initScreenTest(QDateTime(kToday, QTime(10, 0)));
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    Screens::registerScreen("frmHAND", [] { return new frmHAND(); }, {.hidesHub = true});
}

void TestCardScreen::cleanup() {
    cleanupScreenTest();
}

frmHAND* TestCardScreen::open(int bowler, const QString& code) {
    Screens::open("frmHAND", {{"lblBP_HIDNUM", QString::number(bowler)}, {"lblCONTROL", code}});
    auto* h = static_cast<frmHAND*>(Screens::existing("frmHAND"));
    activate(h);
    return h;
}

void TestCardScreen::click(frmHAND* h, const QString& name) {
    QCheckBox* b = box(h, name);
    b->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void TestCardScreen::windowMenusAndFields() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    QCOMPARE(h->windowTitle(),
             QString("ORB Pro Shop for Windows - Enter Bowler's Card Information"));
    // Sizes and places here are in the form's design units, so they do not depend on the screen
    // resolution.
    QCOMPARE(designGeometry(h).size(), QSizeF(9720, 6900));
    QCOMPARE(h->canvas()->palette().color(QPalette::Window), entrycolour::navy);

    // Top-level captions are padded to spread the menu bar.
    QStringList tops;
    // The padding trails each caption, so the & mnemonic stays on the first letter.
    for (QAction* a : h->menuBar()->actions())
        tops << a->text();
    QCOMPARE(tops, (QStringList{"&Cards       ", "&Save         ", "&Print         ",
                                "&Options         ", "&Exit         ", "&Help         "}));

    // Waiting for the print, ball and help windows; the rest can be used.
    for (const char* off :
         {"mnuPRINT", "mnuPRINTT", "mnuBALLS", "mnuBOWLER", "mnuHELP", "mnuHELPTOPIC", "mnuABOUT"})
        QVERIFY2(!h->item(off)->isEnabled(), off);
    for (const char* on : {"mnuCARD(0)", "mnuSAVE", "mnuSAVENEW", "mnuDIRECTORY", "mnuCONVERT",
                           "mnuDELETE", "mnuEXIT"})
        QVERIFY2(h->item(on)->isEnabled(), on);
    // Attaching a command through setCommand makes triggering the item run it, exactly once here.
    int about = 0;
    h->setCommand("mnuABOUT", [&about] { ++about; });
    h->item("mnuABOUT")->trigger();
    QCOMPARE(about, 1);

    // The header, the prompt line and the hidden state.
    QCOMPARE(label(h, "lblCAPCARD")->text(), QString("*New Card*"));
    QVERIFY(label(h, "lblBP_HCARD")->isHidden());
    QCOMPARE(label(h, "lblNAMETITLE")->text(), QString("John Smith - Right Handed"));
    QVERIFY(label(h, "lblNAMETITLE")->font().underline());
    QCOMPARE(label(h, "lblSTATUS")->palette().color(QPalette::Window), QColor(Qt::black));
    for (const char* hidden : {"lblBP_HIDNUM", "lblBP_HHAND", "lblCONTROL"})
        QVERIFY2(label(h, hidden)->isHidden(), hidden);
    // The control code passed in as "C" has been replaced by "X" once opening finished.
    QCOMPARE(label(h, "lblCONTROL")->text(), QString("X"));
    auto* tab = h->findChild<QPushButton*>("cmdNOTHING");
    QCOMPARE(tab->text(), QString("TAB"));
    // A negative x places the TAB button left of the canvas, out of sight.
    QCOMPARE(designGeometry(tab).topLeft(), QPointF(-630, 4050));

    // The drawing: white lines of width 2 on navy, and the pictures.
    auto* thumb = h->findChild<ShapeWidget*>("shpTHUMB");
    QCOMPARE(designGeometry(thumb), QRectF(3060, 3600, 915, 915));
    QCOMPARE(thumb->borderColour, entrycolour::white);
    QCOMPARE(thumb->borderWidth, 2);
    QCOMPARE(designGeometry(h->findChild<ShapeWidget*>("shpFINGER(1)")),
             QRectF(4500, 810, 915, 1005));
    auto* span = h->findChild<LineWidget*>("linSPAN(1)");
    QCOMPARE(span->designEnds(), QLineF(4770, 1710, 3790, 3690));
    QCOMPARE(span->colour, entrycolour::white);
    QCOMPARE(h->findChild<LineWidget*>("linBRIDGE")->designEnds(), QLineF(2520, 1260, 4500, 1260));
    QCOMPARE(designGeometry(widget(h, "imgOFFCLT(0)")).size(), QSizeF(765, 150));

    // The initials are olive until they have had focus once.
    QLineEdit* pro = field(h, "txtBP_HPRO");
    // The initials field starts olive (192, 192, 0). Giving it focus and typing turns it yellow
    // like the other fields.
    QCOMPARE(textColour(pro), QColor(192, 192, 0));
    typeInto(h, "txtBP_HPRO", "ab");
    QCOMPARE(textColour(pro), entrycolour::yellow);
    QCOMPARE(textColour(field(h, "txtBP_HMFLEFT")), entrycolour::yellow);
}

void TestCardScreen::menuItems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // A default key sequence means the item has no shortcut.
    auto row = [](const char* n, const char* c, const QKeySequence& k = {}) {
        QTest::newRow(n) << QString(n) << QString(c) << k;
    };
    row("mnuCARD(0)", "&New Card");
    row("mnuSAVE", "&Save Card", QKeySequence("Ctrl+S"));
    row("mnuSAVENEW", "Save as &New Card");
    row("mnuPRINT", "&Print Card in Fractions", QKeySequence("Ctrl+P"));
    row("mnuPRINTT", "&Print Card in Thousands");
    row("mnuDIRECTORY", "&Directory", QKeySequence("F2"));
    row("mnuBALLS", "View/Edit Balls", QKeySequence("Ctrl+V"));
    row("mnuBOWLER", "View/Edit Personal Info", QKeySequence("Ctrl+I"));
    row("mnuCONVERT", "Conversion &Table", QKeySequence("Ctrl+T"));
    row("mnuDELETE", "&Delete Card", QKeySequence("Ctrl+D"));
    row("mnuEXIT", "&Exit", QKeySequence("Ctrl+X"));
    row("mnuHELP", "&Help", QKeySequence("F1"));
    row("mnuHELPTOPIC", "Help &Topics");
    row("mnuABOUT", "&About ORB Pro Shop", QKeySequence("Ctrl+A"));
}

void TestCardScreen::menuItems() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    QAction* a = h->item(name);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut(), shortcut);
}

void TestCardScreen::fieldPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPointF>("place");
    // Checkboxes carry no alignment, so the align column is only compared for edits and labels.
    QTest::addColumn<int>("align"); // 0 left, 1 centred, 2 right
    QTest::addColumn<int>("limit"); // 0: none
    auto row = [](const char* n, double x, double y, int align, int limit) {
        QTest::newRow(n) << QString(n) << QPointF(x, y) << align << limit;
    };
    row("txtBP_HMFLEFT", 1080, 360, 2, 5);
    row("txtBP_HMFREV", 840, 780, 1, 5);
    row("txtBP_HMFSIZE", 1710, 1140, 1, 0);
    row("txtBP_HBRIDGE", 3060, 1130, 1, 5);
    row("lblBP_HGRIPTY", 2700, 630, 1, 0);
    row("lblBP_HNICKN", 2700, 900, 1, 0);
    row("lblGRIPCAP", 2790, 1710, 1, 0);
    row("lblGRIPNAME", 2790, 1980, 1, 0);
    row("txtBP_HSPANL", 2160, 2520, 1, 7);
    row("txtBP_HSPANR", 3870, 2520, 1, 7);
    row("lblLDROP", 2340, 2730, 0, 0);
    row("lblRDROP", 4290, 2745, 0, 0);
    row("lblBP_HINDEX", 540, 2340, 0, 0);
    row("lblBP_HPINKY", 5310, 2340, 0, 0);
    row("lblTHUMBPITCH", 540, 3510, 0, 0);
    row("txtBP_HTFOR", 1080, 3780, 1, 5);
    row("txtBP_HTREV", 1080, 4590, 1, 5);
    row("txtBP_HTLEFT", 270, 4185, 2, 5);
    row("txtBP_HTRIGHT", 1890, 4185, 0, 5);
    row("txtBP_HTSIZE", 3150, 3960, 1, 0);
    row("lblTHUMBTEXT(0)", 3060, 4500, 0, 0);
    row("lblTHUMBTEXT(1)", 2790, 3780, 1, 0);
    row("txtBP_HOFFSET", 5850, 3690, 0, 0);
    row("txtBP_HCLT", 5850, 4140, 0, 0);
    row("txtBP_HPAP", 7740, 90, 0, 7);
    row("txtBP_HPAPUP", 8780, 270, 1, 7);
    row("txtBP_HPAPDN", 8780, 900, 1, 7);
    row("lblOVAL", 7200, 990, 0, 0);
    row("txtBP_HOVALR1", 7110, 1260, 2, 5);
    row("txtBP_HOVALL1", 7920, 1260, 0, 5);
    row("txtBP_HOVALL2", 7110, 1710, 2, 5);
    row("txtBP_HOVALR2", 7920, 1710, 0, 5);
    row("txtBP_HOVALA", 7470, 2160, 0, 6);
    row("txtBP_HMILL", 8640, 2160, 0, 5);
    row("chkBP_HFOVAL", 7100, 2475, 0, 0);
    row("chkBP_HINDEX", 7100, 2880, 0, 0);
    row("chkBP_HPINKY", 8550, 2895, 0, 0);
    row("txtBP_HNICKN", 7830, 3200, 0, 14);
    row("chkBP_HGRIP", 7100, 3510, 0, 0);
    row("chkBP_HFGRIP", 8550, 3510, 0, 0);
    row("txtBP_HGRIPN", 7740, 3780, 0, 12);
    row("chkBP_HSLUG", 7100, 4100, 0, 0);
    row("chkBP_HINSERT", 7920, 4100, 0, 0);
    row("chkBP_HBEVEL", 8820, 4100, 0, 0);
    row("chkBP_HNOTHMB", 7100, 4410, 0, 0);
    row("txtBP_HPRO", 8460, 4695, 0, 3);
    row("txtBP_HDATE", 7635, 4965, 0, 0);
    row("txtBP_HNOTE", 810, 4975, 0, 0);
}

void TestCardScreen::fieldPlaces() {
    QFETCH(QString, name);
    QFETCH(QPointF, place);
    QFETCH(int, align);
    QFETCH(int, limit);
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    QWidget* w = widget(h, name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), h->canvas());
    QCOMPARE(designGeometry(w).topLeft(), place);
    Qt::Alignment a;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        a = e->alignment();
    else if (auto* l = qobject_cast<QLabel*>(w))
        a = l->alignment();
    if (!qobject_cast<QCheckBox*>(w)) {
        const Qt::Alignment horizontal = a & Qt::AlignHorizontal_Mask;
        QCOMPARE(horizontal, Qt::Alignment(align == 1   ? Qt::AlignHCenter
                                           : align == 2 ? Qt::AlignRight
                                                        : Qt::AlignLeft));
    }
    // orbTypingLimit is the field's character limit; 0 means none.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QCOMPARE(e->property("orbTypingLimit").toInt(), limit);
        // Typing stops at the limit.
        if (limit > 0) {
            // A field that starts hidden cannot take focus, so it is shown before typing. Three
            // characters past the limit are then typed, and exactly the limit is kept.
            if (!e->isVisibleTo(h))
                e->show();
            e->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(e, QString(limit + 3, QChar('7')));
            QCOMPARE(e->text().size(), limit);
        }
    }
    if (name == "txtBP_HNOTE")
        QCOMPARE(designGeometry(w).width(), 5865.0);
}

void TestCardScreen::tabOrderAndKeys() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    const QStringList order = {
        "txtBP_HMFLEFT", "txtBP_HMFRIGH", "txtBP_HMFREV",  "txtBP_HMFFOR",  "txtBP_HMFSIZE",
        "txtBP_HBRIDGE", "txtBP_HRFSIZE", "txtBP_HRFLEFT", "txtBP_HRFRIGH", "txtBP_HRFREV",
        "txtBP_HRFFOR",  "txtBP_HSPANL",  "txtBP_HSPANR",  "txtBP_HTSIZE",  "txtBP_HTFOR",
        "txtBP_HTLEFT",  "txtBP_HTRIGHT", "txtBP_HTREV",   "txtBP_HOFFSET", "txtBP_HCLT",
        "txtBP_HPAP",    "txtBP_HPAPUP",  "txtBP_HPAPDN",  "txtBP_HOVALR1", "txtBP_HOVALR2",
        "txtBP_HOVALL1", "txtBP_HOVALL2", "txtBP_HOVALA",  "txtBP_HMILL",   "chkBP_HFOVAL",
        "txtBP_HMFCT",   "txtBP_HMFEM",   "txtBP_HRFCT",   "txtBP_HRFEM",   "chkBP_HINDEX",
        "txtBP_HINDXSZ", "txtBP_HINDXFH", "txtBP_HINDXTH", "chkBP_HPINKY",  "txtBP_HPNKYSZ",
        "txtBP_HPNKYFH", "txtBP_HPNKYTH", "txtBP_HNICKN",  "chkBP_HGRIP",   "chkBP_HFGRIP",
        "txtBP_HGRIPN",  "chkBP_HSLUG",   "chkBP_HINSERT", "chkBP_HBEVEL",  "chkBP_HNOTHMB",
        "txtBP_HPRO",    "txtBP_HDATE",   "txtBP_HNOTE"};
    QStringList chain;
    QWidget* w = widget(h, "txtBP_HMFLEFT");
    // Walks the focus chain from the first field and collects only the listed names, each the
    // first time it is seen. The guard of 1000 steps ends the walk if the chain loops without
    // reaching every name.
    for (int guard = 0; guard < 1000 && chain.size() < order.size(); ++guard) {
        if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    }
    QCOMPARE(chain, order);

    // Opening puts focus on the first field; Enter and Down move on, Up back;
    // hidden fields are skipped.
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("txtBP_HMFLEFT"));
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("txtBP_HMFRIGH"));
    key(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("txtBP_HMFREV"));
    key(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("txtBP_HMFRIGH"));
    // In the chain, chkBP_HFOVAL is followed by the four finger cut and end-mill fields. Those
    // stay hidden while the oval box is unchecked, so Tab goes straight to chkBP_HINDEX.
    field(h, "txtBP_HMILL")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("chkBP_HFOVAL"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("chkBP_HINDEX"));
    // Moving focus alone never marks the card as changed.
    QCOMPARE(h->entry->changed(), false);

    // Esc runs Exit; an untouched card is left without a question.
    key(Qt::Key_Escape);
    QVERIFY(!h->isVisible());
    QVERIFY(prompter.shown.isEmpty());
}

// A right hand's left span is middle finger to thumb and its right span is the rise from the ring
// finger. A left hand swaps these, as it swaps the finger for the ring-side end mill and index
// with pinky for the extra holes. The date field has no prompt, so the status line is empty.
void TestCardScreen::promptsByHand_data() {
    QTest::addColumn<QString>("hand");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("right, left span") << "R"
                                      << "txtBP_HSPANL"
                                      << "Enter span between middle finger and thumb";
    QTest::newRow("right, right span") << "R"
                                       << "txtBP_HSPANR"
                                       << "Enter rise between ring finger and thumb";
    QTest::newRow("right, right end mill") << "R"
                                           << "txtBP_HRFEM"
                                           << "Enter the end mill for ring finger";
    QTest::newRow("right, left pitch") << "R"
                                       << "txtBP_HMFLEFT"
                                       << "Enter left lateral pitch for middle finger";
    QTest::newRow("right, extra hole") << "R"
                                       << "txtBP_HINDXSZ"
                                       << "Enter index hole size";
    QTest::newRow("left, left span") << "L"
                                     << "txtBP_HSPANL"
                                     << "Enter rise between ring finger and thumb";
    QTest::newRow("left, right span") << "L"
                                      << "txtBP_HSPANR"
                                      << "Enter span between middle finger and thumb";
    QTest::newRow("left, right end mill") << "L"
                                          << "txtBP_HRFEM"
                                          << "Enter the end mill for middle finger";
    QTest::newRow("left, extra hole") << "L"
                                      << "txtBP_HINDXSZ"
                                      << "Enter pinky hole size";
    QTest::newRow("left, box") << "L"
                               << "chkBP_HPINKY"
                               << "Check if bowler uses index finger";
    QTest::newRow("date: no prompt") << "R"
                                     << "txtBP_HDATE"
                                     << "";
}

void TestCardScreen::promptsByHand() {
    QFETCH(QString, hand);
    QFETCH(QString, name);
    QFETCH(QString, prompt);
    ScriptedPrompter prompter;
    QVERIFY(setBowler(1, "BP_CHAND", hand));
    frmHAND* h = open(1);
    QCOMPARE(h->hand(), hand);
    // These clicks show the oval and index fields, so the fields being tested can take focus.
    click(h, "chkBP_HFOVAL");
    click(h, "chkBP_HINDEX");
    QWidget* w = widget(h, name);
    w->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    QCOMPARE(label(h, "lblSTATUS")->text(), prompt);
    // A left hand also swaps the index and pinky captions and shows the left oval fields in place
    // of the right ones. A right hand shows both right oval fields and hides the left ones.
    if (hand == "L") {
        QCOMPARE(label(h, "lblNAMETITLE")->text(), QString("John Smith - Left Handed"));
        QCOMPARE(box(h, "chkBP_HINDEX")->text(), QString("Pinky"));
        QCOMPARE(label(h, "lblBP_HINDEX")->text(), QString("Pinky"));
        QCOMPARE(box(h, "chkBP_HPINKY")->text(), QString("Index"));
        QVERIFY(field(h, "txtBP_HOVALR1")->isHidden());
        QVERIFY(!field(h, "txtBP_HOVALL1")->isHidden());
        QVERIFY(!field(h, "txtBP_HOVALL2")->isHidden());
    } else {
        QVERIFY(!field(h, "txtBP_HOVALR1")->isHidden());
        QVERIFY(!field(h, "txtBP_HOVALR2")->isHidden());
        QVERIFY(field(h, "txtBP_HOVALL2")->isHidden());
    }
}

// Each row names two opposite fields of one measurement. A value in one empties the other.
void TestCardScreen::pairRule_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("right pitch of the left finger empties its left pitch") << "txtBP_HMFLEFT"
                                                                           << "txtBP_HMFRIGH";
    QTest::newRow("left pitch of the right finger empties its right pitch") << "txtBP_HRFRIGH"
                                                                            << "txtBP_HRFLEFT";
    QTest::newRow("forward and reverse") << "txtBP_HMFREV"
                                         << "txtBP_HMFFOR";
    QTest::newRow("thumb sides") << "txtBP_HTRIGHT"
                                 << "txtBP_HTLEFT";
    QTest::newRow("axis point up and down") << "txtBP_HPAPDN"
                                            << "txtBP_HPAPUP";
}

void TestCardScreen::pairRule() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    // typeInto types the text and leaves the field, which applies its leave rule; the pair rule
    // runs on leaving.
    typeInto(h, first, "1/4");
    QCOMPARE(field(h, first)->text(), QString("1/4"));
    typeInto(h, second, "3/8");
    QCOMPARE(field(h, second)->text(), QString("3/8"));
    QCOMPARE(field(h, first)->text(), QString());
    // Both ways: typing the first again empties the second.
    typeInto(h, first, "1/2");
    QCOMPARE(field(h, second)->text(), QString());
    // Leaving an empty field empties nothing.
    typeInto(h, second, "");
    QCOMPARE(field(h, first)->text(), QString("1/2"));
}

// "typed" is entered and left; "left" is what the field then shows. An impossible or emptied date
// (backspace) falls back to today. ISO or zero-padded dates become month/day/year without zeros.
// Cut and end-mill fields turn 19/16 into 1-3/16, since 19/16 is 1 plus 3/16. The oval angle and
// thumb end mill keep it as typed. A space-separated mixed number gains a hyphen, and a half-typed
// fraction is emptied.
void TestCardScreen::leaveRules_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("date not a date") << "txtBP_HDATE"
                                     << "13/45/2001" << kTodayText;
    QTest::newRow("date ISO") << "txtBP_HDATE"
                              << "2001-03-04"
                              << "3/4/2001";
    QTest::newRow("date with zeros") << "txtBP_HDATE"
                                     << "03/04/2001"
                                     << "3/4/2001";
    QTest::newRow("date emptied") << "txtBP_HDATE"
                                  << "\b" << kTodayText;
    QTest::newRow("oval angle as typed") << "txtBP_HOVALA"
                                         << "19/16"
                                         << "19/16";
    QTest::newRow("thumb end mill as typed") << "txtBP_HMILL"
                                             << "19/16"
                                             << "19/16";
    QTest::newRow("finger cut normalised") << "txtBP_HMFCT"
                                           << "19/16"
                                           << "1-3/16";
    // Five characters typed at most: the column keeps five.
    QTest::newRow("finger end mill normalised") << "txtBP_HRFEM"
                                                << "19/16"
                                                << "1-3/16";
    QTest::newRow("span") << "txtBP_HSPANL"
                          << "4 3/4"
                          << "4-3/4";
    QTest::newRow("size without limit") << "txtBP_HMFSIZE"
                                        << "31/32"
                                        << "31/32";
    QTest::newRow("half-typed fraction") << "txtBP_HBRIDGE"
                                         << "3/"
                                         << "";
    QTest::newRow("spaces stay") << "txtBP_HPAP"
                                 << "   "
                                 << "   ";
    QTest::newRow("note as typed") << "txtBP_HNOTE"
                                   << "19/16 lower"
                                   << "19/16 lower";
    QTest::newRow("initials stay until refreshed") << "txtBP_HPRO"
                                                   << "ab"
                                                   << "ab";
}

// The oval box is checked so the finger cut and end-mill fields are visible. After leaving, every
// field has the navy background again.
void TestCardScreen::leaveRules() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    QCOMPARE(field(h, "txtBP_HDATE")->text(), kTodayText); // a new card is dated today
    click(h, "chkBP_HFOVAL");
    typeInto(h, name, typed);
    QCOMPARE(field(h, name)->text(), left);
    QCOMPARE(field(h, name)->palette().color(QPalette::Base), entrycolour::navy);
}

// A new card takes the highest stored number plus one, not the first gap. With 1, 2 and 4 stored,
// that is 5. After deleting 5 from 1, 2, 4 and 5, the highest left is 4, so 5 is used again.
void TestCardScreen::cardNumbers_data() {
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<bool>("deleteShown");
    QTest::addColumn<int>("number");
    QTest::newRow("first card") << QList<int>{} << false << 1;
    QTest::newRow("after 1, 2 and 4") << QList<int>{1, 2, 4} << false << 5;
    QTest::newRow("again after deleting 5") << QList<int>{1, 2, 4, 5} << true << 5;
}

void TestCardScreen::cardNumbers() {
    QFETCH(QList<int>, stored);
    QFETCH(bool, deleteShown);
    QFETCH(int, number);
    ScriptedPrompter prompter;
    for (int n : stored)
        QVERIFY(ShopFolder::addCard(1, n));
    frmHAND* h = open(1);
    // The screen opens on the highest card. Ctrl+D with Yes deletes it and leaves a new card.
    if (deleteShown) {
        QCOMPARE(h->cardNumber(), 5); // the highest card is shown
        prompter.answers.enqueue(PromptAnswer::Yes);
        key(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(prompter.titles().last(), QString("Msg"));
        QCOMPARE(prompter.texts().last(), QString("Card #5 Deleted!"));
        QVERIFY(h->isNewCard());
    } else if (!stored.isEmpty()) {
        h->item("mnuCARD(0)")->trigger();
    }
    QVERIFY(h->isNewCard());
    typeInto(h, "txtBP_HBRIDGE", "1/2");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Card #%1 Saved!").arg(number));
    QCOMPARE(label(h, "lblBP_HCARD")->text(), QString::number(number));
    QCOMPARE(label(h, "lblCAPCARD")->text(), QString("Card #"));
    QVERIFY(!label(h, "lblBP_HCARD")->isHidden());
    QCOMPARE(cardValue(1, number, "BP_HBRIDGE"), QString("1/2"));
    QCOMPARE(cardValue(1, number, "BP_HDATE"), QString("2024-06-01"));
    QVERIFY(!h->entry->changed());
    // The Cards menu lists the card and checks it.
    QAction* last = h->item(QString("mnuCARD(%1)").arg(h->cardList().size()));
    QCOMPARE(last->text(), QString("Card #%1").arg(number));
    QVERIFY(last->isChecked());
    QVERIFY(!h->item("mnuCARD(0)")->isChecked());
}

// Two cards are stored and card 2, the highest, is shown. Save as New writes the edits as card 3
// and leaves card 2 as stored. The menu then checks card 3 only.
void TestCardScreen::saveAsNewLeavesTheStoredCard() {
    ScriptedPrompter prompter;
    for (int n : {1, 2}) {
        QVERIFY(ShopFolder::addCard(1, n));
        QVERIFY(setCard(1, n, "BP_HBRIDGE", n == 1 ? "3/8" : "1/2"));
    }
    frmHAND* h = open(1);
    QCOMPARE(h->cardNumber(), 2);
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("1/2"));
    QVERIFY(h->item("mnuCARD(2)")->isChecked());
    typeInto(h, "txtBP_HBRIDGE", "5/8");
    h->item("mnuSAVENEW")->trigger();
    QCOMPARE(prompter.texts(), QStringList{"Card #3 Saved!"});
    QCOMPARE(cardValue(1, 2, "BP_HBRIDGE"), QString("1/2"));
    QCOMPARE(cardValue(1, 3, "BP_HBRIDGE"), QString("5/8"));
    QCOMPARE(h->cardNumber(), 3);
    QCOMPARE(h->item("mnuCARD(3)")->text(), QString("Card #3"));
    QVERIFY(h->item("mnuCARD(3)")->isChecked());
    QVERIFY(!h->item("mnuCARD(2)")->isChecked());
    QVERIFY(!h->item("mnuCARD(0)")->isChecked());

    // Save on a stored card keeps its number.
    typeInto(h, "txtBP_HBRIDGE", "3/4");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Card #3 Saved!"));
    QCOMPARE(cardValue(1, 3, "BP_HBRIDGE"), QString("3/4"));
    // A plain save updates card 3 in place, so the table still has three rows.
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND"), 3);
}

void TestCardScreen::cancelThenChooseLosesTheEdits() {
    ScriptedPrompter prompter;
    for (int n : {1, 2}) {
        QVERIFY(ShopFolder::addCard(1, n));
        QVERIFY(setCard(1, n, "BP_HBRIDGE", n == 1 ? "3/8" : "1/2"));
    }
    frmHAND* h = open(1);
    typeInto(h, "txtBP_HBRIDGE", "5/8");
    QVERIFY(h->entry->changed());
    // CANCEL in the save question throws the edits away and goes on to the chosen card, which
    // loads with its stored 3/8 and is unchanged. Mode "S" marks the question for a stored card.
    prompter.saveChoices.enqueue("CANCEL");
    h->item("mnuCARD(1)")->trigger();
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QCOMPARE(prompter.saveQuestions[0].message,
             QString("Changes have been made to this card, would you like to save these changes?"));
    QCOMPARE(prompter.saveQuestions[0].mode, QString("S"));
    QCOMPARE(h->cardNumber(), 1);
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("3/8"));
    QVERIFY(h->item("mnuCARD(1)")->isChecked());
    QVERIFY(!h->item("mnuCARD(2)")->isChecked());
    QVERIFY(!h->entry->changed());
    h->item("mnuCARD(2)")->trigger();
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("1/2"));
    QCOMPARE(cardValue(1, 2, "BP_HBRIDGE"), QString("1/2"));
    QCOMPARE(prompter.saveQuestions.size(), 1); // nothing changed: no question

    // Save as New from the question adds the card and rebuilds the list.
    typeInto(h, "txtBP_HBRIDGE", "7/8");
    // SAVENEW stores the edits as a new card 3, leaves card 2 alone, rebuilds the card list and
    // then goes on to card 1.
    prompter.saveChoices.enqueue("SAVENEW");
    h->item("mnuCARD(1)")->trigger();
    QCOMPARE(cardValue(1, 3, "BP_HBRIDGE"), QString("7/8"));
    QCOMPARE(cardValue(1, 2, "BP_HBRIDGE"), QString("1/2"));
    QCOMPARE(h->cardList(), (QList<int>{1, 2, 3}));
    QCOMPARE(h->cardNumber(), 1);
}

void TestCardScreen::newCardSavedFromTheQuestion() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 1));
    frmHAND* h = open(1);
    h->item("mnuCARD(0)")->trigger();
    QVERIFY(h->item("mnuCARD(0)")->isChecked());
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("txtBP_HMFLEFT"));
    typeInto(h, "txtBP_HSPANL", "4");
    prompter.saveChoices.enqueue("SAVE");
    // On a new card the question is "Save this new card information?" with mode "N". Answering
    // SAVE stores the card as number 2, the highest plus one, and CHECKSAVE reports SaveNew. Once
    // saved, the card is unchanged and CHECKSAVE asks nothing.
    QCOMPARE(h->CHECKSAVE(), SaveAnswer::SaveNew);
    QCOMPARE(prompter.saveQuestions[0].message, QString("Save this new card information?"));
    QCOMPARE(prompter.saveQuestions[0].mode, QString("N"));
    QCOMPARE(cardValue(1, 2, "BP_HSPANL"), QString("4"));
    QCOMPARE(h->CHECKSAVE(), SaveAnswer::No); // unchanged now: nothing asked
    QCOMPARE(prompter.saveQuestions.size(), 1);
}

// Only an upper-case "Y" loads as checked. A lower-case "y" loads unchecked, and the next save
// writes "N". Loading by itself leaves the card unchanged.
void TestCardScreen::lowerCaseFlagLoadsUnchecked() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(setCard(1, 1, "BP_HINSERT", "y"));
    QVERIFY(setCard(1, 1, "BP_HBEVEL", "Y"));
    frmHAND* h = open(1);
    QVERIFY(!box(h, "chkBP_HINSERT")->isChecked());
    QVERIFY(box(h, "chkBP_HBEVEL")->isChecked());
    QCOMPARE(label(h, "lblTHUMBTEXT(0)")->text(), QString("Thumb Beveled"));
    QVERIFY(!h->entry->changed());
    typeInto(h, "txtBP_HBRIDGE", "1/2");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(cardValue(1, 1, "BP_HINSERT"), QString("N"));
    QCOMPARE(cardValue(1, 1, "BP_HBEVEL"), QString("Y"));
}

void TestCardScreen::deleteCard() {
    ScriptedPrompter prompter;
    for (int n : {1, 2})
        QVERIFY(ShopFolder::addCard(1, n));
    // A ball stored under card 2 blocks its deletion. The question is titled with the card number,
    // and a "Msg" explains the refusal.
    QVERIFY(ShopFolder::addBall(1, 1, 2));
    frmHAND* h = open(1);
    QCOMPARE(h->cardNumber(), 2);
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.titles(), (QStringList{"Card #2", "Msg"}));
    QCOMPARE(prompter.texts().last(),
             QString("Cannot Delete Card!  Balls exist under this card which must be deleted "
                     "first."));
    QCOMPARE(cardValue(1, 2, "BP_HCARD"), QString("2"));
    QCOMPARE(h->cardNumber(), 2);

    // No: nothing happens.
    prompter.shown.clear();
    h->item("mnuCARD(1)")->trigger();
    prompter.answers.enqueue(PromptAnswer::No);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.texts(), QStringList{"Are you sure you want to delete this card?"});
    QCOMPARE(cardValue(1, 1, "BP_HCARD"), QString("1"));

    // Yes on a card without balls: deleted, and the screen starts a new card.
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Card #1 Deleted!"));
    QCOMPARE(cardValue(1, 1, "BP_HCARD"), QString("<none>"));
    QVERIFY(h->isNewCard());
    QCOMPARE(label(h, "lblCAPCARD")->text(), QString("*New Card*"));
    QCOMPARE(h->cardList(), QList<int>{2});
    QVERIFY(h->item("mnuCARD(0)")->isChecked());
    QVERIFY(!h->entry->changed());

    // A new card cannot be deleted.
    prompter.shown.clear();
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.texts(), QStringList{"Cannot delete a new card!"});
}

// SQLite triggers make the insert, and later the delete, abort with their own messages. The screen
// reports each under "Error" and otherwise changes nothing. The new card gets no number and keeps
// its edits, and the row count stays at one.
void TestCardScreen::failedWritesChangeNothingOnScreen() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 1));
    frmHAND* h = open(1);
    h->item("mnuCARD(0)")->trigger();
    typeInto(h, "txtBP_HBRIDGE", "1/2");
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse_add BEFORE INSERT ON BPHAND "
                             "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.titles(), QStringList{"Error"});
    QVERIFY(prompter.texts().last().contains("the disk is full"));
    // No number for a card that is not stored.
    QVERIFY(h->isNewCard());
    QCOMPARE(label(h, "lblCAPCARD")->text(), QString("*New Card*"));
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("1/2"));
    QVERIFY(h->entry->changed());
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND"), 1);

    // A delete that fails is not reported as done.
    prompter.shown.clear();
    // CANCEL in the save question drops the unsaved new card, so card 1 loads before the delete is
    // attempted.
    prompter.saveChoices.enqueue("CANCEL");
    h->item("mnuCARD(1)")->trigger();
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON BPHAND "
                             "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.titles().last(), QString("Error"));
    QVERIFY(!prompter.texts().join('|').contains("Deleted!"));
    QCOMPARE(h->cardNumber(), 1);
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND"), 1);
}

void TestCardScreen::bowlerWithoutCards() {
    ScriptedPrompter prompter;
    // The grip type "Ovr. Thumb" has ten characters. The screen shows the first nine, "Ovr. Thum",
    // and the new card stores that same value.
    QVERIFY(setBowler(1, "BP_CGRIPTY", "Ovr. Thumb")); // ten characters
    QVERIFY(setBowler(1, "BP_CAVERG", "185"));
    QVERIFY(setBowler(1, "BP_CSTYLE", "Cranker"));
    frmHAND* h = open(1);
    QVERIFY(h->isNewCard());
    QVERIFY(h->cardList().isEmpty());
    QStringList items;
    // Only visible items are collected; a "*" marks the checked one. A bowler without cards gets
    // only New Card, checked.
    for (QAction* a : h->findChild<QMenu*>("mnuMCARDS")->actions())
        if (a->isVisible())
            items << a->text() + (a->isChecked() ? "*" : "");
    QCOMPARE(items, QStringList{"&New Card*"});
    QCOMPARE(label(h, "lblBP_HGRIPTY")->text(), QString("Ovr. Thum"));
    QCOMPARE(label(h, "lblBP_CAVERG")->text(), QString("185"));
    QCOMPARE(label(h, "lblBP_CSTYLE")->text(), QString("Cranker"));
    // With no grips, the grip caption reads "Full Grip". The status line shows the first field's
    // prompt, since focus starts there.
    QCOMPARE(label(h, "lblGRIPCAP")->text(), QString("Full Grip"));
    QCOMPARE(label(h, "lblSTATUS")->text(), QString("Enter left lateral pitch for middle finger"));
    // The new card can be stored with the grip type it took over.
    typeInto(h, "txtBP_HBRIDGE", "1/2");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts(), QStringList{"Card #1 Saved!"});
    QCOMPARE(cardValue(1, 1, "BP_HGRIPTY"), QString("Ovr. Thum"));
}

// Insert and slug exclude each other. Checking the insert clears the slug, and the slug cannot be
// checked while the insert is set. The bevel adds " - Beveled" to either, or reads "Thumb Beveled"
// alone.
void TestCardScreen::thumbAndGripTexts_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("thumb");
    QTest::addColumn<bool>("slug");
    QTest::addColumn<bool>("insert");
    QTest::newRow("insert") << QStringList{"chkBP_HINSERT"} << "Thumb Insert" << false << true;
    QTest::newRow("slug, bevelled")
        << QStringList{"chkBP_HSLUG", "chkBP_HBEVEL"} << "Thumb Slug - Beveled" << true << false;
    QTest::newRow("insert over slug")
        << QStringList{"chkBP_HSLUG", "chkBP_HINSERT"} << "Thumb Insert" << false << true;
    QTest::newRow("no slug while the insert is set")
        << QStringList{"chkBP_HINSERT", "chkBP_HSLUG"} << "Thumb Insert" << false << true;
    QTest::newRow("insert, bevelled") << QStringList{"chkBP_HBEVEL", "chkBP_HINSERT"}
                                      << "Thumb Insert - Beveled" << false << true;
    QTest::newRow("bevel only") << QStringList{"chkBP_HBEVEL"} << "Thumb Beveled" << false << false;
}

void TestCardScreen::thumbAndGripTexts() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, thumb);
    QFETCH(bool, slug);
    QFETCH(bool, insert);
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    for (const QString& c : clicks)
        click(h, c);
    QCOMPARE(label(h, "lblTHUMBTEXT(0)")->text(), thumb);
    QCOMPARE(box(h, "chkBP_HSLUG")->isChecked(), slug);
    QCOMPARE(box(h, "chkBP_HINSERT")->isChecked(), insert);
    QVERIFY(h->entry->changed());

    // Grips: the caption follows "Full"; without grips the name goes.
    click(h, "chkBP_HGRIP");
    QVERIFY(!box(h, "chkBP_HFGRIP")->isHidden());
    QCOMPARE(label(h, "lblGRIPCAP")->text(), QString("Cut Grip"));
    typeInto(h, "txtBP_HGRIPN", "Vise");
    QCOMPARE(label(h, "lblGRIPNAME")->text(), QString("Vise"));
    QVERIFY(!label(h, "lblGRIPNAME")->isHidden());
    click(h, "chkBP_HFGRIP");
    QCOMPARE(label(h, "lblGRIPCAP")->text(), QString("Full Grip"));
    click(h, "chkBP_HGRIP");
    QVERIFY(box(h, "chkBP_HFGRIP")->isHidden());
    QVERIFY(!box(h, "chkBP_HFGRIP")->isChecked());
    QCOMPARE(field(h, "txtBP_HGRIPN")->text(), QString());
    QVERIFY(label(h, "lblGRIPNAME")->isHidden());
    QCOMPARE(label(h, "lblGRIPCAP")->text(), QString("Full Grip"));

    // The name on the ball goes into the drawing; the initials are
    // upper-cased by the next refresh.
    typeInto(h, "txtBP_HPRO", "jk");
    QCOMPARE(field(h, "txtBP_HPRO")->text(), QString("jk"));
    typeInto(h, "txtBP_HNICKN", "Lefty");
    QCOMPARE(label(h, "lblBP_HNICKN")->text(), QString("Lefty"));
    QCOMPARE(field(h, "txtBP_HPRO")->text(), QString("JK"));
}

// "drop" names the drop mark expected to show. A right hand shows the R mark when the left span is
// longer. A left hand shows the L mark when the right span is longer, and none for the reverse.
// The spans are compared as numbers, so 4.75 beats 4-1/2. An unreadable value or a missing span
// shows no mark.
void TestCardScreen::dropMarksAndArrows_data() {
    QTest::addColumn<QString>("hand");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("drop"); // "L", "R" or ""
    QTest::newRow("right-handed") << "R"
                                  << "6-1/4"
                                  << "6"
                                  << "R";
    QTest::newRow("left-handed, same spans") << "L"
                                             << "6-1/4"
                                             << "6"
                                             << "";
    QTest::newRow("left-handed") << "L"
                                 << "6"
                                 << "6-1/4"
                                 << "L";
    QTest::newRow("decimal against a fraction") << "R"
                                                << "4.75"
                                                << "4-1/2"
                                                << "R";
    QTest::newRow("not a number") << "R"
                                  << "4.7.5"
                                  << "4"
                                  << "";
    QTest::newRow("one span only") << "R"
                                   << "6-1/4"
                                   << ""
                                   << "";
}

void TestCardScreen::dropMarksAndArrows() {
    QFETCH(QString, hand);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, drop);
    ScriptedPrompter prompter;
    QVERIFY(setBowler(1, "BP_CHAND", hand));
    frmHAND* h = open(1);
    typeInto(h, "txtBP_HSPANL", left);
    typeInto(h, "txtBP_HSPANR", right);
    QCOMPARE(!label(h, "lblLDROP")->isHidden(), drop == "L");
    QCOMPARE(!label(h, "lblRDROP")->isHidden(), drop == "R");

    // An offset without CLT: only the arrow of the offset row, pointing
    // left for a right-handed card.
    QWidget* leftArrow = widget(h, "imgOFFCLT(0)");
    QWidget* rightArrow = widget(h, "imgOFFCLT(1)");
    QVERIFY(leftArrow->isHidden() && rightArrow->isHidden());
    typeInto(h, "txtBP_HOFFSET", "1/8");
    // A right hand uses imgOFFCLT(0) for the offset and imgOFFCLT(1) for CLT; a left hand swaps
    // them. Each arrow shows only once its field has a value, at its own row height: 3960 for the
    // offset and 4380 for CLT.
    QWidget* offsetArrow = hand == "R" ? leftArrow : rightArrow;
    QWidget* cltArrow = hand == "R" ? rightArrow : leftArrow;
    QVERIFY(!offsetArrow->isHidden());
    QVERIFY(cltArrow->isHidden());
    QCOMPARE(designGeometry(offsetArrow).top(), 3960.0);
    typeInto(h, "txtBP_HCLT", "1/16");
    QVERIFY(!cltArrow->isHidden());
    QCOMPARE(designGeometry(cltArrow).top(), 4380.0);
}

void TestCardScreen::optionBoxesShowAndHide() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    // Each box reveals its own group of fields, all hidden while it is unchecked.
    const QList<std::pair<const char*, QStringList>> groups = {
        {"chkBP_HFOVAL", {"txtBP_HMFCT", "txtBP_HMFEM", "txtBP_HRFCT", "txtBP_HRFEM", "lblCT(0)"}},
        {"chkBP_HINDEX", {"lblBP_HINDEX", "txtBP_HINDXSZ", "txtBP_HINDXFH", "txtBP_HINDXTH"}},
        {"chkBP_HPINKY", {"lblBP_HPINKY", "txtBP_HPNKYSZ", "txtBP_HPNKYFH", "txtBP_HPNKYTH"}},
        {"chkBP_HGRIP", {"chkBP_HFGRIP", "lblGRIPS", "txtBP_HGRIPN"}},
    };
    for (const auto& [boxName, members] : groups) {
        for (const QString& m : members)
            QVERIFY2(widget(h, m)->isHidden(), qPrintable(m));
        click(h, boxName);
        for (const QString& m : members)
            QVERIFY2(!widget(h, m)->isHidden(), qPrintable(m));
    }
    // Hidden fields keep their text and are stored.
    typeInto(h, "txtBP_HINDXSZ", "3/4");
    click(h, "chkBP_HINDEX");
    QVERIFY(field(h, "txtBP_HINDXSZ")->isHidden());
    QCOMPARE(field(h, "txtBP_HINDXSZ")->text(), QString("3/4"));
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(cardValue(1, 1, "BP_HINDXSZ"), QString("3/4"));
    QCOMPARE(cardValue(1, 1, "BP_HINDEX"), QString("N"));
    QCOMPARE(cardValue(1, 1, "BP_HFOVAL"), QString("Y"));
}

void TestCardScreen::noThumbHole() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    // Checking "no thumb hole" by itself marks nothing changed. CHECKSAVE therefore returns No
    // after the flag is cleared.
    typeInto(h, "txtBP_HOFFSET", "1/8");
    h->entry->setChanged(false);
    click(h, "chkBP_HNOTHMB");
    // Toggling it alone leaves nothing to ask about.
    QVERIFY(!h->entry->changed());
    QCOMPARE(h->CHECKSAVE(), SaveAnswer::No);
    // Every thumb field, label, arrow and shape is hidden, and the second thumb text reads "No
    // Thumb Hole". The slug, insert and bevel boxes stay visible, and unchecking restores the
    // thumb fields.
    for (const char* gone :
         {"lblTHUMBTEXT(0)", "lblTHUMBPITCH", "txtBP_HTSIZE",  "txtBP_HTFOR",   "txtBP_HTREV",
          "txtBP_HTLEFT",    "txtBP_HTRIGHT", "txtBP_HOFFSET", "txtBP_HCLT",    "lblOFFSET",
          "lblCLT",          "imgCROSS",      "shpTHUMB",      "linOVAL(0)",    "linOVAL(1)",
          "lblOVAL",         "txtBP_HOVALA",  "txtBP_HMILL",   "txtBP_HOVALR1", "txtBP_HOVALR2",
          "imgOFFCLT(0)"})
        QVERIFY2(widget(h, gone)->isHidden(), gone);
    QVERIFY(!label(h, "lblTHUMBTEXT(1)")->isHidden());
    QCOMPARE(label(h, "lblTHUMBTEXT(1)")->text(), QString("No Thumb Hole"));
    for (const char* stays : {"chkBP_HSLUG", "chkBP_HINSERT", "chkBP_HBEVEL", "shpFINGER(0)"})
        QVERIFY2(!widget(h, stays)->isHidden(), stays);
    click(h, "chkBP_HNOTHMB");
    QVERIFY(!field(h, "txtBP_HOVALR1")->isHidden());
    QVERIFY(label(h, "lblTHUMBTEXT(1)")->isHidden());

    // A stored card without thumb hole opens without thumb fields, left-handed too.
    QVERIFY(setBowler(1, "BP_CHAND", "L"));
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(setCard(1, 1, "BP_HNOTHMB", "Y"));
    QVERIFY(setCard(1, 1, "BP_HHAND", "L"));
    h->item("mnuCARD(0)")->trigger();
    h->BuildCardMenu();
    h->item("mnuCARD(1)")->trigger();
    QVERIFY(box(h, "chkBP_HNOTHMB")->isChecked());
    for (const char* gone : {"txtBP_HOVALL1", "txtBP_HOVALL2", "txtBP_HOVALR1", "txtBP_HTSIZE"})
        QVERIFY2(widget(h, gone)->isHidden(), gone);
    QVERIFY(!label(h, "lblTHUMBTEXT(1)")->isHidden());
}

void TestCardScreen::conversionTable() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    int filled = 0;
    // Every field with a typing limit of 5 or 7 is a table measurement; there are 33. Setting all
    // of them to 1-1/4 yields a single table line, because equal values collapse.
    for (QLineEdit* e : h->canvas()->findChildren<QLineEdit*>()) {
        const int limit = e->property("orbTypingLimit").toInt();
        if (limit == 5 || limit == 7) {
            e->setText("1-1/4");
            ++filled;
        }
    }
    QCOMPARE(filled, 33);
    // These fields are left out of the table even when they hold values. The size has no limit and
    // the oval angle has a limit of 6.
    field(h, "txtBP_HMFSIZE")->setText("1"); // sizes are not in the table
    field(h, "txtBP_HOFFSET")->setText("2"); // nor the offset
    field(h, "txtBP_HOVALA")->setText("3");  // nor the oval angle
    QStringList shown;
    whenModal("frmCONVERT", [&](QWidget* w) {
        auto* table = static_cast<frmCONVERT*>(w);
        shown = table->lines();
        table->findChild<QPushButton*>("cmdOK")->click();
    });
    field(h, "txtBP_HNOTE")->setFocus(Qt::TabFocusReason);
    key(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].startsWith("1-1/4 "));
    QVERIFY(shown[0].contains(" -   1250"));
    // A line is the fraction padded by STRING_PADR to 1000, a dash separator, and the thousandths
    // padded to 700. 1-1/4 is 1.25 inches, so 1250.
    QCOMPARE(shown[0], h->STRING_PADR("1-1/4", 1000) + " -   " + h->STRING_PADR("1250", 700));
    // BuildCardConversionTable("P") returns the same lines, each ended by "|".
    QCOMPARE(h->BuildCardConversionTable("P"), shown[0] + "|");

    // Text order: 1-1/4 before 1/2 before 5/8.
    for (QLineEdit* e : h->canvas()->findChildren<QLineEdit*>())
        e->clear();
    field(h, "txtBP_HSPANR")->setText("5/8");
    field(h, "txtBP_HBRIDGE")->setText("1/2");
    field(h, "txtBP_HPNKYTH")->setText("1 1/4"); // a hidden field counts too
    // Lines are ordered as text: "-" sorts before "/", so 1-1/4 comes before 1/2. The hidden pinky
    // field's "1 1/4" is normalised to 1-1/4 before it counts.
    const QStringList printed = h->BuildCardConversionTable("P").split('|', Qt::SkipEmptyParts);
    QStringList firsts;
    for (const QString& l : printed)
        firsts << l.section(' ', 0, 0);
    QCOMPARE(firsts, (QStringList{"1-1/4", "1/2", "5/8"}));
}

void TestCardScreen::valuesThatDoNotFitAreNotLost() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    // Five characters typed; normalised they are seven, more than the pitch
    // column holds.
    typeInto(h, "txtBP_HMFLEFT", "31/16");
    // 31/16 is 1 plus 15/16, so it becomes "1-15/16", seven characters. The saved field keeps at
    // most five.
    QCOMPARE(field(h, "txtBP_HMFLEFT")->text(), QString("1-15/16"));
    typeInto(h, "txtBP_HBRIDGE", "1/2");
    key(Qt::Key_S, Qt::ControlModifier);
    // The save is refused with one "Msg" naming the field, its value and the limit. Nothing is
    // stored, the edits stay, and focus returns to the offending field.
    QCOMPARE(prompter.titles(), QStringList{"Msg"});
    const QString told = prompter.texts().last();
    QVERIFY2(told.contains("Left lateral pitch for middle finger: 1-15/16 (at most 5 characters)"),
             qPrintable(told));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND"), 0);
    QCOMPARE(field(h, "txtBP_HMFLEFT")->text(), QString("1-15/16"));
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("1/2"));
    QVERIFY(h->isNewCard());
    QVERIFY(h->entry->changed());
    QCOMPARE(QApplication::focusWidget(), field(h, "txtBP_HMFLEFT"));
    // Typed at its end, it takes nothing more.
    field(h, "txtBP_HMFLEFT")->end(false);
    QTest::keyClicks(field(h, "txtBP_HMFLEFT"), "9");
    QCOMPARE(field(h, "txtBP_HMFLEFT")->text(), QString("1-15/16"));

    // Leaving the card: Save in the question keeps the screen where it is.
    prompter.saveChoices.enqueue("SAVE");
    key(Qt::Key_Escape);
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QVERIFY(h->isVisible());
    QCOMPARE(field(h, "txtBP_HMFLEFT")->text(), QString("1-15/16"));
    QVERIFY(h->entry->changed());
    // Choosing another card stays too.
    prompter.saveChoices.enqueue("SAVE");
    h->item("mnuCARD(0)")->trigger();
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("1/2"));

    // A pitch typed as 1 15/16 in place is normalised before the check.
    activate(h);
    field(h, "txtBP_HMFLEFT")->setFocus(Qt::TabFocusReason);
    field(h, "txtBP_HMFLEFT")->setText("1 15/16");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(field(h, "txtBP_HMFLEFT")->text(), QString("1-15/16"));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND"), 0);

    // Once it fits, the card is saved.
    typeInto(h, "txtBP_HMFLEFT", "1937");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Card #1 Saved!"));
    QCOMPARE(cardValue(1, 1, "BP_HMFLEFT"), QString("1937"));
}

void TestCardScreen::focusedFieldObeysItsRuleBeforeSaving() {
    ScriptedPrompter prompter;
    frmHAND* h = open(1);
    typeInto(h, "txtBP_HMFLEFT", "1/2");
    // The false leaves focus in the field without applying its leave rule. Ctrl+S applies it
    // first, so the pair rule empties the left pitch, and 6/16 is stored unreduced.
    typeInto(h, "txtBP_HMFRIGH", "6/16", false);
    field(h, "txtBP_HDATE")->setText("13/45/2001"); // left without its rule
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts(), QStringList{"Card #1 Saved!"});
    QCOMPARE(cardValue(1, 1, "BP_HMFRIGH"), QString("6/16"));
    QCOMPARE(cardValue(1, 1, "BP_HMFLEFT"), QString(""));
    // The date set without focus still goes through the date rule on save, so the impossible date
    // becomes today both in the column and on screen.
    QCOMPARE(cardValue(1, 1, "BP_HDATE"), QString("2024-06-01"));
    QCOMPARE(field(h, "txtBP_HDATE")->text(), kTodayText);
    QCOMPARE(field(h, "txtBP_HMFLEFT")->text(), QString());

    typeInto(h, "txtBP_HSPANL", "5 1/2", false);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(cardValue(1, 1, "BP_HSPANL"), QString("5-1/2"));
}

void TestCardScreen::ownDialogsKeepTheEdits() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 1));
    frmHAND* h = open(1);
    typeInto(h, "txtBP_HBRIDGE", "5/8");
    // Each dialog is rejected as soon as it opens. Closing the table and the directory leaves the
    // edits in place without asking a save question.
    whenModal("frmCONVERT", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    key(Qt::Key_T, Qt::ControlModifier);
    activate(h);
    whenModal("frmDIRECT", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    key(Qt::Key_F2);
    activate(h);
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("5/8"));
    QVERIFY(h->entry->changed());
    QVERIFY(prompter.saveQuestions.isEmpty());
    // So leaving still asks.
    prompter.saveChoices.enqueue("CANCEL");
    h->item("mnuEXIT")->trigger();
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QVERIFY(!h->isVisible());
    QCOMPARE(cardValue(1, 1, "BP_HBRIDGE"), QString(""));
}

// Opened with "C", the screen shows "X". On exit the main window's lblLASTFORM becomes "M", and
// the bowler selection command runs once. Opened with "P", it shows "Y"; exit leaves "X" and asks
// for no bowler.
void TestCardScreen::exitMarksTheMainWindow_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("afterOpening");
    QTest::addColumn<QString>("marker");
    QTest::newRow("from the bowler selection") << "C"
                                               << "X"
                                               << "S";
    QTest::newRow("from the bowler screen") << "P"
                                            << "Y"
                                            << "X";
}

void TestCardScreen::exitMarksTheMainWindow() {
    QFETCH(QString, code);
    QFETCH(QString, afterOpening);
    QFETCH(QString, marker);
    ScriptedPrompter prompter;
    frmMAIN& main = m_main->window();
    // activationQuery returns true, and the selection command only records lblLASTFORM, so the
    // test sees what the main window does on activation.
    main.activationQuery = [](QString&) { return true; };
    QStringList asked;
    main.setCommand("mnuSELECTBOWLER", [&] { asked << main.lblLASTFORM->text(); });
    frmHAND* h = open(1, code);
    QVERIFY(!main.isVisible());
    QCOMPARE(label(h, "lblCONTROL")->text(), afterOpening);
    // Ctrl+X in a text field is Exit, not Cut.
    QCOMPARE(QApplication::focusWidget(), field(h, "txtBP_HMFLEFT"));
    // Focus is in a text field, so Ctrl+X would normally cut. Here it must run Exit.
    key(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!h->isVisible());
    QVERIFY(main.isVisible());
    activate(&main);
    // "S": the main window asks for the next bowler at once, once.
    QCOMPARE(asked, marker == "S" ? QStringList{"M"} : QStringList{});
    QCOMPARE(main.lblLASTFORM->text(), marker == "S" ? QString("M") : QString("X"));
}

// Bowler 2 has no average, style or first name. Opening it after bowler 1 must clear the header
// rather than keep bowler 1's values. The empty first name leaves a leading space in the title.
void TestCardScreen::nextBowlerGetsAFreshHeader() {
    ScriptedPrompter prompter;
    QVERIFY(setBowler(1, "BP_CAVERG", "212"));
    QVERIFY(setBowler(1, "BP_CSTYLE", "Cranker"));
    QVERIFY(ShopFolder::exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (2, 'DOE')"));
    frmHAND* h = open(1);
    QCOMPARE(label(h, "lblBP_CAVERG")->text(), QString("212"));
    h->item("mnuEXIT")->trigger();
    h = open(2);
    QCOMPARE(label(h, "lblBP_CAVERG")->text(), QString());
    QCOMPARE(label(h, "lblBP_CSTYLE")->text(), QString());
    QCOMPARE(label(h, "lblNAMETITLE")->text(), QString(" Doe - Right Handed"));
}

// Runs the real selection path: the frmSELECT dialog picks bowler 1 by name. The card screen opens
// on the bowler's highest card, 3, and the main window hides.
void TestCardScreen::selectBowlerOpensTheCardScreen() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 3));
    frmMAIN& main = m_main->window();
    main.activationQuery = [](QString&) { return true; };
    main.setCommand("mnuSELECTBOWLER", SelectBowlerCommand);
    main.show();
    activate(&main);
    whenModal("frmSELECT", [](QWidget* w) {
        QVERIFY(w->windowTitle() == "Enter Card - Select Bowler");
        auto* name = w->findChild<QLineEdit*>("txtNAME");
        name->setText("SMITH, JOHN");
        w->findChild<QPushButton*>("cmdSELECT")->click();
    });
    main.item("mnuSELECTBOWLER")->trigger();
    auto* h = static_cast<frmHAND*>(Screens::existing("frmHAND"));
    QVERIFY(h && h->isVisible());
    QVERIFY(!main.isVisible());
    QCOMPARE(h->bowlerId(), 1);
    QCOMPARE(h->cardNumber(), 3);
    QCOMPARE(label(h, "lblCONTROL")->text(), QString("X"));
}

void TestCardScreen::personalInfoAndBack() {
    ScriptedPrompter prompter;
    // StandIn takes the place of the bowler screen and exposes the labels the card screen fills
    // in.
    Screens::registerScreen("frmBOWLER",
                            [] {
                                return new StandIn("frmBOWLER", {"lblBP_PIDNUM", "lblLASTFORM"});
                            },
                            {.hidesHub = true});
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(setCard(1, 1, "BP_HBRIDGE", "1/2"));
    frmHAND* h = open(1);
    QVERIFY(h->item("mnuBOWLER")->isEnabled());
    typeInto(h, "txtBP_HBRIDGE", "5/8");
    prompter.saveChoices.enqueue("SAVE");
    key(Qt::Key_I, Qt::ControlModifier);
    auto* bowler = static_cast<StandIn*>(Screens::existing("frmBOWLER"));
    QVERIFY(bowler && bowler->isVisible());
    QVERIFY(!h->isVisible());
    QCOMPARE(bowler->label("lblBP_PIDNUM"), QString("1"));
    QCOMPARE(bowler->label("lblLASTFORM"), QString("H"));
    QCOMPARE(cardValue(1, 1, "BP_HBRIDGE"), QString("5/8"));

    // Meanwhile the bowler's name and the card change on file; coming back
    // reads both again.
    QVERIFY(setBowler(1, "BP_PFNAME", "JACK"));
    QVERIFY(setCard(1, 1, "BP_HBRIDGE", "3/4"));
    // Coming back reloads the card and the bowler from file. The outside changes show up, the card
    // is unchanged, and the control code is "X" again.
    Screens::leave(bowler, "frmHAND");
    QVERIFY(h->isVisible());
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("3/4"));
    QCOMPARE(label(h, "lblNAMETITLE")->text(), QString("Jack Smith - Right Handed"));
    QVERIFY(!h->entry->changed());
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QCOMPARE(label(h, "lblCONTROL")->text(), QString("X"));
}

void TestCardScreen::ballsFromANewCard() {
    ScriptedPrompter prompter;
    Screens::registerScreen("frmBALL",
                            [] {
                                return new StandIn("frmBALL", {"lblCONTROL", "lblBP_BIDNUM",
                                                               "lblBP_HCARDNO", "lblBP_BHAND"});
                            },
                            {.hidesHub = true});
    QVERIFY(setBowler(1, "BP_CHAND", "L"));
    frmHAND* h = open(1);
    QVERIFY(h->item("mnuBALLS")->isEnabled());
    typeInto(h, "txtBP_HBRIDGE", "1/2");
    // Cancel: the card stays on screen with its edits, still unsaved.
    prompter.saveChoices.enqueue("CANCEL");
    h->item("mnuBALLS")->trigger();
    QCOMPARE(prompter.texts().last(), QString("New card must be saved first!"));
    QVERIFY(h->isVisible());
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("1/2"));
    QVERIFY(h->entry->changed());
    // Save: the ball screen opens on the new card.
    prompter.saveChoices.enqueue("SAVE");
    h->item("mnuBALLS")->trigger();
    QCOMPARE(prompter.saveQuestions.size(), 2);
    QCOMPARE(prompter.saveQuestions[1].message, QString("Save this new card information?"));
    auto* ball = static_cast<StandIn*>(Screens::existing("frmBALL"));
    QVERIFY(ball && ball->isVisible());
    QVERIFY(!h->isVisible());
    QCOMPARE(ball->label("lblCONTROL"), QString("C"));
    QCOMPARE(ball->label("lblBP_BIDNUM"), QString("1"));
    QCOMPARE(ball->label("lblBP_HCARDNO"), QString("1"));
    QCOMPARE(ball->label("lblBP_BHAND"), QString("L"));
    QCOMPARE(cardValue(1, 1, "BP_HBRIDGE"), QString("1/2"));
    Screens::leave(ball, "frmHAND");
    // Returning from the ball screen keeps the newly stored card selected.
    QCOMPARE(h->cardNumber(), 1);
    QVERIFY(h->item("mnuCARD(1)")->isChecked());
}

void TestCardScreen::moreThanFiftyCards() {
    ScriptedPrompter prompter;
    // With 55 cards the menu lists items up to mnuCARD(50). mnuCARDLIST opens the full list and is
    // checked while the shown card lies beyond the menu.
    for (int n = 1; n <= 55; ++n)
        QVERIFY(ShopFolder::addCard(1, n));
    QVERIFY(setCard(1, 52, "BP_HBRIDGE", "7/8"));
    frmHAND* h = open(1);
    QCOMPARE(h->cardNumber(), 55); // the highest, beyond the menu
    QCOMPARE(h->cardList().size(), 55);
    QVERIFY(h->item("mnuCARD(50)"));
    QVERIFY(!h->item("mnuCARD(51)"));
    QAction* all = h->item("mnuCARDLIST");
    QVERIFY(all->isVisible());
    QVERIFY(all->isChecked());
    whenModal("frmCARDLIST", [](QWidget* w) {
        auto* list = static_cast<frmCARDLIST*>(w);
        QCOMPARE(list->lstCARDS->count(), 55);
        QCOMPARE(list->chosen(), 55);
        // Rows are zero-based and ascending, so row 51 is card 52. Choosing a card that is in the
        // menu unchecks the list item.
        list->lstCARDS->setCurrentRow(51);
        list->cmdOK->click();
    });
    all->trigger();
    QCOMPARE(h->cardNumber(), 52);
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("7/8"));
    h->item("mnuCARD(50)")->trigger();
    QCOMPARE(h->cardNumber(), 50);
    QVERIFY(!all->isChecked());
}

void TestCardScreen::missingCardLeavesTheScreen() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(setCard(1, 1, "BP_HBRIDGE", "1/2"));
    QVERIFY(setCard(1, 1, "BP_HHAND", "R"));
    frmHAND* h = open(1);
    // The bowler turned left-handed, and card 9 does not exist.
    QVERIFY(setBowler(1, "BP_CHAND", "L"));
    QVERIFY(setBowler(1, "BP_CAVERG", "200"));
    QVERIFY(!h->LoadCard(1, 9));
    QCOMPARE(prompter.texts(), QStringList{"Card Not Found"});
    QCOMPARE(h->hand(), QString("R"));
    QCOMPARE(label(h, "lblBP_CAVERG")->text(), QString());
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), QString("1/2"));
    QVERIFY(!h->LoadCard(8, 1));
    QCOMPARE(prompter.texts().last(), QString("Bowler Not Found"));
    QCOMPARE(h->cardNumber(), 1);
}

void TestCardScreen::screenshots_data() {
    QTest::addColumn<QString>("hand");
    QTest::newRow("right") << "R";
    QTest::newRow("left") << "L";
}

void TestCardScreen::screenshots() {
    QFETCH(QString, hand);
    ScriptedPrompter prompter;
    // The screen mode is fixed so the screenshot has the same size on every run.
    AppState.screenMode = "1024x768";
    QVERIFY(setBowler(1, "BP_CHAND", hand));
    QVERIFY(setBowler(1, "BP_CGRIPTY", "Fing. Tip"));
    QVERIFY(setBowler(1, "BP_CAVERG", "212"));
    QVERIFY(setBowler(1, "BP_CSPEED", "Med/Fast"));
    QVERIFY(setBowler(1, "BP_CWEIGHT", "15"));
    QVERIFY(setBowler(1, "BP_CROLL", "High 3/4"));
    QVERIFY(setBowler(1, "BP_CSTYLE", "Cranker"));
    QVERIFY(ShopFolder::exec(
        "INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HHAND, BP_HGRIPTY, BP_HMFLEFT, BP_HMFREV, "
        "BP_HMFSIZE, BP_HBRIDGE, BP_HRFSIZE, BP_HRFRIGH, BP_HRFFOR, BP_HSPANL, BP_HSPANR, "
        "BP_HTSIZE, BP_HTFOR, BP_HTRIGHT, BP_HOFFSET, BP_HCLT, BP_HPAP, BP_HPAPUP, BP_HOVALR1, "
        "BP_HOVALR2, BP_HOVALL1, BP_HOVALL2, BP_HOVALA, BP_HMILL, BP_HFOVAL, BP_HMFCT, BP_HMFEM, "
        "BP_HRFCT, BP_HRFEM, BP_HINDEX, BP_HINDXSZ, BP_HINDXFH, BP_HINDXTH, BP_HPINKY, "
        "BP_HPNKYSZ, BP_HPNKYFH, BP_HPNKYTH, BP_HNICKN, BP_HGRIP, BP_HFGRIP, BP_HGRIPN, "
        "BP_HINSERT, BP_HBEVEL, BP_HPRO, BP_HDATE, BP_HNOTE) VALUES (1, 1, ?, 'Fing. Tip', "
        "'1/8', '3/16', '63/64', '1/4', '61/64', '1/16', '1/4', '4-5/8', '4-1/2', '1-1/64', "
        "'1/4', '3/8', '1/8', '1/16', '5-3/8', '1/2', '1/32', '1/16', '1/32', '1/16', '15', "
        "'3/4', 'Y', '1/8', '3/4', '1/8', '3/4', 'Y', '5/8', '2-1/2', '4-1/4', 'Y', '9/16', "
        "'2-1/4', '3-7/8', 'BIG JOHN', 'Y', 'N', 'Vise', 'Y', 'Y', 'RB', '2024-05-28', "
        "'Drilled for the league; check the thumb after two weeks')",
        {hand}));
    frmHAND* h = open(1);
    QCOMPARE(h->hand(), hand);
    QVERIFY(QTest::qWaitForWindowExposed(h));
    const QImage shot = h->grab().toImage();
    QVERIFY(!shot.isNull());
    // Navy behind the drawing, white on the thumb circle's outline.
    const QPoint canvas = h->canvas()->pos();
    QCOMPARE(shot.pixelColor(canvas + QPoint(4, 60)), entrycolour::navy);
    auto* thumb = h->findChild<ShapeWidget*>("shpTHUMB");
    const QRect t = thumb->geometry().translated(canvas);
    bool white = false;
    // Scans the first four pixels of the thumb circle's left edge at its vertical centre for its
    // white border.
    for (int dx = 0; dx < 4 && !white; ++dx)
        white = shot.pixelColor(t.left() + dx, t.center().y()) == QColor(Qt::white);
    QVERIFY(white);
    QCOMPARE(label(h, hand == "R" ? "lblRDROP" : "lblLDROP")->isHidden(), hand != "R");

    // The image is saved only when ORBPRO_BUILD_DIR names a folder; otherwise the test is skipped
    // after its checks.
    const QString folder = qEnvironmentVariable("ORBPRO_BUILD_DIR");
    if (folder.isEmpty())
        QSKIP("ORBPRO_BUILD_DIR is not set; no screenshot saved");
    QDir dir(folder);
    QVERIFY(dir.mkpath("screenshots"));
    QVERIFY(shot.save(dir.filePath(
        QString("screenshots/frmHAND_%1_1024x768.png").arg(hand == "R" ? "right" : "left"))));
}

// Alt letters or digits, and Ctrl+Alt letters, must never type into a field. Ctrl+T opens the
// conversion table, which is rejected at once.
void TestCardScreen::ctrlAndAltKeysNeverType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("modifiers");
    const int alt = Qt::AltModifier;
    QTest::newRow("pitch, Alt+Q") << "txtBP_HMFLEFT" << int(Qt::Key_Q) << alt;
    QTest::newRow("pitch, Alt+Z") << "txtBP_HMFLEFT" << int(Qt::Key_Z) << alt;
    QTest::newRow("pitch, Alt+1") << "txtBP_HMFLEFT" << int(Qt::Key_1) << alt;
    QTest::newRow("pitch, Ctrl+Alt+Q")
        << "txtBP_HMFLEFT" << int(Qt::Key_Q) << int(Qt::AltModifier | Qt::ControlModifier);
    QTest::newRow("note, Alt+Q") << "txtBP_HNOTE" << int(Qt::Key_Q) << alt;
    // Ctrl+T opens the conversion table; the field stays as it was.
    QTest::newRow("pitch, Ctrl+T") << "txtBP_HMFLEFT" << int(Qt::Key_T) << int(Qt::ControlModifier);
}

void TestCardScreen::ctrlAndAltKeysNeverType() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(int, modifiers);
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(setCard(1, 1, "BP_HMFLEFT", "1/8"));
    QVERIFY(setCard(1, 1, "BP_HNOTE", "DRILL"));
    frmHAND* h = open(1);
    QLineEdit* e = field(h, name);
    const QString before = e->text();
    e->setFocus(Qt::TabFocusReason);
    if (code == Qt::Key_T)
        whenModal("frmCONVERT", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QTest::keyClick(e, Qt::Key(code), Qt::KeyboardModifiers(modifiers));
    activate(h);
    QCOMPARE(e->text(), before);
    // Tabbing away applies the leave rule to the untouched value. The text must survive that, and
    // the card must stay unchanged.
    key(Qt::Key_Tab);
    QCOMPARE(e->text(), before);
    QVERIFY(!h->entry->changed());
}

// Each of the five ways to leave card 2 must apply the focused field's leave rule before the save
// answer stores it. "5 1/2" is stored as "5-1/2", an ISO date is stored as given, and a right
// pitch empties the stored left pitch of 1/8.
void TestCardScreen::leavingAppliesTheFocusedFieldFirst_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    for (const char* c : {"Esc", "Ctrl+X", "choose card", "new card", "close box"}) {
        QTest::addRow("%s, measurement", c) << c << "txtBP_HSPANL"
                                            << "5 1/2"
                                            << "BP_HSPANL"
                                            << "5-1/2";
        QTest::addRow("%s, date", c) << c << "txtBP_HDATE"
                                     << "2001-03-04"
                                     << "BP_HDATE"
                                     << "2001-03-04";
        QTest::addRow("%s, pitch pair", c) << c << "txtBP_HMFRIGH"
                                           << "1/4"
                                           << "BP_HMFLEFT"
                                           << "";
    }
}

void TestCardScreen::leavingAppliesTheFocusedFieldFirst() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(ShopFolder::addCard(1, 2));
    QVERIFY(setCard(1, 2, "BP_HMFLEFT", "1/8"));
    frmHAND* h = open(1); // the latest card, number 2
    typeInto(h, name, typed, false);
    prompter.saveChoices.enqueue("SAVE");
    if (command == "Esc")
        key(Qt::Key_Escape);
    else if (command == "Ctrl+X")
        key(Qt::Key_X, Qt::ControlModifier);
    else if (command == "choose card")
        h->item("mnuCARD(1)")->trigger();
    else if (command == "new card")
        h->item("mnuCARD(0)")->trigger();
    else
        QVERIFY(!h->close());
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QCOMPARE(cardValue(1, 2, column), expected);
    QCOMPARE(m_shutdowns, command == "close box" ? 1 : 0);
}

// Another connection changes the stored bridge to 5/8 after the screen loaded the card. On Ctrl+S
// the screen asks the stored-change question instead of the plain save message. SAVE writes the
// screen's values over theirs, emptying the bridge and storing span 5. SAVENEW loads their card
// and drops this edit. CANCEL stores nothing and keeps the edits.
void TestCardScreen::changedAtAnotherStation_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("bridge"); // stored afterwards
    QTest::addColumn<QString>("span");
    QTest::addColumn<QString>("shownBridge");
    QTest::addColumn<bool>("changed");
    QTest::newRow("overwrite theirs") << "SAVE"
                                      << ""
                                      << "5"
                                      << "" << false;
    QTest::newRow("load theirs") << "SAVENEW"
                                 << "5/8"
                                 << ""
                                 << "5/8" << false;
    QTest::newRow("cancel") << "CANCEL"
                            << "5/8"
                            << ""
                            << "" << true;
}

void TestCardScreen::changedAtAnotherStation() {
    QFETCH(QString, answer);
    QFETCH(QString, bridge);
    QFETCH(QString, span);
    QFETCH(QString, shownBridge);
    QFETCH(bool, changed);
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(setCard(1, 1, "BP_HBRIDGE", ""));
    QVERIFY(setCard(1, 1, "BP_HSPANL", ""));
    frmHAND* h = open(1);
    {
        // The block closes the other connection before the screen saves.
        OtherProgram other;
        QVERIFY(other.exec("UPDATE BPHAND SET BP_HBRIDGE = '5/8' WHERE BP_HIDNUM = 1"));
    }
    typeInto(h, "txtBP_HSPANL", "5");
    prompter.saveChoices.enqueue(answer);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.saveQuestions.size(), 1);
    const SaveQuestion q = prompter.saveQuestions.first();
    compareStoredChangeQuestion(q, QStringLiteral("card"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(prompter.texts().mid(1),
             answer == "SAVE" ? QStringList{"Card #1 Saved!"} : QStringList{});
    QCOMPARE(cardValue(1, 1, "BP_HBRIDGE"), bridge);
    QCOMPARE(cardValue(1, 1, "BP_HSPANL"), span);
    QCOMPARE(field(h, "txtBP_HBRIDGE")->text(), shownBridge);
    QCOMPARE(h->entry->changed(), changed);
    QCOMPARE(h->cardNumber(), 1);
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPHAND"), 1);
    if (answer == "CANCEL") {
        // Leaving asks again, and the same answer keeps the screen.
        prompter.saveChoices.enqueue("SAVE");
        prompter.saveChoices.enqueue("CANCEL");
        key(Qt::Key_Escape);
        QVERIFY(h->isVisible());
        return;
    }
    // What this screen wrote or loaded is what it compares with next time.
    typeInto(h, "txtBP_HSPANR", "4");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QCOMPARE(cardValue(1, 1, "BP_HSPANR"), QString("4"));
}

QTEST_MAIN(TestCardScreen)
#include "tst_cardscreen.moc"
