/*
 * Tests twip-based layout and screen-mode scaling. It covers placing and sizing widgets in twips,
 * mapping twips to other devices, and ScaleForm, which grows a form and its controls from their
 * design twips by a factor for each screen mode, with CenterForm then placing the form on screen.
 * Each test builds a form with makeForm or a plain QWidget, places controls with placeTwips,
 * scales, and reads back twipGeometry and pixel geometry. The factors checked are 1.57 for
 * 1024x768, 1.24 for 800x600 and none for 640x480, while fonts of scaling controls grow by 1.5.
 * Design values stay with the widgets, so a second scaling starts from them again.
 */
#include "core/Scaling.h"
#include "core/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

namespace {
// Converts each twip value to pixels on its own axis, for comparison with widget geometry.
QRect pixels(const QRectF& t) {
    return QRect(twips::toPixelsX(t.x()), twips::toPixelsY(t.y()), twips::toPixelsX(t.width()),
                 twips::toPixelsY(t.height()));
}

// A window laid out the way every form is: twip size, controls placed in twips.
std::unique_ptr<QWidget> makeForm(double width = 4000, double height = 3000) {
    auto form = std::make_unique<QWidget>();
    // setFormSizeTwips records the window's design size in twips, which ScaleForm later
    // multiplies.
    setFormSizeTwips(form.get(), width, height);
    return form;
}

QWidget* makeControl(const QString& kind, QWidget* parent, ControlKind& explicitKind) {
    // Most kinds are left to detection from the widget class; the caller passes this value on to
    // placeTwips.
    explicitKind = ControlKind::Auto;
    if (kind == "text box")
        return new QLineEdit(parent);
    if (kind == "masked edit box") {
        auto* e = new QLineEdit(parent);
        e->setInputMask("99/99/9999");
        return e;
    }
    if (kind == "label")
        return new QLabel("Span", parent);
    if (kind == "command button")
        return new QPushButton("&Ok", parent);
    if (kind == "option button")
        return new QRadioButton("Left", parent);
    if (kind == "check box")
        return new QCheckBox("Index", parent);
    if (kind == "frame")
        return new QGroupBox("Hand", parent);
    if (kind == "list box")
        return new QListWidget(parent);
    if (kind == "data-bound list") {
        // The data-bound list and the image are the only kinds set explicitly.
        explicitKind = ControlKind::DBList;
        return new QListView(parent);
    }
    if (kind == "combo box")
        return new QComboBox(parent);
    if (kind == "image") {
        // An empty QLabel marked Image scales its frame but, unlike a plain label, not its font.
        explicitKind = ControlKind::Image;
        return new QLabel(parent);
    }
    if (kind == "shape")
        return new ShapeWidget(parent);
    return new QFrame(parent); // a picture box or anything else that never scales
}
} // namespace

class TestScaling : public QObject {
    Q_OBJECT
private slots:
    void twipsFollowTheScreenDpi();
    void twipsOnAnyDevice_data();
    void twipsOnAnyDevice();
    void circlesAndArcsScaleWithTheWindow();
    void labelIn1024x768();
    void windowSize_data();
    void windowSize();
    void controlsStayIn640x480();
    void kinds_data();
    void kinds();
    void lineEnds_data();
    void lineEnds();
    void comboKeepsItsHeight_data();
    void comboKeepsItsHeight();
    void scaledOnceStaysPut();
    void windowWithoutTwipSize();
    void frameTakesItsShare();
    void center_data();
    void center();
};

void TestScaling::twipsFollowTheScreenDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // One inch is 1440 twips, so twips per pixel is 1440 over the logical dpi, which gives 15 at
    // 96 dpi.
    QCOMPARE(twips::perPixelX(), 1440.0 / screen->logicalDotsPerInchX());
    if (!qFuzzyCompare(screen->logicalDotsPerInchX(), 96.0) ||
        !qFuzzyCompare(screen->logicalDotsPerInchY(), 96.0))
        QSKIP("screen is not at 96 dpi");
    QWidget parent;
    QWidget child(&parent);
    placeTwips(&child, 150, 300, 1500, 450);
    // At 15 twips per pixel, 150, 300, 1500 and 450 twips become 10, 20, 100 and 30 pixels.
    QCOMPARE(child.geometry(), QRect(10, 20, 100, 30));
}

void TestScaling::twipsOnAnyDevice_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QRect>("expected"); // the rectangle 1440, 720, 2880 x 360 twips
    QTest::newRow("PDF page, one unit per twip") << 1440 << QRect(1440, 720, 2880, 360);
    QTest::newRow("printer at 600 dpi") << 600 << QRect(600, 300, 1200, 150);
    QTest::newRow("preview page at 96 dpi") << 96 << QRect(96, 48, 192, 24);
}

void TestScaling::twipsOnAnyDevice() {
    QFETCH(int, dpi);
    QFETCH(QRect, expected);
    QImage page(10, 10, QImage::Format_RGB32);
    // QImage stores resolution per metre: 600 dpi is stored as 23622 dots per metre, which rounds
    // back to 600 dpi.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    const TwipMapper m = TwipMapper::forDevice(page);
    QCOMPARE(m.dpiX(), double(dpi));
    // Twips map through dpi over 1440: at 600 dpi, 1440, 720, 2880 and 360 become 600, 300, 1200
    // and 150.
    QCOMPARE(m.toUnits(QRectF(1440, 720, 2880, 360)), expected);
    // fromUnitsX reverses the mapping, so 1200 units at 600 dpi or 192 at 96 dpi both give 2880
    // twips.
    QCOMPARE(m.fromUnitsX(expected.width()), 2880.0);
}

void TestScaling::circlesAndArcsScaleWithTheWindow() {
    // A white ring on navy, as the card screen draws its finger holes.
    QWidget window;
    setFormSizeTwips(&window, 3000, 3000);
    auto* ring = new ShapeWidget(&window);
    ring->form = ShapeWidget::Form::Ellipse;
    // An invalid fill colour leaves the ellipse unfilled, so only its border is drawn.
    ring->fillColour = QColor();
    ring->borderColour = Qt::white;
    ring->borderWidth = 2;
    placeTwips(ring, 300, 300, 900, 900, ControlKind::Shape);
    auto* arc = new ShapeWidget(&window);
    arc->form = ShapeWidget::Form::Arc;
    arc->startAngle = 0;
    arc->spanAngle = 180; // the upper half
    arc->borderColour = Qt::white;
    arc->borderWidth = 2;
    placeTwips(arc, 1500, 300, 900, 900, ControlKind::Shape);
    ScaleForm(&window, QStringLiteral("1024x768"));
    // Shapes scale by 1.57 on both axes like other controls, so the circle stays round.
    QCOMPARE(twipGeometry(ring), QRectF(300 * 1.57, 300 * 1.57, 900 * 1.57, 900 * 1.57));

    auto paint = [](ShapeWidget* w) {
        QImage img(w->size(), QImage::Format_RGB32);
        img.fill(QColor(0, 0, 128));
        w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren); // no background
        return img;
    };
    const QImage r = paint(ring);
    const int cx = r.width() / 2, cy = r.height() / 2;
    QCOMPARE(QColor(r.pixel(cx, cy)), QColor(0, 0, 128)); // hollow centre
    QCOMPARE(QColor(r.pixel(1, 1)), QColor(0, 0, 128));   // outside the circle
    QVERIFY(QColor(r.pixel(cx, 1)).red() > 128);          // on the ring
    // The arc starts at 0 degrees on the right and sweeps 180 over the top, so the top middle is
    // white and the bottom stays navy.
    const QImage a = paint(arc);
    QVERIFY(QColor(a.pixel(a.width() / 2, 1)).red() > 128);                      // top of the arc
    QCOMPARE(QColor(a.pixel(a.width() / 2, a.height() - 2)), QColor(0, 0, 128)); // no bottom
}

void TestScaling::labelIn1024x768() {
    auto form = makeForm();
    auto* label = new QLabel("Name", form.get());
    setTwipFont(label, "MS Sans Serif", 8.25);
    placeTwips(label, 100, 200, 1000, 300);
    ScaleForm(form.get(), "1024x768");
    // Each twip value is multiplied by 1.57: 100, 200, 1000 and 300 become 157, 314, 1570 and 471.
    QCOMPARE(twipGeometry(label), QRectF(157, 314, 1570, 471));
    QCOMPARE(label->geometry(), pixels(QRectF(157, 314, 1570, 471)));
    // The font grows by 1.5, not 1.57: 8.25 times 1.5 is 12.375 points, compared in tenths as 124
    // after rounding.
    QCOMPARE(qRound(label->font().pointSizeF() * 10), 124);
}

void TestScaling::windowSize_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QSizeF>("expected");
    // 800x600 scales the window width by 1.215 and the height by 1.24, so 4000 by 3000 becomes
    // 4860 by 3720.
    QTest::newRow("800x600") << "800x600" << QSizeF(4860, 3720);
    // 1024x768 uses 1.57 on both axes, giving 6280 by 4710.
    QTest::newRow("1024x768") << "1024x768" << QSizeF(6280, 4710);
    // 640x480 keeps the width but gives 3200 twips of height.
    QTest::newRow("640x480") << "640x480" << QSizeF(4000, 3200);
    // Mode names must match exactly: capitals, a leading space or an empty string all give the
    // same 4000 by 3200 as 640x480.
    QTest::newRow("capitals") << "800X600" << QSizeF(4000, 3200);
    QTest::newRow("leading space") << " 1024x768" << QSizeF(4000, 3200);
    QTest::newRow("empty") << "" << QSizeF(4000, 3200);
}

void TestScaling::windowSize() {
    QFETCH(QString, mode);
    QFETCH(QSizeF, expected);
    auto form = makeForm(4000, 3000);
    // A fixed size is set first, so the checks below see ScaleForm move the minimum and maximum
    // along with it.
    form->setFixedSize(form->size());
    ScaleForm(form.get(), mode);
    QCOMPARE(twipGeometry(form.get()).size(), expected);
    // The window's twip size includes the frame, but its pixel size excludes kFrameWidth and
    // kFrameHeight.
    const QSize inner(twips::toPixelsX(expected.width() - twips::kFrameWidth),
                      twips::toPixelsY(expected.height() - twips::kFrameHeight));
    QCOMPARE(form->size(), inner);
    // A fixed-size window stays fixed at its new size.
    QCOMPARE(form->minimumSize(), inner);
    QCOMPARE(form->maximumSize(), inner);
}

void TestScaling::controlsStayIn640x480() {
    auto form = makeForm();
    auto* label = new QLabel("Name", form.get());
    setTwipFont(label, "MS Sans Serif", 8.25);
    placeTwips(label, 100, 200, 1000, 300);
    auto* line = new LineWidget(form.get());
    line->setEnds(0, 0, 1000, 0);
    ScaleForm(form.get(), "640x480");
    // In 640x480 the geometry, the font, the line ends and the line width all stay as designed.
    QCOMPARE(twipGeometry(label), QRectF(100, 200, 1000, 300));
    QCOMPARE(label->font().pointSizeF(), 8.25);
    QCOMPARE(line->ends(), QLineF(0, 0, 1000, 0));
    QCOMPARE(line->borderWidth, 1);
}

void TestScaling::kinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("kindName");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<bool>("fontScales");
    const QRectF scaled(471, 942, 3140, 706.5); // design 300, 600, 2000 x 450 times 1.57
    const QRectF design(300, 600, 2000, 450);
    QTest::newRow("text box") << "text box"
                              << "TEXTBOX" << scaled << true;
    QTest::newRow("masked edit box") << "masked edit box"
                                     << "MASKEDBOX" << scaled << true;
    QTest::newRow("label") << "label"
                           << "LABEL" << scaled << true;
    QTest::newRow("command button") << "command button"
                                    << "COMMANDBUTTON" << scaled << true;
    QTest::newRow("option button") << "option button"
                                   << "OPTIONBUTTON" << scaled << true;
    QTest::newRow("check box") << "check box"
                               << "CHECKBOX" << scaled << true;
    QTest::newRow("frame") << "frame"
                           << "FRAME" << scaled << true;
    QTest::newRow("list box") << "list box"
                              << "LISTBOX" << scaled << true;
    QTest::newRow("data-bound list") << "data-bound list"
                                     << "DBLIST" << scaled << true;
    // A combo box scales its position and width but keeps its 450-twip design height.
    QTest::newRow("combo box") << "combo box"
                               << "COMBOBOX" << QRectF(471, 942, 3140, 450) << true;
    QTest::newRow("image") << "image"
                           << "IMAGE" << scaled << false;
    // Image and shape controls scale their frame but not their font.
    QTest::newRow("shape") << "shape"
                           << "SHAPE" << scaled << false;
    // A picture box, built here as a plain QFrame, has no kind name and keeps its design
    // rectangle.
    QTest::newRow("picture box") << "picture box"
                                 << "" << design << false;
}

void TestScaling::kinds() {
    QFETCH(QString, kind);
    QFETCH(QString, kindName);
    QFETCH(QRectF, expected);
    QFETCH(bool, fontScales);
    auto form = makeForm(6000, 4000);
    ControlKind explicitKind;
    QWidget* w = makeControl(kind, form.get(), explicitKind);
    setTwipFont(w, "MS Sans Serif", 9.75);
    placeTwips(w, 300, 600, 2000, 450, explicitKind);
    // controlKind reads back the kind that placeTwips recorded or detected.
    QCOMPARE(controlKindName(controlKind(w)), kindName);

    ScaleForm(form.get(), "1024x768");
    QCOMPARE(twipGeometry(w), expected);
    QCOMPARE(w->geometry(), pixels(expected));
    // For kinds whose font scales, 9.75 points times 1.5 gives 14.625.
    QCOMPARE(w->font().pointSizeF(), fontScales ? 9.75 * 1.5 : 9.75);
    if (auto* shape = qobject_cast<ShapeWidget*>(w))
        QCOMPARE(shape->borderWidth, 3);
}

void TestScaling::lineEnds_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("factor");
    QTest::newRow("800x600") << "800x600" << 1.24;
    QTest::newRow("1024x768") << "1024x768" << 1.57;
}

void TestScaling::lineEnds() {
    QFETCH(QString, mode);
    QFETCH(double, factor);
    auto form = makeForm(6000, 4000);
    auto* line = new LineWidget(form.get());
    line->setEnds(150, 300, 2400, 1200);
    ScaleForm(form.get(), mode);
    // Both ends are multiplied by the mode's factor; at 1.57, 2400 and 1200 become 3768 and 1884.
    QCOMPARE(line->ends(), QLineF(150 * factor, 300 * factor, 2400 * factor, 1200 * factor));
    // The design ends are kept, so a later scaling starts from them.
    QCOMPARE(line->designEnds(), QLineF(150, 300, 2400, 1200));
    // The line width becomes 3 in both larger modes, against 1 in 640x480.
    QCOMPARE(line->borderWidth, 3);
}

void TestScaling::comboKeepsItsHeight_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("640x480") << "640x480";
    QTest::newRow("800x600") << "800x600";
    QTest::newRow("1024x768") << "1024x768";
}

void TestScaling::comboKeepsItsHeight() {
    QFETCH(QString, mode);
    auto form = makeForm();
    auto* combo = new QComboBox(form.get());
    placeTwips(combo, 120, 240, 1800, 315);
    ScaleForm(form.get(), mode);
    // In every mode the combo keeps 315 twips of height.
    QCOMPARE(twipGeometry(combo).height(), 315.0);
    QCOMPARE(combo->height(), twips::toPixelsY(315));
}

void TestScaling::scaledOnceStaysPut() {
    auto form = makeForm(5000, 3500);
    form->setFixedSize(form->size());
    auto* label = new QLabel("Name", form.get());
    setTwipFont(label, "MS Sans Serif", 8.25);
    placeTwips(label, 100, 200, 1000, 300);
    auto* combo = new QComboBox(form.get());
    placeTwips(combo, 100, 700, 1500, 315);
    ScaleForm(form.get(), "1024x768");
    CenterForm(form.get());

    const QRectF formTwips = twipGeometry(form.get());
    const QRect formPixels = form->geometry();
    const QRect labelPixels = label->geometry();
    const QRect comboPixels = combo->geometry();
    const double points = label->font().pointSizeF();
    // Snapshot taken after one scaling; each later step must leave every value equal to it.
    auto unchanged = [&] {
        QCOMPARE(twipGeometry(form.get()), formTwips);
        QCOMPARE(form->size(), formPixels.size());
        QCOMPARE(twipGeometry(label), QRectF(157, 314, 1570, 471));
        QCOMPARE(label->geometry(), labelPixels);
        QCOMPARE(combo->geometry(), comboPixels);
        QCOMPARE(label->font().pointSizeF(), points);
    };

    // Showing, hiding and showing again must not rescale the form or its controls.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    unchanged();
    form->hide();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    unchanged();
    // A second scaling works from the design values again: nothing compounds.
    ScaleForm(form.get(), "1024x768");
    CenterForm(form.get());
    // Had the second ScaleForm worked from scaled values, the label would sit at 157 times 1.57,
    // about 246, not 157.
    unchanged();
}

void TestScaling::windowWithoutTwipSize() {
    // A window sized in pixels only still scales from its present size.
    QWidget form;
    form.resize(300, 200);
    // With no design twips recorded, the present pixel size converted to twips serves as the
    // design size.
    const QRectF before = twipGeometry(&form);
    QVERIFY(before.width() > 0 && before.height() > 0);
    ScaleForm(&form, "1024x768");
    // The scaled size is that size times 1.57.
    QCOMPARE(twipGeometry(&form).size(), before.size() * 1.57);
}

void TestScaling::frameTakesItsShare() {
    QWidget framed;
    setFormSizeTwips(&framed, 4000, 3000);
    // A framed top-level window gives kFrameWidth and kFrameHeight of its twip size to the frame,
    // so its client area is smaller.
    QCOMPARE(framed.size(), QSize(twips::toPixelsX(4000 - twips::kFrameWidth),
                                  twips::toPixelsY(3000 - twips::kFrameHeight)));
    // Read back, the twip size still includes the frame.
    QCOMPARE(twipGeometry(&framed).size(), QSizeF(4000, 3000));

    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    setFormSizeTwips(&frameless, 4000, 3000);
    // A frameless window has no frame to subtract.
    QCOMPARE(frameless.size(), QSize(twips::toPixelsX(4000), twips::toPixelsY(3000)));

    QWidget inner(&framed);
    setFormSizeTwips(&inner, 1500, 600);
    // A child widget has no window frame, so it gets its full size too.
    QCOMPARE(inner.size(), QSize(twips::toPixelsX(1500), twips::toPixelsY(600)));
}

void TestScaling::center_data() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // w by h is the screen in twips; the expected rows centre the form across w and down h less
    // 500 twips, with each offset clamped at 0.
    const double w = twips::fromPixelsX(screen->geometry().width());
    const double h = twips::fromPixelsY(screen->geometry().height());
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("expected");
    // Fits: x is (w - w/2)/2, which is w/4, and y is (h - 500 - h/2)/2.
    QTest::newRow("fits") << QSizeF(w / 2, h / 2) << QPointF(w / 4, (h / 2 - 500) / 2);
    // Being 15 twips too wide makes x negative, so it is clamped to 0.
    QTest::newRow("wider than the screen")
        << QSizeF(w + 15, h / 2) << QPointF(0, (h / 2 - 500) / 2);
    // A height of h - 485 gives y = (h - 500 - (h - 485))/2, which is -7.5, clamped to 0.
    QTest::newRow("taller than the screen less 500") << QSizeF(w / 2, h - 485) << QPointF(w / 4, 0);
    QTest::newRow("both") << QSizeF(w + 300, h + 300) << QPointF(0, 0);
}

void TestScaling::center() {
    QFETCH(QSizeF, size);
    QFETCH(QPointF, expected);
    auto form = makeForm(size.width(), size.height());
    CenterForm(form.get());
    QCOMPARE(twipGeometry(form.get()).topLeft(), expected);
    // The twip position is relative to the screen, so the pixel position adds the screen's
    // top-left corner.
    const QPoint origin = form->screen()->geometry().topLeft();
    QCOMPARE(form->pos(),
             origin + QPoint(twips::toPixelsX(expected.x()), twips::toPixelsY(expected.y())));
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
