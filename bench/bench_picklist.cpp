// Opening and scrolling the bowler pick list over 100,000 bowlers, against a
// plain sqlite3 query of the same rows in the same process.
#include "core/AppState.h"
#include "core/Screens.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "lookup/BowlerSearch.h"
#include "lookup/frmSELWIN.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {
constexpr int kBowlers = 100000;
constexpr int kRuns = 7;
constexpr int kPairedRuns = 41; // the first page against the plain query
// The list's first page may take this many times the plain query's.
constexpr double kGoal = 1.5;

// The list's own statement for its first page; the rows are stepped through
// and one text is looked at in place, nothing is made into a Qt string.
const char* kSql = "SELECT rowid, BP_PIDNUM, BP_PLNAME, BP_PFNAME FROM BPBOWLER "
                   "WHERE BP_PLNAME LIKE ?1 ESCAPE '\\' AND BP_PFNAME LIKE ?2 ESCAPE '\\' "
                   "ORDER BY BP_PLNAME, BP_PFNAME, rowid";

QString syllables(QRandomGenerator& r, int n) {
    static const char* parts[] = {"SM", "ITH", "JO", "NES", "BR",  "OWN", "MA",  "RT",  "IN",
                                  "WA", "LK",  "ER", "DA",  "VIS", "CL",  "ARK", "LE",  "WIS",
                                  "HA", "LL",  "YO", "UNG", "KI",  "NG",  "WR",  "IGHT"};
    QString s;
    for (int i = 0; i < n; ++i)
        s += QLatin1String(parts[r.bounded(int(std::size(parts)))]);
    return s;
}

void fill(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PTNUM1) "
                       "VALUES (?, ?, ?, '(555) 123-4567')",
                       -1, &st, nullptr);
    QRandomGenerator r(4711);
    for (int i = 1; i <= kBowlers; ++i) {
        const QByteArray last = syllables(r, 2 + r.bounded(2)).left(20).toUtf8();
        const QByteArray first = syllables(r, 2).left(15).toUtf8();
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, last.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, first.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Reads `limit` rows (all with -1) of the search with the C API; returns rows read.
int plainQuery(sqlite3* db, const QString& typedLast, int limit) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &st, nullptr);
    const QByteArray last = PrefixPattern(typedLast).toUtf8();
    sqlite3_bind_text(st, 1, last.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, "%", -1, SQLITE_STATIC);
    int rows = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(st) == SQLITE_ROW) {
        volatile const unsigned char* text = sqlite3_column_text(st, 2);
        (void)text;
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double medianMs(const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(t);
}

// Medians of `a` and `b` (ms), run in turn, so that a busy machine slows both
// alike.
std::pair<double, double> pairedMs(const std::function<void()>& a, const std::function<void()>& b) {
    std::vector<double> ta, tb;
    for (int i = 0; i < kPairedRuns; ++i)
        for (auto [f, t] : {std::pair{&a, &ta}, std::pair{&b, &tb}}) {
            QElapsedTimer timer;
            timer.start();
            (*f)();
            t->push_back(timer.nsecsElapsed() / 1e6);
        }
    return {median(ta), median(tb)};
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempWorkingFolder folder;
    ScriptedPrompter prompter; // no help file here; its notice is answered
    AppState.databasePath = QStringLiteral("BPDATA.MDB");
    OpenOrCreateDatabase(AppState.databasePath);
    const QString file = folder.file(QStringLiteral("BPDATA.MDB"));
    fill(file);
    QElapsedTimer loadTimer;
    loadTimer.start();
    SetDataConnections(DataMode::Load, AppState.databasePath);
    const double loadMs = loadTimer.nsecsElapsed() / 1e6;

    frmSELWIN& list = Screens::single<frmSELWIN>();
    sqlite3* plain = nullptr; // opened once, like the list's own connection
    sqlite3_open_v2(file.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
    std::printf("bowlers: %d, page size: %d, runs: %d (median; %d, in turn, for the first page "
                "against the plain query)\n",
                kBowlers, BowlerListModel::kPageSize, kRuns, kPairedRuns);
    std::printf("LOAD of the data connections (for reference): %.1f ms\n", loadMs);

    for (const QString& typed : {QString(), QStringLiteral("SM"), QStringLiteral("SMITHJO")}) {
        int shownRows = 0;
        // Open: run the search, show the list, let it lay out and paint.
        const double openMs = medianMs([&] {
            list.search({typed, QString()});
            list.show();
            QCoreApplication::processEvents();
            list.DBList1->viewport()->repaint();
            shownRows = list.model()->rowCount();
            list.hide();
        });
        const int pages = list.model()->pagesRead();
        const auto [queryMs, plainPageMs] = pairedMs(
            [&] {
                list.search({typed, QString()});
            },
            [&] { plainQuery(plain, typed, BowlerListModel::kPageSize); });
        int allRows = 0;
        const double plainAllMs = medianMs([&] { allRows = plainQuery(plain, typed, -1); });
        // Scroll: read every page of the list, as paging to its end does.
        const double scrollMs = medianMs([&] {
            list.search({typed, QString()});
            while (list.model()->canFetchMore({}))
                list.model()->fetchMore({});
        });
        std::printf("\nsearch \"%s\": %d matching rows\n", qPrintable(typed), allRows);
        std::printf("  open list (first page, %d rows, %d query): %8.2f ms\n", shownRows, pages,
                    openMs);
        std::printf("  of which the first page's query:           %8.2f ms\n", queryMs);
        std::printf("  plain sqlite3, same query, first page:     %8.2f ms  -> query/this = %.2f"
                    " (goal <= %.1f: %s)\n",
                    plainPageMs, queryMs / plainPageMs, kGoal,
                    queryMs / plainPageMs <= kGoal ? "met" : "NOT met");
        std::printf("  plain sqlite3, same query, every row:      %8.2f ms  -> open/this = %.3f\n",
                    plainAllMs, openMs / plainAllMs);
        std::printf("  read every page through the list model:    %8.2f ms  -> /every row = %.2f\n",
                    scrollMs, scrollMs / plainAllMs);
    }
    sqlite3_close(plain);
    SetDataConnections(DataMode::Unload, QString());
    return 0;
}
