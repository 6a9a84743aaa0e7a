/*
 * Builds a one-bowler sample shop in a shop folder, opens the real main window and then the card
 * screen on it, and saves a picture of each under the screenshots folder of ORBPRO_BUILD_DIR. The
 * order in the test matters: application state is reset and given its title and screen mode before
 * the main window is made, the window is attached and the record screens registered before the
 * card screen is opened by name, and the shop identity is loaded before the window shows it.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "data/Database.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QtTest>

// Pictures of the program, made from the real windows on a small sample shop
// (build/screenshots), for publishing once the program has a web address.
class TestScreenshots : public QObject {
    Q_OBJECT
private slots:
    void mainWindowAndCardScreen();
};

namespace {
// Leaves exactly one shop record and one bowler, id 1, with card 1, so the card screen opened with
// lblBP_HIDNUM 1 and lblCONTROL C has a record to show.
void seedSampleShop() {
    // Clearing BPSHOP first leaves the inserted row as the only shop record.
    QVERIFY(ShopFolder::exec("DELETE FROM BPSHOP"));
    QVERIFY(ShopFolder::exec("INSERT INTO BPSHOP (BP_SIDNUM, BP_SNAME, BP_SOWNER) VALUES (?, ?, ?)",
                             {"1", "Pins & Needles Pro Shop", "Lee Kim"}));
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN", "(555) 123-4567"));
    QVERIFY(ShopFolder::exec("UPDATE BPBOWLER SET BP_CAVERG = '195', BP_CHAND = 'R', "
                             "BP_CWEIGHT = '15' WHERE BP_PIDNUM = 1"));
    QVERIFY(ShopFolder::exec(
        "INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HHAND, BP_HGRIPTY, BP_HSPANL, BP_HSPANR, "
        "BP_HTSIZE, BP_HMFSIZE, BP_HRFSIZE, BP_HBRIDGE, BP_HTFOR, BP_HMFFOR, BP_HRFFOR, "
        "BP_HPAP, BP_HNICKN, BP_HNOTE) VALUES (1, 1, 'R', 'FINGERTIP', '4-7/16', '4-1/2', "
        "'1-1/16', '57/64', '29/32', '1/4', '1/8', '1/4', '1/4', '5-3/8', 'Tournament', "
        "'Oval thumb, bevel all holes')"));
}
} // namespace

void TestScreenshots::mainWindowAndCardScreen() {
    const QString build = qEnvironmentVariable("ORBPRO_BUILD_DIR");
    // Without the variable there is nowhere to put the pictures, so the test is skipped rather
    // than failed.
    if (build.isEmpty())
        QSKIP("ORBPRO_BUILD_DIR is not set; no screenshots saved");
    QDir dir(build);
    QVERIFY(dir.mkpath("screenshots"));
    resetAppState();
    AppState.appTitle = "ORB Pro Shop for Windows";
    AppState.screenMode = "800x600";
    ShopFolder shop;
    QVERIFY(shop.ready());
    seedSampleShop();
    ScriptedPrompter prompter(false);
    MainWindowFixture main;
    frmMAIN& m = main.window();
    attachMainWindow(m);
    RegisterRecordScreens();
    LoadShopIdentity();
    m.ShowShopIdentity();
    m.show();
    m.activate();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    const QImage mainShot = m.grab().toImage();
    // The grabbed picture must be the window's own size, so it shows the whole main window.
    QCOMPARE(mainShot.size(), m.size());
    QVERIFY(mainShot.save(dir.filePath("screenshots/main-window.png")));

    QVERIFY(Screens::open("frmHAND", {{"lblBP_HIDNUM", "1"}, {"lblCONTROL", "C"}}));
    QWidget* card = Screens::existing("frmHAND");
    QVERIFY(card && card->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(card));
    QVERIFY(card->grab().save(dir.filePath("screenshots/card-screen.png")));
    // Neither window may have shown any message while opening.
    QVERIFY(prompter.shown.isEmpty());
    Screens::reset();
}

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
