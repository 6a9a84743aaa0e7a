#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/Screens.h"
#include "support/RecordScreenTest.h"

#include <QLabel>
#include <QtTest>

namespace {
// Stand-ins for record screens that count how many were made.
class CountedStandIn : public StandIn {
public:
    CountedStandIn(const QString& name, const QStringList& labels) : StandIn(name, labels) {
        ++made;
    }
    static inline int made = 0;
};
} // namespace

class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void handOverThroughTheRegistry();
    void unknownScreensAndMissingLabels();
};

void TestScreens::init() {
    resetAppState();
    CountedStandIn::made = 0;
    Screens::registerScreen("frmBOWLER",
                            [] { return new CountedStandIn("frmBOWLER", {"lblLASTFORM"}); },
                            {.hidesHub = true});
    Screens::registerScreen(
        "frmHAND",
        [] {
            return new CountedStandIn("frmHAND", {"lblCONTROL", "lblBP_HIDNUM"});
        },
        {.hidesHub = true});
}

void TestScreens::cleanup() {
    Screens::reset();
}

void TestScreens::handOverThroughTheRegistry() {
    MainWindowFixture main;
    main.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&main.window()));

    // Main window -> bowler screen: the main window hides.
    QVERIFY(Screens::open("frmBOWLER", {{"lblLASTFORM", "M"}}));
    auto* bowler = static_cast<StandIn*>(Screens::existing("frmBOWLER"));
    QVERIFY(bowler && bowler->isVisible());
    QVERIFY(!main.window().isVisible());
    QCOMPARE(bowler->label("lblLASTFORM"), QStringLiteral("M"));

    // Bowler screen -> card screen after a save, with the bowler and entry code.
    bowler->hide();
    QVERIFY(Screens::open("frmHAND", {{"lblBP_HIDNUM", "12"}, {"lblCONTROL", "P"}}));
    auto* card = static_cast<StandIn*>(Screens::existing("frmHAND"));
    QVERIFY(card->isVisible());
    QCOMPARE(card->label("lblBP_HIDNUM"), QStringLiteral("12"));
    QCOMPARE(card->label("lblCONTROL"), QStringLiteral("P"));
    QVERIFY(!main.window().isVisible());

    // Card -> bowler for personal information and back: the same windows.
    Screens::leave(card, "frmBOWLER");
    QVERIFY(bowler->isVisible() && !card->isVisible());
    Screens::leave(bowler, "frmHAND");
    QVERIFY(card->isVisible());
    QCOMPARE(CountedStandIn::made, 2);

    // Exit goes back to the main window.
    Screens::leave(card, QString());
    QVERIFY(!card->isVisible());
    QVERIFY(main.window().isVisible());
}

void TestScreens::unknownScreensAndMissingLabels() {
    QVERIFY(!Screens::open("frmBALL"));
    QVERIFY(!Screens::screen("frmBALL"));
    QVERIFY(!Screens::existing("frmHAND"));
    // A label the screen does not have is reported, the others are still set.
    QVERIFY(!Screens::open("frmHAND", {{"lblNOSUCH", "1"}, {"lblCONTROL", "C"}}));
    QCOMPARE(static_cast<StandIn*>(Screens::existing("frmHAND"))->label("lblCONTROL"),
             QStringLiteral("C"));
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
