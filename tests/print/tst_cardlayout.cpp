/*
 * Qt Test cases for the drilling card print. They check the line-art pictures frmIMAGE loads, then
 * the card layout printed at a given top into a recording job: its heading, where and how each
 * field is aligned, its arrows, thumb text, grips, units, blank form, missing data and fitting on
 * the page. They also check the card information report and its conversion table. init adds bowler
 * 1 with card 1 and bowling-style values, and tests fill the card through setCard before printCard
 * runs the layout. A field given at (x, offset) is expected at x + 750 and at top + offset + 50.
 * inkIn and box measure the pictures' pixels.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/Twips.h"
#include "print/CardPrint.h"
#include "print/PrintTestSupport.h"
#include "print/frmIMAGE.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
using Values = QList<std::pair<QString, QString>>;

// Default top for printCard. For example, the heading of a card at this top prints at y 850.
const int kTop = 750;
// The font of every field; the width of a run of X's in it sets each field's room.
const PrintFont kFieldFont{.size = 10, .bold = true};

// A right-handed card with every value filled, each one different so that it
// can be found on the page.
const Values kFilledCard = {
    {"BP_HHAND", "R"},
    {"BP_HMFSIZE", "3/4"},
    {"BP_HMFLEFT", "1/64"},
    {"BP_HMFRIGH", "1/8"},
    {"BP_HMFFOR", "1/4"},
    {"BP_HMFREV", "3/64"},
    {"BP_HRFSIZE", "13/16"},
    {"BP_HRFLEFT", "1/16"},
    {"BP_HRFRIGH", "5/64"},
    {"BP_HRFFOR", "7/64"},
    {"BP_HRFREV", "3/16"},
    {"BP_HSPANL", "4-1/4"},
    {"BP_HSPANR", "4-3/8"},
    {"BP_HTSIZE", "1-1/16"},
    {"BP_HTRIGHT", "9/64"},
    {"BP_HTLEFT", "5/32"},
    {"BP_HTREV", "3/8"},
    {"BP_HTFOR", "11/64"},
    {"BP_HGRIPTY", "FINGERTIP"},
    {"BP_HNICKN", "BIG JOHN"},
    {"BP_HBRIDGE", "7/32"},
    {"BP_HOFFSET", "5/16"},
    {"BP_HCLT", "13/64"},
    {"BP_HPAP", "5-1/4"},
    {"BP_HPAPUP", "1/2"},
    {"BP_HPAPDN", "15/64"},
    {"BP_HOVALR1", "1/32"},
    {"BP_HOVALL1", "3/32"},
    {"BP_HOVALL2", "17/64"},
    {"BP_HOVALR2", "19/64"},
    {"BP_HOVALA", "8"},
    {"BP_HMILL", "5/8"},
    {"BP_HFOVAL", "Y"},
    {"BP_HMFCT", "21/64"},
    {"BP_HMFEM", "11/32"},
    {"BP_HRFCT", "23/64"},
    {"BP_HRFEM", "25/64"},
    {"BP_HINDEX", "Y"},
    {"BP_HINDXSZ", "9/16"},
    {"BP_HINDXFH", "1-1/4"},
    {"BP_HINDXTH", "3-1/2"},
    {"BP_HPINKY", "Y"},
    {"BP_HPNKYSZ", "17/32"},
    {"BP_HPNKYFH", "1-3/8"},
    {"BP_HPNKYTH", "3-3/4"},
    {"BP_HGRIP", "Y"},
    {"BP_HFGRIP", "N"},
    {"BP_HGRIPN", "VISE"},
    {"BP_HINSERT", "Y"},
    {"BP_HBEVEL", "Y"},
    {"BP_HPRO", "ABC"},
    {"BP_HDATE", "2024-06-01"},
    {"BP_HNOTE", "Round thumb, tape 2 pieces"},
};

// Bowler-level values printed in the style column. They go into the bowler's row, not the card's,
// so they survive a missing card.
const Values kBowlingStyle = {{"BP_CAVERG", "185"},
                              {"BP_CROLL", "SEMI"},
                              {"BP_CSTYLE", "CRANKER"},
                              {"BP_CSPEED", "FAST"},
                              {"BP_CWEIGHT", "15"}};

// An empty list returns true without running any SQL, so a data row with no values still passes
// setCard. The values are bound first and then the keys of the WHERE clause.
bool update(const char* table, const Values& values, const QString& where,
            const QVariantList& keys) {
    if (values.isEmpty())
        return true;
    // Column names come from the lists above, never from outside.
    QStringList sets;
    QVariantList bound;
    for (const auto& [column, value] : values) {
        sets << column + " = ?";
        bound << value;
    }
    return ShopFolder::exec(
        QString("UPDATE %1 SET %2 WHERE %3").arg(QLatin1String(table), sets.join(", "), where),
        bound + keys);
}

// Keys are the bowler's id and the card number, in the order of the two "?" in the WHERE clause.
bool setCard(int bowler, int card, const Values& values) {
    return update("BPHAND", values, "BP_HIDNUM = ? AND BP_HCARD = ?", {bowler, card});
}

bool setBowler(int bowler, const Values& values) {
    return update("BPBOWLER", values, "BP_PIDNUM = ?", {bowler});
}

// The result of mkpath is not checked here; a missing folder shows up later when the PDF checks
// fail.
QString folderForPrints() {
    const QString build = qEnvironmentVariable("ORBPRO_BUILD_DIR");
    const QString folder =
        build.isEmpty() ? QDir::tempPath() + "/orbpro-prints" : build + "/prints";
    QDir().mkpath(folder);
    return folder;
}

// The ink of a picture inside a region: the bounding box of its black pixels.
QRect inkIn(const QImage& image, const QRect& region) {
    QRect ink;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Both corners are inclusive, so box(0, 0, 50, 9) is 51 × 10 pixels, the whole arrow picture.
QRect box(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}
} // namespace

// Between init and cleanup each test gets a fresh shop folder, a fixed clock and a recorder of
// print items.
class TestCardLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pictures_data();
    void pictures();
    void pictureHolderStaysOutOfSight();
    void heading_data();
    void heading();
    void fieldsInTheirPlaces_data();
    void fieldsInTheirPlaces();
    void offsetAndCltArrows_data();
    void offsetAndCltArrows();
    void leftHandedIndexPrintsUnderPinky();
    void thumbText_data();
    void thumbText();
    void grips_data();
    void grips();
    void thousandths();
    void blankForm();
    void missingBowlerOrCard();
    void cardLowOnThePageStaysWhole();
    void cardInformationWithConversionTable();
    void conversionTableEntries_data();
    void conversionTableEntries();
    void documentsForALook();

private:
    // With no arguments it prints card 1 at kTop, with the bowling style, in heading mode "N".
    void printCard(int card = 1, int top = kTop, bool style = true, const QString& mode = "N");
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<RecordingJobs> m_jobs;
};

void TestCardLayout::init() {
    resetAppState();
    AppState.shopName = "Strike Zone Pro Shop";
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 30)));
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    QVERIFY(ShopFolder::addBowler(1, "SMITH", "JOHN"));
    QVERIFY(ShopFolder::addCard(1, 1));
    QVERIFY(setBowler(1, kBowlingStyle));
    m_jobs = std::make_unique<RecordingJobs>();
}

void TestCardLayout::cleanup() {
    if (PrintJobRunning())
        EndReport();
    m_jobs.reset();
    Screens::reset();
    m_shop.reset();
    m_clock.reset();
}

// The job is not a blank form, so absent values print empty rather than as underscore lines.
void TestCardLayout::printCard(int card, int top, bool style, const QString& mode) {
    AppState.printToPreview = false;
    PrintJob* job = startJob();
    QVERIFY(job);
    PrintCardLayout(*job, 1, card, top, style, headingMode(mode));
    EndReport();
}

// Each row names a picture, a region to search, and the bounding box of ink expected there, within
// one pixel. A null box means the region must hold no ink, as for the gaps between holes.
void TestCardLayout::pictures_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QRect>("ink");
    // Template: the arrows of the pitches, the thumb cross, the holes.
    QTest::newRow("left lateral") << "imgCARDTEMPLATE" << box(55, 0, 110, 22) << box(67, 8, 95, 17);
    QTest::newRow("right lateral")
        << "imgCARDTEMPLATE" << box(260, 0, 315, 22) << box(271, 8, 299, 17);
    QTest::newRow("left vertical")
        << "imgCARDTEMPLATE" << box(0, 30, 35, 90) << box(13, 46, 22, 69);
    QTest::newRow("right vertical")
        << "imgCARDTEMPLATE" << box(320, 30, 354, 90) << box(331, 46, 340, 69);
    QTest::newRow("thumb cross") << "imgCARDTEMPLATE" << box(0, 230, 90, 297)
                                 << box(8, 243, 72, 278);
    QTest::newRow("left hole, upper left quarter")
        << "imgCARDTEMPLATE" << box(40, 20, 84, 57) << box(55, 28, 84, 57);
    QTest::newRow("right hole, upper right quarter")
        << "imgCARDTEMPLATE" << box(278, 20, 320, 60) << box(278, 31, 307, 60);
    QTest::newRow("thumb hole, lower half")
        << "imgCARDTEMPLATE" << box(140, 245, 230, 297) << box(151, 245, 211, 274);
    QTest::newRow("bridge gap") << "imgCARDTEMPLATE" << box(154, 30, 203, 90) << QRect();
    QTest::newRow("bridge, left arrow")
        << "imgCARDTEMPLATE" << box(118, 40, 153, 75) << box(118, 54, 153, 62);
    QTest::newRow("bridge, right arrow")
        << "imgCARDTEMPLATE" << box(204, 40, 244, 75) << box(204, 54, 244, 62);
    QTest::newRow("span gap") << "imgCARDTEMPLATE" << box(0, 141, 354, 158) << QRect();
    // The panel's captions, the arrow and the quadrant cross.
    QTest::newRow("PAP:") << "imgPAP" << box(0, 0, 42, 28) << box(7, 6, 35, 15);
    QTest::newRow("PAP U/D:") << "imgPAP" << box(40, 35, 110, 60) << box(45, 42, 99, 51);
    QTest::newRow("PAP arrow") << "imgPAP" << box(120, 25, 156, 65) << box(130, 33, 139, 56);
    QTest::newRow("Thumb Oval") << "imgPAP" << box(0, 62, 110, 78) << box(10, 66, 85, 75);
    QTest::newRow("oval cross") << "imgPAP" << box(0, 79, 156, 135) << box(9, 81, 93, 129);
    QTest::newRow("An:") << "imgPAP" << box(0, 138, 40, 159) << box(2, 144, 21, 153);
    QTest::newRow("Em:") << "imgPAP" << box(60, 138, 156, 159) << box(79, 144, 100, 153);
    QTest::newRow("left arrow") << "imgLARROW" << box(0, 0, 50, 9) << box(0, 0, 50, 9);
    QTest::newRow("right arrow") << "imgRARROWR" << box(0, 0, 50, 9) << box(0, 0, 50, 9);
}

// The template is expected at 355 × 298 pixels, the PAP panel at 157 × 160, and the two arrows at
// 51 × 10.
void TestCardLayout::pictures() {
    QFETCH(QString, picture);
    QFETCH(QRect, region);
    QFETCH(QRect, ink);
    frmIMAGE::load();
    const PrintPicture p = frmIMAGE::get(picture);
    const QSize size = picture == "imgCARDTEMPLATE" ? QSize(355, 298)
                       : picture == "imgPAP"        ? QSize(157, 160)
                                                    : QSize(51, 10);
    QCOMPARE(p.image.size(), size);
    QCOMPARE(p.name, picture);
    // The holder shows the same picture at that size, in twips.
    auto* label = Screens::find<frmIMAGE>()->findChild<QLabel*>(picture);
    // At 15 twips per pixel, the holder's label is expected at the picture's size in twips; for
    // example, 51 × 10 becomes 765 × 150.
    QCOMPARE(designGeometry(label).size(), QSizeF(size * 15));
    // Black line art on white, nothing in between.
    QPoint grey(-1, -1);
    // Alpha is masked off and only pure black or pure white is allowed. The outer loop stops at
    // the first grey pixel found.
    for (int y = 0; y < p.image.height() && grey.x() < 0; ++y)
        for (int x = 0; x < p.image.width(); ++x) {
            const QRgb c = p.image.pixel(x, y) & 0xffffff;
            if (c != 0 && c != 0xffffff) {
                grey = QPoint(x, y);
                break;
            }
        }
    QCOMPARE(grey, QPoint(-1, -1));
    const QRect found = inkIn(p.image, region);
    if (ink.isNull()) {
        QVERIFY2(found.isNull(), qPrintable(QString("ink at %1,%2").arg(found.x()).arg(found.y())));
        return;
    }
    // A one-pixel tolerance on each edge of the ink box.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    QVERIFY2(near(found.left(), ink.left()) && near(found.top(), ink.top()) &&
                 near(found.right(), ink.right()) && near(found.bottom(), ink.bottom()),
             qPrintable(QString("ink %1,%2 to %3,%4")
                            .arg(found.left())
                            .arg(found.top())
                            .arg(found.right())
                            .arg(found.bottom())));
    // Within the first and last 9 columns, the end carrying the head must have more than 4 rows of
    // ink more than the tail end.
    if (picture == "imgLARROW" || picture == "imgRARROWR") {
        // The head is at the end it points to.
        const int leftInk = inkIn(p.image, box(0, 0, 8, 9)).height();
        const int rightInk = inkIn(p.image, box(42, 0, 50, 9)).height();
        QVERIFY(picture == "imgLARROW" ? leftInk > rightInk + 4 : rightInk > leftInk + 4);
    }
}

// Loading the pictures leaves their holder hidden, and even when it is shown it sits beyond the
// right edge of its screen.
void TestCardLayout::pictureHolderStaysOutOfSight() {
    frmIMAGE::load();
    auto* holder = Screens::find<frmIMAGE>();
    QVERIFY(holder && !holder->isVisible());
    holder->show();
    QVERIFY(holder->x() > holder->screen()->geometry().right());
    holder->hide();
}

// Names modes print the hand at x 2700. Mode "-" prints only "... Handed Drilling" at x 3200, and
// an empty hand counts as left.
void TestCardLayout::heading_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("hand");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::newRow("N, right") << "N"
                              << "R"
                              << "John Smith - Right Handed" << 2700;
    QTest::newRow("Y, left") << "Y"
                             << "L"
                             << "Smith, John - Left Handed" << 2700;
    QTest::newRow("N, no hand") << "N"
                                << ""
                                << "John Smith - Left Handed" << 2700;
    QTest::newRow("-, right") << "-"
                              << "R"
                              << "Right Handed Drilling" << 3200;
    QTest::newRow("-, left") << "-"
                             << "L"
                             << "Left Handed Drilling" << 3200;
}

// At top 4500 the heading and "Card #1" are both 100 below the top, and both pictures are 400
// below. With style off, "Bowler Avg: " is gone but "Measured By: " stays.
void TestCardLayout::heading() {
    QFETCH(QString, mode);
    QFETCH(QString, hand);
    QFETCH(QString, text);
    QFETCH(int, x);
    QVERIFY(setCard(1, 1, {{"BP_HHAND", hand}}));
    printCard(1, 4500, false, mode);
    const QList<PrintItem> t = m_jobs->texts();
    QCOMPARE(t[0].text, text);
    QCOMPARE(QPoint(t[0].x, t[0].y), QPoint(x, 4600));
    QCOMPARE(t[0].font, (PrintFont{.size = 10, .bold = true, .underline = true}));
    QCOMPARE(t[1].text, QString("Card #1"));
    QCOMPARE(QPoint(t[1].x, t[1].y), QPoint(1300, 4600));
    const QList<PrintItem> pics = m_jobs->pictures();
    QCOMPARE(pics[0].text, QString("imgCARDTEMPLATE"));
    QCOMPARE(QPoint(pics[0].x, pics[0].y), QPoint(1500, 4900));
    QCOMPARE(pics[1].text, QString("imgPAP"));
    QCOMPARE(QPoint(pics[1].x, pics[1].y), QPoint(8100, 4900));
    // The bowling style is left out when asked; measurer and date stay.
    QVERIFY(!m_jobs->hasText("Bowler Avg: "));
    QVERIFY(m_jobs->hasText("Measured By: "));
    const QList<PrintItem> rule = m_jobs->of(PrintItem::Kind::Line);
    QCOMPARE(rule.size(), 2);
    // The rule's last line is 5700 below the card's top.
    QCOMPARE(rule.last().y, 4500 + 5700);
}

// Columns: the x and offset from the card's top given to the field, its alignment (L, R or C), and
// its width in X's.
void TestCardLayout::fieldsInTheirPlaces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("align");
    QTest::addColumn<int>("width");
    const auto row = [](const char* text, int x, int offset, const char* align, int width) {
        QTest::newRow(text) << QString(text) << x << offset << QString(align) << width;
    };
    // Values of the filled card, at the hole, arrow or line they describe.
    row("3/4", 1570, 1100, "C", 7);
    row("1/64", 1050, 425, "R", 5);
    row("1/8", 2250, 425, "L", 5);
    row("1/4", 670, 1440, "C", 5);
    row("3/64", 670, 810, "C", 5);
    row("13/16", 4420, 1100, "C", 7);
    row("1/16", 4100, 425, "R", 5);
    row("5/64", 5310, 425, "L", 5);
    row("7/64", 5490, 1440, "C", 5);
    row("3/16", 5490, 810, "C", 5);
    row("4-1/4", 2160, 2470, "C", 7);
    row("4-3/8", 3820, 2470, "C", 7);
    row("1-1/16", 3000, 3960, "C", 7);
    row("9/64", 1880, 4165, "L", 5);
    row("5/32", 130, 4165, "R", 5);
    row("3/8", 1000, 4590, "C", 5);
    row("11/64", 1000, 3780, "C", 5);
    row("FINGERTIP", 2500, 630, "C", 14);
    row("BIG JOHN", 2500, 900, "C", 14);
    row("Cut Grip", 2500, 1710, "C", 14);
    row("VISE", 2500, 1980, "C", 14);
    row("7/32", 3060, 1125, "C", 5);
    row("Offset: ", 4350, 3690, "L", 8);
    row("5/16", 5050, 3690, "L", 7);
    row("CLT: ", 4350, 4110, "L", 8);
    row("13/64", 5050, 4110, "L", 7);
    row("21/64", 1200, 1810, "L", 5);
    row("11/32", 1200, 2080, "L", 5);
    row("23/64", 6200, 1810, "L", 5);
    row("25/64", 6200, 2080, "L", 5);
    row("Index", 700, 2450, "L", 6);
    row("9/16", 1100, 2680, "L", 5);
    row("1-1/4", 1100, 2940, "L", 5);
    row("3-1/2", 1100, 3220, "L", 5);
    row("Pinky", 5600, 2450, "L", 6);
    row("17/32", 6000, 2680, "L", 5);
    row("1-3/8", 6000, 2940, "L", 5);
    row("3-3/4", 6000, 3220, "L", 5);
    row("5-1/4", 7950, 400, "L", 7);
    row("1/2", 8900, 550, "C", 7);
    row("15/64", 8900, 1200, "C", 7);
    row("1/32", 7390, 1600, "R", 5);
    row("3/32", 8150, 1600, "R", 5);
    row("17/64", 7390, 1990, "L", 5);
    row("19/64", 8150, 1990, "L", 5);
    row("8", 7750, 2470, "L", 5);
    row("5/8", 8950, 2470, "L", 5);
    row("Bowler Avg: ", 7300, 3100, "L", 10);
    row("185", 8800, 3100, "L", 9);
    row("SEMI", 8800, 3400, "L", 9);
    row("CRANKER", 8800, 3700, "L", 9);
    row("FAST", 8800, 4000, "L", 9);
    row("15", 8800, 4300, "L", 9);
    row("ABC", 8800, 4600, "L", 9);
    row("Date Entered:", 7300, 4900, "L", 10);
    row("6/1/2024", 8800, 4900, "L", 9);
    row("Thumb Insert - Beveled", 3060, 4500, "L", 15);
    row("Note: ", 1000, 5200, "L", 6);
    row("Round thumb, tape 2 pieces", 1800, 5200, "L", 50);
}

// The filled card is written before every row, so each row checks one field of the same print.
void TestCardLayout::fieldsInTheirPlaces() {
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, offset);
    QFETCH(QString, align);
    QFETCH(int, width);
    QVERIFY(setCard(1, 1, kFilledCard));
    printCard();
    QCOMPARE(m_jobs->textList().count(text), 1);
    const PrintItem item = m_jobs->text(text);
    QCOMPARE(item.y, kTop + offset + 50);
    QCOMPARE(item.font.size, 10);
    QVERIFY(item.font.bold);
    // The field starts 750 right of the place given and is `width` X's wide.
    const double room =
        PrintTextWidth(QString(width, 'X'), kFieldFont) - PrintTextWidth(text, kFieldFont);
    const int left = x + 750;
    if (align == "L")
        QCOMPARE(item.x, left);
    else if (align == "R")
        QVERIFY(std::abs(item.x - left - room) <= 0.5);
    else
        QVERIFY(std::abs(2 * (item.x - left) - room) <= 1);
}

// For a right hand, the offset row shows a left arrow and the CLT row a right arrow; a left hand
// swaps them. An empty or blank value gives no arrow on its row.
void TestCardLayout::offsetAndCltArrows_data() {
    QTest::addColumn<QString>("hand");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("clt");
    QTest::addColumn<QStringList>("arrows"); // picture at the offset row, then at the CLT row
    QTest::newRow("right") << "R"
                           << "1/8"
                           << "1/16" << QStringList{"imgLARROW", "imgRARROWR"};
    QTest::newRow("left") << "L"
                          << "1/8"
                          << "1/16" << QStringList{"imgRARROWR", "imgLARROW"};
    QTest::newRow("neither") << "R"
                             << ""
                             << "  " << QStringList{"", ""};
    QTest::newRow("offset only") << "R"
                                 << "1/8"
                                 << "" << QStringList{"imgLARROW", ""};
    QTest::newRow("CLT only, left") << "L"
                                    << ""
                                    << "1/16" << QStringList{"", "imgLARROW"};
}

// Arrows are expected at x 5350 only, 4000 below the top for the offset and 4400 for CLT. rows
// records which picture landed on each.
void TestCardLayout::offsetAndCltArrows() {
    QFETCH(QString, hand);
    QFETCH(QString, offset);
    QFETCH(QString, clt);
    QFETCH(QStringList, arrows);
    QVERIFY(setCard(1, 1, {{"BP_HHAND", hand}, {"BP_HOFFSET", offset}, {"BP_HCLT", clt}}));
    printCard();
    QStringList rows{"", ""};
    for (const PrintItem& p : m_jobs->pictures()) {
        if (p.text != "imgLARROW" && p.text != "imgRARROWR")
            continue;
        QCOMPARE(p.x, 5350);
        QVERIFY(p.y == kTop + 4000 || p.y == kTop + 4400);
        rows[p.y == kTop + 4000 ? 0 : 1] = p.text;
    }
    QCOMPARE(rows, arrows);
}

// For a left hand, the index values print at the place the right-hand block uses for the index,
// under a caption reading "Pinky".
void TestCardLayout::leftHandedIndexPrintsUnderPinky() {
    QVERIFY(setCard(1, 1,
                    {{"BP_HHAND", "L"},
                     {"BP_HINDEX", "Y"},
                     {"BP_HINDXSZ", "9/16"},
                     {"BP_HINDXFH", "1-1/4"},
                     {"BP_HINDXTH", "3-1/2"},
                     {"BP_HPNKYSZ", "5/8"}}));
    printCard();
    const PrintItem caption = m_jobs->text("Pinky");
    // The caption is the field at (700, 2450) moved by the usual 750 and 50, and it is underlined.
    QCOMPARE(QPoint(caption.x, caption.y), QPoint(700 + 750, kTop + 2450 + 50));
    QVERIFY(caption.font.underline);
    QCOMPARE(m_jobs->text("9/16").x, 1100 + 750);
    QCOMPARE(m_jobs->text("1-1/4").y, kTop + 2940 + 50);
    QCOMPARE(m_jobs->text("3-1/2").x, 1850);
    // The right-hand block is not asked for: nothing of it prints.
    QVERIFY(!m_jobs->hasText("Index"));
    QVERIFY(!m_jobs->hasText("5/8"));
    // One "Sz: " shows that only this one finger block prints. Without it, the pinky size "5/8"
    // would print.
    QCOMPARE(m_jobs->textList().count("Sz: "), 1);
    // Nor the finger oval.
    QVERIFY(!m_jobs->hasText("Ct: "));
}

// The slug replaces the insert, "No Thumb Hole" overrides every other flag, and only an upper-case
// "Y" counts. With no flag the item still prints, with empty text.
void TestCardLayout::thumbText_data() {
    QTest::addColumn<Values>("flags");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << Values{} << "";
    QTest::newRow("insert") << Values{{"BP_HINSERT", "Y"}} << "Thumb Insert";
    QTest::newRow("slug") << Values{{"BP_HSLUG", "Y"}} << "Thumb Slug";
    QTest::newRow("bevel") << Values{{"BP_HBEVEL", "Y"}} << "Thumb Beveled";
    QTest::newRow("insert, bevel")
        << Values{{"BP_HINSERT", "Y"}, {"BP_HBEVEL", "Y"}} << "Thumb Insert - Beveled";
    QTest::newRow("insert, slug, bevel")
        << Values{{"BP_HINSERT", "Y"}, {"BP_HSLUG", "Y"}, {"BP_HBEVEL", "Y"}}
        << "Thumb Slug - Beveled";
    QTest::newRow("and no thumb") << Values{{"BP_HINSERT", "Y"},
                                            {"BP_HSLUG", "Y"},
                                            {"BP_HBEVEL", "Y"},
                                            {"BP_HNOTHMB", "Y"}}
                                  << "No Thumb Hole";
    QTest::newRow("lower-case flag") << Values{{"BP_HINSERT", "y"}} << "";
}

// The thumb text is the field at (3060, 4500), so it lands at x 3810 and 4550 below the top. found
// fails the row if nothing prints there.
void TestCardLayout::thumbText() {
    QFETCH(Values, flags);
    QFETCH(QString, text);
    QVERIFY(setCard(1, 1, flags));
    printCard();
    bool found = false;
    for (const PrintItem& t : m_jobs->texts())
        if (t.y == kTop + 4550 && t.x == 3060 + 750) {
            QCOMPARE(t.text, text);
            found = true;
        }
    QVERIFY(found);
}

// The caption reads "Full Grip" unless there is a grip without the full flag, which makes it "Cut
// Grip". The grip name prints only when the grip flag is "Y".
void TestCardLayout::grips_data() {
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("no grips, a name left")
        << Values{{"BP_HGRIP", "N"}, {"BP_HGRIPN", "VISE"}} << "Full Grip"
        << "";
    QTest::newRow("full grip") << Values{{"BP_HGRIP", "Y"},
                                         {"BP_HFGRIP", "Y"},
                                         {"BP_HGRIPN", "VISE"}}
                               << "Full Grip"
                               << "VISE";
    QTest::newRow("cut grip") << Values{{"BP_HGRIP", "Y"}, {"BP_HGRIPN", "TURBO"}} << "Cut Grip"
                              << "TURBO";
}

// The caption's line is 1760 below the top. The name's line is 2030 below the top, within 1100 of
// x 3250, where the grip column centres its fields.
void TestCardLayout::grips() {
    QFETCH(Values, values);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QVERIFY(setCard(1, 1, values));
    printCard();
    QString atCaption = "<none>";
    QString atName = "<none>";
    for (const PrintItem& t : m_jobs->texts()) {
        if (t.y == kTop + 1760)
            atCaption = t.text;
        if (t.y == kTop + 2030 && std::abs(t.x - 3250) < 1100)
            atName = t.text;
    }
    QCOMPARE(atCaption, caption);
    QCOMPARE(atName, name);
}

// In thousandths, fractions print as whole thousandths: 3/4 → 750, 4-3/8 → 4375, 5-1/4 → 5250.
// Texts, the date and the oval angle stay as they are.
void TestCardLayout::thousandths() {
    QVERIFY(setCard(1, 1, kFilledCard));
    AppState.printUnits = PrintUnits::Thousandths;
    printCard();
    const QStringList t = m_jobs->textList();
    // Measurements in thousandths...
    for (const char* v : {"750", "250", "4250", "4375", "125", "5250", "625"})
        QVERIFY2(t.contains(v), v);
    QVERIFY(!t.contains("3/4"));
    QVERIFY(!t.contains("1-1/16"));
    // ...texts as stored: grip type, nickname, grip texts, note, style, date.
    for (const char* v : {"FINGERTIP", "BIG JOHN", "Cut Grip", "VISE", "Round thumb, tape 2 pieces",
                          "185", "CRANKER", "ABC", "6/1/2024", "Thumb Insert - Beveled"})
        QVERIFY2(t.contains(v), v);
    // The oval angle is an angle: "8", not 8 inches in thousandths.
    QCOMPARE(m_jobs->text("8").x, 7750 + 750);
    QVERIFY(!t.contains("8000"));
}

// Bowler 0 and card 0 on a blank job: the heading is empty and "Card #" has no number.
void TestCardLayout::blankForm() {
    AppState.printUnits = PrintUnits::Thousandths;
    PrintJob* job = startJob(QString(), true);
    QVERIFY(job);
    PrintCardLayout(*job, 0, 0, kTop, true, HeadingMode::Names);
    EndReport();
    const QStringList t = m_jobs->textList();
    QCOMPARE(t.at(0), QString());
    QCOMPARE(t.at(1), QString("Card #"));
    // Every value an underscore line as wide as its field...
    QCOMPARE(t.count("_______"), 10); // sizes, spans, offset, CLT, axis point
    QCOMPARE(t.count("_____"), 29);
    QCOMPARE(t.count(QString(14, '_')), 4);
    QCOMPARE(t.count(QString(9, '_')), 7);
    QCOMPARE(t.count(QString(15, '_')), 1);
    QCOMPARE(t.count(QString(50, '_')), 1);
    // ...every optional part drawn, its captions kept.
    for (const char* caption : {"Offset: ", "CLT: ", "Ct: ", "Em: ", "Sz: ", "Fh: ", "Th: ",
                                "Pinky", "Index", "Bowler Avg: ", "Measured By: ", "Note: "})
        QVERIFY2(t.contains(caption), caption);
    QCOMPARE(t.count("Ct: "), 2);
    // No arrows for values that are not there.
    QCOMPARE(m_jobs->pictures().size(), 2);
    QCOMPARE(m_jobs->count(PrintItem::Kind::Line), 2);

    // Without a card there is no hand to name, whatever the heading mode.
    job = startJob(QString(), true);
    QVERIFY(job);
    PrintCardLayout(*job, 0, 0, kTop, false, HeadingMode::WithoutName);
    EndReport();
    QCOMPARE(m_jobs->texts().at(0).text, QString());
    QCOMPARE(m_jobs->texts().at(0).x, 3200);
}

// A missing bowler produces no items at all. A missing card still prints the drawing, captions and
// the bowler's own values.
void TestCardLayout::missingBowlerOrCard() {
    // A bowler that is not there: nothing at all.
    AppState.printToPreview = false;
    AppState.printUnits = PrintUnits::Fractions;
    PrintJob* job = startJob();
    QVERIFY(job);
    PrintCardLayout(*job, 99, 1, kTop, true, HeadingMode::Names);
    EndReport();
    QVERIFY(m_jobs->log->items.isEmpty());
    // A card that is not there: the drawing without values.
    printCard(7);
    QCOMPARE(m_jobs->textList().at(1), QString("Card #"));
    QCOMPARE(m_jobs->pictures().size(), 2);
    QVERIFY(m_jobs->hasText("Offset: "));
    QVERIFY(m_jobs->hasText("185")); // the bowler's own values
    QVERIFY(!m_jobs->hasText("Index"));
    QCOMPARE(m_jobs->count(PrintItem::Kind::Line), 2);
}

// Placed at 9000, the card ends past the page's lower limit but is not moved, and its last rule is
// at 9000 + 5700 = 14700.
void TestCardLayout::cardLowOnThePageStaysWhole() {
    // The note's line ends below the drawable height less 1000 twips; the
    // card is placed as a whole and is not split over two pages.
    QVERIFY(setCard(1, 1, kFilledCard));
    AppState.printToPreview = false;
    AppState.printUnits = PrintUnits::Fractions;
    PrintJob* job = startJob("Cards");
    QVERIFY(job);
    job->pageHeader("Cards", "", "", false);
    PrintCardLayout(*job, 1, 1, 9000, true, HeadingMode::Names);
    QVERIFY(job->lineY > 15120 - 1000);
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 0);
    QCOMPARE(job->page, 1);
    QCOMPARE(m_jobs->of(PrintItem::Kind::Line).last().y, 14700);
    // Flowing text after it starts the next page as usual.
    job->text("next", 1000, job->lineY, 10, "B");
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 1);
    EndReport();
}

// The conversion list separates entries with "|". Text after the last bar, "left over" here, is
// not printed.
void TestCardLayout::cardInformationWithConversionTable() {
    QVERIFY(setCard(1, 1, kFilledCard));
    AppState.printUnits = PrintUnits::Fractions;
    PrintCardInformation(1, 1, "1/4  -   250|1/2  -   500|3/4  -   750|left over");
    const QStringList t = m_jobs->textList();
    // The report's title is the third text printed, and it is also the job's title.
    QCOMPARE(t.at(2), QString("Bowler's Card Information - Strike Zone Pro Shop"));
    QCOMPARE(LastPrintJob()->title, t.at(2));
    QCOMPARE(m_jobs->text("John Smith - Right Handed").y, 850);
    const QList<PrintItem> lines = m_jobs->of(PrintItem::Kind::Line);
    // The card sits at 750, so its heading is at 850 and its last rule at 750 + 5700 = 6450. The
    // table starts at 7000.
    QCOMPARE(lines.last().y, 6450);
    const PrintItem title = m_jobs->text("Conversion Table");
    QCOMPARE(QPoint(title.x, title.y), QPoint(3700, 7000));
    QCOMPARE(title.font, (PrintFont{.size = 12, .bold = true, .underline = true}));
    QVERIFY(m_jobs->log->ended);
    QVERIFY(!PrintJobRunning());
    QVERIFY(!t.contains("left over"));
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 0);

    // A blank list: no table.
    PrintCardInformation(1, 1, "   ");
    QVERIFY(!m_jobs->hasText("Conversion Table"));
    QVERIFY(m_jobs->hasText("Card #1"));
}

// Entries fill the left column, then the right, line by line. "a|b|c|" gives a and c on the left
// and b on the right, and "||" gives two empty entries.
void TestCardLayout::conversionTableEntries_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::newRow("three") << "a|b|c|" << QStringList{"a", "c"} << QStringList{"b"};
    QTest::newRow("one, text after the last bar") << "a|b" << QStringList{"a"} << QStringList{};
    QTest::newRow("empty entries") << "||" << QStringList{""} << QStringList{""};
}

// The table is printed alone at 7000, so its title is the first text and the two column headings
// follow.
void TestCardLayout::conversionTableEntries() {
    QFETCH(QString, list);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    AppState.printToPreview = false;
    PrintJob* job = startJob();
    QVERIFY(job);
    PrintConversionTable(*job, list, 7000);
    EndReport();
    const QList<PrintItem> t = m_jobs->texts();
    QCOMPARE(t[0].text, QString("Conversion Table"));
    const PrintFont headingFont{.size = 11, .bold = true, .underline = true};
    // The column headings sit one 12-point title line below 7000, at x 1000 and 6000.
    const int headingY = 7000 + PrintLineHeight({.size = 12, .bold = true, .underline = true});
    for (const int i : {1, 2}) {
        QCOMPARE(t[i].text, QString("Fraction   -    Decimal"));
        QCOMPARE(QPoint(t[i].x, t[i].y), QPoint(i == 1 ? 1000 : 6000, headingY));
        QCOMPARE(t[i].font, headingFont);
    }
    const int first = headingY + PrintLineHeight(headingFont);
    const int step = PrintLineHeight({.size = 11, .bold = true});
    QStringList l, r;
    for (qsizetype i = 3; i < t.size(); ++i) {
        const int line = (t[i].y - first) / step;
        QCOMPARE(t[i].y, first + line * step);
        QCOMPARE(t[i].font, (PrintFont{.size = 11, .bold = true}));
        // Entries pair up on lines: left then right.
        QCOMPARE(line, int((i - 3) / 2));
        (t[i].x == 1000 ? l : r) << t[i].text;
    }
    QCOMPARE(l, left);
    QCOMPARE(r, right);
}

// Writes PDFs to the same folder as folderForPrints uses, for a person to compare.
void TestCardLayout::documentsForALook() {
    // PDFs of a filled card and of the blank form, for a person to look at.
    const QString folder = folderForPrints();
    QVERIFY(setCard(1, 1, kFilledCard));
    m_jobs.reset();
    QString path;
    // path is captured by reference, so each job's document is written to the path set just before
    // it.
    InstallSurfaceFactory([&path](bool) {
        return std::make_unique<DocumentSurface>(path, QFileInfo(path).baseName());
    });
    const QString table = "1/4      -   250    |1/2      -   500    |3/4      -   750    |"
                          "1-1/16   -   1062   |4-1/4    -   4250   |";
    // "F" prints fractions with a conversion table, and "D" prints the thousandths PDF with no
    // table.
    for (const QString units : {"F", "D"}) {
        path = folder + (units == "F" ? "/card-fractions.pdf" : "/card-thousandths.pdf");
        QFile::remove(path);
        AppState.printUnits = printUnits(units);
        PrintCardInformation(1, 1, units == "F" ? table : QString());
        QVERIFY(readAllBytes(path).startsWith("%PDF"));
    }
    path = folder + "/card-blank-form.pdf";
    QFile::remove(path);
    PrintJob* job = startJob("Blank Drilling Card", true);
    QVERIFY(job);
    job->pageHeader(job->title, "", "", false);
    // Two blank cards fill the page, at 750 and 7100.
    PrintCardLayout(*job, 0, 0, 750, true, HeadingMode::Names);
    PrintCardLayout(*job, 0, 0, 7100, true, HeadingMode::Names);
    EndReport();
    // The factory is removed before the file checks so later tests print without it.
    InstallSurfaceFactory({});
    QVERIFY(readAllBytes(path).startsWith("%PDF"));

    // A page as a picture, when the tool for it is there.
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        return;
    for (const char* name : {"card-fractions", "card-thousandths", "card-blank-form"}) {
        QProcess p;
        // One PNG of the first page, at 100 dpi, named after the PDF.
        p.start(pdftoppm, {"-png", "-r", "100", "-singlefile", folder + "/" + name + ".pdf",
                           folder + "/" + name});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY(QFileInfo::exists(folder + "/" + name + ".png"));
    }
}

QTEST_MAIN(TestCardLayout)
#include "tst_cardlayout.moc"
