/*
 * Checks that printed text is fitted to its room: FitPrintText first tries smaller font sizes and
 * then cuts characters off the end, and each report fed very long values draws no text outside the
 * drawable area or over another item. Long bowlers and a long ball are added to a ShopFolder. Each
 * report is printed through a factory-installed RecordingSurface that wraps a PDF DocumentSurface.
 * The recorded log is then split into per-page boxes by pageBoxes, and collisions tests each box
 * against the area and against every later box on its page. init builds fresh app state and
 * fixtures for each test, and cleanup tears them down.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "print/BallPrint.h"
#include "print/PrintEngine.h"
#include "print/PrintTestSupport.h"
#include "reports/Reports.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QtTest>
#include <functional>
#include <memory>

// Long values at their columns' full width print whole or shrunk, never over
// the next item or off the drawable area.

namespace {
// The area every box must lie inside, anchored at the origin, in the same units as the recorded
// item positions.
const QSizeF kDrawable(11520, 15120);

// One bowler with every text column filled to (nearly) its full width.
bool addLongBowler(int id) {
    // The && chain stops at the first failed step and returns false, so the test's QVERIFY catches
    // a row that was never written. Wide capitals such as M and W fill each column close to its
    // width.
    return ShopFolder::addBowler(id, "MCWILLIAMS-WORTHMORE", "MAXIMILIANA ROW", "(612) 555-0100",
                                 "maximiliana.mcwilliams.worthmore@mail.co") &&
           ShopFolder::exec(
               "UPDATE BPBOWLER SET BP_PADDR1 = ?, BP_PADDR2 = ?, BP_PCITY = ?, BP_PSTATE = ?, "
               "BP_PZCODE = ?, BP_PTNUM2 = ?, BP_PNOTE = ?, BP_CHAND = 'R', BP_CAVERG = '299', "
               "BP_CROLL = 'SEMI-ROLLW', BP_CSTYLE = 'CRANKERWWW', BP_CSPEED = 'MEDIUMFAST', "
               "BP_CGRIPTY = 'FINGERTIPW', BP_CWEIGHT = '16', BP_PDOB = '1960-12-20', "
               "BP_PDATE = '2024-05-31' WHERE BP_PIDNUM = ?",
               {"12345 WEST SAN BUENAVENTURA BL", "APARTMENT 1234 BUILDING C WEST",
                "SAN BUENAVENTURA VENTURA", "IL", "62704-1234", "(612) 555-0199",
                "PREFERS A LONGER SPAN ON EVERY BALL AND A SOFTER THUMB SLUG PLEASE", id});
}

// Gives the bowler card 1 and ball 1, then fills the ball's text columns and sets every
// measurement to a long fraction. The units are set to fractions in init, so these measurements
// print as fractions too.
bool addLongBall(int bowler, int ball) {
    return ShopFolder::addCard(bowler, 1) && ShopFolder::addBall(bowler, ball, 1) &&
           ShopFolder::exec(
               "UPDATE BPBALL SET BP_BNAME = ?, BP_BCOLOR = ?, BP_BSURF = ?, BP_BDRILL = ?, "
               "BP_BSERNUM = ?, BP_BNOTES = ?, BP_BPRO = 'MWM', BP_BWEIGHT = '16', "
               "BP_BTOPW = '3 15/16', BP_BTOP = '2 15/16', BP_BBOTTOM = '1 15/16', "
               "BP_BSIDE = '1 15/16', BP_BNEG = '1 15/16', BP_BFINGER = '1 15/16', "
               "BP_BTHUMB = '1 15/16', BP_BPIN = '6 15/16', BP_BCG = '6 15/16', "
               "BP_BHOLE = '6 15/16', BP_BPIND = '6 15/16', BP_BPINL = '6 15/16', "
               "BP_BPINLOC = 'OUT', BP_BHAND = 'R', BP_BDATE = '2024-05-31' "
               "WHERE BP_BIDNUM = ? AND BP_BBALL = ?",
               {"BLACK WIDOW PEARL SPECIAL EDIT", "MIDNIGHT PURPLE PEARL MIXW",
                "4000 ABRALON POLISHED WITH", "PIN UNDER RING FINGER SWEE", "MWMWMWMWMWMWMWM",
                "WEIGHT HOLE PLUGGED AND REDRILLED FOR A LONGER SPA", bowler, ball});
}

// One drawn item: its extent on the page and the text used to name it in failure messages. Rules
// carry "<rule>" as their text.
struct Box {
    QRectF rect;
    QString text;
};

// The boxes of each page: each text's drawn extent and each rule.
QList<QList<Box>> pageBoxes(const RecordingSurface::Log& log) {
    // Starts with one empty page so items recorded before any NewPage belong to page 1. Each
    // NewPage item then opens the next list.
    QList<QList<Box>> pages{{}};
    for (const PrintItem& i : log.items) {
        if (i.kind == PrintItem::Kind::NewPage) {
            pages.append(QList<Box>());
        } else if (i.kind == PrintItem::Kind::Text) {
            QString shown = i.text;
            // Trailing spaces are padding that draws no ink, so they are chopped before measuring
            // and do not widen the box.
            while (shown.endsWith(QLatin1Char(' ')))
                shown.chop(1);
            // Text that is only spaces draws nothing and so cannot cover anything.
            if (shown.trimmed().isEmpty())
                continue;
            // The ink of the text as drawn from its top-left corner: rows of
            // underscores a line apart touch no text even where their line
            // boxes overlap.
            const QRectF ink = QFontMetricsF(PrintQFont(i.font)).tightBoundingRect(shown);
            // The tight bounding rect is measured from the baseline, so adding the ascent moves it
            // to the item's top-left origin. The message keeps the untrimmed text.
            pages.last().append({ink.translated(i.x, i.y + PrintAscent(i.font)), i.text});
        } else if (i.kind == PrintItem::Kind::Line) {
            // The rule's box runs from x to x2 at y and is one unit tall.
            pages.last().append({QRectF(i.x, i.y, i.x2 - i.x, 1), QStringLiteral("<rule>")});
        }
    }
    return pages;
}

// Every text box that leaves the drawable area or covers another one.
QStringList collisions(const RecordingSurface::Log& log) {
    // Collects one message per fault, so a single run reports every overlap and escape instead of
    // stopping at the first.
    QStringList found;
    const QRectF area(QPointF(0, 0), kDrawable);
    const QList<QList<Box>> pages = pageBoxes(log);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QList<Box>& boxes = pages[p];
        for (qsizetype a = 0; a < boxes.size(); ++a) {
            // contains() needs the whole box inside, so a box that crosses an edge by any amount
            // is reported.
            if (!area.contains(boxes[a].rect))
                found << QStringLiteral("page %1: \"%2\" outside the drawable area at %3,%4 w %5")
                             .arg(p + 1)
                             .arg(boxes[a].text)
                             .arg(boxes[a].rect.x())
                             .arg(boxes[a].rect.y())
                             .arg(boxes[a].rect.width());
            // Starting b at a + 1 checks each pair once and never compares a box with itself.
            for (qsizetype b = a + 1; b < boxes.size(); ++b) {
                // Rules cross nothing but texts; rule against rule is the
                // rule's own thickness.
                if (boxes[a].text == QLatin1String("<rule>") &&
                    boxes[b].text == QLatin1String("<rule>"))
                    continue;
                // Boxes that only share an edge meet in a rect of zero width or height. For
                // example, x spans 0–10 and 10–20 touch without counting as an overlap; only a
                // positive area counts.
                const QRectF both = boxes[a].rect.intersected(boxes[b].rect);
                if (both.width() > 0 && both.height() > 0)
                    found << QStringLiteral("page %1: \"%2\" covers \"%3\" at %4,%5")
                                 .arg(p + 1)
                                 .arg(boxes[a].text, boxes[b].text)
                                 .arg(both.x())
                                 .arg(both.y());
            }
        }
    }
    return found;
}

// The folder the build keeps printed samples in, for a look by eye.
QString printsFolder() {
    // Without the variable, or when it is empty, the samples go next to the test executable.
    // mkpath creates the folder if it is missing.
    const QString build = qEnvironmentVariable("ORBPRO_BUILD_DIR");
    const QString folder =
        QDir(build.isEmpty() ? QCoreApplication::applicationDirPath() : build).filePath("prints");
    QDir().mkpath(folder);
    return folder;
}
} // namespace

// Two groups of checks: fitting one string into a given width, and printing whole reports with
// long data.
class TestPrintFit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fittingShrinksThenCuts_data();
    void fittingShrinksThenCuts();
    void longValuesStayInTheirPlace_data();
    void longValuesStayInTheirPlace();

private:
    // Created in init and released in cleanup, so each test function starts with its own clock,
    // shop folder and prompter.
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// resetAppState runs first so settings changed by an earlier test do not carry over before this
// test sets its own.
void TestPrintFit::init() {
    resetAppState();
    AppState.shopName = "Strike Zone Pro Shop";
    AppState.printUnits = PrintUnits::Fractions;
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 30)));
    m_shop = std::make_unique<ShopFolder>();
    // A folder that is not ready fails the test in init, before the test body runs.
    QVERIFY(m_shop->ready());
    m_prompter = std::make_unique<ScriptedPrompter>();
}

// Ends any job a failed test left running. It then removes the surface factory, which holds a
// reference to a local of longValuesStayInTheirPlace and must not be used after that test returns.
// The fixtures are released in the reverse order of init.
void TestPrintFit::cleanup() {
    if (PrintJobRunning())
        EndReport();
    InstallSurfaceFactory({});
    m_prompter.reset();
    Screens::reset();
    m_shop.reset();
    m_clock.reset();
}

void TestPrintFit::fittingShrinksThenCuts_data() {
    QTest::addColumn<QString>("text");
    // The room is a multiple of the width of one bold 10-point X, so each row is read in Xs. For
    // example, ten Xs in 3.0 Xs of room only fit once the font is down to 7 points and four Xs are
    // kept, about 2.8 Xs wide.
    QTest::addColumn<double>("roomInXs"); // room as a multiple of a 10-point "X"
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fits: as asked") << "ABC" << 5.0 << 10 << "ABC";
    // Trailing spaces are kept in the shown text but take no room, so three Xs fit 3.2 at full
    // size.
    QTest::newRow("trailing spaces take no room") << "XXX   " << 3.2 << 10 << "XXX   ";
    QTest::newRow("a little wide: one size smaller") << "XXXXX" << 4.6 << 9 << "XXXXX";
    QTest::newRow("far too wide: 7 points, cut") << "XXXXXXXXXX" << 3.0 << 7 << "XXXX";
    // The combining accent and its E are cut together rather than leaving a bare mark.
    QTest::newRow("accented letter cut whole")
        << QString("XXXXE") + QChar(0x0301) << 3.0 << 7 << "XXXX";
    // No room at all still drops to the smallest size and leaves the text empty.
    QTest::newRow("no room: nothing") << "ABC" << 0.0 << 7 << "";
}

void TestPrintFit::fittingShrinksThenCuts() {
    QFETCH(QString, text);
    QFETCH(double, roomInXs);
    QFETCH(int, size);
    QFETCH(QString, shown);
    const PrintFont ten{.size = 10, .bold = true};
    // Room is measured against the same bold 10-point font that is passed in, so the rows do not
    // depend on the platform's font widths.
    const double room = roomInXs * PrintTextWidth("X", ten);
    const FittedText fitted = FitPrintText(text, ten, room);
    QCOMPARE(fitted.font.size, size);
    QCOMPARE(fitted.text, shown);
    QVERIFY(fitted.font.bold);
    // Trimming before measuring matches the rule that trailing spaces take no room. The fitted
    // font must also keep the asked-for boldness.
    QVERIFY(PrintTextWidth(fitted.text.trimmed(), fitted.font) <= room);
}

// Each row pairs the PDF file name with a call that prints one report or form.
void TestPrintFit::longValuesStayInTheirPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::function<void()>>("print");
    QTest::newRow("labels 3 columns")
        << "labels-3-columns" << std::function<void()>([] { PrintMailingLabels({}, 3); });
    QTest::newRow("labels 2 columns")
        << "labels-2-columns" << std::function<void()>([] { PrintMailingLabels({}, 2); });
    QTest::newRow("labels 1 column")
        << "labels-1-column" << std::function<void()>([] { PrintMailingLabels({}, 1); });
    QTest::newRow("listing, every column")
        << "listing" << std::function<void()>([] { PrintBowlerListing({}, "NPVGDTEA"); });
    QTest::newRow("personal") << "personal"
                              << std::function<void()>([] { PrintPersonalReport({}); });
    QTest::newRow("ball block") << "ball-block"
                                << std::function<void()>([] { PrintBallInformation(1, 1); });
    QTest::newRow("ball report") << "ball-report"
                                 << std::function<void()>([] { PrintBallSpecReport({}); });
    QTest::newRow("complete report")
        << "complete" << std::function<void()>([] { PrintCompleteReport({}); });
    QTest::newRow("blank complete form")
        << "blank-all" << std::function<void()>([] { PrintBlankForms("A", 1); });
    QTest::newRow("blank personal form")
        << "blank-personal" << std::function<void()>([] { PrintBlankForms("P", 1); });
    QTest::newRow("blank ball form")
        << "blank-ball" << std::function<void()>([] { PrintBlankForms("B", 1); });
}

void TestPrintFit::longValuesStayInTheirPlace() {
    QFETCH(QString, name);
    QFETCH(std::function<void()>, print);
    // Four long bowlers give the label and listing layouts more than one filled entry to collide
    // with, and bowler 1 also gets the long ball.
    for (int id = 1; id <= 4; ++id)
        QVERIFY(addLongBowler(id));
    QVERIFY(addLongBall(1, 1));
    AppState.printToPreview = false;
    // Recorded for the check, and passed on to a PDF for a look by eye.
    std::shared_ptr<RecordingSurface::Log> log;
    const QString pdf = QDir(printsFolder()).filePath(name + ".pdf");
    // The factory stores the newest surface's log in the local log pointer, so after print() the
    // checks see the last job created.
    InstallSurfaceFactory([&log, pdf](bool) {
        auto surface = std::make_unique<RecordingSurface>(
            std::make_unique<DocumentSurface>(pdf, QStringLiteral("Long values")));
        log = surface->log();
        return surface;
    });
    print();
    // A null log means no surface was ever made. ended shows that the job was finished rather than
    // abandoned.
    QVERIFY(log);
    QVERIFY(log->ended);
    QVERIFY(!log->items.isEmpty());
    const QStringList found = collisions(*log);
    // Every collision is printed on its own line, so one failure lists all faults of the report.
    QVERIFY2(found.isEmpty(), qPrintable(QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
    // The PDF is kept in the prints folder for a visual check, so an empty file counts as a
    // failure too.
    QVERIFY(QFileInfo(pdf).size() > 0);
}

QTEST_MAIN(TestPrintFit)
#include "tst_printfit.moc"
