// Next and Previous on the bowler screen, in name order, over 1,000 and over
// 100,000 bowlers, against one indexed lookup of a bowler by identifier on the
// same connection in the same process.
#include "core/AppState.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "records/BowlerOrder.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int kRuns = 7;
constexpr int kSteps = 5000;
// Share of the bowlers under the most common last name in the second set.
constexpr int kCommonPerMille = 10;
// A Next within one last name may cost this many lookups by key.
constexpr double kGoalLookups = 3.0;

QString syllables(QRandomGenerator& r, int n) {
    static const char* parts[] = {"SM", "ITH", "JO", "NES", "BR",  "OWN", "MA",  "RT",  "IN",
                                  "WA", "LK",  "ER", "DA",  "VIS", "CL",  "ARK", "LE",  "WIS",
                                  "HA", "LL",  "YO", "UNG", "KI",  "NG",  "WR",  "IGHT"};
    QString s;
    for (int i = 0; i < n; ++i)
        s += QLatin1String(parts[r.bounded(int(std::size(parts)))]);
    return s;
}

// Bowlers with identifiers in random order; with `common`, kCommonPerMille in
// a thousand of them have the last name "SMITH".
void fill(const QString& file, int bowlers, bool common) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PTNUM1) "
                       "VALUES (?, ?, ?, '(555) 123-4567')",
                       -1, &st, nullptr);
    QRandomGenerator r(4711);
    std::vector<int> ids(bowlers);
    for (int i = 0; i < bowlers; ++i)
        ids[i] = i + 1;
    std::shuffle(ids.begin(), ids.end(), r);
    for (int i = 0; i < bowlers; ++i) {
        const bool smith = common && r.bounded(1000) < kCommonPerMille;
        const QByteArray last =
            smith ? QByteArray("SMITH") : syllables(r, 2 + r.bounded(2)).left(20).toUtf8();
        const QByteArray first = syllables(r, 2).left(15).toUtf8();
        sqlite3_bind_int(st, 1, ids[i]);
        sqlite3_bind_text(st, 2, last.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, first.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The thread's own processor time: the machine is shared with builds, whose
// load would swamp wall-clock figures.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double medianPerSecond(int count, const std::function<void()>& f) {
    std::vector<double> rates;
    for (int i = 0; i < kRuns; ++i) {
        const double start = cpuSeconds();
        f();
        rates.push_back(count / (cpuSeconds() - start));
    }
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

int32_t lastByName() {
    QSqlQuery q(DataConnections::instance().Data1.database());
    q.exec("SELECT BP_PIDNUM FROM BPBOWLER ORDER BY BP_PLNAME DESC, BP_PFNAME DESC, "
           "BP_PIDNUM DESC LIMIT 1");
    q.next();
    const int32_t id = q.value(0).toInt();
    q.finish();
    return id;
}

// Steps through the bowlers from `start`; at the end of the order it starts
// over, so every run takes the same number of steps.
void walk(NameOrderStep (*step)(int32_t), int32_t start, int steps) {
    int32_t id = start;
    for (int i = 0; i < steps; ++i) {
        const NameOrderStep s = step(id);
        id = s.id == id ? start : s.id;
    }
}

struct Rates {
    double next = 0;
    double previous = 0;
    double lookup = 0;
};

Rates measure(int bowlers) {
    const int32_t first = FirstBowlerByName().id;
    const int32_t last = lastByName();
    Rates r;
    r.next = medianPerSecond(kSteps, [&] { walk(&NextBowlerByName, first, kSteps); });
    r.previous = medianPerSecond(kSteps, [&] { walk(&PreviousBowlerByName, last, kSteps); });
    // The baseline: one indexed lookup of a bowler's names by identifier.
    QRandomGenerator g(99);
    QSqlDatabase db = DataConnections::instance().Data1.database();
    r.lookup = medianPerSecond(kSteps, [&] {
        for (int i = 0; i < kSteps; ++i) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare("SELECT BP_PLNAME, BP_PFNAME FROM BPBOWLER WHERE BP_PIDNUM = ? LIMIT 1");
            q.addBindValue(1 + g.bounded(bowlers));
            q.exec();
            q.next();
            q.finish();
        }
    });
    return r;
}

void load(const QString& path) {
    AppState.databasePath = path;
    SetDataConnections(DataMode::Load, path);
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempWorkingFolder folder;
    ScriptedPrompter prompter; // no help file here; its notice is answered
    const QString small = QStringLiteral("BPSMALL.MDB");
    const QString large = QStringLiteral("BPLARGE.MDB");
    const QString common = QStringLiteral("BPCOMMON.MDB");
    for (const QString& f : {small, large, common})
        OpenOrCreateDatabase(f);
    fill(folder.file(small), 1000, false);
    fill(folder.file(large), 100000, false);
    fill(folder.file(common), 100000, true);

    std::printf("steps: %d per run, runs: %d (median), per second of processor time\n\n", kSteps,
                kRuns);
    std::printf("%-34s %12s %12s %12s\n", "", "next/s", "previous/s", "lookup/s");
    load(small);
    const Rates a = measure(1000);
    std::printf("%-34s %12.0f %12.0f %12.0f\n", "1,000 bowlers", a.next, a.previous, a.lookup);
    load(large);
    const Rates b = measure(100000);
    std::printf("%-34s %12.0f %12.0f %12.0f\n", "100,000 bowlers", b.next, b.previous, b.lookup);
    load(common);
    const Rates c = measure(100000);
    std::printf("%-34s %12.0f %12.0f %12.0f\n", "100,000, 1% named SMITH", c.next, c.previous,
                c.lookup);

    // Inside the run of SMITHs every step stays within one last name.
    QSqlQuery q(DataConnections::instance().Data1.database());
    q.exec("SELECT BP_PIDNUM FROM BPBOWLER WHERE BP_PLNAME = 'SMITH' "
           "ORDER BY BP_PFNAME, BP_PIDNUM LIMIT 1");
    q.next();
    const int32_t firstSmith = q.value(0).toInt();
    q.finish();
    const int smiths = ShopFolder::count("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PLNAME = 'SMITH'");
    const int inside = smiths - 1;
    const double withinSmith = medianPerSecond(inside, [&] {
        int32_t id = firstSmith;
        for (int i = 0; i < inside; ++i)
            id = NextBowlerByName(id).id;
    });
    std::printf("%-34s %12.0f   (%d SMITHs)\n", "  Next within the SMITHs", withinSmith, smiths);

    // For comparison only: the schema has one index per name column; an index
    // on last name, first name and identifier together lets a step seek.
    ShopFolder::exec("CREATE INDEX BENCH_NAMEORDER ON BPBOWLER (BP_PLNAME, BP_PFNAME, BP_PIDNUM)");
    const Rates d = measure(100000);
    const double withinSmithIndexed = medianPerSecond(inside, [&] {
        int32_t id = firstSmith;
        for (int i = 0; i < inside; ++i)
            id = NextBowlerByName(id).id;
    });
    std::printf("%-34s %12.0f %12.0f %12.0f\n", "  same, with a three-column index", d.next,
                d.previous, d.lookup);
    std::printf("%-34s %12.0f\n", "  Next within the SMITHs, indexed", withinSmithIndexed);

    std::printf("\nratio 100,000 / 1,000 bowlers:  next %.2f, previous %.2f, lookup %.2f\n",
                b.next / a.next, b.previous / a.previous, b.lookup / a.lookup);
    std::printf("step / indexed lookup (cost):   1,000: next %.2f, previous %.2f;  "
                "100,000: next %.2f, previous %.2f\n",
                a.lookup / a.next, a.lookup / a.previous, b.lookup / b.next, b.lookup / b.previous);
    const double withinCost = c.lookup / withinSmith;
    std::printf("step within one last name of %d, against the 100,000 lookup: %.2f "
                "(with the three-column index: %.2f); goal <= %.0f lookups: %s\n",
                smiths, withinCost, d.lookup / withinSmithIndexed, kGoalLookups,
                withinCost <= kGoalLookups ? "met" : "NOT met");
    SetDataConnections(DataMode::Unload, QString());
    return 0;
}
