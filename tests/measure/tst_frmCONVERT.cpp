/*
 * Checks the frmCONVERT conversion-table window: its fixed size, its named controls and their text
 * and fonts, closing by button or Escape, and placement against the card screen. Placement depends
 * on AppState.screenMode, which init resets before every test so no mode carries over.
 */
#include "core/AppState.h"
#include "core/Twips.h"
#include "measure/frmCONVERT.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

class tst_frmCONVERT : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function, so each test starts from a reset AppState.
    void init() { resetAppState(); }
    void controls();
    void closes_data();
    void closes();
    void placement_data();
    void placement();
    void placementFromGeometry();
};

void tst_frmCONVERT::controls() {
    frmCONVERT form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Conversion Table"));
    // Without minimize or maximize buttons, and with the minimum size equal to the maximum, the
    // window cannot be resized.
    QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.minimumSize(), form.maximumSize());

    auto* heading = form.findChild<QLabel*>("lblHEADING");
    QVERIFY(heading);
    QCOMPARE(heading->text(), QStringLiteral("Fraction              Thousandths"));
    QVERIFY(heading->font().bold());
    QVERIFY(heading->font().underline());
    auto* list = form.findChild<QListWidget*>("lstCONVERT");
    QVERIFY(list);
    QVERIFY(list->font().bold());
    auto* close = form.findChild<QPushButton*>("cmdOK");
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("&Close"));

    // Setting lines a second time replaces the first list instead of adding to it, so the count is
    // 2, not 3.
    const QStringList lines = {"1-1/4  -   1250", "1/2  -   500"};
    form.setLines({"old"});
    form.setLines(lines);
    QCOMPARE(form.lines(), lines);
    QCOMPARE(list->count(), 2);
}

void tst_frmCONVERT::closes_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key"); // 0: click
    QTest::newRow("Close clicked") << "cmdOK" << 0;
    QTest::newRow("Esc in the list") << "lstCONVERT" << int(Qt::Key_Escape);
    QTest::newRow("Esc on the button") << "cmdOK" << int(Qt::Key_Escape);
}

void tst_frmCONVERT::closes() {
    QFETCH(QString, target);
    QFETCH(int, key);
    frmCONVERT form;
    form.setLines({"3/16  -   187"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* w = form.findChild<QWidget*>(target);
    QVERIFY(w);
    // Focus is set first so the Escape key reaches that widget.
    w->setFocus();
    if (key == 0)
        QTest::mouseClick(w, Qt::LeftButton);
    else
        QTest::keyClick(w, Qt::Key(key));
    // Closing hides the form; it is not deleted.
    QVERIFY(!form.isVisible());
}

void tst_frmCONVERT::placement_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("sizeFactor");
    // At 640x480 nothing is scaled, but the height is 4775, not 4575; 800x600 scales by 1.24 and
    // removes 100 twips of width, e.g. 3210 * 1.24 - 100 = 3880.4.
    QTest::newRow("640x480") << "640x480" << 3210.0 << 4775.0 << 1.0;
    QTest::newRow("800x600") << "800x600" << 3210 * 1.24 - 100 << 4575 * 1.24 << 1.24;
    QTest::newRow("1024x768") << "1024x768" << 3210 * 1.57 << 4575 * 1.57 << 1.57;
}

// Top 550 twips below the card screen's top, right edges together, after scaling.
void tst_frmCONVERT::placement() {
    QFETCH(QString, mode);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, sizeFactor);
    AppState.screenMode = mode;

    QWidget card;
    card.setGeometry(150, 90, 960, 720);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    frmCONVERT form;
    form.setCardScreen(&card);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The twip size includes the frame, so the client area in pixels excludes the frame's twips.
    QCOMPARE(twipGeometry(&form).size(), QSizeF(width, height));
    QCOMPARE(form.size(), QSize(twips::toPixelsX(width - twips::kFrameWidth),
                                twips::toPixelsY(height - twips::kFrameHeight)));
    QCOMPARE(form.frameGeometry().top(), card.frameGeometry().top() + twips::toPixelsY(550));
    QCOMPARE(form.frameGeometry().right(), card.frameGeometry().right());
    auto* list = form.findChild<QListWidget*>("lstCONVERT");
    // The list's place and size scale by the same factor as the window, e.g. 240 * 1.57 = 376.8
    // twips from the left at 1024x768.
    QCOMPARE(twipGeometry(list),
             QRectF(240 * sizeFactor, 420 * sizeFactor, 2640 * sizeFactor, 3000 * sizeFactor));

    // Shown again, the window keeps its scale and place.
    const QRect before = form.frameGeometry();
    // Hiding and showing again must neither rescale nor move the window.
    form.hide();
    form.show();
    QCOMPARE(form.frameGeometry(), before);
}

// Placement also works from a bare rectangle: its top plus 550 twips is the window's top, and its
// left plus width, 40 + 900, is the window's left plus width.
void tst_frmCONVERT::placementFromGeometry() {
    AppState.screenMode = QStringLiteral("1024x768");
    frmCONVERT form;
    form.setCardScreenGeometry(QRect(40, 30, 900, 650));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry().top(), 30 + twips::toPixelsY(550));
    QCOMPARE(form.frameGeometry().left() + form.frameGeometry().width(), 40 + 900);
}

QTEST_MAIN(tst_frmCONVERT)
#include "tst_frmCONVERT.moc"
