/*
 * Works the ball entry screen as a user would, against a seeded shop folder. It covers menus and
 * shortcuts, layout in design units, field rules applied on leaving, tab order and keys, the Balls
 * menu and the list beyond it, save, save as new, delete, loading, and hand-over from the card
 * screen. The helpers in the anonymous namespace read and write BPBALL and BPBOWLER rows directly
 * and send keys to whatever widget has focus. init seeds bowler 1 with card 1 and registers
 * frmBALL with help attached, plus a frmHAND that only carries lblBP_HIDNUM. open() passes bowler,
 * card and hand as label values and activates the screen, and each test queues the prompter's
 * answers in the order the screen will ask.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Screens.h"
#include "core/Shutdown.h"
#include "core/Twips.h"
#include "screens/balls/frmBALL.h"
#include "screens/balls/frmBALLLIST.h"
#include "screens/cards/frmHAND.h"
#include "support/RecordScreenTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

namespace {
const QDate kToday(2024, 6, 1);
// The text the screen shows for kToday: month first, no leading zeros, four-digit year.
const QString kTodayText = QStringLiteral("6/1/2024");
const QString kTitle = QStringLiteral("ORB Pro Shop for Windows");

QString ballValue(int bowler, int ball, const QString& column) {
    return storedValue("BPBALL", {{"BP_BIDNUM", bowler}, {"BP_BBALL", ball}}, column);
}

// The column name is pasted into the SQL because a column cannot be bound; the three values are
// bound in order to the three '?' marks.
bool setBall(int bowler, int ball, const QString& column, const QString& value) {
    return ShopFolder::exec(
        QStringLiteral("UPDATE BPBALL SET %1 = ? WHERE BP_BIDNUM = ? AND BP_BBALL = ?").arg(column),
        {value, bowler, ball});
}

bool setBowler(int bowler, const QString& column, const QString& value) {
    return ShopFolder::exec(
        QStringLiteral("UPDATE BPBOWLER SET %1 = ? WHERE BP_PIDNUM = ?").arg(column),
        {value, bowler});
}

// Stops at the first failing step; the name is set only when the row was added.
bool addNamedBall(int bowler, int ball, const QString& name, int card = 1) {
    return ShopFolder::addBall(bowler, ball, card) && setBall(bowler, ball, "BP_BNAME", name);
}

// The key goes wherever focus sits, so a test must put focus on the right widget first; this is
// how the screen's Enter, Tab, arrow and shortcut handling is reached.
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k), modifiers);
}

// Empty when nothing has focus, so a comparison fails with a readable value instead of
// dereferencing null.
QString focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}
} // namespace

class TestBallScreen : public QObject, public RecordScreenTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowMenusAndFrames();
    void menuItems_data();
    void menuItems();
    void fieldPlaces_data();
    void fieldPlaces();
    void tabOrderAndKeys();
    void pinLocationTakesNoPartInTheConventions();
    void ballNamesInTheMenuShowAmpersands();
    void leaveRules_data();
    void leaveRules();
    void ballNumbers_data();
    void ballNumbers();
    void saveAsNewCopiesWithTheCurrentCard();
    void cancelThenChooseLosesTheEdits();
    void vanishedBallSavesAsANewNumber();
    void plugBoxesKeepTheirFlags();
    void saveAndDeleteCommands();
    void saveWithoutNameStaysOnTheBall();
    void failedWritesChangeNothingOnScreen();
    void missingBallLeavesTheScreen();
    void dateIsNormalisedBeforeSaving();
    void valuesThatDoNotFitAreNotLost();
    void moreThanFiftyBalls();
    void handOverFromTheCardScreenAndBack();
    void bowlerNotFound();
    void helpAndCloseBox();
    void screenshot();
    void ctrlAndAltKeysNeverType_data();
    void ctrlAndAltKeysNeverType();
    void leavingAppliesTheFocusedFieldFirst_data();
    void leavingAppliesTheFocusedFieldFirst();
    void changedAtAnotherStation_data();
    void changedAtAnotherStation();

private:
    frmBALL* open(int bowler = 1, int card = 1, const QString& hand = QStringLiteral("R"));
    static QLineEdit* field(frmBALL* b, const QString& name) {
        return b->findChild<QLineEdit*>(name);
    }
    static QCheckBox* box(frmBALL* b, const QString& name) {
        return b->findChild<QCheckBox*>(name);
    }
    static QLabel* label(frmBALL* b, const QString& name) { return b->findChild<QLabel*>(name); }
    static QWidget* widget(frmBALL* b, const QString& name) { return b->findChild<QWidget*>(name); }
    // Pin location buttons are numbered; a stored BP_BPINLOC of "IN" checks button 0, and the
    // arrow keys move between 0 and 1.
    static QRadioButton* pin(frmBALL* b, int i) {
        return b->findChild<QRadioButton*>(QString("optBP_BPINLOC(%1)").arg(i));
    }
    static void click(QAbstractButton* button);
    static QStringList ballItems(frmBALL* b);
};

void TestBallScreen::init() {
    // Resets shared state and fixes the clock on kToday at ten in the morning.
    initScreenTest(QDateTime(kToday, QTime(10, 0)));
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    QVERIFY(ShopFolder::addCard(1, 1));
    // The program attaches Help to the screen; the about box is tried alone.
    Screens::registerScreen("frmBALL",
                            [] {
                                auto* ball = new frmBALL();
                                AttachHelp(*ball);
                                return ball;
                            },
                            {.hidesHub = true});
    // frmHAND only has to exist so that Exit has a screen to go back to; tabOrderAndKeys checks
    // that it becomes visible.
    Screens::registerScreen("frmHAND", [] { return new StandIn("frmHAND", {"lblBP_HIDNUM"}); },
                            {.hidesHub = true});
}

void TestBallScreen::cleanup() {
    cleanupScreenTest();
}

frmBALL* TestBallScreen::open(int bowler, int card, const QString& hand) {
    Screens::open("frmBALL", {{"lblCONTROL", "C"},
                              {"lblBP_BIDNUM", QString::number(bowler)},
                              {"lblBP_HCARDNO", QString::number(card)},
                              {"lblBP_BHAND", hand}});
    auto* b = static_cast<frmBALL*>(Screens::existing("frmBALL"));
    activate(b);
    return b;
}

// Focus first, so the prompt line and field rules run as they would for a tab-in. The click lands
// six pixels in from the left at mid height, inside the button whatever its caption's length.
void TestBallScreen::click(QAbstractButton* button) {
    button->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Visible Balls menu captions in order, with "*" after each checked one; hidden actions are left
// out, so the list matches what a user sees.
QStringList TestBallScreen::ballItems(frmBALL* b) {
    QStringList items;
    for (QAction* a : b->findChild<QMenu*>("mnuMBALLS")->actions())
        if (a->isVisible())
            items << a->text() + (a->isChecked() ? "*" : "");
    return items;
}

void TestBallScreen::windowMenusAndFrames() {
    ScriptedPrompter prompter;
    QVERIFY(setBowler(1, "BP_CAVERG", "212"));
    QVERIFY(setBowler(1, "BP_CSTYLE", "Cranker"));
    frmBALL* b = open();
    QCOMPARE(b->windowTitle(), kTitle + " - Enter Ball Information");
    // Sizes and places are compared in design units through designGeometry, so they do not depend
    // on the pixel scale of the desktop.
    QCOMPARE(designGeometry(b).size(), QSizeF(9720, 6900));
    QCOMPARE(b->canvas()->palette().color(QPalette::Window), entrycolour::navy);

    QStringList tops;
    for (QAction* a : b->menuBar()->actions())
        tops << a->text();
    // The trailing spaces are part of each caption and are compared exactly.
    QCOMPARE(tops, (QStringList{"&Balls         ", "&Save         ", "&Print         ",
                                "&Options         ", "&Exit         ", "&Help         "}));
    // The about box is attached from outside.
    QVERIFY(!b->item("mnuABOUT")->isEnabled());
    // Print and Delete start enabled on a new ball; other tests show they refuse with a message
    // when used.
    for (const char* on : {"mnuBALL(0)", "mnuSAVE", "mnuSAVENEW", "mnuPRINT", "mnuPRINTALL",
                           "mnuDIRECTORY", "mnuDELETE", "mnuEXIT", "mnuHELP", "mnuHELPTOPIC"})
        QVERIFY2(b->item(on)->isEnabled(), on);
    int about = 0;
    // The counter shows the attached handler runs once for one trigger.
    b->setCommand("mnuABOUT", [&about] { ++about; });
    b->item("mnuABOUT")->trigger();
    QCOMPARE(about, 1);

    // The title, the bowler's style, the hidden state.
    QCOMPARE(label(b, "lblNAMETITLE")->text(), QString("John Smith - Right Handed"));
    QVERIFY(label(b, "lblNAMETITLE")->font().underline());
    QCOMPARE(designGeometry(label(b, "lblNAMETITLE")).topLeft(), QPointF(1800, 150));
    QCOMPARE(label(b, "lblBP_CAVERG")->text(), QString("212"));
    QCOMPARE(label(b, "lblBP_CSTYLE")->text(), QString("Cranker"));
    QCOMPARE(label(b, "lblBP_CSTYLE")->palette().color(QPalette::WindowText), entrycolour::white);
    // The bowler's summary row lies on one line, all at the same top.
    for (const char* name : {"lblcapAVERG", "lblBP_CAVERG", "lblBP_CSPEED", "lblBP_CWEIGHT",
                             "lblBP_CROLL", "lblBP_CSTYLE"})
        QCOMPARE(designGeometry(widget(b, name)).top(), 5400.0);
    for (const char* hidden :
         {"lblBP_BIDNUM", "lblBP_HCARDNO", "lblBP_BBALL", "lblBP_BHAND", "lblCONTROL"})
        QVERIFY2(label(b, hidden)->isHidden(), hidden);
    // A fresh screen shows NEW as its ball number, and lblCONTROL reads X once opened although it
    // was handed C.
    QCOMPARE(label(b, "lblBP_BBALL")->text(), QString("NEW"));
    QCOMPARE(label(b, "lblCONTROL")->text(), QString("X"));
    QCOMPARE(label(b, "lblBP_BCARDNO")->text(), QString("1"));
    QCOMPARE(label(b, "lblSTATUS")->palette().color(QPalette::Window), QColor(Qt::black));
    auto* tab = b->findChild<QPushButton*>("cmdNOTHING");
    QCOMPARE(tab->text(), QString("TAB"));
    // The button captioned TAB has its right edge at or left of zero, outside the visible canvas.
    QVERIFY(designGeometry(tab).right() <= 0);

    // Three areas framed in white; the weights' groups between rules.
    auto* used = b->findChild<ShapeWidget*>("shpUSED");
    QCOMPARE(designGeometry(used), QRectF(270, 720, 2535, 3975));
    QCOMPARE(used->borderColour, entrycolour::white);
    QCOMPARE(designGeometry(b->findChild<ShapeWidget*>("shpSPECS")), QRectF(2970, 720, 3885, 3975));
    QCOMPARE(b->findChild<LineWidget*>("linWEIGHTS")->designEnds().x1(), 6930.0);
    QList<double> rules;
    for (int i = 0; i < 3; ++i) {
        const QLineF l = b->findChild<LineWidget*>(QString("linWEIGHT(%1)").arg(i))->designEnds();
        QCOMPARE(l.y1(), l.y2());
        QCOMPARE(l.x1(), 6930.0);
        rules << l.y1();
    }
    // Three rules split the weights column into groups; the sketch checks below use 1440, 2340 and
    // 3330 to place fields between them.
    QCOMPARE(rules, (QList<double>{1440, 2340, 3330}));
    // The drilling rule is drawn heavier than the used-ball rule.
    QVERIFY(b->findChild<LineWidget*>("linDRILL")->borderWidth >
            b->findChild<LineWidget*>("linUSED")->borderWidth);
    QCOMPARE(label(b, "lblSPECS")->text(), QString("Initial Specs"));
    QCOMPARE(label(b, "lblWEIGHTS")->text(), QString("Weights after drilled"));
    // The sketch: top over bottom, negative and side either side of the arrow,
    // finger over thumb.
    QCOMPARE(label(b, "lblTOPBOT")->text(), QString("|"));
    QCOMPARE(label(b, "lblNEGSIDE")->text(), QString("<-->"));
    QCOMPARE(label(b, "lblFINGERTHUMB")->text(), QString("|"));
    // Top and left edges in design units, used only to compare where fields sit relative to each
    // other.
    auto y = [b](const char* n) { return designGeometry(widget(b, n)).top(); };
    auto x = [b](const char* n) { return designGeometry(widget(b, n)).left(); };
    QVERIFY(y("txtBP_BTOP") < y("lblTOPBOT") && y("lblTOPBOT") < y("txtBP_BBOTTOM"));
    // Top and bottom weights lie above the first rule; negative and side weights lie between the
    // first and second.
    QVERIFY(y("txtBP_BBOTTOM") < 1440 && y("lblcapNEG") > 1440 && y("txtBP_BSIDE") < 2340);
    QCOMPARE(y("lblcapNEG"), y("lblcapSIDE"));
    QVERIFY(x("lblcapNEG") < x("lblNEGSIDE") && x("lblNEGSIDE") < x("lblcapSIDE"));
    QVERIFY(y("txtBP_BFINGER") < y("lblFINGERTHUMB") && y("lblFINGERTHUMB") < y("txtBP_BTHUMB"));
    // Finger and thumb lie between the second and third rules, and the pin distance below the
    // third.
    QVERIFY(y("txtBP_BFINGER") > 2340 && y("txtBP_BTHUMB") < 3330 && y("txtBP_BPIN") > 3330);
    // The date field ends at or above 4875, the top of the note row in fieldPlaces.
    QVERIFY(y("txtBP_BDATE") + designGeometry(widget(b, "txtBP_BDATE")).height() <= 4875);
    QCOMPARE(label(b, "lblcapLBS")->text(), QString("Lbs"));
    // Captions of boxes and buttons are white.
    QCOMPARE(box(b, "chkBP_BUSED")->palette().color(QPalette::WindowText), entrycolour::white);
    QCOMPARE(pin(b, 1)->palette().color(QPalette::WindowText), entrycolour::white);
    QCOMPARE(field(b, "txtBP_BNAME")->palette().color(QPalette::Text), entrycolour::yellow);
}

void TestBallScreen::menuItems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // An empty key sequence stands for no shortcut; QKeySequence compares equal only when the
    // shortcuts match exactly.
    auto row = [](const char* n, const char* c, const QKeySequence& k = {}) {
        QTest::newRow(n) << QString(n) << QString(c) << k;
    };
    row("mnuBALL(0)", "&New Ball");
    row("mnuSAVE", "&Save Ball", QKeySequence("Ctrl+S"));
    row("mnuSAVENEW", "Save as New Ball");
    row("mnuPRINT", "&Print Current Ball", QKeySequence("Ctrl+P"));
    row("mnuPRINTALL", "Print All Balls");
    row("mnuDIRECTORY", "Di&rectory", QKeySequence("F2"));
    row("mnuDELETE", "Delete Ball", QKeySequence("Ctrl+D"));
    row("mnuEXIT", "&Exit", QKeySequence("Ctrl+X"));
    row("mnuHELP", "&Help", QKeySequence("F1"));
    row("mnuHELPTOPIC", "Help &Topics");
    row("mnuABOUT", "&About ORB Pro Shop", QKeySequence("Ctrl+A"));
}

void TestBallScreen::menuItems() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    ScriptedPrompter prompter;
    frmBALL* b = open();
    QAction* a = b->item(name);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut(), shortcut);
}

void TestBallScreen::fieldPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPointF>("place");
    QTest::addColumn<int>("align"); // 0 left, 1 centred, 2 right
    QTest::addColumn<int>("limit"); // 0: none
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    auto row = [](const char* n, double x, double y, int align, int limit, const char* caption,
                  const char* prompt) {
        QTest::newRow(n) << QString(n) << QPointF(x, y) << align << limit << QString(caption)
                         << QString(prompt);
    };
    // Check boxes carry their caption as their own text and have no typing limit.
    row("chkBP_BUSED", 390, 840, 0, 0, "Used/Plugged Ball",
        "Check this box if this is a used ball");
    row("chkBP_BPLTH", 510, 1380, 0, 0, "Thumb", "Check this box if thumb was plugged");
    row("chkBP_BPLMF", 510, 1710, 0, 0, "Middle Finger",
        "Check this box if middle finger was plugged");
    row("chkBP_BPLRF", 510, 2070, 0, 0, "Ring Finger", "Check this box if ring finger was plugged");
    row("chkBP_BPLWH", 510, 2430, 0, 0, "Weight Hole", "Check this box if weight hole was plugged");
    row("chkBP_BPLIF", 510, 2790, 0, 0, "Index Finger",
        "Check this box if index finger was plugged");
    row("chkBP_BPLPF", 510, 3150, 0, 0, "Pinky Finger", "Check this box if pinky hole was plugged");
    row("chkBP_BPLRS", 510, 3780, 0, 0, "Resurface", "Check this box if ball was resurfaced");
    row("chkBP_BPLDB", 510, 4140, 0, 0, "Repair Ball",
        "Check this box if ball was damaged and repaired");
    row("txtBP_BNAME", 4320, 1080, 0, 25, "Ball Name:", "Enter the ball name");
    row("txtBP_BCOLOR", 4320, 1410, 0, 25, "Ball Color:", "Enter color of ball");
    row("txtBP_BWEIGHT", 4320, 1740, 0, 2, "Weight:", "Enter gross weight of ball");
    // The column holds 7; the screen once took any length.
    row("txtBP_BTOPW", 4800, 2070, 0, 7, "Initial Top Wt.:", "Enter initial top weight of ball");
    row("txtBP_BPIND", 5190, 2730, 0, 7,
        "Pin Distance from CG:", "Enter distance from pin to center of gravity");
    row("txtBP_BSURF", 4320, 3060, 0, 25, "Surface:", "Enter ball surface");
    row("txtBP_BSERNUM", 4320, 3390, 0, 15, "Serial #:", "Enter serial # of ball");
    row("txtBP_BDRILL", 4320, 3900, 0, 25, "Drilling:", "Enter type of drilling used");
    row("txtBP_BTOP", 8160, 735, 1, 7, "Top Wt.", "Enter top wieght after drilling");
    row("txtBP_BBOTTOM", 8160, 1185, 1, 7, "Bot Wt.", "Enter bottom weight after drilling");
    row("txtBP_BNEG", 7020, 1890, 2, 7, "Neg Wt.", "Enter negative weight after drilling");
    row("txtBP_BSIDE", 8580, 1890, 0, 7, "Side Wt.", "Enter positive side weight after drilling");
    row("txtBP_BFINGER", 8160, 2430, 1, 7, "Finger Wt.", "Enter finger weight after drilled");
    row("txtBP_BTHUMB", 8160, 2970, 1, 7, "Thumb Wt.", "enter thumb weight after drilling");
    row("txtBP_BPIN", 8490, 3405, 0, 7,
        "Pin from PAP:", "Enter distance from pin to positive axis point");
    row("txtBP_BCG", 8490, 3645, 0, 7,
        "CG from PAP:", "Enter distance from center of gravity to positive axis point");
    row("txtBP_BHOLE", 8490, 3885, 0, 7,
        "Wt. Hole - CG:", "Enter distance from weight hole to center of grip");
    row("txtBP_BPINL", 8490, 4125, 0, 7, "Over Label Pin:", "Enter over label pin location");
    row("txtBP_BPRO", 8490, 4365, 0, 3, "Drilled By:", "Enter drillers initials");
    // The date has no typing limit and an empty prompt, so entering it leaves the status line
    // blank.
    row("txtBP_BDATE", 8490, 4605, 0, 0, "Date:", "");
    // The column holds 50.
    row("txtBP_BNOTES", 900, 4875, 0, 50, "Note:", "Enter a note");
}

void TestBallScreen::fieldPlaces() {
    QFETCH(QString, name);
    QFETCH(QPointF, place);
    QFETCH(int, align);
    QFETCH(int, limit);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    ScriptedPrompter prompter;
    frmBALL* b = open();
    QWidget* w = widget(b, name);
    QVERIFY(w);
    // Every field sits directly on the canvas, so its design geometry is measured from the canvas.
    QCOMPARE(w->parentWidget(), b->canvas());
    QCOMPARE(designGeometry(w).topLeft(), place);
    // Plug boxes start hidden on a new ball; ticking chkBP_BUSED shows them so that focus can
    // reach them below.
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        QCOMPARE(c->text(), caption);
        if (c->isHidden())
            click(box(b, "chkBP_BUSED"));
    } else {
        // Its caption stands on its row, to its left or above it.
        bool found = false;
        for (QLabel* l : b->canvas()->findChildren<QLabel*>())
            if (l->text() == caption) {
                const QRectF r = designGeometry(l);
                // Either on the field's top with its right edge no more than 30 units past the
                // field's left, so a small overlap is allowed, or on the field's left edge and
                // above it.
                found = (r.top() == place.y() && r.right() <= place.x() + 30) ||
                        (r.left() == place.x() && r.top() < place.y());
                if (found)
                    break;
            }
        QVERIFY2(found, qPrintable(caption));
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const Qt::Alignment horizontal = e->alignment() & Qt::AlignHorizontal_Mask;
        QCOMPARE(horizontal, Qt::Alignment(align == 1   ? Qt::AlignHCenter
                                           : align == 2 ? Qt::AlignRight
                                                        : Qt::AlignLeft));
        // The limit is read from the orbTypingLimit property; 0 means none, as in the data.
        QCOMPARE(e->property("orbTypingLimit").toInt(), limit);
    }
    w->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    // Entering a field shows its prompt in the status line.
    QCOMPARE(label(b, "lblSTATUS")->text(), prompt);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // A focused text field turns red; leaveRules shows it goes back to navy once left.
        QCOMPARE(e->palette().color(QPalette::Base), entrycolour::red);
        // Typing stops at the limit; pasting too.
        if (limit > 0) {
            // Types limit + 3 characters and keeps only the first limit, so a limit of 7 types 10
            // and keeps 7.
            QTest::keyClicks(e, QString(limit + 3, QChar('7')));
            QCOMPARE(e->text().size(), limit);
            e->clear();
            // The clipboard is checked first, so a desktop without a working clipboard fails there
            // and not on the paste.
            QApplication::clipboard()->setText(QString(limit + 1, QChar('8')));
            QCOMPARE(QApplication::clipboard()->text(), QString(limit + 1, QChar('8')));
            e->paste();
            // A paste one character over the limit is refused whole, leaving the field empty
            // rather than cut to the limit.
            QCOMPARE(e->text(), QString());
        }
    }
}

void TestBallScreen::tabOrderAndKeys() {
    ScriptedPrompter prompter;
    frmBALL* b = open();
    click(box(b, "chkBP_BUSED")); // shows the plug boxes
    // Only the first pin location button is in the tab chain; the arrow keys reach the second.
    const QStringList order = {
        "chkBP_BUSED",  "chkBP_BPLTH",   "chkBP_BPLMF",   "chkBP_BPLRF",      "chkBP_BPLWH",
        "chkBP_BPLIF",  "chkBP_BPLPF",   "chkBP_BPLRS",   "chkBP_BPLDB",      "txtBP_BNAME",
        "txtBP_BCOLOR", "txtBP_BWEIGHT", "txtBP_BTOPW",   "optBP_BPINLOC(0)", "txtBP_BPIND",
        "txtBP_BSURF",  "txtBP_BSERNUM", "txtBP_BDRILL",  "txtBP_BTOP",       "txtBP_BBOTTOM",
        "txtBP_BNEG",   "txtBP_BSIDE",   "txtBP_BFINGER", "txtBP_BTHUMB",     "txtBP_BPIN",
        "txtBP_BCG",    "txtBP_BHOLE",   "txtBP_BPINL",   "txtBP_BPRO",       "txtBP_BDATE",
        "txtBP_BNOTES"};
    QStringList chain;
    QWidget* w = widget(b, "chkBP_BUSED");
    // Walks nextInFocusChain from the Used box and keeps the first sighting of each listed widget,
    // ignoring the rest; the guard ends the walk if the chain loops without reaching every name.
    for (int guard = 0; guard < 1000 && chain.size() < order.size(); ++guard) {
        if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    }
    QCOMPARE(chain, order);

    // Enter and Down move on, Up back.
    field(b, "txtBP_BNAME")->setFocus(Qt::TabFocusReason);
    // Enter and Down both move forward; Up moves back.
    key(Qt::Key_Return);
    QCOMPARE(focused(), QString("txtBP_BCOLOR"));
    key(Qt::Key_Down);
    QCOMPARE(focused(), QString("txtBP_BWEIGHT"));
    key(Qt::Key_Up);
    QCOMPARE(focused(), QString("txtBP_BCOLOR"));
    // Hidden plug boxes are passed over.
    click(box(b, "chkBP_BUSED"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QString("txtBP_BNAME"));

    // Esc runs Exit; a ball left as it was opened asks nothing.
    b->entry->setChanged(false);
    key(Qt::Key_Escape);
    QVERIFY(!b->isVisible());
    // Exit hides the ball screen and shows the card screen again.
    QVERIFY(Screens::existing("frmHAND")->isVisible());
    QVERIFY(prompter.shown.isEmpty());
}

void TestBallScreen::pinLocationTakesNoPartInTheConventions() {
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "HAMMER"));
    QVERIFY(setBall(1, 1, "BP_BPINLOC", "IN"));
    frmBALL* b = open();
    b->item("mnuBALL(1)")->trigger();
    QVERIFY(pin(b, 0)->isChecked());
    // With false the colour field keeps focus, so its prompt stays on the status line.
    typeInto(b, "txtBP_BCOLOR", "", false);
    QCOMPARE(label(b, "lblSTATUS")->text(), QString("Enter color of ball"));
    pin(b, 0)->setFocus(Qt::TabFocusReason);
    // The prompt line stays; the arrows switch between In and Out; Esc stays.
    QCOMPARE(label(b, "lblSTATUS")->text(), QString("Enter color of ball"));
    // Down checks the next button and moves focus with it.
    key(Qt::Key_Down);
    QVERIFY(pin(b, 1)->isChecked());
    QCOMPARE(focused(), QString("optBP_BPINLOC(1)"));
    // Esc on the pin buttons does not run Exit.
    key(Qt::Key_Escape);
    QVERIFY(b->isVisible());
    // Clicking the pin buttons back and forth does not mark the ball changed.
    click(pin(b, 0));
    click(pin(b, 1));
    QVERIFY(!b->entry->changed());
    // Changing only the pin location asks nothing on Exit and stores nothing.
    key(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!b->isVisible());
    QVERIFY(prompter.shown.isEmpty());
    // The stored pin location is untouched.
    QCOMPARE(ballValue(1, 1, "BP_BPINLOC"), QString("IN"));
}

void TestBallScreen::ballNamesInTheMenuShowAmpersands() {
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "R&B PEARL"));
    QVERIFY(addNamedBall(1, 2, "AA&&BB"));
    frmBALL* b = open();
    // A menu shows "&&" as "&" and takes a single "&" as an access key.
    const QString captions = b->item("mnuBALL(1)")->text() + "|" + b->item("mnuBALL(2)")->text();
    // Each '&' in a name is doubled: "R&B PEARL" becomes "R&&B PEARL" and "AA&&BB" becomes
    // "AA&&&&BB", so the menu shows the stored text.
    QVERIFY2(captions.contains("R&&B PEARL"), qPrintable(captions));
    QVERIFY2(captions.contains("AA&&&&BB"), qPrintable(captions));
}

void TestBallScreen::leaveRules_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    // Name, colour, surface, serial number and initials are upper-cased on leaving; drilling, note
    // and weights keep what was typed.
    QTest::newRow("name") << "txtBP_BNAME"
                          << "hammer x"
                          << "HAMMER X";
    QTest::newRow("colour") << "txtBP_BCOLOR"
                            << "red/blue"
                            << "RED/BLUE";
    QTest::newRow("surface") << "txtBP_BSURF"
                             << "polished"
                             << "POLISHED";
    QTest::newRow("serial number") << "txtBP_BSERNUM"
                                   << "sn12ab"
                                   << "SN12AB";
    QTest::newRow("initials") << "txtBP_BPRO"
                              << "rb"
                              << "RB";
    QTest::newRow("drilling as typed") << "txtBP_BDRILL"
                                       << "Stacked"
                                       << "Stacked";
    QTest::newRow("note as typed") << "txtBP_BNOTES"
                                   << "Check in a week"
                                   << "Check in a week";
    QTest::newRow("weights as typed") << "txtBP_BTOPW"
                                      << "3 1/2"
                                      << "3 1/2";
    // Dates are rewritten month/day/four-digit year without leading zeros: "8/5/03" and
    // "08-05-2003" both become 8/5/2003, and year-first input is read as year-month-day.
    QTest::newRow("two-digit year") << "txtBP_BDATE"
                                    << "8/5/03"
                                    << "8/5/2003";
    QTest::newRow("leading zeros") << "txtBP_BDATE"
                                   << "08-05-2003"
                                   << "8/5/2003";
    QTest::newRow("year first") << "txtBP_BDATE"
                                << "2003-08-05"
                                << "8/5/2003";
    // A date that cannot exist, or a field emptied by a backspace, becomes today's date.
    QTest::newRow("not a date") << "txtBP_BDATE"
                                << "13/45/2001" << kTodayText;
    QTest::newRow("emptied") << "txtBP_BDATE"
                             << "\b" << kTodayText;
}

void TestBallScreen::leaveRules() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    // Month first whatever the desktop's order.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ScriptedPrompter prompter;
    frmBALL* b = open();
    QCOMPARE(field(b, "txtBP_BDATE")->text(), kTodayText); // a new ball is dated today
    // The default for typeInto leaves the field, so its rule runs.
    typeInto(b, name, typed);
    QCOMPARE(field(b, name)->text(), left);
    // A field that has been left goes back to the navy background.
    QCOMPARE(field(b, name)->palette().color(QPalette::Base), entrycolour::navy);
    QVERIFY(b->entry->changed());
}

void TestBallScreen::ballNumbers_data() {
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("number");
    // A new ball takes one past the highest stored number. After 1 to 3 with 3 deleted, the
    // highest left is 2, so the new ball is 3; with 2 deleted, the highest is still 3, so it is 4.
    QTest::newRow("first ball") << QList<int>{} << 0 << 1;
    QTest::newRow("after 1 to 3, 3 deleted") << QList<int>{1, 2, 3} << 3 << 3;
    QTest::newRow("after 1 to 3, 2 deleted") << QList<int>{1, 2, 3} << 2 << 4;
}

void TestBallScreen::ballNumbers() {
    QFETCH(QList<int>, stored);
    QFETCH(int, deleted);
    QFETCH(int, number);
    ScriptedPrompter prompter;
    for (int n : stored)
        QVERIFY(addNamedBall(1, n, QString("BALL %1").arg(n)));
    frmBALL* b = open();
    QVERIFY(b->isNewBall());
    if (deleted) {
        b->item(QString("mnuBALL(%1)").arg(deleted))->trigger();
        QCOMPARE(b->ballNumber(), deleted);
        // Yes answers the delete confirmation that Ctrl+D asks.
        prompter.answers.enqueue(PromptAnswer::Yes);
        key(Qt::Key_D, Qt::ControlModifier);
        // The confirmation is titled with the ball's name; the notice that follows is titled
        // "Msg".
        QCOMPARE(prompter.titles(), (QStringList{QString("Ball: BALL %1").arg(deleted), "Msg"}));
        QCOMPARE(prompter.texts().last(), QString("Ball: BALL %1 Deleted!").arg(deleted));
        // After a delete the screen is back on a new ball and the list is one shorter.
        QVERIFY(b->isNewBall());
        QCOMPARE(b->ballList().size(), stored.size() - 1);
    }
    typeInto(b, "txtBP_BNAME", "hammer");
    // Yes answers the save confirmation that Ctrl+S asks.
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.titles().last(), QString("Msg"));
    QCOMPARE(prompter.texts().last(), QString("Ball: HAMMER Saved!"));
    QCOMPARE(label(b, "lblBP_BBALL")->text(), QString::number(number));
    QCOMPARE(ballValue(1, number, "BP_BNAME"), QString("HAMMER"));
    // Stored year-month-day, while the screen shows kTodayText.
    QCOMPARE(ballValue(1, number, "BP_BDATE"), QString("2024-06-01"));
    // A new ball keeps the card it was opened with, pin location IN and used N.
    QCOMPARE(ballValue(1, number, "BP_BCARDNO"), QString("1"));
    QCOMPARE(ballValue(1, number, "BP_BPINLOC"), QString("IN"));
    QCOMPARE(ballValue(1, number, "BP_BUSED"), QString("N"));
    QVERIFY(!b->entry->changed());
    // The Balls menu lists the ball by name and date and checks it.
    QAction* last = b->item(QString("mnuBALL(%1)").arg(b->ballList().size()));
    QCOMPARE(last->text(), QString("HAMMER - 6/1/2024"));
    QVERIFY(last->isChecked());
    QVERIFY(!b->item("mnuBALL(0)")->isChecked());
}

void TestBallScreen::saveAsNewCopiesWithTheCurrentCard() {
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addCard(1, 2));
    QVERIFY(addNamedBall(1, 1, "HAMMER", 1));
    QVERIFY(setBall(1, 1, "BP_BDATE", "2003-08-05"));
    QVERIFY(setBall(1, 1, "BP_BCOLOR", "BLUE"));
    frmBALL* b = open(1, 2); // card 2 is on the card screen
    // Balls menu entries read "name - date", and the new-ball entry is checked on opening.
    QCOMPARE(ballItems(b), (QStringList{"&New Ball*", "HAMMER - 8/5/2003"}));
    b->item("mnuBALL(1)")->trigger();
    QCOMPARE(b->ballNumber(), 1);
    // A stored ball shows its own card, 1, not the card 2 the screen was opened with.
    QCOMPARE(label(b, "lblBP_BCARDNO")->text(), QString("1"));
    QCOMPARE(field(b, "txtBP_BDATE")->text(), QString("8/5/2003"));
    typeInto(b, "txtBP_BCOLOR", "red");
    // Left in the field with a two-digit year; the date rule still runs before the copy is saved.
    typeInto(b, "txtBP_BDATE", "08-05-03", false);
    // Yes answers "Save this ball information as a new ball?".
    prompter.answers.enqueue(PromptAnswer::Yes);
    b->item("mnuSAVENEW")->trigger();
    QCOMPARE(prompter.texts(),
             (QStringList{"Save this ball information as a new ball?", "Ball: HAMMER Saved!"}));
    // The copy: next number, the card now on the card screen, the date M/D/YYYY.
    QCOMPARE(b->ballNumber(), 2);
    QCOMPARE(label(b, "lblBP_BCARDNO")->text(), QString("2"));
    QCOMPARE(field(b, "txtBP_BDATE")->text(), QString("8/5/2003"));
    QCOMPARE(ballValue(1, 2, "BP_BCARDNO"), QString("2"));
    QCOMPARE(ballValue(1, 2, "BP_BDATE"), QString("2003-08-05"));
    QCOMPARE(ballValue(1, 2, "BP_BCOLOR"), QString("RED"));
    // The original is left as it was.
    QCOMPARE(ballValue(1, 1, "BP_BCARDNO"), QString("1"));
    QCOMPARE(ballValue(1, 1, "BP_BCOLOR"), QString("BLUE"));
    // The menu gains the copy, checked.
    QCOMPARE(ballItems(b), (QStringList{"&New Ball", "HAMMER - 8/5/2003", "HAMMER - 8/5/2003*"}));

    // Save on the stored copy keeps its number and its card.
    typeInto(b, "txtBP_BWEIGHT", "15");
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Ball: HAMMER Saved!"));
    QCOMPARE(ballValue(1, 2, "BP_BWEIGHT"), QString("15"));
    // Still two rows: Save updated ball 2 in place.
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 2);

    // No to the question: nothing is written.
    typeInto(b, "txtBP_BWEIGHT", "16");
    prompter.answers.enqueue(PromptAnswer::No);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Save this ball information?"));
    QCOMPARE(ballValue(1, 2, "BP_BWEIGHT"), QString("15"));
    // With No, the edits stay on screen, unsaved.
    QVERIFY(b->entry->changed());
}

void TestBallScreen::cancelThenChooseLosesTheEdits() {
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "ONE"));
    QVERIFY(addNamedBall(1, 2, "TWO"));
    QVERIFY(setBall(1, 1, "BP_BCOLOR", "BLUE"));
    frmBALL* b = open();
    b->item("mnuBALL(1)")->trigger();
    typeInto(b, "txtBP_BCOLOR", "red");
    // Unlike the print commands, CANCEL in the change question here drops the edits and goes on to
    // the chosen ball.
    prompter.saveChoices.enqueue("CANCEL");
    b->item("mnuBALL(2)")->trigger();
    QCOMPARE(prompter.saveQuestions.size(), 1);
    const SaveQuestion q = prompter.saveQuestions[0];
    QCOMPARE(q.message,
             QString("Changes have been made to this ball, would you like to save these changes?"));
    // Mode "S" goes with a stored ball; the two captions name both save choices.
    QCOMPARE(q.mode, QString("S"));
    QCOMPARE(q.saveCaption, QString("&Save Ball"));
    QCOMPARE(q.saveNewCaption, QString("Save as &New Ball"));
    QCOMPARE(b->ballNumber(), 2);
    QCOMPARE(field(b, "txtBP_BNAME")->text(), QString("TWO"));
    QVERIFY(b->item("mnuBALL(2)")->isChecked());
    QVERIFY(!b->item("mnuBALL(1)")->isChecked());
    QVERIFY(!b->entry->changed());
    // Nothing was written for ball 1.
    QCOMPARE(ballValue(1, 1, "BP_BCOLOR"), QString("BLUE"));
    b->item("mnuBALL(1)")->trigger();
    QCOMPARE(field(b, "txtBP_BCOLOR")->text(), QString("BLUE"));
    QCOMPARE(prompter.saveQuestions.size(), 1); // nothing changed: no question

    // Save as New from the question adds the ball and rebuilds the list.
    typeInto(b, "txtBP_BCOLOR", "green");
    // SAVENEW stores the edited ball as number 3 and then moves on to the new ball that was
    // chosen.
    prompter.saveChoices.enqueue("SAVENEW");
    b->item("mnuBALL(0)")->trigger();
    QCOMPARE(ballValue(1, 3, "BP_BCOLOR"), QString("GREEN"));
    QCOMPARE(ballValue(1, 1, "BP_BCOLOR"), QString("BLUE"));
    QCOMPARE(b->ballList().size(), 3);
    QVERIFY(b->isNewBall());
    QVERIFY(b->item("mnuBALL(0)")->isChecked());

    // A new ball asks with Save and Cancel only; Save stores it.
    typeInto(b, "txtBP_BNAME", "four");
    prompter.saveChoices.enqueue("SAVE");
    // CHECKSAVE called directly reports how the edits were dealt with: SaveNew when a new ball was
    // saved, then No once nothing is changed.
    QCOMPARE(b->CHECKSAVE(), SaveAnswer::SaveNew);
    QCOMPARE(prompter.saveQuestions.last().message, QString("Save this new ball information?"));
    QCOMPARE(prompter.saveQuestions.last().mode, QString("N"));
    QCOMPARE(ballValue(1, 4, "BP_BNAME"), QString("FOUR"));
    QCOMPARE(b->CHECKSAVE(), SaveAnswer::No);
}

void TestBallScreen::vanishedBallSavesAsANewNumber() {
    ScriptedPrompter prompter;
    for (int n : {1, 2, 3})
        QVERIFY(addNamedBall(1, n, QString("BALL %1").arg(n)));
    frmBALL* b = open();
    b->item("mnuBALL(1)")->trigger();
    // Another station deletes it meanwhile.
    QVERIFY(ShopFolder::exec("DELETE FROM BPBALL WHERE BP_BBALL = 1"));
    typeInto(b, "txtBP_BCOLOR", "red");
    prompter.answers.enqueue(PromptAnswer::Yes);
    // The save confirmation is answered Yes; the row is already gone at that point.
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Ball: BALL 1 Saved!"));
    // With its row gone, the edits are stored under the next free number: the highest left is 3,
    // so 4. Ball 1 stays absent.
    QCOMPARE(b->ballNumber(), 4);
    QCOMPARE(ballValue(1, 4, "BP_BCOLOR"), QString("RED"));
    QCOMPARE(ballValue(1, 1, "BP_BBALL"), QString("<none>"));
    // The list now holds 2, 3 and 4, and the saved ball is the third entry, so mnuBALL(3) is
    // checked.
    QCOMPARE(b->ballList().size(), 3);
    QVERIFY(b->item("mnuBALL(3)")->isChecked());
}

void TestBallScreen::plugBoxesKeepTheirFlags() {
    ScriptedPrompter prompter;
    frmBALL* b = open();
    QCheckBox* used = box(b, "chkBP_BUSED");
    QCheckBox* thumb = box(b, "chkBP_BPLTH");
    const QStringList plugs = {"chkBP_BPLTH", "chkBP_BPLMF", "chkBP_BPLRF", "chkBP_BPLWH",
                               "chkBP_BPLIF", "chkBP_BPLPF", "chkBP_BPLRS", "chkBP_BPLDB"};
    for (const QString& p : plugs)
        QVERIFY2(box(b, p)->isHidden(), qPrintable(p));
    // Ticking Used marks the ball changed and shows every plug box.
    click(used);
    QVERIFY(b->entry->changed());
    for (const QString& p : plugs)
        QVERIFY2(!box(b, p)->isHidden(), qPrintable(p));
    click(thumb);
    click(box(b, "chkBP_BPLDB"));
    // Unticking Used hides the plug boxes but keeps their ticks.
    click(used);
    QVERIFY(thumb->isHidden());
    QVERIFY(thumb->isChecked());
    typeInto(b, "txtBP_BNAME", "used one");
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    // Stored: used N, while the hidden ticked boxes are stored Y.
    QCOMPARE(ballValue(1, 1, "BP_BUSED"), QString("N"));
    QCOMPARE(ballValue(1, 1, "BP_BPLTH"), QString("Y"));
    QCOMPARE(ballValue(1, 1, "BP_BPLDB"), QString("Y"));
    QCOMPARE(ballValue(1, 1, "BP_BPLMF"), QString("N"));

    // Loading shows the boxes by the stored flag; a lower-case flag is unset.
    QVERIFY(setBall(1, 1, "BP_BUSED", "Y"));
    // Only an upper-case "Y" counts as set.
    QVERIFY(setBall(1, 1, "BP_BPLMF", "y"));
    // Moving to a new ball clears and hides the boxes.
    b->item("mnuBALL(0)")->trigger();
    QVERIFY(thumb->isHidden());
    QVERIFY(!thumb->isChecked());
    b->item("mnuBALL(1)")->trigger();
    QVERIFY(used->isChecked());
    QVERIFY(!thumb->isHidden());
    QVERIFY(thumb->isChecked());
    QVERIFY(!box(b, "chkBP_BPLMF")->isChecked());
    // Loading a ball does not mark it changed.
    QVERIFY(!b->entry->changed());
}

void TestBallScreen::saveAndDeleteCommands() {
    ScriptedPrompter prompter;
    frmBALL* b = open();
    // No name: refused, focus to the name.
    typeInto(b, "txtBP_BCOLOR", "red");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.titles(), QStringList{"Msg"});
    QCOMPARE(prompter.texts(), QStringList{"You must enter a ball name!"});
    QCOMPARE(focused(), QString("txtBP_BNAME"));
    // Save as New checks the name too, and nothing reaches the table.
    b->item("mnuSAVENEW")->trigger();
    QCOMPARE(prompter.texts().last(), QString("You must enter a ball name!"));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 0);
    // A new ball cannot be deleted.
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Cannot delete a new ball!"));
    // Called directly with NEW as the ball, DeleteBallRecord returns NotFound and shows its own
    // wording.
    QCOMPARE(b->DeleteBallRecord(1, "NEW"), BallDeletion::NotFound);
    QCOMPARE(prompter.texts().last(), QString("Cannot delete a new ball, must be saved first!"));

    // Blank spaces count as no name.
    typeInto(b, "txtBP_BNAME", "  ");
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("You must enter a ball name!"));
    typeInto(b, "txtBP_BNAME", "spare");
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Ball: SPARE Saved!"));
    QCOMPARE(b->ballNumber(), 1);

    // Delete asks under the ball's name; No keeps it, Yes deletes it and
    // leaves a blank new ball, without a change question.
    prompter.shown.clear();
    typeInto(b, "txtBP_BCOLOR", "blue");
    prompter.answers.enqueue(PromptAnswer::No);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.titles(), QStringList{"Ball: SPARE"});
    QCOMPARE(prompter.texts(), QStringList{"Are you sure you want to delete this ball?"});
    // No keeps the row.
    QCOMPARE(ballValue(1, 1, "BP_BBALL"), QString("1"));
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Ball: SPARE Deleted!"));
    QCOMPARE(ballValue(1, 1, "BP_BBALL"), QString("<none>"));
    // A delete drops the colour edit without asking about it.
    QVERIFY(prompter.saveQuestions.isEmpty());
    QVERIFY(b->isNewBall());
    QCOMPARE(field(b, "txtBP_BNAME")->text(), QString());
    QCOMPARE(field(b, "txtBP_BCOLOR")->text(), QString());
    QCOMPARE(ballItems(b), QStringList{"&New Ball*"});
    QVERIFY(!b->entry->changed());
}

void TestBallScreen::saveWithoutNameStaysOnTheBall() {
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "ONE"));
    frmBALL* b = open();
    click(box(b, "chkBP_BUSED"));
    typeInto(b, "txtBP_BWEIGHT", "15");
    // Exit and choosing another ball stop at the missing name and keep the edits.
    key(Qt::Key_X, Qt::ControlModifier);
    // Here the title is "Message", not the "Msg" of the Save command.
    QCOMPARE(prompter.titles(), QStringList{"Message"});
    QCOMPARE(prompter.texts(), QStringList{"You must enter a ball name!"});
    QVERIFY(b->isVisible());
    b->item("mnuBALL(1)")->trigger();
    // Choosing ball 1 also stops at the missing name: a second message, and the screen stays on
    // the new ball with its edits.
    QCOMPARE(prompter.texts().size(), 2);
    QVERIFY(b->isNewBall());
    QVERIFY(b->item("mnuBALL(0)")->isChecked());
    QVERIFY(!b->item("mnuBALL(1)")->isChecked());
    QVERIFY(box(b, "chkBP_BUSED")->isChecked());
    QCOMPARE(field(b, "txtBP_BWEIGHT")->text(), QString("15"));
    QCOMPARE(focused(), QString("txtBP_BNAME"));
    QVERIFY(b->entry->changed());
    // While the name is missing, no change question is reached.
    QVERIFY(prompter.saveQuestions.isEmpty());
    // Named, it is asked about and saved on the way out.
    typeInto(b, "txtBP_BNAME", "two");
    prompter.saveChoices.enqueue("SAVE");
    key(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!b->isVisible());
    // Stored as number 2, since ball 1 already exists.
    QCOMPARE(ballValue(1, 2, "BP_BWEIGHT"), QString("15"));
    QCOMPARE(ballValue(1, 2, "BP_BUSED"), QString("Y"));
}

void TestBallScreen::failedWritesChangeNothingOnScreen() {
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "ONE"));
    frmBALL* b = open();
    typeInto(b, "txtBP_BNAME", "two");
    // A database trigger aborts every insert with the given text, which the screen shows under the
    // title "Error".
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse_add BEFORE INSERT ON BPBALL "
                             "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.titles().last(), QString("Error"));
    QVERIFY(prompter.texts().last().contains("the disk is full"));
    // No success notice follows the error.
    QVERIFY(!prompter.texts().join('|').contains("Saved!"));
    // No number for a ball that is not stored; the edits stay.
    QVERIFY(b->isNewBall());
    QCOMPARE(field(b, "txtBP_BNAME")->text(), QString("TWO"));
    QVERIFY(b->entry->changed());
    // The list still holds only ball 1.
    QCOMPARE(b->ballList().size(), 1);
    // From the question too: the screen stays on the ball.
    prompter.saveChoices.enqueue("SAVE");
    key(Qt::Key_X, Qt::ControlModifier);
    // Exit stops when the save from the question fails.
    QVERIFY(b->isVisible());
    QVERIFY(b->entry->changed());
    // Still only the seeded row.
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 1);

    // A delete that fails is not reported as done.
    prompter.saveChoices.enqueue("CANCEL");
    b->item("mnuBALL(1)")->trigger();
    // From here every delete is aborted.
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON BPBALL "
                             "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompter.titles().last(), QString("Error"));
    QVERIFY(!prompter.texts().join('|').contains("Deleted!"));
    // The screen stays on ball 1.
    QCOMPARE(b->ballNumber(), 1);
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 1);
}

void TestBallScreen::missingBallLeavesTheScreen() {
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "ONE"));
    QVERIFY(setBall(1, 1, "BP_BHAND", "R"));
    frmBALL* b = open();
    b->item("mnuBALL(1)")->trigger();
    // The bowler turned left-handed, and ball 9 does not exist.
    QVERIFY(setBowler(1, "BP_CHAND", "L"));
    QVERIFY(setBowler(1, "BP_CAVERG", "200"));
    QVERIFY(setBowler(1, "BP_PFNAME", "JACK"));
    // A failed load keeps what was on screen before it. The hand, header and first name changed in
    // the file are not picked up.
    QVERIFY(!b->LoadBall(1, 9));
    QCOMPARE(prompter.texts(), QStringList{"Ball Not Found"});
    QCOMPARE(prompter.titles(), QStringList{kTitle});
    QCOMPARE(b->hand(), QString("R"));
    QCOMPARE(label(b, "lblBP_CAVERG")->text(), QString());
    QCOMPARE(label(b, "lblNAMETITLE")->text(), QString("John Smith - Right Handed"));
    QCOMPARE(field(b, "txtBP_BNAME")->text(), QString("ONE"));
    QCOMPARE(b->ballNumber(), 1);
    // An unknown bowler fails the same way, with "Bowler Not Found".
    QVERIFY(!b->LoadBall(8, 1));
    QCOMPARE(prompter.texts().last(), QString("Bowler Not Found"));
    QCOMPARE(b->ballNumber(), 1);

    // Chosen from a menu that still lists it, the menu follows the file.
    QVERIFY(addNamedBall(1, 2, "TWO"));
    // Rebuilt so the menu lists ball 2 before its row is deleted.
    b->BuildBallMenu();
    QVERIFY(ShopFolder::exec("DELETE FROM BPBALL WHERE BP_BBALL = 2"));
    b->item("mnuBALL(2)")->trigger();
    QCOMPARE(prompter.texts().last(), QString("Ball Not Found"));
    QCOMPARE(b->ballNumber(), 1);
    // After the failed choice the menu is rebuilt from the file and no longer lists ball 2.
    QCOMPARE(ballItems(b), (QStringList{"&New Ball", "ONE - 6/1/2024*"}));
}

void TestBallScreen::dateIsNormalisedBeforeSaving() {
    ScriptedPrompter prompter;
    frmBALL* b = open();
    typeInto(b, "txtBP_BNAME", "one");
    // Put there without leaving the field's rule run.
    field(b, "txtBP_BDATE")->setText("next week");
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Ball: ONE Saved!"));
    QCOMPARE(ballValue(1, 1, "BP_BDATE"), QString("2024-06-01"));
    QCOMPARE(field(b, "txtBP_BDATE")->text(), kTodayText);

    // Typed and saved while still in the field, it is read month first.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    typeInto(b, "txtBP_BDATE", "8/5/03", false);
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ballValue(1, 1, "BP_BDATE"), QString("2003-08-05"));
    QCOMPARE(field(b, "txtBP_BDATE")->text(), QString("8/5/2003"));
    QCOMPARE(b->item("mnuBALL(1)")->text(), QString("ONE - 8/5/2003"));
    // So are the name and the other upper-cased fields.
    typeInto(b, "txtBP_BSERNUM", "ab12", false);
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ballValue(1, 1, "BP_BSERNUM"), QString("AB12"));
}

void TestBallScreen::valuesThatDoNotFitAreNotLost() {
    ScriptedPrompter prompter;
    // Another program stored more than the columns hold.
    QVERIFY(addNamedBall(1, 1, "ONE"));
    QVERIFY(setBall(1, 1, "BP_BTOPW", "3 1/2 oz"));
    QVERIFY(setBall(1, 1, "BP_BNOTES", QString(52, 'n')));
    frmBALL* b = open();
    b->item("mnuBALL(1)")->trigger();
    QCOMPARE(field(b, "txtBP_BTOPW")->text(), QString("3 1/2 oz"));
    typeInto(b, "txtBP_BCOLOR", "red");
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    const QString told = prompter.texts().last();
    QCOMPARE(prompter.titles().last(), QString("Msg"));
    QVERIFY2(told.contains("Initial Top Wt.: 3 1/2 oz (at most 7 characters)"), qPrintable(told));
    QVERIFY2(told.contains("Note: nnnn"), qPrintable(told));
    QVERIFY(!told.contains("Saved!"));
    QCOMPARE(ballValue(1, 1, "BP_BCOLOR"), QString("<null>"));
    QCOMPARE(focused(), QString("txtBP_BTOPW"));
    QVERIFY(b->entry->changed());
    // Typed at its end, it takes nothing more; shortened, the ball is saved.
    field(b, "txtBP_BTOPW")->end(false);
    QTest::keyClicks(field(b, "txtBP_BTOPW"), "9");
    QCOMPARE(field(b, "txtBP_BTOPW")->text(), QString("3 1/2 oz"));
    typeInto(b, "txtBP_BTOPW", "3-1/2");
    typeInto(b, "txtBP_BNOTES", "short");
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.texts().last(), QString("Ball: ONE Saved!"));
    QCOMPARE(ballValue(1, 1, "BP_BTOPW"), QString("3-1/2"));
    QCOMPARE(ballValue(1, 1, "BP_BCOLOR"), QString("RED"));
}

void TestBallScreen::moreThanFiftyBalls() {
    ScriptedPrompter prompter;
    // 55 balls, more than the 50 menu entries.
    for (int n = 1; n <= 55; ++n)
        QVERIFY(addNamedBall(1, n, QString("BALL %1").arg(n)));
    frmBALL* b = open();
    QCOMPARE(b->ballList().size(), 55);
    QCOMPARE(b->item("mnuBALL(50)")->text(), QString("BALL 50 - 6/1/2024"));
    // There is no mnuBALL(51); balls past 50 are reached through mnuBALLLIST.
    QVERIFY(!b->item("mnuBALL(51)"));
    QAction* all = b->item("mnuBALLLIST");
    QVERIFY(all->isVisible());
    QVERIFY(!all->isChecked());
    // The handler is set before the trigger that opens the modal list and runs while it is open.
    whenModal("frmBALLLIST", [](QWidget* w) {
        auto* list = static_cast<frmBALLLIST*>(w);
        QCOMPARE(list->lstBALLS->count(), 55);
        // Row 52 counts from zero, so it is the 53rd ball.
        QCOMPARE(list->lstBALLS->item(52)->text(), QString("BALL 53 - 6/1/2024"));
        list->lstBALLS->setCurrentRow(52);
        list->cmdOK->click();
    });
    all->trigger();
    QCOMPARE(b->ballNumber(), 53);
    QCOMPARE(field(b, "txtBP_BNAME")->text(), QString("BALL 53"));
    // The list item is checked while a ball past 50 is shown.
    QVERIFY(all->isChecked());
    QVERIFY(!b->item("mnuBALL(0)")->isChecked());
    // Cancelled, the list changes nothing.
    whenModal("frmBALLLIST", [](QWidget* w) {
        // The list opens on the current ball.
        QCOMPARE(static_cast<frmBALLLIST*>(w)->chosen(), 53);
        static_cast<frmBALLLIST*>(w)->cmdCANCEL->click();
    });
    all->trigger();
    QCOMPARE(b->ballNumber(), 53);
    QVERIFY(all->isChecked());
    b->item("mnuBALL(50)")->trigger();
    QCOMPARE(b->ballNumber(), 50);
    // Choosing from the menu again unchecks the list item.
    QVERIFY(!all->isChecked());
}

void TestBallScreen::handOverFromTheCardScreenAndBack() {
    ScriptedPrompter prompter;
    // Replaces the registered frmHAND with the real card screen for this test.
    Screens::registerScreen("frmHAND", [] { return new frmHAND(); }, {.hidesHub = true});
    QVERIFY(setBowler(1, "BP_CHAND", "L"));
    QVERIFY(setBowler(1, "BP_CSPEED", "Fast"));
    QVERIFY(ShopFolder::addCard(1, 2));
    Screens::open("frmHAND", {{"lblBP_HIDNUM", "1"}, {"lblCONTROL", "C"}});
    auto* card = static_cast<frmHAND*>(Screens::existing("frmHAND"));
    activate(card);
    // With card 2 added, the card screen opens on card 2.
    QCOMPARE(card->cardNumber(), 2);
    QVERIFY(card->item("mnuBALLS")->isEnabled());
    // Ctrl+V on the card screen opens the ball screen and hides the card screen.
    key(Qt::Key_V, Qt::ControlModifier);
    auto* b = static_cast<frmBALL*>(Screens::existing("frmBALL"));
    QVERIFY(b && b->isVisible());
    QVERIFY(!card->isVisible());
    activate(b);
    // A bowler without balls: a blank new ball, the card handed over.
    QCOMPARE(ballItems(b), QStringList{"&New Ball*"});
    QVERIFY(b->isNewBall());
    QCOMPARE(b->bowlerId(), 1);
    QCOMPARE(label(b, "lblBP_HCARDNO")->text(), QString("2"));
    QCOMPARE(label(b, "lblBP_BCARDNO")->text(), QString("2"));
    // The bowler's left hand reaches both the ball screen and its header.
    QCOMPARE(b->hand(), QString("L"));
    QCOMPARE(label(b, "lblNAMETITLE")->text(), QString("John Smith - Left Handed"));
    QCOMPARE(label(b, "lblBP_CSPEED")->text(), QString("Fast"));
    // Focus starts on the Used box.
    QCOMPARE(focused(), QString("chkBP_BUSED"));
    typeInto(b, "txtBP_BNAME", "hammer");
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    // The saved ball takes the card and hand that were handed over.
    QCOMPARE(ballValue(1, 1, "BP_BCARDNO"), QString("2"));
    QCOMPARE(ballValue(1, 1, "BP_BHAND"), QString("L"));
    // Exit goes back to the card screen, on its card.
    key(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!b->isVisible());
    QVERIFY(card->isVisible());
    // Back on the card screen, still on card 2.
    QCOMPARE(card->cardNumber(), 2);

    // Opened again, it starts on a new ball with the list of that bowler.
    activate(card);
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(b->isVisible());
    QCOMPARE(ballItems(b), (QStringList{"&New Ball*", "HAMMER - 6/1/2024"}));
    QVERIFY(b->isNewBall());
    QCOMPARE(field(b, "txtBP_BNAME")->text(), QString());
    // No change question was raised on the way out or back in.
    QVERIFY(prompter.saveQuestions.isEmpty());
}

void TestBallScreen::bowlerNotFound() {
    ScriptedPrompter prompter;
    QVERIFY(setBowler(1, "BP_CAVERG", "212"));
    frmBALL* b = open();
    QCOMPARE(label(b, "lblBP_CAVERG")->text(), QString("212"));
    // Exit hides the screen, so open() shows it again for another bowler.
    b->item("mnuEXIT")->trigger();
    b = open(9);
    QCOMPARE(prompter.texts(), QStringList{"Bowler Not Found"});
    QCOMPARE(prompter.titles(), QStringList{kTitle});
    // A blank ball without the header of the bowler before.
    QVERIFY(b->isNewBall());
    QCOMPARE(label(b, "lblBP_CAVERG")->text(), QString());
    QCOMPARE(label(b, "lblNAMETITLE")->text(), QString());
    QCOMPARE(ballItems(b), QStringList{"&New Ball*"});
}

void TestBallScreen::helpAndCloseBox() {
    ScriptedPrompter prompter;
    frmBALL* b = open();
    // F1 opens the help on the ball screen's topics; Help Topics on the main ones.
    QString type;
    QString program;
    // Reads the help dialog's type and program labels, then rejects it so the modal loop ends.
    const auto readAndClose = [&](QWidget* w) {
        type = w->findChild<QLabel*>("lblTYPE")->text();
        program = w->findChild<QLabel*>("lblHELPPROG")->text();
        static_cast<QDialog*>(w)->reject();
    };
    whenModal("frmHELP", readAndClose);
    // Typed but left in the field while help opens.
    typeInto(b, "txtBP_BNAME", "spare", false);
    key(Qt::Key_F1);
    QCOMPARE(type, QString("S"));
    QCOMPARE(program, QString("BPBALL"));
    activate(b);
    whenModal("frmHELP", readAndClose);
    b->item("mnuHELPTOPIC")->trigger();
    QCOMPARE(type, QString("M"));
    activate(b);
    // Still lower case, so the field's leave rule did not run while help was open.
    QCOMPARE(field(b, "txtBP_BNAME")->text(), QString("spare"));

    // The close box ends the program; the edits are asked about first.
    prompter.saveChoices.enqueue("SAVE");
    // close() returns false: the window stays, and the shutdown runs once, after the change
    // question was answered.
    QVERIFY(!b->close());
    QCOMPARE(m_shutdowns, 1);
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QCOMPARE(ballValue(1, 1, "BP_BNAME"), QString("SPARE"));
    QVERIFY(b->isVisible());
}

void TestBallScreen::screenshot() {
    ScriptedPrompter prompter;
    AppState.screenMode = "1024x768";
    QVERIFY(setBowler(1, "BP_CAVERG", "212"));
    QVERIFY(setBowler(1, "BP_CSPEED", "Med/Fast"));
    QVERIFY(setBowler(1, "BP_CWEIGHT", "15"));
    QVERIFY(setBowler(1, "BP_CROLL", "High 3/4"));
    QVERIFY(setBowler(1, "BP_CSTYLE", "Cranker"));
    // One ball with every column filled, so the picture shows a full screen.
    QVERIFY(ShopFolder::exec(
        "INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL, BP_BNAME, BP_BWEIGHT, BP_BTOPW, BP_BPINLOC, "
        "BP_BCOLOR, BP_BSURF, BP_BTOP, BP_BBOTTOM, BP_BSIDE, BP_BNEG, BP_BFINGER, BP_BTHUMB, "
        "BP_BCG, BP_BPIN, BP_BHOLE, BP_BDRILL, BP_BPRO, BP_BDATE, BP_BPIND, BP_BPINL, "
        "BP_BSERNUM, BP_BHAND, BP_BCARDNO, BP_BNOTES, BP_BUSED, BP_BPLTH, BP_BPLMF, BP_BPLRF, "
        "BP_BPLWH, BP_BPLIF, BP_BPLPF, BP_BPLRS, BP_BPLDB) VALUES (1, 1, 'THUNDER HAMMER', '15', "
        "'3-1/2', 'OUT', 'RED/BLACK', 'POLISHED', '1-1/2', '1-1/4', '1/2', '1/4', '3/4', '1/8', "
        "'3', '4-1/2', '2', 'STACKED LEVERAGE', 'RB', '2024-05-28', '2-1/2', '1', 'SN1234567', "
        "'R', 1, 'Resurfaced at 60 games; check the thumb', 'Y', 'Y', 'N', 'N', 'Y', 'N', 'N', "
        "'Y', 'N')"));
    frmBALL* b = open();
    b->item("mnuBALL(1)")->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(b));
    const QImage shot = b->grab().toImage();
    QVERIFY(!shot.isNull());
    // Navy behind the fields, white on the frame of the left box.
    const QPoint canvas = b->canvas()->pos();
    // A point near the canvas's top left must be navy.
    QCOMPARE(shot.pixelColor(canvas + QPoint(4, 40)), entrycolour::navy);
    const QRect frame = b->findChild<ShapeWidget*>("shpUSED")->geometry().translated(canvas);
    bool white = false;
    // Searches the first four pixel columns from the frame's left edge, because the drawn border
    // may not land on the exact edge pixel.
    for (int dx = 0; dx < 4 && !white; ++dx)
        white = shot.pixelColor(frame.left() + dx, frame.center().y()) == QColor(Qt::white);
    QVERIFY(white);

    // The file is only saved when the variable names a build folder; otherwise the test skips
    // after its checks have run.
    const QString folder = qEnvironmentVariable("ORBPRO_BUILD_DIR");
    if (folder.isEmpty())
        QSKIP("ORBPRO_BUILD_DIR is not set; no screenshot saved");
    QDir dir(folder);
    QVERIFY(dir.mkpath("screenshots"));
    QVERIFY(shot.save(dir.filePath("screenshots/frmBALL_1024x768.png")));
}

void TestBallScreen::ctrlAndAltKeysNeverType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("modifiers");
    const int alt = Qt::AltModifier;
    QTest::newRow("name, Alt+Q") << "txtBP_BNAME" << int(Qt::Key_Q) << alt;
    QTest::newRow("name, Ctrl+Alt+Z")
        << "txtBP_BNAME" << int(Qt::Key_Z) << int(Qt::AltModifier | Qt::ControlModifier);
    QTest::newRow("top weight, Alt+3") << "txtBP_BTOP" << int(Qt::Key_3) << alt;
    QTest::newRow("date, Alt+1") << "txtBP_BDATE" << int(Qt::Key_1) << alt;
    // Ctrl+D asks about deleting the ball (No); the field stays as it was.
    QTest::newRow("name, Ctrl+D") << "txtBP_BNAME" << int(Qt::Key_D) << int(Qt::ControlModifier);
}

void TestBallScreen::ctrlAndAltKeysNeverType() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(int, modifiers);
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "HAMMER"));
    QVERIFY(setBall(1, 1, "BP_BTOP", "2 1/2"));
    QVERIFY(setBall(1, 1, "BP_BDATE", "2024-05-01"));
    frmBALL* b = open();
    // chooseBall loads ball 1 without going through the menu.
    b->chooseBall(1);
    QLineEdit* e = field(b, name);
    const QString before = e->text();
    e->setFocus(Qt::TabFocusReason);
    // No answers the delete confirmation that Ctrl+D raises.
    if (code == Qt::Key_D)
        prompter.answers.enqueue(PromptAnswer::No);
    QTest::keyClick(e, Qt::Key(code), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(prompter.texts(), code == Qt::Key_D
                                   ? QStringList{"Are you sure you want to delete this ball?"}
                                   : QStringList{});
    QCOMPARE(e->text(), before);
    // Tab leaves the field so its rule runs; the text must still match and the ball stay
    // unchanged.
    key(Qt::Key_Tab);
    QCOMPARE(e->text(), before);
    QVERIFY(!b->entry->changed());
}

void TestBallScreen::leavingAppliesTheFocusedFieldFirst_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    // Each way of leaving the ball is paired with a name to be upper-cased, a date to be stored
    // year-month-day and a weight kept as typed.
    for (const char* c : {"Esc", "Ctrl+X", "choose ball", "new ball", "close box"}) {
        QTest::addRow("%s, name", c) << c << "txtBP_BNAME"
                                     << "rhino"
                                     << "BP_BNAME"
                                     << "RHINO";
        QTest::addRow("%s, date", c) << c << "txtBP_BDATE"
                                     << "8/5/2003"
                                     << "BP_BDATE"
                                     << "2003-08-05";
        QTest::addRow("%s, weight", c) << c << "txtBP_BTOP"
                                       << "2 1/2"
                                       << "BP_BTOP"
                                       << "2 1/2";
    }
}

void TestBallScreen::leavingAppliesTheFocusedFieldFirst() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "HAMMER"));
    QVERIFY(addNamedBall(1, 2, "PIRATE"));
    frmBALL* b = open();
    b->chooseBall(2);
    // The field keeps focus, so its rule has not run when the command fires.
    typeInto(b, name, typed, false);
    // SAVE answers the change question that each command raises.
    prompter.saveChoices.enqueue("SAVE");
    if (command == "Esc")
        key(Qt::Key_Escape);
    else if (command == "Ctrl+X")
        key(Qt::Key_X, Qt::ControlModifier);
    else if (command == "choose ball")
        b->item("mnuBALL(1)")->trigger();
    else if (command == "new ball")
        b->item("mnuBALL(0)")->trigger();
    else
        QVERIFY(!b->close());
    QCOMPARE(prompter.saveQuestions.size(), 1);
    // Keeps ten characters, the length of a year-month-day date, so the date row compares whatever
    // follows in the stored value.
    QCOMPARE(ballValue(1, 2, column).left(10), expected);
    // Only the close box counts a shutdown.
    QCOMPARE(m_shutdowns, command == "close box" ? 1 : 0);
}

void TestBallScreen::changedAtAnotherStation_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("color"); // stored afterwards
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QString>("shownColor");
    QTest::addColumn<bool>("changed");
    // SAVE writes this screen's values over the other station's, so colour is empty and surface
    // POLISHED. SAVENEW here loads their row, RED with no surface, and drops the edit. CANCEL
    // writes nothing and keeps the edit, with colour still empty on screen.
    QTest::newRow("overwrite theirs") << "SAVE"
                                      << ""
                                      << "POLISHED"
                                      << "" << false;
    QTest::newRow("load theirs") << "SAVENEW"
                                 << "RED"
                                 << "<null>"
                                 << "RED" << false;
    QTest::newRow("cancel") << "CANCEL"
                            << "RED"
                            << "<null>"
                            << "" << true;
}

void TestBallScreen::changedAtAnotherStation() {
    QFETCH(QString, answer);
    QFETCH(QString, color);
    QFETCH(QString, surface);
    QFETCH(QString, shownColor);
    QFETCH(bool, changed);
    ScriptedPrompter prompter;
    QVERIFY(addNamedBall(1, 1, "HAMMER"));
    frmBALL* b = open();
    b->chooseBall(1);
    {
        // The block ends before the screen acts, so the other program's write is done first.
        OtherProgram other;
        QVERIFY(other.exec("UPDATE BPBALL SET BP_BCOLOR = 'RED' WHERE BP_BIDNUM = 1"));
    }
    typeInto(b, "txtBP_BSURF", "polished");
    prompter.answers.enqueue(PromptAnswer::Yes); // "Save this ball information?"
    prompter.saveChoices.enqueue(answer);
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompter.saveQuestions.size(), 1);
    const SaveQuestion q = prompter.saveQuestions.first();
    // Compares the question's wording and choices for a ball.
    compareStoredChangeQuestion(q, QStringLiteral("ball"));
    // A failed compare inside the helper only returns from the helper, so this test stops here
    // itself.
    if (QTest::currentTestFailed())
        return;
    // An empty text may be stored as no value at all.
    QCOMPARE(ballValue(1, 1, "BP_BCOLOR").replace("<null>", ""), color);
    QCOMPARE(ballValue(1, 1, "BP_BSURF").replace("<null>", ""), surface.replace("<null>", ""));
    QCOMPARE(field(b, "txtBP_BCOLOR")->text(), shownColor);
    QCOMPARE(b->entry->changed(), changed);
    QCOMPARE(label(b, "lblBP_BBALL")->text(), QString("1"));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBALL"), 1);
    if (answer == "CANCEL")
        return;
    // What this screen wrote or loaded is what it compares with next time.
    typeInto(b, "txtBP_BDRILL", "LEVERAGE");
    prompter.answers.enqueue(PromptAnswer::Yes);
    key(Qt::Key_S, Qt::ControlModifier);
    // Still one question: the second save raises no new conflict.
    QCOMPARE(prompter.saveQuestions.size(), 1);
    QCOMPARE(ballValue(1, 1, "BP_BDRILL"), QString("LEVERAGE"));
}

QTEST_MAIN(TestBallScreen)
#include "tst_ballscreen.moc"
