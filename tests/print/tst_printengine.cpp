/*
 * Exercises the report print engine end to end. The engine draws onto recording surfaces, a
 * document writer or raw QPainter pages, and the tests check what was drawn: text positions,
 * fonts, fields, rules, pictures, page breaks, headers and how failures are reported. init()
 * installs a fixed clock, a temporary working folder and a RecordingJobs hook that captures every
 * item a started job draws. cleanup() ends any job still running and clears the printer-check,
 * document-fault and screen hooks so that no test leaks into the next. Most tests call
 * startPrinterJob() first and then drive the returned job through its text, field, rule, picture
 * and pageHeader calls.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "print/DocumentFile.h"
#include "print/PrintTestSupport.h"
#include "print/frmIMAGE.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <memory>

namespace {
// A letter page on a printer with quarter-inch margins.
const QSizeF kDrawable(11520, 15120);
// Flowing text breaks to a new page when a line would end below this y, which is 1000 twips above
// the bottom of the drawable area.
const int kBreakBelow = 15120 - 1000;

// Reproduces the engine's centring as an integer x: half the drawable width less half the text
// width, rounded to nearest. A text measuring 1000 twips gives 5760 - 500 = 5260.
int centred(const QString& text, const PrintFont& font) {
    return int(std::nearbyint(kDrawable.width() / 2 - PrintTextWidth(text, font) / 2));
}

// The font a field is drawn in, and the one most tests put in force with style "B" at 10 points.
const PrintFont kFieldFont{.size = 10, .bold = true};
} // namespace

class TestPrintEngine : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void centredFooterTextNeverBreaks_data();
    void centredFooterTextNeverBreaks();
    void styleLetters_data();
    void styleLetters();
    void lineStaysOrMovesOn();
    void automaticBreakStartsAPageWithHeader();
    void headerStampAndSubtitles_data();
    void headerStampAndSubtitles();
    void fields_data();
    void fields();
    void fieldAlignmentUsesTheFontInForce();
    void fixedBlocksAreDrawnWhole();
    void rulesAndPictures();
    void picturesAtFifteenTwipsPerPixel();
    void failedDrawingReportsPrinterError();
    void failureEndingTheDocumentIsShown();
    void secondJobIsRefused();
    void noPrinterWritesADocument();
    void documentSurfaceIsAPrintedPage();
    void documentThatCannotBeWrittenLeavesNothing();
    void keptWidthsStayExact();
    void twoJobsNeverShareACursor();

private:
    void startPrinterJob();
    // The job StartReport returned for the current test; its page, lineY and font are read
    // directly by the checks.
    PrintJob* m_job = nullptr;
    // Fixed time source, so header stamps and document file names are predictable.
    std::unique_ptr<FixedClock> m_clock;
    // Captures the drawn items of each job started while it exists; reset to nullptr to fall back
    // to the default surfaces.
    std::unique_ptr<RecordingJobs> m_jobs;
    // Temporary current folder, so a relative PRINTS folder is created and removed per test.
    std::unique_ptr<TempWorkingFolder> m_folder;
};

// Each test starts from default application state at 15 March 2024, 15:03, with recorded surfaces
// of the letter drawable size and a 15840-twip page height.
void TestPrintEngine::init() {
    resetAppState();
    m_folder = std::make_unique<TempWorkingFolder>();
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 3, 15), QTime(15, 3)));
    m_jobs = std::make_unique<RecordingJobs>(kDrawable, 15840);
    setStatusText(QString());
}

// A job left running would make the next test's StartReport be refused, so it is ended first,
// while the recording hook is still installed.
void TestPrintEngine::cleanup() {
    if (PrintJobRunning())
        EndReport();
    m_jobs.reset();
    m_clock.reset();
    m_folder.reset();
    SetPrinterCheck({});
    DocumentFile::setFault({});
    Screens::reset();
}

// Preview is turned off so the job goes to the recorded printer surface, and Fractions makes
// fields print measurements as stored unless a test switches units.
void TestPrintEngine::startPrinterJob() {
    AppState.printToPreview = false;
    AppState.printUnits = PrintUnits::Fractions;
    m_job = StartReport(QStringLiteral("Test Report"));
    QVERIFY(m_job);
}

// x = -1 asks for centred text; style S, in either case, keeps text from starting a page break
// even at or below the limit.
void TestPrintEngine::centredFooterTextNeverBreaks_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("style");
    QTest::newRow("top") << 100 << "S";
    QTest::newRow("just past the limit") << kBreakBelow << "S";
    QTest::newRow("below the page") << 20000 << "s";
}

void TestPrintEngine::centredFooterTextNeverBreaks() {
    QFETCH(int, y);
    QFETCH(QString, style);
    startPrinterJob();
    m_job->text("Page 3", -1, y, 10, style);
    const QList<PrintItem> texts = m_jobs->texts();
    QCOMPARE(texts.size(), 1);
    // The footer carries no B, so it is plain 10-point text, centred by the same rounding the
    // helper uses.
    QCOMPARE(texts[0].x, centred("Page 3", {.size = 10}));
    QCOMPARE(texts[0].y, y);
    QCOMPARE(texts[0].font, (PrintFont{.size = 10}));
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 0);
    // No header has been drawn, so the job is still on page 0.
    QCOMPARE(m_job->page, 0);
}

void TestPrintEngine::styleLetters_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<PrintFont>("font");
    QTest::addColumn<bool>("staysOnLine");
    QTest::newRow("empty") << "" << PrintFont{.size = 12} << false;
    QTest::newRow("B") << "B" << PrintFont{.size = 12, .bold = true} << false;
    QTest::newRow("b;") << "b;" << PrintFont{.size = 12, .bold = true} << true;
    QTest::newRow("SBU") << "SBU" << PrintFont{.size = 12, .bold = true, .underline = true}
                         << false;
    QTest::newRow("u;bs") << "u;bs" << PrintFont{.size = 12, .bold = true, .underline = true}
                          << true;
    QTest::newRow("IS") << "IS" << PrintFont{.size = 12, .italic = true} << false;
    QTest::newRow("unknown letters") << "XZ" << PrintFont{.size = 12} << false;
}

void TestPrintEngine::styleLetters() {
    QFETCH(QString, style);
    QFETCH(PrintFont, font);
    QFETCH(bool, staysOnLine);
    startPrinterJob();
    m_job->text("Text", 500, 2000, 12, style);
    QCOMPARE(m_jobs->texts().at(0).font, font);
    // Without ';' the cursor moves down one line height of the font just used; with it, lineY
    // stays at the text's y.
    QCOMPARE(m_job->lineY, staysOnLine ? 2000 : 2000 + PrintLineHeight(font));
    // The font just drawn with stays in force for later fields.
    QCOMPARE(m_job->font(), font);
}

void TestPrintEngine::lineStaysOrMovesOn() {
    startPrinterJob();
    // "B;" leaves lineY at 3000, so "Right" shares the line; "Right" has no ';', so "Next" moves
    // down one 10-point bold line.
    m_job->text("Left", 1000, 3000, 10, "B;");
    m_job->text("Right", 6000, m_job->lineY, 10, "B");
    m_job->text("Next", 1000, m_job->lineY, 10, "B");
    QCOMPARE(m_jobs->text("Right").y, 3000);
    // Guards that the line height is large enough for the move checked next to be clearly
    // distinguishable from staying put.
    QVERIFY(PrintLineHeight(kFieldFont) > 150);
    QCOMPARE(m_jobs->text("Next").y, 3000 + PrintLineHeight(kFieldFont));
}

void TestPrintEngine::automaticBreakStartsAPageWithHeader() {
    startPrinterJob();
    // The header sets lineY just below itself; that is where a new page's flowing text must
    // resume.
    m_job->pageHeader("Test Report", "", "", false);
    const int belowTitle = m_job->lineY;
    // Cleared by hand so the check below shows that the automatic break, and not the first header,
    // sets it again.
    m_job->headingsDue = false;
    const int lh = PrintLineHeight(kFieldFont);
    // A line ending exactly at the limit stays; the next one crosses it.
    m_job->text("Last on page 1", 1000, kBreakBelow - lh, 10, "B");
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 0);
    // One twip lower, y + lh exceeds kBreakBelow, so the engine inserts a page, redraws the header
    // and moves the cursor.
    m_job->text("Crosses", 1000, kBreakBelow - lh + 1, 10, "B");
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 1);
    QCOMPARE(m_job->page, 2);
    QVERIFY(m_job->headingsDue);
    QCOMPARE(m_job->lineY, belowTitle);

    // The new page's header follows the break, with the report's title.
    const QList<PrintItem>& items = m_jobs->log->items;
    // Finds the NewPage marker; everything logged after it belongs to the repeated header.
    qsizetype brk = 0;
    while (items[brk].kind != PrintItem::Kind::NewPage)
        ++brk;
    QStringList after;
    for (qsizetype i = brk + 1; i < items.size(); ++i)
        after << items[i].text;
    QCOMPARE(after, (QStringList{"Page 2", "03/15/24  03:03 PM", "Test Report", ""}));
    // The page number sits 1000 twips above the page bottom, centred in plain 10-point text, even
    // though it is logged first.
    QCOMPARE(items[brk + 1].y, 15840 - 1000);
    QCOMPARE(items[brk + 1].x, centred("Page 2", {.size = 10}));
    // The date and time stamp sits at the left margin, and the title sits at the top in 16-point
    // bold underlined text.
    QCOMPARE(items[brk + 2].x, 100);
    QCOMPARE(items[brk + 3].y, 100);
    QCOMPARE(items[brk + 3].font, (PrintFont{.size = 16, .bold = true, .underline = true}));
    // Empty subtitles are skipped; the trailing empty text is an 8-point italic spacer line.
    QCOMPARE(items[brk + 4].font, (PrintFont{.size = 8, .italic = true}));
}

// The stamp is MM/dd/yy, two spaces, then a 12-hour time with AM or PM: 00:05 becomes 12:05 AM and
// 12:00 stays 12:00 PM. The last column suppresses the page number.
void TestPrintEngine::headerStampAndSubtitles_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<bool>("suppressed");
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 15), QTime(14, 7))
                               << "03/15/24  02:07 PM" << false;
    QTest::newRow("minute before midnight")
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59)) << "12/31/23  11:59 PM" << true;
    QTest::newRow("after midnight")
        << QDateTime(QDate(2024, 2, 29), QTime(0, 5)) << "02/29/24  12:05 AM" << false;
    QTest::newRow("noon") << QDateTime(QDate(2024, 7, 4), QTime(12, 0)) << "07/04/24  12:00 PM"
                          << false;
}

void TestPrintEngine::headerStampAndSubtitles() {
    QFETCH(QDateTime, now);
    QFETCH(QString, stamp);
    QFETCH(bool, suppressed);
    m_clock->set(now);
    startPrinterJob();
    // The second subtitle is only spaces, so it is skipped like an empty one.
    m_job->pageHeader("Title", "First", "  ", suppressed);
    QStringList expected{stamp, "Title", "First", ""};
    if (!suppressed)
        expected.prepend("Page 1");
    QCOMPARE(m_jobs->textList(), expected);
    QCOMPARE(m_job->page, 1);
    const PrintItem title = m_jobs->text("Title");
    const PrintItem first = m_jobs->text("First");
    // Subtitles stack one title line height below the title, centred, in 12-point italic.
    QCOMPARE(first.y, title.y + PrintLineHeight(title.font));
    QCOMPARE(first.x, centred("First", first.font));
    QCOMPARE(first.font, (PrintFont{.size = 12, .italic = true}));
    // After the header the cursor lies below the last subtitle plus the 8-point italic spacer, and
    // headings are due for the caller.
    QCOMPARE(m_job->lineY,
             first.y + PrintLineHeight(first.font) + PrintLineHeight({.size = 8, .italic = true}));
    QVERIFY(m_job->headingsDue);
}

// Each row gives a value, option letters (L/C/R alignment, U underline, O fixed text), a width in
// characters, units (F fractions, D thousandths), blank-form mode, and the expected drawn text and
// alignment.
void TestPrintEngine::fields_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("units");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<QString>("drawn"); // "<none>": nothing drawn
    QTest::addColumn<QString>("align");
    QTest::addColumn<bool>("underlined");

    const QVariant null;
    QTest::newRow("null") << null << "C" << 7 << "F" << false << "<none>"
                          << "" << false;
    QTest::newRow("null in thousandths") << null << "L" << 5 << "D" << false << "<none>"
                                         << "" << false;
    QTest::newRow("left") << QVariant("1-1/4") << "L" << 5 << "F" << false << "1-1/4"
                          << "L" << false;
    QTest::newRow("no option is left") << QVariant("1-1/4") << "" << 5 << "F" << false << "1-1/4"
                                       << "L" << false;
    QTest::newRow("centred in seven X") << QVariant("1-1/4") << "C" << 7 << "F" << false << "1-1/4"
                                        << "C" << false;
    QTest::newRow("right") << QVariant("3/4") << "r" << 5 << "F" << false << "3/4"
                           << "R" << false;
    QTest::newRow("underlined") << QVariant("Index") << "LOU" << 6 << "F" << false << "Index"
                                << "L" << true;
    // In thousandths, 1-1/4 prints as 1250 and 3/4 as 750 when the width is 5 or 7; at width 9 the
    // stored text is kept, and a non-measurement prints as empty.
    QTest::newRow("thousandths width 5") << QVariant("1-1/4") << "C" << 5 << "D" << false << "1250"
                                         << "C" << false;
    QTest::newRow("thousandths width 7") << QVariant("3/4") << "L" << 7 << "D" << false << "750"
                                         << "L" << false;
    QTest::newRow("width 9 as stored") << QVariant("1-1/4") << "L" << 9 << "D" << false << "1-1/4"
                                       << "L" << false;
    QTest::newRow("not a measurement") << QVariant("Grip") << "L" << 5 << "D" << false << ""
                                       << "L" << false;
    QTest::newRow("number") << QVariant(185) << "L" << 9 << "F" << false << "185"
                            << "L" << false;
    // A blank form prints one underscore per width character instead of the value, even when the
    // value is null, unless the O option marks the value as fixed text; width 0 yields an empty
    // string.
    QTest::newRow("blank form") << QVariant("1-1/4") << "C" << 5 << "F" << true << "_____"
                                << "C" << false;
    QTest::newRow("blank form, thousandths")
        << QVariant("1-1/4") << "L" << 7 << "D" << true << "_______"
        << "L" << false;
    QTest::newRow("blank form, null") << null << "L" << 9 << "F" << true << "_________"
                                      << "L" << false;
    QTest::newRow("blank form keeps fixed text")
        << QVariant("Offset: ") << "LO" << 8 << "F" << true << "Offset: "
        << "L" << false;
    QTest::newRow("width 0") << QVariant("x") << "R" << 0 << "F" << true << ""
                             << "R" << false;
}

void TestPrintEngine::fields() {
    QFETCH(QVariant, value);
    QFETCH(QString, options);
    QFETCH(int, width);
    QFETCH(QString, units);
    QFETCH(bool, blank);
    QFETCH(QString, drawn);
    QFETCH(QString, align);
    QFETCH(bool, underlined);
    startPrinterJob();
    m_job->units = units == "D" ? PrintUnits::Thousandths : PrintUnits::Fractions;
    m_job->blankForm = blank;
    // Puts 10-point bold in force; fields measure their width in this font.
    m_job->text("heading", 100, 100, 10, "B"); // the font in force: 10-point bold
    m_job->field(value, 1000, 2000, options, width);
    const QList<PrintItem> texts = m_jobs->texts();
    if (drawn == "<none>") {
        // A null value outside a blank form draws nothing, leaving only the heading.
        QCOMPARE(texts.size(), 1);
        return;
    }
    QCOMPARE(texts.size(), 2);
    const PrintItem f = texts[1];
    QCOMPARE(f.text, drawn);
    // Fields are drawn 750 twips right of and 50 twips below the given point: (1000, 2000) lands
    // at (1750, 2050).
    QCOMPARE(f.y, 2050);
    QCOMPARE(f.font, (PrintFont{.size = 10, .bold = true, .underline = underlined}));
    // The field is as wide as `width` capital X's in the font in force.
    const double room =
        PrintTextWidth(QString(width, 'X'), kFieldFont) - PrintTextWidth(drawn, kFieldFont);
    if (align == "L")
        QCOMPARE(f.x, 1750);
    else if (align == "R")
        QVERIFY(std::abs(f.x - 1750 - room) <= 0.5);
    else
        QVERIFY(std::abs(2 * (f.x - 1750) - room) <= 1);
}

void TestPrintEngine::fieldAlignmentUsesTheFontInForce() {
    startPrinterJob();
    // A 16-point bold font in force makes the right-aligned field's slack come from five 16-point
    // X's, not from the field's own font.
    m_job->text("big", 100, 100, 16, "B");
    m_job->field("1/2", 1000, 2000, "R", 5);
    const PrintFont big{.size = 16, .bold = true};
    const double offset = PrintTextWidth("XXXXX", big) - PrintTextWidth("1/2", big);
    // Expected x: 1750 plus the 16-point slack, rounded to nearest as the engine places it.
    QCOMPARE(m_jobs->text("1/2").x, int(std::nearbyint(1750 + offset)));
    // The field itself left 10-point bold in force.
    QCOMPARE(m_job->font(), kFieldFont);
}

void TestPrintEngine::fixedBlocksAreDrawnWhole() {
    startPrinterJob();
    m_job->pageHeader("Test Report", "", "", false);
    {
        // While the block lives, drawing that passes the break limit stays on the current page;
        // the field at 14300 and the rule at 14600 both lie below kBreakBelow.
        FixedBlock block(*m_job);
        m_job->field("a value low on the page", 1000, 14300, "L", 30);
        m_job->rule(500, 11000, 14600, 2);
    }
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 0);
    QCOMPARE(m_job->page, 1);
    // Flowing text still breaks.
    m_job->text("a listing line", 1000, 14300, 10, "B");
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 1);
}

void TestPrintEngine::rulesAndPictures() {
    startPrinterJob();
    // A rule of thickness 2 is drawn as two one-twip lines at y and y + 1, spanning x 500 to
    // 11000.
    m_job->rule(500, 11000, 6450, 2);
    const QList<PrintItem> lines = m_jobs->of(PrintItem::Kind::Line);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].y, 6451); // drawn from the last to the first
    QCOMPARE(lines[1].y, 6450);
    QCOMPARE(lines[1].x, 500);
    QCOMPARE(lines[1].x2, 11000);

    // Pictures are logged by their image name at the twip position given.
    m_job->picture(frmIMAGE::get("imgLARROW"), 5350, 4750);
    QCOMPARE(m_jobs->pictures().size(), 1);
    QCOMPARE(m_jobs->pictures()[0].text, QString("imgLARROW"));
    QCOMPARE(QPoint(m_jobs->pictures()[0].x, m_jobs->pictures()[0].y), QPoint(5350, 4750));
    QVERIFY(!m_job->printerError);

    // A picture that is not there fails like a drawing on a failed printer.
    m_job->picture(frmIMAGE::get("imgNOSUCH"), 0, 0);
    QCOMPARE(m_jobs->pictures().size(), 1);
    QVERIFY(m_job->printerError);

    // After Done in the preview nothing is drawn any more.
    m_job->aborted = true;
    m_job->rule(500, 11000, 100, 2);
    m_job->text("x", 0, 0, 10, "");
    m_job->field("y", 0, 0, "L", 5);
    m_job->picture(frmIMAGE::get("imgLARROW"), 0, 0);
    m_job->pageHeader("Title", "", "", false);
    QCOMPARE(m_jobs->log->items.size(), 3);
    m_job->aborted = false;
}

// At 96 dpi, 1500 and 750 twips map to pixels 100 and 50 at 15 twips per pixel; at 192 dpi every
// pixel coordinate doubles, so k = 2.
void TestPrintEngine::picturesAtFifteenTwipsPerPixel() {
    // Painted on a 96-dpi page and on a 192-dpi one, a picture at (1500, 750)
    // twips covers its own pixel size, scaled, from the same place.
    const PrintPicture template_ = frmIMAGE::get("imgCARDTEMPLATE");
    QCOMPARE(template_.image.size(), QSize(355, 298));
    for (const int dpi : {96, 192}) {
        QImage page(900, 800, QImage::Format_RGB32);
        // Dots per metre is dpi divided by 0.0254 metres per inch; ScalePainterToTwips reads this
        // resolution from the image.
        page.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        page.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        page.fill(Qt::white);
        QPainter p(&page);
        ScalePainterToTwips(p, page);
        PaintPrintItem(p, PrintItem::pictureAt(template_, 1500, 750));
        p.end();
        // Bounding box of dark pixels painted on the page, compared below with the dark-pixel box
        // of the stored image shifted by (100, 50) and scaled by k, within 2k pixels.
        QRect ink;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        const double k = dpi / 96.0;
        QRect stored;
        for (int y = 0; y < 298; ++y)
            for (int x = 0; x < 355; ++x)
                if (qGray(template_.image.pixel(x, y)) < 128)
                    stored |= QRect(x, y, 1, 1);
        QVERIFY2(std::abs(ink.left() - (100 + stored.left()) * k) <= 2 * k,
                 qPrintable(QString::number(dpi)));
        QVERIFY(std::abs(ink.top() - (50 + stored.top()) * k) <= 2 * k);
        QVERIFY(std::abs(ink.right() - (100 + stored.right()) * k) <= 2 * k);
        QVERIFY(std::abs(ink.bottom() - (50 + stored.bottom()) * k) <= 2 * k);
    }
}

void TestPrintEngine::failedDrawingReportsPrinterError() {
    // Records any prompt, so the test can show that a drawing failure is reported only on status
    // lines.
    ScriptedPrompter prompter;
    // The card screen's status line, as the engine finds it by name.
    Screens::registerScreen("frmHAND", [] {
        // The widget itself is not shown; only its child label named lblSTATUS matters, since the
        // engine looks the label up by object name.
        auto* w = new QWidget;
        auto* status = new QLabel(w);
        status->setObjectName("lblSTATUS");
        return w;
    });
    QLabel* cardStatus = Screens::screen("frmHAND")->findChild<QLabel*>("lblSTATUS");
    startPrinterJob();
    // From here every draw on the recorded surface fails, starting with the header.
    m_jobs->log->failDrawing = true;
    m_job->pageHeader("Title", "", "", false);
    m_job->text("a line", 1000, 2000, 10, "B");
    QVERIFY(m_job->printerError);
    // The line did not move: nothing was drawn.
    QCOMPARE(m_job->lineY, 0);
    // Ending the job clears printerError, writes "Printer Error" to the global status and the card
    // screen's label, and still ends the surface.
    EndReport();
    QVERIFY(!m_job->printerError);
    QCOMPARE(statusText(), QString("Printer Error"));
    QCOMPARE(cardStatus->text(), QString("Printer Error"));
    QVERIFY(prompter.shown.isEmpty());
    QVERIFY(m_jobs->log->ended);
    QVERIFY(!PrintJobRunning());
}

void TestPrintEngine::failureEndingTheDocumentIsShown() {
    ScriptedPrompter prompter;
    AppState.appTitle = "ORB Pro Shop for Windows";
    startPrinterJob();
    m_job->pageHeader("Test Report", "", "", false);
    // An error reported when the surface ends is shown in an Ok prompt titled with the application
    // title, and leaves the status line empty.
    m_jobs->log->endError = "The printer is out of paper.";
    EndReport();
    QCOMPARE(prompter.texts(), QStringList{"The printer is out of paper."});
    QCOMPARE(prompter.titles(), QStringList{"ORB Pro Shop for Windows"});
    QCOMPARE(prompter.shown[0].buttons, PromptButtons::Ok);
    QVERIFY(!PrintJobRunning());
    QVERIFY(statusText().isEmpty());
}

void TestPrintEngine::secondJobIsRefused() {
    ScriptedPrompter prompter;
    startPrinterJob();
    m_job->pageHeader("Test Report", "", "", false);
    const auto first = m_jobs->log;
    // A distinctive cursor value to prove that the refusal below leaves the running job alone.
    m_job->lineY = 4000;
    // Both the check and a second StartReport refuse while a job runs, each showing a prompt,
    // hence two prompt texts.
    QVERIFY(RefusePrintWhileJobRuns());
    QVERIFY(!StartReport(QStringLiteral("Second")));
    QCOMPARE(prompter.texts().size(), 2);
    QVERIFY(prompter.texts()[0].contains("still being printed or previewed"));
    QCOMPARE(prompter.titles()[0], QString("Msg"));
    // The running job goes on untouched.
    QCOMPARE(m_jobs->jobs, 1);
    QCOMPARE(m_job->page, 1);
    QCOMPARE(m_job->lineY, 4000);
    m_job->text("still here", 1000, 4000, 10, "B");
    QVERIFY(first->items.last().text == "still here");
    EndReport();
    // Once the first job ends, a new job is accepted; RecordingJobs counted two jobs.
    QVERIFY(!RefusePrintWhileJobRuns());
    QVERIFY(StartReport(QStringLiteral("Test Report")));
    EndReport();
    QCOMPARE(m_jobs->jobs, 2);
}

void TestPrintEngine::noPrinterWritesADocument() {
    ScriptedPrompter prompter;
    // Without recording surfaces and with the printer check reporting none, the job writes a PDF
    // into PRINTS under the working folder.
    m_jobs.reset(); // the default surfaces
    SetPrinterCheck([] { return false; });
    AppState.printToPreview = false;
    const QString title = "Bowler's Card Information - ../A/B Shop";
    QVERIFY(m_job = StartReport(title));
    m_job->pageHeader(title, "", "", false);
    m_job->text("a line", 1000, 2000, 10, "B");
    EndReport();
    QVERIFY(prompter.shown.isEmpty());
    const QStringList written = QDir("PRINTS").entryList(QDir::Files);
    QCOMPARE(written.size(), 1);
    // The file name is the title with the apostrophe and path characters removed ("../A/B" becomes
    // "AB"), followed by the fixed clock's date and time.
    QVERIFY2(written[0].startsWith("Bowlers Card Information - AB Shop 2024-03-15 1503"),
             qPrintable(written[0]));
    QVERIFY(written[0].endsWith(".pdf"));
    QVERIFY(readAllBytes("PRINTS/" + written[0]).startsWith("%PDF"));
    QCOMPARE(statusText(), "No printer installed - printed to " +
                               QDir::toNativeSeparators("PRINTS/" + written[0]));

    // A second job in the same second gets a name of its own.
    QVERIFY(m_job = StartReport(title));
    m_job->pageHeader(title, "", "", false);
    EndReport();
    QCOMPARE(QDir("PRINTS").entryList(QDir::Files).size(), 2);

    // A folder that cannot be made fails like a printer off line.
    QDir("PRINTS").removeRecursively();
    // A plain file named PRINTS stops the folder from being created; the job ends with "Printer
    // Error" on the status line and no prompt.
    QVERIFY(writeAllBytes("PRINTS", "a file in the way"));
    QVERIFY(m_job = StartReport(title));
    m_job->pageHeader(title, "", "", false);
    EndReport();
    QCOMPARE(statusText(), QString("Printer Error"));
    QVERIFY(prompter.shown.isEmpty());
}

void TestPrintEngine::keptWidthsStayExact() {
    // More texts than a font keeps, each asked for twice: every width is the
    // one the font measures, whether it was kept or not.
    const PrintFont font{.size = 10, .bold = true};
    const QFontMetricsF metrics(PrintQFont(font));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5000; ++i) {
            const QString text = QStringLiteral("Lane %1 Wavy").arg(i * 37 % 5000);
            // Compared for exact equality, not within tolerance, against a fresh QFontMetricsF
            // measurement.
            QCOMPARE(PrintTextWidth(text, font), metrics.horizontalAdvance(text));
        }
}

void TestPrintEngine::documentSurfaceIsAPrintedPage() {
    DocumentSurface document(m_folder->file("page.pdf"), "Page");
    // Letter paper: drawable 11520 by 15120 twips, and a page height of 15840.
    QCOMPARE(document.drawableSize(), QSizeF(11520, 15120));
    QCOMPARE(document.pageHeight(), 15840.0);
    QVERIFY(!document.isPreview());
    QVERIFY(document.begin());
    QVERIFY(document.draw(PrintItem::textAt("x", 100, 100, kFieldFont)));
    QVERIFY(document.newPage());
    QString error;
    QVERIFY(document.end(&error));
    // Two pages were produced, one from begin and one from newPage, so the PDF page tree records a
    // count of 2.
    QVERIFY(readAllBytes(m_folder->file("page.pdf")).contains("/Count 2"));
    // On other paper, the drawable area is that paper's less the margins.
    const DocumentSurface a4(m_folder->file("a4.pdf"), "A4", QPageSize(QPageSize::A4));
    // A4 is 595 by 842 points; at 20 twips per point, less 720 twips for two quarter-inch margins
    // on each axis.
    QCOMPARE(a4.drawableSize(), QSizeF(595 * 20 - 720, 842 * 20 - 720));
    QCOMPARE(a4.pageHeight(), 842 * 20.0);
}

void TestPrintEngine::documentThatCannotBeWrittenLeavesNothing() {
    // A printer job without a printer, the disk filling while the document is
    // written: no part of a document is left, and the end of the job says why.
    ScriptedPrompter prompter;
    m_jobs.reset(); // the default surfaces
    SetPrinterCheck([] { return false; });
    // The fault hook fails a write with ENOSPC once more than 1000 bytes have gone out, so the
    // failure occurs partway through the document.
    DocumentFile::setFault([](DocumentFile::Step step, qint64 written) {
        return step == DocumentFile::Step::Write && written > 1000 ? ENOSPC : 0;
    });
    AppState.printToPreview = false;
    QVERIFY(m_job = StartReport("Full Disk"));
    m_job->pageHeader("Full Disk", "", "", false);
    m_job->newPage(false);
    EndReport();
    // Hidden files are listed too, so that no temporary partial file is left either.
    QCOMPARE(QDir("PRINTS").entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(prompter.texts().size(), 1);
    const QString shown = prompter.texts()[0];
    // The single prompt names the document path under PRINTS and gives the reason as a full disk.
    QVERIFY2(shown.startsWith(QDir::toNativeSeparators("The document PRINTS/Full Disk ")) &&
                 shown.endsWith(".pdf could not be written.  The disk is full."),
             qPrintable(shown));
    // The no-printer success message must not appear when the write failed.
    QVERIFY(!statusText().startsWith("No printer installed"));
}

void TestPrintEngine::twoJobsNeverShareACursor() {
    // The engine's job and one drawing on a surface of its own, interleaved.
    startPrinterJob();
    auto surface = std::make_unique<RecordingSurface>(kDrawable, 15840, false);
    const auto otherLog = surface->log();
    // Built directly on its own surface in thousandths, this job is not the engine's running job
    // and is not captured by m_jobs.
    PrintJob other(std::move(surface), "Other", PrintUnits::Thousandths);
    m_job->pageHeader("Test Report", "", "", false);
    m_job->text("first", 1000, 3000, 10, "B");
    // "B;" keeps the other job's cursor at 8000 and does not move the engine job's cursor.
    other.text("other", 1000, 8000, 12, "B;");
    m_job->text("second", 1000, m_job->lineY, 10, "B");
    QCOMPARE(m_jobs->text("second").y, 3000 + PrintLineHeight(kFieldFont));
    QCOMPARE(other.lineY, 8000);
    QCOMPARE(other.page, 0);
    QCOMPARE(m_job->page, 1);
    // Each keeps its own font in force and its own units.
    QCOMPARE(other.font(), (PrintFont{.size = 12, .bold = true}));
    QCOMPARE(m_job->font(), kFieldFont);
    // The same "3/4" prints as 750 in the other job's thousandths and unchanged in the engine
    // job's fractions.
    other.field("3/4", 1000, other.lineY, "L", 5);
    m_job->field("3/4", 1000, m_job->lineY, "L", 5);
    QStringList otherTexts;
    for (const PrintItem& i : otherLog->items)
        otherTexts << i.text;
    QCOMPARE(otherTexts, (QStringList{"other", "750"}));
    QVERIFY(m_jobs->hasText("3/4"));
    QVERIFY(!m_jobs->hasText("other"));
    // A page break of one leaves the other's cursor and page where they were.
    other.newPage(false);
    QCOMPARE(other.page, 1);
    QCOMPARE(m_job->page, 1);
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 0);
    QString error;
    QString document;
    // Ending the other job leaves the engine's job running; cleanup ends it.
    QVERIFY(other.end(&error, &document));
    QVERIFY(otherLog->ended);
    QVERIFY(PrintJobRunning());
}

QTEST_MAIN(TestPrintEngine)
#include "tst_printengine.moc"
