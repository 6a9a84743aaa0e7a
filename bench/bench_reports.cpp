// Mailing labels for 10,000 bowlers written to a PDF document, against drawing
// the same texts at the same places straight onto a QPdfWriter in the same
// process (goal: at most 1.25 times); and the complete report over 1,000
// bowlers with two cards each, in pages per second.
#include "core/AppState.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "print/PrintEngine.h"
#include "print/PrintSurface.h"
#include "reports/Reports.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {
// All 10,000 bowlers get labels. The complete report uses kReportBowlers only in its printout; the
// count actually kept is the literal 1000 in keepReportBowlers, so the two must change together.
constexpr int kLabelBowlers = 10000;
constexpr int kReportBowlers = 1000;
constexpr int kRuns = 5;

// run is shorthand for statements that have no parameters and return no rows.
void run(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void fill(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    run(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    // One prepared insert is reused for every row, with sqlite3_reset between steps. Only the id,
    // last name and second address line are bound.
    sqlite3_prepare_v2(db,
                       "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PADDR1, "
                       "BP_PADDR2, BP_PCITY, BP_PSTATE, BP_PZCODE, BP_PTNUM1, BP_CHAND, BP_PDOB) "
                       "VALUES (?, ?, 'JOHN', '12 ELM STREET', ?, 'MINNEAPOLIS', 'MN', "
                       "'55401-', '(612) 555-0100', 'R', '1970-03-15')",
                       -1, &st, nullptr);
    for (int i = 1; i <= kLabelBowlers; ++i) {
        // The last name is padded to five digits, so bowler 42 becomes BOWLER00042 and names sort
        // in id order.
        const QByteArray last = QStringLiteral("BOWLER%1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, last.constData(), -1, SQLITE_TRANSIENT);
        // i % 3 is nonzero for two of every three ids: bowlers 1 and 2 get 'SUITE 100' and bowler
        // 3 gets NULL. The labels therefore see both a filled and an empty second address line.
        if (i % 3)
            sqlite3_bind_text(st, 3, "SUITE 100", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 3);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    run(db, "COMMIT");
    sqlite3_close(db);
}

// In one transaction, this drops every bowler above 1000 and gives each remaining bowler two cards
// through INSERT ... SELECT. Card 1 sets BP_HOFFSET and card 2 sets BP_HCLT.
void keepReportBowlers(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    run(db, "BEGIN");
    run(db, "DELETE FROM BPBOWLER WHERE BP_PIDNUM > 1000");
    run(db, "INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HHAND, BP_HMFSIZE, BP_HSPANL, BP_HOFFSET) "
            "SELECT BP_PIDNUM, 1, 'R', '3/4', '4-1/4', '1/8' FROM BPBOWLER");
    run(db, "INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HHAND, BP_HMFSIZE, BP_HSPANL, BP_HCLT) "
            "SELECT BP_PIDNUM, 2, 'R', '13/16', '4-3/8', '3/16' FROM BPBOWLER");
    run(db, "COMMIT");
    sqlite3_close(db);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The labels as the engine drew them, kept for the plain drawing.
QList<PrintItem> g_items;

// The same texts at the same places, painted straight onto a PDF writer.
double plainLabels(const QString& path) {
    QElapsedTimer t;
    // The timer starts before the writer exists, so creating it and finishing the file in
    // painter.end() count, as they do in the engine's time.
    t.start();
    QPdfWriter writer(path);
    writer.setResolution(1440);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    QPainter painter(&writer);
    // Every text is drawn bold at 10 points, and the items' own fonts are not read.
    QFont font = PrintQFont({.size = 10, .bold = true});
    painter.setFont(font);
    const double ascent = PrintAscent({.size = 10, .bold = true});
    for (const PrintItem& i : g_items) {
        // Only NewPage and Text items are replayed; any other kind is skipped.
        if (i.kind == PrintItem::Kind::NewPage)
            writer.newPage();
        else if (i.kind == PrintItem::Kind::Text)
            painter.drawText(QPointF(i.x, i.y + ascent), i.text);
    }
    painter.end();
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempWorkingFolder folder;
    ScriptedPrompter prompter(false); // no help file here; its notice is answered
    AppState.databasePath = QStringLiteral("BPDATA.MDB");
    AppState.shopName = QStringLiteral("Bench Pro Shop");
    OpenOrCreateDatabase(AppState.databasePath);
    const QString file = folder.file(QStringLiteral("BPDATA.MDB"));
    fill(file);
    SetDataConnections(DataMode::Load, AppState.databasePath);
    AppState.printToPreview = false;
    AppState.printUnits = PrintUnits::Fractions;

    const QString enginePdf = folder.file(QStringLiteral("labels.pdf"));
    const QString plainPdf = folder.file(QStringLiteral("plain.pdf"));
    std::shared_ptr<RecordingSurface::Log> log;
    bool keep = true;
    // The lambda captures keep by reference, so the next job sees any change to it. The first job
    // records its items on top of the document surface; once keep is false, jobs get the bare
    // document surface and the timed runs carry no recording cost.
    InstallSurfaceFactory([&](bool) -> std::unique_ptr<PrintSurface> {
        auto inner = std::make_unique<DocumentSurface>(enginePdf, QStringLiteral("labels"));
        if (!keep)
            return inner;
        auto recording = std::make_unique<RecordingSurface>(std::move(inner));
        log = recording->log();
        return recording;
    });
    // Once to keep the texts for the plain drawing.
    PrintMailingLabels({}, 3);
    // The items are copied now because log is pointed at a new surface's log later.
    g_items = log->items;
    keep = false;
    int texts = 0;
    int pages = 1;
    for (const PrintItem& i : g_items) {
        // The comparisons add as 0 or 1, and pages starts at 1 for the first sheet.
        texts += i.kind == PrintItem::Kind::Text;
        pages += i.kind == PrintItem::Kind::NewPage;
    }

    std::vector<double> engine;
    std::vector<double> plain;
    // Engine and plain runs alternate, so machine load falls on both. The engine time also
    // includes the selection done inside PrintMailingLabels.
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        PrintMailingLabels({}, 3);
        engine.push_back(t.nsecsElapsed() / 1e6);
        plain.push_back(plainLabels(plainPdf));
    }
    const double e = median(engine);
    const double p = median(plain);
    std::printf("mailing labels, 3 columns: %d bowlers, %d texts, %d sheets, runs: %d (median)\n",
                kLabelBowlers, texts, pages, kRuns);
    std::printf("  selection + print engine to PDF: %9.1f ms\n", e);
    std::printf("  plain QPdfWriter, same texts:    %9.1f ms\n", p);
    std::printf("  ratio engine/plain: %.2f (goal <= 1.25)\n", e / p);

    // The complete report: personal block and card drawing on every page.
    SetDataConnections(DataMode::Unload, QString());
    // The connections are unloaded while the file is changed directly and loaded again afterwards,
    // so they see only the kept bowlers and their cards.
    keepReportBowlers(file);
    SetDataConnections(DataMode::Load, AppState.databasePath);
    int reportPages = 0;
    InstallSurfaceFactory([&](bool) -> std::unique_ptr<PrintSurface> {
        // Here the recording wrapper stays on so pages can be counted, which puts its cost inside
        // the timed figure.
        auto recording = std::make_unique<RecordingSurface>(std::make_unique<DocumentSurface>(
            folder.file(QStringLiteral("complete.pdf")), QStringLiteral("complete")));
        log = recording->log();
        return recording;
    });
    QElapsedTimer t;
    t.start();
    // This is a single timed run, not a median.
    PrintCompleteReport({});
    const double ms = t.nsecsElapsed() / 1e6;
    reportPages = 1;
    for (const PrintItem& i : log->items)
        reportPages += i.kind == PrintItem::Kind::NewPage;
    std::printf("\ncomplete report: %d bowlers, %d pages, %.1f ms -> %.1f pages per second\n",
                kReportBowlers, reportPages, ms, reportPages / (ms / 1000.0));
    InstallSurfaceFactory({});
    SetDataConnections(DataMode::Unload, QString());
    return 0;
}
