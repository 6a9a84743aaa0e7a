/*
 * Prints mailing labels for test bowlers on each label sheet and checks that every drawn line
 * lands where the sheet's measurements put it. init pins the clock, opens a ShopFolder and sets up
 * RecordingJobs and a ScriptedPrompter, so PrintLabelSheet draws into a recorded log rather than
 * to a printer. drawnLabels splits that log into labels at each name line and counts pages by
 * NewPage items. The slots cover the sheet table, start positions, printer offsets and their
 * storage in the settings file, the preview's paper, and a PDF and PNG per sheet. cleanup ends any
 * job still running before the fixtures go.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "print/PrintEngine.h"
#include "print/PrintTestSupport.h"
#include "print/frmMDIPREV.h"
#include "reports/LabelSheets.h"
#include "reports/Reports.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QtTest>
#include <memory>

// Mailing labels on sheets of self-adhesive labels: every line where the
// sheet's measurements put it, to the twip.

namespace {
using Twips = QList<int>;

// The recording surface's drawable area starts a quarter inch in from the
// paper's corner.
constexpr int kOrigin = 360;

// The update runs only after the bowler was added. Without a second line, BP_PADDR2 stays null and
// that label has one line fewer.
bool addBowler(int id, const QString& last, bool secondLine) {
    return ShopFolder::addBowler(id, last, "JOHN") &&
           ShopFolder::exec("UPDATE BPBOWLER SET BP_PADDR1 = ?, BP_PADDR2 = ?, BP_PCITY = ?, "
                            "BP_PSTATE = ?, BP_PZCODE = ? WHERE BP_PIDNUM = ?",
                            {"12 ELM ST", secondLine ? QVariant("APT 4") : QVariant(),
                             "MINNEAPOLIS", "MN", "55401-", id});
}

// Bowlers NAME001 ... in that order; every other one without a second
// address line, and the third with a name far too long for any label.
bool addBowlers(int count) {
    // Names are padded to three digits, NAME001 to NAME999. Odd ids get the second address line,
    // so their labels have four lines and even ids three.
    for (int id = 1; id <= count; ++id) {
        QString last = QString("NAME%1").arg(id, 3, 10, QChar('0'));
        if (id == 3)
            last += "-MCWILLIAMS-WORTHMORE-VANDERBILT-OF-LAKE-MINNETONKA-AND-THE-TWIN-CITIES-"
                    "OF-MINNEAPOLIS-AND-SAINT-PAUL";
        if (!addBowler(id, last, id % 2 == 1))
            return false;
    }
    return true;
}

// One label as drawn: its lines, on the page they are on.
struct Drawn {
    // Pages count from 0, the first sheet.
    int page = 0;
    QList<PrintItem> lines;
};

// The labels of a recording in the order drawn: a label starts at each name.
QList<Drawn> drawnLabels(const RecordingSurface::Log& log) {
    // A NewPage item advances the page before the text check, so a name drawn after it belongs to
    // the new sheet.
    QList<Drawn> labels;
    int page = 0;
    for (const PrintItem& i : log.items) {
        if (i.kind == PrintItem::Kind::NewPage)
            ++page;
        if (i.kind != PrintItem::Kind::Text)
            continue;
        // Each label's name line starts with "Name", as in "Name029, John", so it marks where a
        // label begins.
        if (i.text.startsWith("Name"))
            labels.append(Drawn{page, {}});
        // Text drawn before any name is not part of a label and is skipped.
        if (!labels.isEmpty())
            labels.last().lines.append(i);
    }
    return labels;
}

// Labels are centred by this height, a 10-point bold line, times their number of lines.
int lineHeight() {
    return PrintLineHeight({.size = 10, .bold = true});
}

QString printsFolder() {
    // ORBPRO_BUILD_DIR wins when set, otherwise the program's own folder is used. mkpath creates
    // the folder if needed.
    const QString build = qEnvironmentVariable("ORBPRO_BUILD_DIR");
    const QString folder =
        QDir(build.isEmpty() ? QCoreApplication::applicationDirPath() : build).filePath("prints");
    QDir().mkpath(folder);
    return folder;
}

// The first page as an image at 96 dpi, the labels' outlines in grey, for a
// look by eye.
QImage firstPageImage(const RecordingSurface::Log& log, const LabelSheet& sheet,
                      const QPointF& origin) {
    const QSizeF paper = PaperTwips(QPageSize(sheet.paper));
    // Paper twips divided by 15 give pixels at 96 dpi, since an inch is 1440 twips.
    QImage image(int(paper.width() / 15), int(paper.height() / 15), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // After scaling, the painter works in twips, the same unit as the sheet and the print items.
    ScalePainterToTwips(p, image);
    p.setPen(QPen(Qt::lightGray, 0));
    // Each outline is the sheet's first label moved by whole pitches across and down, with corners
    // of 90 twips.
    for (int r = 0; r < sheet.rows; ++r)
        for (int c = 0; c < sheet.columns; ++c)
            p.drawRoundedRect(QRectF(sheet.twips(sheet.left + c * sheet.pitchAcross),
                                     sheet.twips(sheet.top + r * sheet.pitchDown),
                                     sheet.twips(sheet.width), sheet.twips(sheet.height)),
                              90, 90);
    p.setPen(QPen(Qt::black, 0));
    // The items are relative to the drawable area, so shifting by the surface's origin puts them
    // on the paper.
    p.translate(origin);
    for (const PrintItem& i : log.items) {
        // Only the first page is drawn into the image.
        if (i.kind == PrintItem::Kind::NewPage)
            break;
        PaintPrintItem(p, i);
    }
    return image;
}
} // namespace

class TestLabelSheets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sheetTable();
    void everyLabelWhereTheSheetPutsIt_data();
    void everyLabelWhereTheSheetPutsIt();
    void startAtLabel_data();
    void startAtLabel();
    void printerOffset();
    void storedOffset_data();
    void storedOffset();
    void fourteenASheetFor31Bowlers();
    void previewShowsTheSheetsPaper();
    void documentOfEachSheet();

private:
    // Made fresh in init and released in cleanup, so every slot gets its own clock, folder,
    // recorder and prompter.
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<RecordingJobs> m_jobs;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TestLabelSheets::init() {
    resetAppState();
    // Off, so a job goes straight to the recording surface instead of opening the preview window.
    AppState.printToPreview = false;
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 30)));
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    m_jobs = std::make_unique<RecordingJobs>();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestLabelSheets::cleanup() {
    // A slot that fails mid-job would otherwise leave the job running for the next slot.
    if (PrintJobRunning())
        EndReport();
    m_prompter.reset();
    m_jobs.reset();
    Screens::reset();
    m_shop.reset();
    m_clock.reset();
}

// CONTINUOUS comes first and is also the fallback: FindLabelSheet ignores case and returns the
// first sheet for an unknown key. For the other sheets, the last label's right and bottom edges
// must lie on the paper, with one twip allowed for rounding. The pitch must be at least the
// label's size.
void TestLabelSheets::sheetTable() {
    const std::span<const LabelSheet> sheets = LabelSheets();
    QStringList keys;
    for (const LabelSheet& s : sheets)
        keys << s.key;
    // The program's own layout first: it is the one chosen unless told.
    QCOMPARE(keys, QStringList({"CONTINUOUS", "LETTER30", "LETTER20", "LETTER14", "LETTER10",
                                "A4_21", "A4_24"}));
    QVERIFY(sheets[0].continuous());
    QCOMPARE(&FindLabelSheet("letter14"), &sheets[3]);
    QCOMPARE(&FindLabelSheet("NO SUCH SHEET"), &sheets[0]);
    for (const LabelSheet& s : sheets.subspan(1)) {
        // Every sheet's labels lie on its paper.
        const QSizeF paper = QPageSize(s.paper).size(QPageSize::Inch) * 1440;
        const int right = s.twips(s.left + (s.columns - 1) * s.pitchAcross + s.width);
        const int bottom = s.twips(s.top + (s.rows - 1) * s.pitchDown + s.height);
        QVERIFY2(right <= paper.width() + 1 && bottom <= paper.height() + 1, s.key);
        QVERIFY2(s.pitchAcross >= s.width && s.pitchDown >= s.height, s.key);
    }
}

// lefts and tops are paper positions in twips, and their counts give the columns and rows. For
// example, three columns by ten rows make LETTER30's 30 labels.
void TestLabelSheets::everyLabelWhereTheSheetPutsIt_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("paper");
    QTest::addColumn<Twips>("lefts"); // each column's left edge on the paper
    QTest::addColumn<Twips>("tops");  // each row's top edge
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("letter 30") << "LETTER30" << int(QPageSize::Letter) << Twips{270, 4230, 8190}
                               << Twips{720,  2160, 3600,  5040,  6480,
                                        7920, 9360, 10800, 12240, 13680}
                               << 3780 << 1440;
    QTest::newRow("letter 20") << "LETTER20" << int(QPageSize::Letter) << Twips{225, 6255}
                               << Twips{720,  2160, 3600,  5040,  6480,
                                        7920, 9360, 10800, 12240, 13680}
                               << 5760 << 1440;
    QTest::newRow("letter 14") << "LETTER14" << int(QPageSize::Letter) << Twips{225, 6255}
                               << Twips{1200, 3120, 5040, 6960, 8880, 10800, 12720} << 5760 << 1920;
    QTest::newRow("letter 10") << "LETTER10" << int(QPageSize::Letter) << Twips{225, 6255}
                               << Twips{720, 3600, 6480, 9360, 12240} << 5760 << 2880;
    // Millimetres, each edge rounded once: no error builds up down the sheet.
    QTest::newRow("A4 21") << "A4_21" << int(QPageSize::A4) << Twips{0, 3969, 7937}
                           << Twips{26, 2424, 4822, 7220, 9618, 12016, 14414} << 3969 << 2398;
    QTest::newRow("A4 24") << "A4_24" << int(QPageSize::A4) << Twips{0, 3969, 7937}
                           << Twips{28, 2126, 4224, 6321, 8419, 10517, 12614, 14712} << 3969
                           << 2098;
}

void TestLabelSheets::everyLabelWhereTheSheetPutsIt() {
    QFETCH(QString, key);
    QFETCH(int, paper);
    QFETCH(Twips, lefts);
    QFETCH(Twips, tops);
    QFETCH(int, width);
    QFETCH(int, height);
    const LabelSheet& sheet = FindLabelSheet(key);
    QCOMPARE(int(sheet.paper), paper);
    // One full sheet plus one label makes the last bowler start a second page at the first
    // position.
    const int perSheet = int(lefts.size() * tops.size());
    QCOMPARE(sheet.perSheet(), perSheet);
    // A full sheet and one label on the next.
    QVERIFY(addBowlers(perSheet + 1));
    PrintLabelSheet({}, sheet, 1, {});
    QVERIFY(m_jobs->log && m_jobs->log->ended);
    const QList<Drawn> labels = drawnLabels(*m_jobs->log);
    QCOMPARE(labels.size(), perSheet + 1);
    const int line = lineHeight();
    // Label k sits at k modulo perSheet on page k / perSheet. Its column is that position modulo
    // the column count, and its row is the position divided by it. On LETTER30, label 31 (k = 30)
    // is position 0 on page 1.
    for (int k = 0; k < labels.size(); ++k) {
        const int position = k % perSheet;
        const int column = position % int(lefts.size());
        const int row = position / int(lefts.size());
        const Drawn& label = labels[k];
        QCOMPARE(label.page, k / perSheet);
        // Name, the address lines there are, city: the block centred.
        const int lines = (k + 1) % 2 == 1 ? 4 : 3;
        QCOMPARE(label.lines.size(), lines);
        // Expected positions subtract kOrigin because items are recorded relative to the drawable
        // area, not the paper's corner.
        const int left = lefts[column] + kLabelInsetLeft - kOrigin;
        // The block is centred: half the label's spare height goes above the first line. For
        // example, a 1440-twip label with 4 lines leaves (1440 − 4 × line) / 2 above it.
        const int top = tops[row] + (height - lines * line) / 2 - kOrigin;
        for (int n = 0; n < lines; ++n) {
            const PrintItem& i = label.lines[n];
            QVERIFY2(i.x == left && i.y == top + n * line,
                     qPrintable(QString("label %1 line %2 \"%3\" at %4,%5, expected %6,%7")
                                    .arg(k + 1)
                                    .arg(n + 1)
                                    .arg(i.text)
                                    .arg(i.x)
                                    .arg(i.y)
                                    .arg(left)
                                    .arg(top + n * line)));
            // Inside its label, however long the text.
            QVERIFY2(i.x + PrintTextWidth(i.text.trimmed(), i.font) <=
                         lefts[column] + width - kLabelInsetRight - kOrigin,
                     qPrintable(i.text));
        }
    }
    // The far too long name was made smaller and cut, its start kept.
    const PrintItem longName = labels[2].lines[0];
    QCOMPARE(longName.font.size, kSmallestPrintSize);
    QVERIFY(longName.text.startsWith("Name003"));
    QVERIFY(longName.text.size() < 100);
    // No header, no footer.
    QVERIFY(m_jobs->textList().filter("Page").isEmpty());
}

void TestLabelSheets::startAtLabel_data() {
    QTest::addColumn<int>("startAt");
    QTest::addColumn<int>("bowlers");
    // Each position is encoded as page * 100 plus the position from 1, so 101 is the first label
    // of the second page.
    QTest::addColumn<Twips>("positions"); // page * 100 + label position, from 1
    QTest::newRow("first label") << 1 << 2 << Twips{1, 2};
    QTest::newRow("fifth: third row, left") << 5 << 3 << Twips{5, 6, 7};
    QTest::newRow("last on the sheet, then the next sheet") << 14 << 2 << Twips{14, 101};
    // A start past the sheet's 14 labels is taken as 14, and 0 is taken as 1.
    QTest::newRow("past the sheet: its last label") << 40 << 1 << Twips{14};
    QTest::newRow("0 is the first") << 0 << 1 << Twips{1};
}

void TestLabelSheets::startAtLabel() {
    QFETCH(int, startAt);
    QFETCH(int, bowlers);
    QFETCH(Twips, positions);
    QVERIFY(addBowlers(bowlers));
    const LabelSheet& sheet = FindLabelSheet("LETTER14");
    PrintLabelSheet({}, sheet, startAt, {});
    const QList<Drawn> labels = drawnLabels(*m_jobs->log);
    QCOMPARE(labels.size(), positions.size());
    for (int k = 0; k < labels.size(); ++k) {
        const int position = positions[k] % 100 - 1;
        QCOMPARE(labels[k].page, positions[k] / 100);
        const PrintItem name = labels[k].lines.first();
        // LETTER14 has two columns, at 225 and 6255 twips, so even positions are left and odd ones
        // right.
        QCOMPARE(name.x, (position % 2 == 0 ? 225 : 6255) + kLabelInsetLeft - kOrigin);
        // Rows start at 1200 and are 1920 apart. The name, being centred, lies strictly inside its
        // row.
        const int top = 1200 + 1920 * (position / 2);
        QVERIFY(name.y > top - kOrigin && name.y < top + 1920 - kOrigin);
    }
}

void TestLabelSheets::printerOffset() {
    QVERIFY(addBowlers(2));
    // Inches: 0.05 right is 72 twips; 0.03 up is 43 (0.47 in from the top
    // is 676.8, rounded once).
    const LabelSheet& letter = FindLabelSheet("LETTER30");
    // Inch sheets take the offset in inches and A4 sheets in millimetres. A negative second value
    // moves the labels up.
    PrintLabelSheet({}, letter, 1, {0.05, -0.03});
    QList<Drawn> labels = drawnLabels(*m_jobs->log);
    QCOMPARE(labels[0].lines[0].x, 270 + 72 + kLabelInsetLeft - kOrigin);
    QCOMPARE(labels[1].lines[0].x, 4230 + 72 + kLabelInsetLeft - kOrigin);
    const int line = lineHeight();
    QCOMPARE(labels[0].lines[0].y, 677 + (1440 - 4 * line) / 2 - kOrigin);
    // Millimetres: 1.5 right and down is 85 twips (70 + 1.5 mm is 4053.5).
    const LabelSheet& a4 = FindLabelSheet("A4_21");
    PrintLabelSheet({}, a4, 1, {1.5, 1.5});
    labels = drawnLabels(*m_jobs->log);
    QCOMPARE(labels[0].lines[0].x, 85 + kLabelInsetLeft - kOrigin);
    QCOMPARE(labels[1].lines[0].x, 4054 + kLabelInsetLeft - kOrigin);
    // The first row's top and the 1.5 mm are added before rounding, then the block is centred in
    // the label's 2398 twips.
    QCOMPARE(labels[0].lines[0].y, 111 + (2398 - 4 * line) / 2 - kOrigin);
}

// ReadLabelOffset accepts a comma as the point. It rounds to a thousandth of an inch or a tenth of
// a millimetre, clamps to ±1 inch or ±25 mm, and reads anything unusable as 0.
void TestLabelSheets::storedOffset_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("read");
    QTest::newRow("inches") << "LETTER30"
                            << "0.05" << 0.05;
    QTest::newRow("a comma as the point") << "LETTER30"
                                          << "-0,03" << -0.03;
    QTest::newRow("a thousandth of an inch") << "LETTER20"
                                             << "0.0126" << 0.013;
    QTest::newRow("at most an inch") << "LETTER20"
                                     << "3" << 1.0;
    QTest::newRow("a tenth of a millimetre") << "A4_21"
                                             << "1.26" << 1.3;
    QTest::newRow("at most 25 mm") << "A4_24"
                                   << "-40" << -25.0;
    QTest::newRow("no number") << "A4_24"
                               << "left" << 0.0;
    QTest::newRow("empty") << "LETTER10"
                           << "" << 0.0;
}

void TestLabelSheets::storedOffset() {
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(double, read);
    const LabelSheet& sheet = FindLabelSheet(key);
    QCOMPARE(ReadLabelOffset(sheet, typed), read);
    // A key written first shows that storing an offset appends after it rather than rewriting the
    // section.
    QVERIFY(WriteSetting(kSettingsFile, kConfigSection, "SCREENRES", "800x600"));
    QString error;
    QVERIFY(StoreLabelOffset(sheet, {read, 0.5}, &error));
    QCOMPARE(StoredLabelOffset(sheet), QPointF(read, 0.5));
    // Kept per sheet, after the keys that were there.
    const QString file = QString::fromUtf8(readAllBytes(kSettingsFile));
    // The file uses CRLF line ends, and the offset is written as x,y with LabelOffsetText forming
    // x.
    QVERIFY2(file.startsWith("[CONFIG]\r\nSCREENRES=800x600\r\nLABELOFFSET_" + key + "=" +
                             LabelOffsetText(read) + ",0.5\r\n"),
             qPrintable(file));
    // Offsets are kept per sheet, so any other sheet still reads none.
    QCOMPARE(StoredLabelOffset(FindLabelSheet(key == "LETTER30" ? "LETTER20" : "LETTER30")),
             QPointF());
    // A value edited by hand into something else reads as no offset.
    QVERIFY(WriteSetting(kSettingsFile, kConfigSection, "LABELOFFSET_" + key, "0.1;0.2"));
    QCOMPARE(StoredLabelOffset(sheet), QPointF());
}

// Thirty-one labels at 14 a sheet take three pages, 14, 14 and 3, with two page breaks between
// them.
void TestLabelSheets::fourteenASheetFor31Bowlers() {
    QVERIFY(addBowlers(31));
    PrintLabelSheet({}, FindLabelSheet("LETTER14"), 1, {});
    const QList<Drawn> labels = drawnLabels(*m_jobs->log);
    QCOMPARE(labels.size(), 31);
    QCOMPARE(m_jobs->count(PrintItem::Kind::NewPage), 2);
    QList<int> perPage(3, 0);
    for (const Drawn& d : labels)
        ++perPage[d.page];
    QCOMPARE(perPage, QList<int>({14, 14, 3}));
    // The last sheet starts at its top left and goes on row by row.
    QCOMPARE(labels[28].lines[0].text, QString("Name029, John"));
    QCOMPARE(labels[28].lines[0].x, labels[0].lines[0].x);
    QCOMPARE(labels[28].lines[0].y, labels[0].lines[0].y);
    QCOMPARE(labels[29].lines[0].x, labels[1].lines[0].x);
    QCOMPARE(labels[30].lines[0].y, labels[2].lines[0].y);
}

void TestLabelSheets::previewShowsTheSheetsPaper() {
    QVERIFY(addBowlers(2));
    m_jobs.reset();
    std::shared_ptr<RecordingSurface::Log> log;
    // The default preview surface is wrapped so its items are still recorded while the real
    // preview shows them.
    InstallSurfaceFactory([&log](bool preview) -> std::unique_ptr<PrintSurface> {
        auto surface = std::make_unique<RecordingSurface>(DefaultPrintSurface(preview, QString()));
        log = surface->log();
        return surface;
    });
    AppState.printToPreview = true;
    // Done, once the sheet is on the preview page.
    QPageSize shown;
    QSizeF page;
    QTimer done;
    // The handler runs while PrintLabelSheet is still going. It waits until the preview is
    // visible, the job is running and something is drawn. Then it notes the paper and the page and
    // presses Done to end the preview.
    connect(&done, &QTimer::timeout, this, [&] {
        auto* w = Screens::find<frmMDIPREV>();
        if (!w || !w->isVisible() || !PrintJobRunning() || !log || log->items.isEmpty())
            return;
        done.stop();
        shown = w->paper();
        page = w->page()->pageSize();
        w->item("mnuDONE")->trigger();
    });
    done.start(5);
    PrintLabelSheet({}, FindLabelSheet("A4_24"), 1, {});
    // The factory is reset so later slots do not get this lambda, which holds a reference to a
    // local.
    InstallSurfaceFactory({});
    QCOMPARE(shown.id(), QPageSize::A4);
    // The preview page is the paper less 500 twips each way, so positions are 250 from the paper's
    // corner instead of kOrigin.
    QCOMPARE(page, PaperTwips(QPageSize(QPageSize::A4)) - QSizeF(500, 500));
    // The preview page shows the paper less 250 twips all round.
    const QList<Drawn> labels = drawnLabels(*log);
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels[0].lines[0].x, 0 + kLabelInsetLeft - 250);
    // A4_24's first label is at 0, 28, and its block is centred in 2098 twips.
    QCOMPARE(labels[0].lines[0].y, 28 + (2098 - 4 * lineHeight()) / 2 - 250);
}

// The document each sheet prints, and an image of its first page, kept in
// the build's prints folder.
void TestLabelSheets::documentOfEachSheet() {
    // Forty bowlers fill every sheet's first page, so each image shows a full sheet.
    QVERIFY(addBowlers(40));
    for (const LabelSheet& sheet : LabelSheets().subspan(1)) {
        const QString base = QDir(printsFolder()).filePath(QString("label-sheet-") + sheet.key);
        // The old file is removed first, so the size check proves this run wrote the document.
        QFile::remove(base + ".pdf");
        std::shared_ptr<RecordingSurface::Log> log;
        QPointF origin;
        InstallSurfaceFactory([&](bool) {
            auto surface = std::make_unique<RecordingSurface>(std::make_unique<DocumentSurface>(
                base + ".pdf", QString(sheet.caption), QPageSize(sheet.paper)));
            log = surface->log();
            origin = surface->paperOrigin();
            return surface;
        });
        PrintLabelSheet({}, sheet, 1, {});
        QVERIFY(log && log->ended);
        QVERIFY2(QFileInfo(base + ".pdf").size() > 0, sheet.key);
        // The document's drawable area starts at 360 twips, matching kOrigin.
        QCOMPARE(origin, QPointF(360, 360));
        // The document's page is the sheet's paper.
        const QByteArray pdf = readAllBytes(base + ".pdf");
        const QSizeF points = QPageSize(sheet.paper).sizePoints();
        // The MediaBox is the sheet's paper size in points with six decimals, which is how the
        // check expects the document to write it.
        QVERIFY2(pdf.contains(QString("/MediaBox [0 0 %1 %2]")
                                  .arg(points.width(), 0, 'f', 6)
                                  .arg(points.height(), 0, 'f', 6)
                                  .toLatin1()),
                 sheet.key);
        QVERIFY(firstPageImage(*log, sheet, origin).save(base + ".png"));
    }
    InstallSurfaceFactory({});
}

QTEST_MAIN(TestLabelSheets)
#include "tst_labelsheets.moc"
