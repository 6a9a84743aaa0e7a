/*
 * Checks the main window's layout, menus and activation behaviour, plus the about box, against the
 * shared AppState and the Screens registry. freshMain deletes any registered frmMAIN and builds a
 * new one after setting the screen mode, so each test sees a window sized for that mode. init
 * resets AppState and counts shutdown requests through a handler, and cleanup deletes the window
 * and removes that handler. Activation is steered through activationQuery and idleStatus. Prompts
 * are captured by ScriptedPrompter so no real box blocks, except where a test drives real modal
 * boxes through whenModal.
 */
#include "app/frmABOUT.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Scaling.h"
#include "core/Screens.h"
#include "core/Shutdown.h"
#include "core/StatusLine.h"
#include "core/Twips.h"
#include "lookup/BowlerCommands.h"
#include "lookup/frmSELECT.h"
#include "lookup/frmSELWIN.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {
// Expected background of the main window's canvas and colour of the about box's link text.
const QColor kNavy(0, 0, 192);

// Receives the addresses the about box asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL passed to open, in order; the link tests compare its contents after each click.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Every menu item that opens something, so enabling depends only on MenusEnabled.
const QStringList kCommandItems = {
    "mnuCOMP(0)",   "mnuENTERBOWLER", "mnuSELECTBOWLER", "mnuREPORTS",   "mnuBLANKHAND",
    "mnuBLANKBALL", "mnuBLANKBOWLER", "mnuBLANKALL",     "mnuDIRECTORY", "mnuDELETE",
    "mnuBACKUP",    "mnuRESTORE",     "mnuPROSHOP",      "mnuIMPORT",    "mnuHELP",
    "mnuHELPTOPIC", "mnuEXPORTCSV",   "mnuIMPORTCSV"};

// A menu item can be used when it and every menu above it are enabled.
bool usable(QAction* a) {
    // A disabled item is unusable whatever its menus say.
    if (!a->isEnabled())
        return false;
    // Walks each menu the action sits in: a menu whose own action is disabled, or which is itself
    // unusable through its parent menus, makes the item unusable. The recursion stops at a menu
    // action with no associated objects.
    for (QObject* o : a->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(o))
            if (!menu->menuAction()->isEnabled() ||
                (menu->menuAction()->associatedObjects().size() && !usable(menu->menuAction())))
                return false;
    }
    return true;
}
} // namespace

// Each slot works on a window built by freshMain; m_shutdowns counts calls to the shutdown handler
// installed in init.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sizeAndScaling_data();
    void sizeAndScaling();
    void look();
    void menuCaptionsAndShortcuts_data();
    void menuCaptionsAndShortcuts();
    void itemsWithoutCommandAreDisabled();
    void failingFirstQuery();
    void activation();
    void lastBackupInPlaceOfTheIdleText();
    void onlyTheFailuresOwnBoxIsNoNewActivation();
    void returnMarker();
    void deleteThroughThePickList();
    void shortcutsBelongToTheMainWindow();
    void closeBoxRequestsShutdown();
    void aboutBox();
    void aboutBoxLink();
    void screenshots_data();
    void screenshots();

private:
    frmMAIN& freshMain(const QString& mode);
    int m_shutdowns = 0;
};

frmMAIN& TestMainWindow::freshMain(const QString& mode) {
    // Deleting the registered window first makes the returned window one built under the mode just
    // set, instead of reusing a window scaled for a previous test.
    delete Screens::find<frmMAIN>();
    AppState.screenMode = mode;
    return mainWindow();
}

void TestMainWindow::init() {
    resetAppState();
    AppState.appTitle = "ORB Pro Shop for Windows";
    AppState.versionText = "v4.29";
    m_shutdowns = 0;
    // Shutdown requests only bump the counter, which closeBoxRequestsShutdown and the shortcut
    // test then read.
    setShutdownHandler([this] { ++m_shutdowns; });
}

void TestMainWindow::cleanup() {
    delete Screens::find<frmMAIN>();
    // Clearing the handler keeps later code from calling a lambda that captures this test object.
    setShutdownHandler(nullptr);
}

void TestMainWindow::sizeAndScaling_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("fontFactor");
    QTest::newRow("640x480") << "640x480" << QSizeF(9720, 7100) << 1.0 << 1.0;
    // Sizes are in twips. At 800x600 the width is 9720 × 1.24 − 100 = 11952.8 and the height 6900
    // × 1.24 = 8556. At 640x480 the height is 7100 rather than 6900.
    QTest::newRow("800x600") << "800x600" << QSizeF(9720 * 1.24 - 100, 6900 * 1.24) << 1.24 << 1.2;
    // At 1024x768 the window is 9720 × 1.57 = 15260.4 by 6900 × 1.57 = 10833 twips; fonts use the
    // rounder 1.5.
    QTest::newRow("1024x768") << "1024x768" << QSizeF(9720 * 1.57, 6900 * 1.57) << 1.57 << 1.5;
}

void TestMainWindow::sizeAndScaling() {
    QFETCH(QString, mode);
    QFETCH(QSizeF, size);
    QFETCH(double, factor);
    QFETCH(double, fontFactor);
    frmMAIN& m = freshMain(mode);
    const QRectF g = twipGeometry(&m);
    QCOMPARE(g.size(), size);
    // Equal minimum and maximum sizes mean the window cannot be resized in any mode.
    QCOMPARE(m.minimumSize(), m.maximumSize());

    // Centred with the taskbar allowance, or at the edge when it does not fit.
    const QRect screen = m.screen()->geometry();
    const double sw = twips::fromPixelsX(screen.width());
    const double sh = twips::fromPixelsY(screen.height());
    // Horizontally centred: a 9720-twip window on a screen 19200 twips wide sits at (19200 − 9720)
    // / 2 = 4740. A window wider than the screen sits at 0.
    QCOMPARE(g.left(), size.width() > sw ? 0.0 : (sw - size.width()) / 2);
    // Vertically, 500 twips are kept for the taskbar: 7100 twips of window on a 14400-twip screen
    // gives a top of (14400 − 7100 − 500) / 2 = 3400. The window goes to 0 when it is taller than
    // the screen less 500.
    QCOMPARE(g.top(), size.height() > sh - 500 ? 0.0 : (sh - size.height() - 500) / 2);

    auto* rows = m.findChild<QLabel*>("lblORB(30)");
    QVERIFY(rows);
    // Every design rectangle scales by the same factor, so the last row, at design top 6000, sits
    // at 9420 twips in 1024x768 mode.
    QCOMPARE(twipGeometry(rows), QRectF(0, 6000 * factor, 10365 * factor, 285 * factor));
    // Fonts scale by the separate font factor, e.g. 8.25 points becomes 9.9 at 800x600.
    QCOMPARE(rows->font().pointSizeF(), 8.25 * fontFactor);
    auto* title = m.findChild<QLabel*>("Label1");
    QCOMPARE(twipGeometry(title),
             QRectF(555 * factor, 1620 * factor, 8880 * factor, 2625 * factor));
    QCOMPARE(title->font().pointSizeF(), 105 * fontFactor);
    QCOMPARE(twipGeometry(m.lblSTATUS), QRectF(0, 5940 * factor, 9870 * factor, 600 * factor));
    QCOMPARE(m.lblSTATUS->font().pointSizeF(), 11.25 * fontFactor);
    auto* bar = m.findChild<ShapeWidget*>("Shape1");
    QCOMPARE(twipGeometry(bar), QRectF(-90 * factor, 5940 * factor, 10005 * factor, 465 * factor));
    // The bottom bar's border is 1 pixel unscaled and 3 in both larger modes.
    QCOMPARE(bar->borderWidth, factor == 1.0 ? 1 : 3);
}

void TestMainWindow::look() {
    frmMAIN& m = freshMain("640x480");
    QCOMPARE(m.windowTitle(), QString("ORB Pro Shop for Windows"));
    QVERIFY(!(m.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m.centralWidget()->palette().color(QPalette::Window), kNavy);
    // Without autoFillBackground the palette's navy would not be painted behind the child labels.
    QVERIFY(m.centralWidget()->autoFillBackground());

    // Each of the 31 rows, lblORB(0) to lblORB(30), holds the word repeated 51 times (153
    // characters), and each row sits 200 design twips below the previous one. No 32nd row exists.
    const QString word = QString("ORB").repeated(51);
    for (int i = 0; i <= 30; ++i) {
        auto* row = m.findChild<QLabel*>(QString("lblORB(%1)").arg(i));
        QVERIFY2(row, qPrintable(QString::number(i)));
        QCOMPARE(row->text(), word);
        QCOMPARE(designGeometry(row), QRectF(0, 200 * i, 10365, 285));
        QVERIFY(!row->autoFillBackground());
    }
    QVERIFY(!m.findChild<QLabel*>("lblORB(31)"));
    auto* title = m.findChild<QLabel*>("Label1");
    QCOMPARE(title->text(), QString("Pro Shop"));
    QVERIFY(title->font().bold());
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));

    // The return marker is hidden and starts as "X". As returnMarker shows, activation acts on "S"
    // and leaves "X" alone.
    QVERIFY(m.lblLASTFORM->isHidden());
    QCOMPARE(m.lblLASTFORM->text(), QString("X"));

    // An "&" in the shop's name or owner shows as an ampersand, not an access key.
    AppState.shopName = "Pins & Needles Pro Shop";
    AppState.shopOwner = "Lee & Kim";
    m.ShowShopIdentity();
    QCOMPARE(m.lblBP_SNAME->text(), QString("Pins & Needles Pro Shop"));
    QCOMPARE(m.lblBP_SOWNER->text(), QString("Lee & Kim"));
    for (QLabel* l : {m.lblBP_SNAME, m.lblBP_SOWNER}) {
        QCOMPARE(l->textFormat(), Qt::PlainText);
        QVERIFY(!l->buddy());
    }
}

void TestMainWindow::menuCaptionsAndShortcuts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // An empty sequence marks items without a shortcut, so the comparison fails if one gains a
    // key.
    const QKeySequence none;
    // Rows are named after the item's object name, so a failure report points straight at the
    // item.
    auto row = [](const char* name, const char* caption, const QKeySequence& key) {
        QTest::newRow(name) << QString(name) << QString(caption) << key;
    };
    // Top-level menu captions keep their trailing spaces, and the comparison is exact.
    row("mnuMCOMPANY", "&Company       ", none);
    row("mnuCOMP(0)", "Dummy Company", none);
    row("mnuMBOWLER", "&Bowler         ", none);
    row("mnuENTERBOWLER", "Enter &Bowler", QKeySequence("Ctrl+E"));
    row("mnuSELECTBOWLER", "Select &Bowler", QKeySequence("Ctrl+B"));
    row("mnuMREPORTS", "&Reports         ", none);
    row("mnuREPORTS", "&Reports/Labels", QKeySequence("Ctrl+R"));
    row("mnuPRINTBLANK", "&Print Blank Forms", none);
    row("mnuBLANKHAND", "&Card Information", none);
    row("mnuBLANKBALL", "&Ball Information", none);
    row("mnuBLANKBOWLER", "Bowler &Information", none);
    row("mnuBLANKALL", "&All Information", none);
    row("mnuMUTILITIES", "&Utilities         ", none);
    row("mnuDIRECTORY", "Di&rectory", QKeySequence("F2"));
    row("mnuDELETE", "&Delete Bowler", QKeySequence("Ctrl+D"));
    row("mnuBACKUP", "Back&up Database", QKeySequence("Ctrl+U"));
    row("mnuRESTORE", "Restore Database", QKeySequence("Ctrl+T"));
    row("mnuPROSHOP", "Pro Shop I&nformation", QKeySequence("Ctrl+N"));
    row("mnuIMPORT", "Setup System Parameters", none);
    row("mnuEXPORTCSV", "Export to CSV...", none);
    row("mnuIMPORTCSV", "Import Bowlers from CSV...", none);
    row("mnuMQUIT", "&Quit         ", none);
    row("mnuQUIT", "&Quit ORB Pro Shop", QKeySequence("Ctrl+Q"));
    row("mnuMHELP", "&Help         ", none);
    row("mnuHELP", "&Help", QKeySequence("F1"));
    row("mnuHELPTOPIC", "Help &Topics", none);
    row("mnuABOUT", "&About ORB Pro Shop", QKeySequence("Ctrl+A"));
}

void TestMainWindow::menuCaptionsAndShortcuts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    frmMAIN& m = freshMain("640x480");
    QAction* a = m.item(name);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut(), shortcut);
}

void TestMainWindow::itemsWithoutCommandAreDisabled() {
    frmMAIN& m = freshMain("640x480");
    // Quit and About work from the start; nothing else is wired in core.
    QVERIFY(m.item("mnuQUIT")->isEnabled());
    QVERIFY(m.item("mnuABOUT")->isEnabled());
    // A fresh window has no commands set, so each item in kCommandItems must start disabled.
    for (const QString& name : kCommandItems)
        QVERIFY2(!m.item(name)->isEnabled(), qPrintable(name));

    int runs = 0;
    // Giving one item a command enables that item alone; Directory, still without one, stays
    // disabled.
    m.setCommand("mnuREPORTS", [&] { ++runs; });
    QVERIFY(m.item("mnuREPORTS")->isEnabled());
    m.item("mnuREPORTS")->trigger();
    QCOMPARE(runs, 1);
    QVERIFY(!m.item("mnuDIRECTORY")->isEnabled());
}

void TestMainWindow::failingFirstQuery() {
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain("640x480");
    for (const QString& name : kCommandItems)
        m.setCommand(name, [] {});
    bool fail = true;
    // The failure text goes out through the reference, and the query reports false while fail is
    // set.
    m.activationQuery = [&](QString& failure) {
        if (fail)
            failure = "Unable to open the database file";
        return !fail;
    };
    // The real activation: showing the window makes it the active one.
    m.show();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown[0].title, QString("20"));
    // The prompt text is the fixed path message with the query's failure text joined straight
    // after it, with no space.
    QCOMPARE(prompter.shown[0].text, QString("Problem with the filename, please check the data "
                                             "file path!Unable to open the database file"));
    QCOMPARE(prompter.shown[0].buttons, PromptButtons::Ok);

    // usable() also counts parent menus, so an item can be unusable either directly or through a
    // disabled menu above it.
    const QStringList stayUsable = {"mnuQUIT", "mnuABOUT", "mnuIMPORT"};
    for (const QString& name : kCommandItems + QStringList{"mnuQUIT", "mnuABOUT"})
        QVERIFY2(usable(m.item(name)) == stayUsable.contains(name), qPrintable(name));
    QVERIFY(m.item("mnuIMPORT")->isVisible());

    // A failure without a description is still a failure.
    prompter.shown.clear();
    m.activationQuery = [](QString&) { return false; };
    m.activate();
    // The empty failure text still produces exactly one prompt, with the same title as before.
    QCOMPARE(prompter.titles(), QStringList{"20"});

    // The next good activation gives everything back.
    fail = false;
    m.activationQuery = [&](QString&) { return true; };
    m.activate();
    // A good activation makes every command item usable again, menus included.
    for (const QString& name : kCommandItems)
        QVERIFY2(usable(m.item(name)), qPrintable(name));
}

void TestMainWindow::onlyTheFailuresOwnBoxIsNoNewActivation() {
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain("640x480");
    int runs = 0;
    // Every activation is counted and fails, so runs equals the number of real activations.
    m.activationQuery = [&](QString& failure) {
        ++runs;
        failure = "broken";
        return false;
    };
    m.show();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    // Showing the window is one activation.
    QCOMPARE(runs, 1);
    // Another window takes the focus and gives it back, as the window manager
    // does when a window closes.
    auto comesAndGoes = [&](QWidget& other) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
    };
    // The failure's own message box coming back is no new activation.
    QWidget box;
    // Carrying the prompt window name, this plain widget is treated as the failure's own message
    // box when focus returns from it.
    box.setObjectName(kPromptWindowName);
    comesAndGoes(box);
    // No query runs on that return, so runs stays at 1.
    QCOMPARE(runs, 1);
    // Only that one is skipped: the next message box that gives the focus back
    // is an activation like every other (a Delete Bowler question, say), which
    // now works and puts the status line back.
    m.activationQuery = [&](QString&) {
        ++runs;
        return true;
    };
    // A changed status line shows whether the next return really activates: a run query puts the
    // idle text back.
    m.setStatus("Select a bowler from the list");
    comesAndGoes(box);
    QCOMPARE(runs, 2);
    QCOMPARE(m.status(), QStringLiteral("Use ALT key to access menu bar"));
    // A further prompt return activates too; only the first return after the failure is skipped.
    comesAndGoes(box);
    QCOMPARE(runs, 3);
    // Any other window coming back to the main window is a real activation.
    QWidget screen;
    screen.setObjectName("frmBOWLER");
    comesAndGoes(screen);
    // Any other window name counts as a real activation.
    QCOMPARE(runs, 4);
}

void TestMainWindow::deleteThroughThePickList() {
    // Real message boxes: coming back from the delete question is an
    // activation, which puts the status line back. The pick list's frame
    // sits against the main window's right edge, 550 twips below its top.
    ShopFolder shop;
    QVERIFY(shop.ready());
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    QVERIFY(ShopFolder::addBowler(2, "SMITH", "JOHNNY"));
    frmMAIN& m = freshMain("640x480");
    m.activationQuery = [](QString&) { return true; };
    m.setCommand("mnuDELETE", DeleteBowlerCommand);
    m.move(40, 30);
    m.show();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    // Filled inside the nested modal handlers and read after runCommand returns.
    QPoint listAt, expected;
    QString question;
    // The handlers are set up outside-in before runCommand. Each runs when its modal window
    // appears, registers the next handler, then sends the key that opens that next window. The
    // chain goes name search, pick list, delete question.
    whenModal("frmSELECT", [&](QWidget* w) {
        whenModal("frmSELWIN", [&](QWidget* w) {
            listAt = w->frameGeometry().topLeft();
            // The list's left edge is the main window's twip width less the list's own, so the
            // right edges of the two line up.
            const double right = twipGeometry(&m).width() - twipGeometry(w).width();
            expected = m.frameGeometry().topLeft() +
                       QPoint(twips::toPixelsX(right), twips::toPixelsY(550));
            whenModal(kPromptWindowName, [&](QWidget* box) {
                question = static_cast<QMessageBox*>(box)->text();
                // Answering No keeps both bowlers, which the final count of 2 confirms.
                static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            });
            QTest::keyClick(static_cast<frmSELWIN*>(w)->DBList1, Qt::Key_Return);
        });
        auto* name = static_cast<frmSELECT*>(w)->txtNAME;
        // "smith" matches both saved bowlers, which brings up the pick list before the question.
        QTest::keyClicks(name, "smith");
        QTest::keyClick(name, Qt::Key_Return);
    });
    m.runCommand("mnuDELETE");
    m.activateWindow(); // as the window manager does when the last box goes
    QVERIFY(QTest::qWaitForWindowActive(&m));
    QCOMPARE(question, QStringLiteral("Are you sure you want to delete this bowler?"));
    QCOMPARE(listAt, expected);
    // QTRY_COMPARE keeps running the event loop until the activation has put the status line back.
    QTRY_COMPARE(m.status(), QStringLiteral("Use ALT key to access menu bar"));
    QCOMPARE(ShopFolder::count("SELECT COUNT(*) FROM BPBOWLER"), 2);
}

void TestMainWindow::activation() {
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain("640x480");
    int queries = 0;
    m.activationQuery = [&](QString&) {
        ++queries;
        return true;
    };
    // mnuIMPORT stays hidden until the first activation.
    QVERIFY(!m.item("mnuIMPORT")->isVisible());
    m.setStatus("Open Database.... BPDATA.MDB");
    m.setWindowTitle("something else");
    // One activation runs the query once, raises no prompt, restores the status and title, and
    // shows the hidden items.
    m.activate();
    QCOMPARE(queries, 1);
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(m.status(), QString("Use ALT key to access menu bar"));
    QCOMPARE(m.windowTitle(), QString("ORB Pro Shop for Windows"));
    QVERIFY(m.item("mnuIMPORT")->isVisible());
    for (const char* name :
         {"mnuENTERBOWLER", "mnuMREPORTS", "mnuDELETE", "mnuRESTORE", "mnuBACKUP"})
        QVERIFY2(m.item(name)->isVisible(), name);
}

void TestMainWindow::lastBackupInPlaceOfTheIdleText() {
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain("640x480");
    m.activationQuery = [](QString&) { return true; };
    QString age = "Last backup: 5/1/2024";
    // idleStatus is read on each activation, so changing age below changes the next status. An
    // empty result falls back to the ALT-key text.
    m.idleStatus = [&age] { return age; };
    m.activate();
    QCOMPARE(m.status(), age);
    // A notice left for the next activation comes first, once.
    leaveStatusNotice("The second archive folder /media/stick was not available at the last 2 "
                      "exits.");
    m.activate();
    // The notice shows on the first activation after it is left and is gone on the next.
    QVERIFY(m.status().startsWith("The second archive folder"));
    m.activate();
    QCOMPARE(m.status(), age);
    age.clear();
    m.activate();
    QCOMPARE(m.status(), QString("Use ALT key to access menu bar"));
}

void TestMainWindow::returnMarker() {
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain("640x480");
    m.activationQuery = [](QString&) { return true; };

    // Until the bowler selection exists, "S" waits.
    m.lblLASTFORM->setText("S");
    // With no command set for mnuSELECTBOWLER, activation leaves the marker at "S".
    m.activate();
    QCOMPARE(m.lblLASTFORM->text(), QString("S"));

    QStringList seen;
    m.setCommand("mnuSELECTBOWLER", [&] { seen << m.lblLASTFORM->text(); });
    // Once the command exists, the next activation runs it once.
    m.activate();
    QCOMPARE(seen, QStringList{"M"}); // marked before asking, so a cancel does not ask again
    // The marker is no longer "S", so later activations, including one with "X", do not run the
    // command again.
    m.activate();
    QCOMPARE(seen.size(), 1);
    m.lblLASTFORM->setText("X");
    m.activate();
    QCOMPARE(seen.size(), 1);
}

void TestMainWindow::shortcutsBelongToTheMainWindow() {
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain("640x480");
    int reports = 0;
    m.setCommand("mnuREPORTS", [&] { ++reports; });
    m.show();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    // Ctrl+R and Ctrl+Q act while the main window is the active window.
    QTest::keyClick(&m, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(reports, 1);
    QTest::keyClick(&m, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(m_shutdowns, 1);

    // Another window of the program (a dialog opened from the menu) keeps its keys.
    QWidget other;
    other.setWindowTitle("Reports");
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The same keys in another top-level window reach neither command, so both counters stay
    // unchanged.
    QTest::keyClick(&other, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(&other, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(reports, 1);
    QCOMPARE(m_shutdowns, 1);
}

void TestMainWindow::closeBoxRequestsShutdown() {
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain("640x480");
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // close() is refused: the window stays visible and a shutdown is requested instead.
    QVERIFY(!m.close());
    QVERIFY(m.isVisible());
    QCOMPARE(m_shutdowns, 1);
    // Quit takes the same path and makes a second request.
    m.item("mnuQUIT")->trigger();
    QCOMPARE(m_shutdowns, 2);
}

void TestMainWindow::aboutBox() {
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain("640x480");
    AppState.versionText = "v4.29";
    QString title, version;
    bool modal = false;
    // The zero-delay timer fires inside the about box's modal loop, since trigger blocks until the
    // box closes; it reads the box's state, then clicks OK.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<frmABOUT*>(QApplication::activeModalWidget());
        QVERIFY(box);
        modal = box->isModal();
        title = box->windowTitle();
        version = box->lblcapPROGVER->text();
        QTest::mouseClick(box->cmdOK, Qt::LeftButton);
    });
    m.item("mnuABOUT")->trigger(); // returns when the box is closed
    QVERIFY(modal);
    QCOMPARE(title, QString("About ORB Pro Shop for Windows"));
    // The version label puts "for Windows " in front of AppState.versionText.
    QCOMPARE(version, QString("for Windows v4.29"));
    QVERIFY(!QApplication::activeModalWidget());

    // Scaled and centred like every window; fixed size.
    AppState.screenMode = "1024x768";
    // A box built after changing the mode is scaled like the main window: 4140 by 2070 twips at
    // factor 1.57 gives 6499.8 by 3249.9.
    frmABOUT big(nullptr, "");
    QCOMPARE(twipGeometry(&big).size(), QSizeF(4140 * 1.57, 2070 * 1.57));
    QCOMPARE(big.minimumSize(), big.maximumSize());
    QCOMPARE(big.lblcapTITLE->text(), QString("ORB Pro Shop"));
    QCOMPARE(big.lblcapTITLE->font().pointSizeF(), 13.5 * 1.5);
    QCOMPARE(big.lblcapPROGVER->font().pointSizeF(), 9.75 * 1.5);
    QCOMPARE(big.cmdOK->text(), QString("&Ok"));
}

void TestMainWindow::aboutBoxLink() {
    ScriptedPrompter prompter;
    UrlCatcher catcher;
    // https links go to the catcher instead of the desktop while this handler is set.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    // A scheme whose handler cannot take it makes opening fail.
    QDesktopServices::setUrlHandler("orbfail", &catcher, "missingMethod");

    {
        frmABOUT box(nullptr, "https://orbproshop.example/");
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.lblWEBPAGE->isVisible());
        QVERIFY(box.lblcapWEB->isVisible());
        QCOMPARE(box.lblcapWEB->text(), QString("Web Page:"));
        QCOMPARE(box.lblWEBPAGE->text(), QString("https://orbproshop.example/"));
        QCOMPARE(box.lblWEBPAGE->palette().color(QPalette::WindowText), kNavy);
        QVERIFY(box.lblWEBPAGE->font().bold() && box.lblWEBPAGE->font().underline());
        QCOMPARE(box.lblWEBPAGE->cursor().shape(), Qt::PointingHandCursor);
        // One click opens the address exactly once, through the registered handler.
        QTest::mouseClick(box.lblWEBPAGE, Qt::LeftButton);
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://orbproshop.example/")});
    }
    {
        frmABOUT box(nullptr, "orbfail:nowhere");
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Opening through a handler that lacks the slot logs a warning, which is expected here.
        // The box stays open and no prompt is shown.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such method"));
        QTest::mouseClick(box.lblWEBPAGE, Qt::LeftButton);
        QVERIFY(box.isVisible());
        QVERIFY(prompter.shown.isEmpty());
    }
    {
        // No configured address: no link at all.
        frmABOUT box(nullptr, "  ");
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(!box.lblWEBPAGE->isVisible());
        QVERIFY(!box.lblcapWEB->isVisible());
        // Clicking the hidden link opens nothing, so the catcher still holds only the first
        // address.
        QTest::mouseClick(box.lblWEBPAGE, Qt::LeftButton);
        QCOMPARE(catcher.opened.size(), 1);
    }
    // Removing the handlers keeps them from outliving the catcher on the stack.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("orbfail");
}

void TestMainWindow::screenshots_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("640x480") << "640x480";
    QTest::newRow("800x600") << "800x600";
    QTest::newRow("1024x768") << "1024x768";
}

void TestMainWindow::screenshots() {
    QFETCH(QString, mode);
    ScriptedPrompter prompter;
    frmMAIN& m = freshMain(mode);
    AppState.shopName = "Pins & Needles Pro Shop";
    AppState.shopOwner = "Lee Kim";
    m.ShowShopIdentity();
    m.activate();
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // Grabbing once means every pixel check reads the same image.
    const QImage shot = m.grab().toImage();

    // Black status bar along the bottom edge, navy behind the shop's name,
    // and a menu bar in the desktop's colours above it all.
    const QPoint canvas = m.centralWidget()->pos();
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() - 2), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(shot.width() / 4, shot.height() - 2), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(canvas + m.lblBP_SNAME->geometry().topLeft() + QPoint(2, 2)), kNavy);
    const QRect bar = m.menuBar()->geometry();
    // A point near the menu bar's right end must not be navy, showing that the canvas colour stops
    // below the menu bar.
    QVERIFY(shot.pixelColor(bar.right() - 3, bar.center().y()) != kNavy);

    const QString folder = qEnvironmentVariable("ORBPRO_BUILD_DIR");
    // The colour checks run everywhere; only saving the images needs the build folder.
    if (folder.isEmpty())
        QSKIP("ORBPRO_BUILD_DIR is not set; no screenshot saved");
    QDir dir(folder);
    QVERIFY(dir.mkpath("screenshots"));
    QVERIFY(shot.save(dir.filePath(QString("screenshots/frmMAIN_%1.png").arg(mode))));
    frmABOUT about(&m, "https://orbproshop.example/");
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.grab().save(dir.filePath(QString("screenshots/frmABOUT_%1.png").arg(mode))));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
