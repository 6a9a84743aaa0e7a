// A 200-page card report (two cards a page, every value filled) written as a
// PDF through the print engine, against drawing the same primitives straight
// onto a QPdfWriter in the same process.
#include "core/AppState.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "print/CardPrint.h"
#include "print/PrintEngine.h"
#include "print/frmIMAGE.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {
// The card report puts one bowler on each page, so the bowler count equals the page count.
constexpr int kPages = 200;
constexpr int kBowlers = kPages; // two cards each
// Each timing is the median of five runs; median() sorts them and takes index 2, the middle one.
constexpr int kRuns = 5;

// This text is spliced as the SET clause of the UPDATE in fill, so every card column of both cards
// of every bowler holds a value.
const char* kCardValues =
    "BP_HHAND = 'R', BP_HMFSIZE = '3/4', BP_HMFLEFT = '1/64', BP_HMFRIGH = '1/8', "
    "BP_HMFFOR = '1/4', BP_HMFREV = '3/64', BP_HRFSIZE = '13/16', BP_HRFLEFT = '1/16', "
    "BP_HRFRIGH = '5/64', BP_HRFFOR = '7/64', BP_HRFREV = '3/16', BP_HSPANL = '4-1/4', "
    "BP_HSPANR = '4-3/8', BP_HTSIZE = '1-1/16', BP_HTRIGHT = '9/64', BP_HTLEFT = '5/32', "
    "BP_HTREV = '3/8', BP_HTFOR = '11/64', BP_HGRIPTY = 'FINGERTIP', BP_HNICKN = 'BIG JOHN', "
    "BP_HBRIDGE = '7/32', BP_HOFFSET = '5/16', BP_HCLT = '13/64', BP_HPAP = '5-1/4', "
    "BP_HPAPUP = '1/2', BP_HPAPDN = '15/64', BP_HOVALR1 = '1/32', BP_HOVALL1 = '3/32', "
    "BP_HOVALL2 = '17/64', BP_HOVALR2 = '19/64', BP_HOVALA = '8', BP_HMILL = '5/8', "
    "BP_HFOVAL = 'Y', BP_HMFCT = '21/64', BP_HMFEM = '11/32', BP_HRFCT = '23/64', "
    "BP_HRFEM = '25/64', BP_HINDEX = 'Y', BP_HINDXSZ = '9/16', BP_HINDXFH = '1-1/4', "
    "BP_HINDXTH = '3-1/2', BP_HPINKY = 'Y', BP_HPNKYSZ = '17/32', BP_HPNKYFH = '1-3/8', "
    "BP_HPNKYTH = '3-3/4', BP_HGRIP = 'Y', BP_HFGRIP = 'N', BP_HGRIPN = 'VISE', "
    "BP_HINSERT = 'Y', BP_HBEVEL = 'Y', BP_HPRO = 'ABC', BP_HDATE = '2024-06-01', "
    "BP_HNOTE = 'Round thumb, tape 2 pieces'";

// fill writes each bowler as one BPBOWLER row, two BPHAND rows (card 1 and card 2) and an UPDATE
// that fills both cards with kCardValues. One BEGIN/COMMIT wraps all 200 bowlers, so the rows are
// not committed one by one. The tables must already exist, which is why main calls
// OpenOrCreateDatabase first.
void fill(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int id = 1; id <= kBowlers; ++id) {
        // QString::arg replaces every %1 with the id and then %2 with the values. For id 7 this
        // gives last name 'SMITH7', cards (7, 1) and (7, 2), and an UPDATE of both where BP_HIDNUM
        // = 7.
        const QByteArray sql =
            QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_CAVERG, "
                           "BP_CROLL, BP_CSTYLE, BP_CSPEED, BP_CWEIGHT) VALUES (%1, 'SMITH%1', "
                           "'JOHN', '185', 'SEMI', 'CRANKER', 'FAST', '15');"
                           "INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (%1, 1), (%1, 2);"
                           "UPDATE BPHAND SET %2 WHERE BP_HIDNUM = %1;")
                .arg(id)
                .arg(QLatin1String(kCardValues))
                .toUtf8();
        // sqlite3_exec runs the three statements in the string one after another.
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The card report of the report dialog: two cards a page.
void cardReport() {
    AppState.printToPreview = false;
    AppState.printUnits = PrintUnits::Fractions;
    frmIMAGE::load();
    // With no job, the report prints nothing and the run times only the setup.
    PrintJob* job = StartReportWithHeader(QStringLiteral("Bowler's Complete Card Report - Bench"));
    if (!job)
        return;
    for (int id = 1; id <= kBowlers; ++id) {
        // The two calls differ only in card number and vertical position, so both cards of a
        // bowler share one page.
        PrintCardLayout(*job, id, 1, 750, true, HeadingMode::LastNameFirst);
        PrintCardLayout(*job, id, 2, 7100, true, HeadingMode::LastNameFirst);
        // No page is started after the last bowler, so 200 bowlers give 200 pages and no empty
        // trailing page.
        if (id < kBowlers)
            job->newPage(false);
    }
    EndReport();
}

// The same primitives, drawn with nothing but a painter on a PDF writer.
void rawPdf(const QList<PrintItem>& items, const QString& path) {
    QPdfWriter writer(path);
    // At 1440 dots an inch, recorded coordinates are used as they stand with no scaling.
    writer.setResolution(1440);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    QPainter p(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    double ascent = 0;
    // A size of -1 makes the first Text item differ from current, so the font is set before the
    // first drawText.
    PrintFont current{.size = -1};
    for (const PrintItem& item : items) {
        switch (item.kind) {
        case PrintItem::Kind::Text:
            // The font and its ascent are rebuilt only when the item's font changes, which keeps
            // QFontMetricsF off most texts.
            if (!(item.font == current)) {
                current = item.font;
                // A point is 1/72 inch, so at 1440 dots an inch it is 20 dots, and a 10-point font
                // becomes 200 pixels.
                font.setPixelSize(current.size * 20);
                font.setBold(current.bold);
                font.setUnderline(current.underline);
                font.setItalic(current.italic);
                p.setFont(font);
                ascent = QFontMetricsF(font).ascent();
            }
            // Items hold the top of the text, while drawText takes the baseline, so the ascent is
            // added.
            p.drawText(QPointF(item.x, item.y + ascent), item.text);
            break;
        case PrintItem::Kind::Picture:
            // save and restore keep this translation and the scale by 15 from reaching later
            // items.
            p.save();
            p.translate(item.x, item.y);
            p.scale(15, 15);
            item.picture.paint(p);
            p.restore();
            break;
        case PrintItem::Kind::Line:
            // A pen width of 0 is a cosmetic pen, one device pixel wide whatever the transform.
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(item.x, item.y), QPointF(item.x2, item.y));
            break;
        case PrintItem::Kind::NewPage:
            writer.newPage();
            break;
        case PrintItem::Kind::ClearPage:
            break;
        }
    }
}

// median takes its vector by value and sorts that copy, so it needs at least one value. With an
// even count it returns the upper of the two middle values.
double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// With runs = 1, the result is just that single time in milliseconds; main uses this to alternate
// engine and raw runs.
double medianMs(const std::function<void()>& f, int runs = kRuns) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(t);
}
} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication is built, so the bench runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempWorkingFolder folder;
    ScriptedPrompter prompter(false);
    AppState.databasePath = QStringLiteral("BPDATA.MDB");
    // The tables are created before fill writes into them, and the connections are loaded only
    // after the rows are in.
    OpenOrCreateDatabase(AppState.databasePath);
    fill(folder.file(QStringLiteral("BPDATA.MDB")));
    SetDataConnections(DataMode::Load, AppState.databasePath);

    // The primitives of one run, for the raw drawing.
    std::shared_ptr<RecordingSurface::Log> log;
    // Every job gets a fresh RecordingSurface, and log is pointed at that surface's log. After the
    // timed runs, log therefore holds only the items of the last run.
    InstallSurfaceFactory([&log](bool) {
        auto s = std::make_unique<RecordingSurface>();
        log = s->log();
        return s;
    });
    // This untimed run comes before the timed ones, so first-use costs stay out of the median.
    cardReport();
    const double recordMs = medianMs(cardReport);
    // Counting starts at 1 because the first page has no NewPage item before it.
    int pages = 1;
    for (const PrintItem& i : log->items)
        pages += i.kind == PrintItem::Kind::NewPage ? 1 : 0;

    const QString enginePdf = folder.file(QStringLiteral("engine.pdf"));
    const QString rawPath = folder.file(QStringLiteral("raw.pdf"));
    // Every engine run writes and overwrites engine.pdf.
    InstallSurfaceFactory([&enginePdf](bool) {
        return std::make_unique<DocumentSurface>(enginePdf, QStringLiteral("Bench"));
    });
    // Taken in turns, so that load from elsewhere on the machine falls on both.
    std::vector<double> engineRuns;
    std::vector<double> rawRuns;
    for (int i = 0; i < kRuns; ++i) {
        engineRuns.push_back(medianMs(cardReport, 1));
        // The raw drawing replays the recorded items, so both sides draw the same primitives.
        rawRuns.push_back(medianMs([&] { rawPdf(log->items, rawPath); }, 1));
    }
    const double engineMs = median(engineRuns);
    const double rawMs = median(rawRuns);
    // An empty factory removes the bench's factory before the report ends.
    InstallSurfaceFactory({});

    std::printf("pages: %d, primitives: %lld, runs: %d (median)\n", pages,
                static_cast<long long>(log->items.size()), kRuns);
    std::printf("print engine, card report to PDF: %8.1f ms  (%lld bytes)\n", engineMs,
                static_cast<long long>(QFileInfo(enginePdf).size()));
    std::printf("raw QPdfWriter, same primitives:  %8.1f ms  (%lld bytes)\n", rawMs,
                static_cast<long long>(QFileInfo(rawPath).size()));
    std::printf("(the engine on a recording surface, no PDF: %.1f ms)\n", recordMs);
    // A ratio above 1 means the engine is slower than drawing the primitives straight onto
    // QPdfWriter.
    std::printf("ratio engine / raw: %.2f (goal <= 1.5)\n", engineMs / rawMs);
    SetDataConnections(DataMode::Unload, QString());
    return 0;
}
