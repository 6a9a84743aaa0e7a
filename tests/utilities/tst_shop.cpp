/*
 * Drives the pro shop information screen, frmSHOP, against its BPSHOP table: opening, refusing
 * incomplete entries, saving, reporting failed writes, keyboard handling, layout, and saving
 * through the main window's menu. Before each test, init resets application state and installs a
 * scripted prompter that records each message and a fixed clock. cleanup deletes any main window
 * and drops both. The helpers read back what the screen wrote, through the Data3 connection and
 * ShopFolder::count, so assertions compare fields with stored columns. Modal runs are scripted
 * with whenModal callbacks, which must be registered before the call that shows the dialog.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/Screens.h"
#include "core/Twips.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "support/TestSupport.h"
#include "utilities/frmHELP.h"
#include "utilities/frmSHOP.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {
// Every test's clock starts here. A leap day means a one-day step crosses into the next month. The
// field shows the date month/day/year, while the column stores it year-month-day.
const QDateTime kLeapDay(QDate(2024, 2, 29), QTime(15, 3));

// One column of the single BPSHOP row of the open main database.
QVariant stored(const char* column) {
    QSqlQuery q(DataConnections::instance().Data3.database());
    // Any failed query or empty table yields the marker text rather than a null, so a failed
    // comparison prints something readable. Only the first row is read.
    if (!q.exec(QStringLiteral("SELECT %1 FROM BPSHOP").arg(QLatin1String(column))) || !q.next())
        return QStringLiteral("<no row>");
    const QVariant v = q.value(0);
    // Ends the active statement before returning, so the read leaves no open query behind the next
    // write.
    q.finish();
    return v;
}

int shopRows() {
    // Tests compare this with 0 or 1 to show that a save added its row once, or not at all.
    return ShopFolder::count(QStringLiteral("SELECT COUNT(*) FROM BPSHOP"));
}

// Gives a window the activation a window manager would, so focus moves.
void activate(QWidget* w) {
    w->activateWindow();
    // A failing QVERIFY here returns only from this helper, not from the calling test.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// The control Tab moves to from `w`.
QWidget* nextByTab(QWidget* w) {
    // Walks the focus chain from the widget's successor back to itself. If no visible widget
    // accepts Tab, the widget itself comes back, which makes a tab-order comparison fail.
    for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisible())
            return n;
    return w;
}

// A shop screen shown without waiting, as the menu command makes it.
std::unique_ptr<frmSHOP> openShop() {
    // Shown without exec, so the test keeps control and can inspect the fields as soon as this
    // returns.
    auto shop = std::make_unique<frmSHOP>();
    shop->show();
    return shop;
}
} // namespace

// Each private slot is one test case. A slot ending in _data supplies the rows for the test of the
// same name.
class TestShop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyTableOpensWithTodayAndFirstSaveAddsTheRow();
    void savingWithoutNameOrOwnerIsRefused_data();
    void savingWithoutNameOrOwnerIsRefused();
    void eachSaveRestampsTheDate();
    void failedWriteIsReported();
    void unreadableDatabaseClosesTheScreen();
    void keys();
    void savingKeepsTheShopInUse_data();
    void savingKeepsTheShopInUse();
    void look();

private:
    // Collects the title and text of each message shown; tests compare them as lists or read shown
    // directly.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<FixedClock> m_clock;
};

void TestShop::init() {
    // Clears shop name, database path and the rest, so nothing carries over from an earlier test.
    resetAppState();
    // Refusal messages use this as their title, as savingWithoutNameOrOwnerIsRefused checks.
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_clock = std::make_unique<FixedClock>(kLeapDay);
}

void TestShop::cleanup() {
    // Removes the main window that StartProgram creates in savingKeepsTheShopInUse, so the next
    // test starts without one.
    delete Screens::find<frmMAIN>();
    m_clock.reset();
    m_prompter.reset();
}

void TestShop::emptyTableOpensWithTodayAndFirstSaveAddsTheRow() {
    ShopFolder folder;
    QVERIFY(folder.ready());
    auto shop = openShop();
    QCOMPARE(shop->txtBP_SDATE->text(), QStringLiteral("02/29/2024"));
    // Each unmasked line edit starts blank, and a masked one shows only its placeholder
    // characters.
    for (QLineEdit* e : shop->findChildren<QLineEdit*>())
        QCOMPARE(e->displayText(), e->inputMask().isEmpty() ? QString() : "(___) ___-____");

    int saves = 0;
    // afterSave stands for the main window refresh; counting its calls shows a save refreshes
    // exactly once.
    shop->afterSave = [&saves](const CompanyMenu&) { ++saves; };
    shop->txtBP_SNAME->setText("Strike Zone");
    shop->txtBP_SOWNER->setText("Pat Lane");
    shop->txtBP_SADDR1->setText("12 Alley Road");
    shop->txtBP_SCITY->setText("Springfield");
    shop->txtBP_SSTATE->setText("IL");
    // Twelve characters go in, but only the first ten, "62704-1234", are stored.
    shop->txtBP_SZCODE->setText("62704-12345X");
    // Typed into the masks as a user does: focus selects the whole field.
    activate(shop.get());
    shop->txtBP_STNUM->setFocus();
    QTest::keyClicks(shop->txtBP_STNUM, "5551234567");
    shop->txtBP_SFAXN->setFocus();
    // Only six of ten digits are typed, so the last four positions keep their underscores, and the
    // value is stored with them.
    QTest::keyClicks(shop->txtBP_SFAXN, "555765");
    QTest::mouseClick(shop->cmdSAVE, Qt::LeftButton);

    // Success is announced under "Msg", not under the application title.
    QCOMPARE(m_prompter->titles(), QStringList{"Msg"});
    QCOMPARE(m_prompter->texts(), QStringList{"Pro Shop Information Saved!"});
    QCOMPARE(shopRows(), 1);
    QCOMPARE(stored("BP_SDATE").toString(), QStringLiteral("2024-02-29"));
    QCOMPARE(stored("BP_SNAME").toString(), QStringLiteral("Strike Zone"));
    QCOMPARE(stored("BP_SOWNER").toString(), QStringLiteral("Pat Lane"));
    QCOMPARE(stored("BP_SADDR1").toString(), QStringLiteral("12 Alley Road"));
    QCOMPARE(stored("BP_SADDR2").toString(), QString());
    QCOMPARE(stored("BP_SCITY").toString(), QStringLiteral("Springfield"));
    QCOMPARE(stored("BP_SSTATE").toString(), QStringLiteral("IL"));
    // The zip keeps what its column holds.
    QCOMPARE(stored("BP_SZCODE").toString(), QStringLiteral("62704-1234"));
    QCOMPARE(stored("BP_STNUM").toString(), QStringLiteral("(555) 123-4567"));
    QCOMPARE(stored("BP_SFAXN").toString(), QStringLiteral("(555) 765-____"));
    // The screen never writes the identification column, so an insert leaves it null.
    QVERIFY(stored("BP_SIDNUM").isNull());
    // The screen stays open; the main window is refreshed once.
    QVERIFY(shop->isVisible());
    QCOMPARE(saves, 1);
    QCOMPARE(AppState.shopName, QStringLiteral("Strike Zone"));
    QCOMPARE(AppState.shopOwner, QStringLiteral("Pat Lane"));

    // A second opening shows what was stored.
    shop.reset();
    shop = openShop();
    QCOMPARE(shop->txtBP_SNAME->text(), QStringLiteral("Strike Zone"));
    QCOMPARE(shop->txtBP_SZCODE->text(), QStringLiteral("62704-1234"));
    QCOMPARE(shop->txtBP_STNUM->displayText(), QStringLiteral("(555) 123-4567"));
    QCOMPARE(shop->txtBP_SFAXN->displayText(), QStringLiteral("(555) 765-____"));
    QCOMPARE(shop->txtBP_SADDR2->text(), QString());
}

// A name of only spaces counts as missing. When both are missing, the name message wins, so the
// name is checked first. focus names the control expected to hold focus after the refusal.
void TestShop::savingWithoutNameOrOwnerIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name") << ""
                             << "Pat"
                             << "Pro Shop Name must be entered"
                             << "txtBP_SNAME";
    QTest::newRow("name of spaces") << "    "
                                    << "Pat"
                                    << "Pro Shop Name must be entered"
                                    << "txtBP_SNAME";
    QTest::newRow("both missing") << " "
                                  << ""
                                  << "Pro Shop Name must be entered"
                                  << "txtBP_SNAME";
    QTest::newRow("owner of spaces") << "Strike Zone"
                                     << "  "
                                     << "Pro Shop Owner must be entered"
                                     << "txtBP_SOWNER";
}

void TestShop::savingWithoutNameOrOwnerIsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ShopFolder folder;
    QVERIFY(folder.ready());
    auto shop = openShop();
    activate(shop.get());
    bool refreshed = false;
    shop->afterSave = [&refreshed](const CompanyMenu&) { refreshed = true; };
    shop->txtBP_SNAME->setText(name);
    shop->txtBP_SOWNER->setText(owner);
    // Starting on Save proves the refusal moves focus back to the offending field.
    shop->cmdSAVE->setFocus();
    QTest::mouseClick(shop->cmdSAVE, Qt::LeftButton);
    QCOMPARE(m_prompter->texts(), QStringList{message});
    QCOMPARE(m_prompter->titles(), QStringList{"ORB Pro Shop for Windows"});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refused save writes nothing and does not call afterSave.
    QCOMPARE(shopRows(), 0);
    QVERIFY(!refreshed);
}

void TestShop::eachSaveRestampsTheDate() {
    ShopFolder folder;
    QVERIFY(folder.ready());
    // The row is written directly, with an identification and an older date, so the tests can see
    // which columns a save overwrites.
    QVERIFY(ShopFolder::exec("INSERT INTO BPSHOP (BP_SIDNUM, BP_SNAME, BP_SOWNER, BP_SDATE) "
                             "VALUES ('KEEP', 'Old Name', 'Old Owner', '2001-03-07')"));
    auto shop = openShop();
    QCOMPARE(shop->txtBP_SDATE->text(), QStringLiteral("03/07/2001"));
    QCOMPARE(shop->txtBP_SNAME->text(), QStringLiteral("Old Name"));
    // A column without a value leaves its field empty.
    QCOMPARE(shop->txtBP_SCITY->text(), QString());

    // A save with no edits still replaces the stored date with the clock's date, in both the
    // column and the field.
    QTest::mouseClick(shop->cmdSAVE, Qt::LeftButton);
    QCOMPARE(stored("BP_SDATE").toString(), QStringLiteral("2024-02-29"));
    QCOMPARE(shop->txtBP_SDATE->text(), QStringLiteral("02/29/2024"));

    // Nothing changed, a day later: the date moves on, the row stays one.
    m_clock->set(kLeapDay.addDays(1));
    QTest::mouseClick(shop->cmdSAVE, Qt::LeftButton);
    QCOMPARE(stored("BP_SDATE").toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(shopRows(), 1);
    QCOMPARE(stored("BP_SNAME").toString(), QStringLiteral("Old Name"));
    // The identification text is not this screen's to change.
    QCOMPARE(stored("BP_SIDNUM").toString(), QStringLiteral("KEEP"));
    QCOMPARE(m_prompter->texts(),
             QStringList({"Pro Shop Information Saved!", "Pro Shop Information Saved!"}));
}

void TestShop::failedWriteIsReported() {
    ShopFolder folder;
    QVERIFY(folder.ready());
    // Every insert into BPSHOP now aborts with the text disk full, which the error message must
    // include.
    QVERIFY(ShopFolder::exec("CREATE TRIGGER refuse BEFORE INSERT ON BPSHOP "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    auto shop = openShop();
    bool refreshed = false;
    shop->afterSave = [&refreshed](const CompanyMenu&) { refreshed = true; };
    shop->txtBP_SNAME->setText("Strike Zone");
    shop->txtBP_SOWNER->setText("Pat Lane");
    QTest::mouseClick(shop->cmdSAVE, Qt::LeftButton);
    // Exactly one message, titled Error, and no success message after it.
    QCOMPARE(m_prompter->shown.size(), 1);
    QCOMPARE(m_prompter->shown[0].title, QStringLiteral("Error"));
    QVERIFY(m_prompter->shown[0].text.startsWith("The pro shop information could not be saved."));
    QVERIFY(m_prompter->shown[0].text.contains("disk full"));
    QVERIFY(!refreshed);
    QCOMPARE(shopRows(), 0);
    // Nothing is left locked: the next write goes through.
    QVERIFY(ShopFolder::exec("DROP TRIGGER refuse"));
    QTest::mouseClick(shop->cmdSAVE, Qt::LeftButton);
    QCOMPARE(shopRows(), 1);
    QVERIFY(refreshed);
}

void TestShop::unreadableDatabaseClosesTheScreen() {
    ShopFolder folder;
    QVERIFY(folder.ready());
    // Released connections read the help database, which has no shop table.
    QVERIFY(SetDataConnections(DataMode::Unload, QString()));
    frmSHOP shop;
    // exec returns Rejected without any scripted interaction, so the screen closes itself once its
    // table cannot be read. It shows one untitled message first.
    QCOMPARE(shop.exec(), int(QDialog::Rejected));
    QCOMPARE(m_prompter->texts(), QStringList{"Problem with the filename!"});
    QCOMPARE(m_prompter->titles(), QStringList{QString()});
}

// Enter moves on, Esc leaves without saving, F1 opens the shop's help.
void TestShop::keys() {
    ShopFolder folder;
    QVERIFY(folder.ready());
    bool helpShown = false;
    int result = -1;
    // Registered before OpenShopInformation runs the screen modally; the callback acts while the
    // screen is up.
    whenModal(QStringLiteral("frmSHOP"), [&](QWidget* w) {
        auto* shop = static_cast<frmSHOP*>(w);
        activate(shop);
        QCOMPARE(QApplication::focusWidget(), shop->txtBP_SNAME);
        QTest::keyClicks(shop->txtBP_SNAME, "Strike Zone");
        // Return moves focus to the next field, as Tab would.
        QTest::keyClick(shop->txtBP_SNAME, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), shop->txtBP_SOWNER);
        // Highlighted while focused, and no arrow moves on this screen.
        QCOMPARE(shop->txtBP_SOWNER->palette().color(QPalette::Base), entrycolour::red);
        QCOMPARE(shop->txtBP_SNAME->palette().color(QPalette::Base), entrycolour::navy);
        // Down arrow leaves focus where it is.
        QTest::keyClick(shop->txtBP_SOWNER, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), shop->txtBP_SOWNER);
        // Enter in the last field moves to Save without pressing it.
        shop->txtBP_SFAXN->setFocus();
        QTest::keyClick(shop->txtBP_SFAXN, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), shop->cmdSAVE);
        QCOMPARE(shopRows(), 0);

        // A nested handler for the help dialog that F1 opens. It records what the help shows, then
        // Escape in the list closes it and returns to the shop.
        whenModal(QStringLiteral("frmHELP"), [&](QWidget* h) {
            auto* help = static_cast<frmHELP*>(h);
            helpShown =
                help->lblHELPPROG->text() == QLatin1String("BPSHOP") &&
                help->lblTYPE->text() == QLatin1String("S") &&
                help->windowTitle() == QLatin1String("ORB Pro Shop Help Pro Shop Information");
            QTest::keyClick(help->lstHELP, Qt::Key_Escape);
        });
        QTest::keyClick(shop->txtBP_SCITY, Qt::Key_F1);
        QVERIFY(shop->isVisible());
        // Escape closes the shop without saving, so the callback passed to OpenShopInformation
        // never runs and result stays -1.
        QTest::keyClick(shop->txtBP_SCITY, Qt::Key_Escape);
    });
    OpenShopInformation([&result](const CompanyMenu&) { result = 1; });
    QVERIFY(helpShown);
    QCOMPARE(result, -1);
    QCOMPARE(shopRows(), 0);
    QCOMPARE(m_prompter->shown.size(), 0);
}

// ini becomes ORBPRO.INI when not empty. pick is the mnuCOMP entry to trigger, or -1 for none.
// file and index are the expected database file and shop index. In the last row, the default shop
// 05 lies beyond the two shops, yet BPDATA05.MDB is still used with index 0.
void TestShop::savingKeepsTheShopInUse_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::newRow("one shop") << QByteArray() << -1 << "BPDATA.MDB" << 0;
    QTest::newRow("third of three shops")
        << QByteArray("[CONFIG]\r\nMULTI_PROSHOP=Y\r\nTOTAL_PROSHOP=03\r\nDEFAULT_PROSHOP=01\r\n")
        << 3 << "BPDATA03.MDB" << 3;
    QTest::newRow("default shop not among the shops")
        << QByteArray("[CONFIG]\r\nMULTI_PROSHOP=Y\r\nTOTAL_PROSHOP=02\r\nDEFAULT_PROSHOP=05\r\n")
        << -1 << "BPDATA05.MDB" << 0;
}

// Through the main window's Pro Shop Information command, as the start wires it.
void TestShop::savingKeepsTheShopInUse() {
    QFETCH(QByteArray, ini);
    QFETCH(int, pick);
    QFETCH(QString, file);
    QFETCH(int, index);
    TempWorkingFolder folder;
    // The folder holds the help database before StartProgram builds the main window.
    QVERIFY(folder.copyHelpDatabase());
    if (!ini.isEmpty())
        QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), ini));
    StartProgram();
    frmMAIN& m = mainWindow();
    if (pick > 0)
        m.item(QStringLiteral("mnuCOMP(%1)").arg(pick))->trigger();
    QCOMPARE(AppState.databasePath, file);
    // The bowler name and status are set here so the test can see the save reset them.
    AppState.currentBowlerName = QStringLiteral("SMITH,  JOHN");
    m.setStatus(QStringLiteral("Enter Last Name, First Name"));

    const QString name = QStringLiteral("Bob & Sue's Pro Shop");
    whenModal(QStringLiteral("frmSHOP"), [&](QWidget* w) {
        auto* shop = static_cast<frmSHOP*>(w);
        shop->txtBP_SNAME->setText(name);
        shop->txtBP_SOWNER->setText(QStringLiteral("Bob & Sue"));
        QTest::mouseClick(shop->cmdSAVE, Qt::LeftButton);
        QTest::mouseClick(shop->cmdEXIT, Qt::LeftButton);
    });
    // The menu command opens the shop modally. The handler saves, then leaves through Exit.
    m.item("mnuPROSHOP")->trigger();
    QCOMPARE(m_prompter->texts(), QStringList{"Pro Shop Information Saved!"});

    QCOMPARE(AppState.databasePath, file);
    QCOMPARE(int(AppState.currentShopIndex), index);
    // The main connection still names the same file, so saving did not move to another shop's
    // database.
    QCOMPARE(DataConnections::instance().Data1.databaseName(), file);
    QCOMPARE(AppState.currentBowlerName, QString());
    QCOMPARE(m.status(), QStringLiteral("Use ALT key to access menu bar"));
    // The ampersand shows as itself.
    QCOMPARE(m.lblBP_SNAME->text(), name);
    // Plain text format keeps the ampersand from being read as a mnemonic or markup.
    QCOMPARE(m.lblBP_SNAME->textFormat(), Qt::PlainText);
    QCOMPARE(m.lblBP_SOWNER->text(), QStringLiteral("Bob & Sue"));
    // Runs only when a shop was picked: just the entry at index is checked.
    for (int i = 1; i <= 3 && pick > 0; ++i)
        QCOMPARE(m.mnuCOMP[i]->isChecked(), i == index);
    if (pick > 0) {
        // The picked entry takes the saved name, while an unused entry keeps its "Unknown" label.
        QCOMPARE(m.mnuCOMP[index]->iconText(), name);
        QCOMPARE(m.mnuCOMP[1]->iconText(), QStringLiteral("Unknown 1"));
    }
    QCOMPARE(stored("BP_SNAME").toString(), name);
    // Connections are released at the end so later tests do not inherit them.
    SetDataConnections(DataMode::Unload, QString());
}

void TestShop::look() {
    ShopFolder folder;
    QVERIFY(folder.ready());
    auto shop = openShop();
    QCOMPARE(shop->windowTitle(), QStringLiteral("Pro Shop Information"));
    QCOMPARE(shop->palette().color(QPalette::Window), entrycolour::navy);
    // Expected size in twips: a 7695 by 4950 client area plus the frame, and 200 more in height.
    QCOMPARE(twipGeometry(shop.get()).size(),
             QSizeF(7695 + twips::kFrameWidth, 4950 + twips::kFrameHeight + 200));
    // Every control inside the window.
    for (QWidget* w : shop->findChildren<QWidget*>()) {
        // Only direct children are checked. Line widgets and cmdNOTHING are skipped, and
        // cmdNOTHING must lie entirely outside the window.
        if (w->isVisible() && w->parentWidget() == shop.get() && w != shop->cmdNOTHING &&
            !qobject_cast<LineWidget*>(w))
            QVERIFY2(shop->rect().contains(w->geometry()), qPrintable(w->objectName()));
    }
    QVERIFY(!shop->rect().intersects(shop->cmdNOTHING->geometry()));
    const QList<QWidget*> tabOrder = {shop->txtBP_SNAME,  shop->txtBP_SOWNER, shop->txtBP_SADDR1,
                                      shop->txtBP_SADDR2, shop->txtBP_SCITY,  shop->txtBP_SSTATE,
                                      shop->txtBP_SZCODE, shop->txtBP_STNUM,  shop->txtBP_SFAXN,
                                      shop->cmdSAVE,      shop->cmdEXIT};
    // Each pair checks that Tab from one control lands on the next, from the name field through
    // Exit.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QCOMPARE(nextByTab(tabOrder[i - 1]), tabOrder[i]);
    QCOMPARE(shop->txtBP_SNAME->maxLength(), 30);
    QCOMPARE(shop->txtBP_SSTATE->maxLength(), 2);
    // Each 0 takes a digit, and underscore is the blank character, which is why an unfinished fax
    // number keeps its underscores.
    QCOMPARE(shop->txtBP_STNUM->inputMask(), QStringLiteral("(000) 000-0000;_"));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because this Q_OBJECT class lives in the .cpp file.
QTEST_MAIN(TestShop)
#include "tst_shop.moc"
