// The same shop of 100,000 bowlers in the folder's file and on a database
// server (ORBPRO_TEST_PG, e.g. the cluster scripts/pg_cluster.sh starts):
// the pick list's first page, Next and Previous through it, and a bowler
// saved under the next number, each on connections already open and used, as
// the program keeps them. The two are measured in turn, run after run, so
// that a busy machine slows both alike; the figures are medians and the ratio
// server / file.
#include "data/DataConnection.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/RecordServices.h"
#include "data/ServerSource.h"
#include "data/ShopCopy.h"
#include "lookup/BowlerSearch.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kBowlers = 100000;
constexpr int kRuns = 15;
constexpr int kSteps = 200;    // Next (then Previous) steps per timed walk
constexpr int kTimedSteps = 4; // pick list, Next+Previous, save, name search
constexpr double kGoalRatio = 3.0;
constexpr double kGoalMs = 5.0;

bool fill(const QString& database) {
    OtherStation s(database);
    if (!s.exec(QStringLiteral("BEGIN")))
        return false;
    for (int i = 1; i <= kBowlers; ++i)
        if (!s.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, "
                                   "BP_PCITY) VALUES (?, ?, ?, 'SPRINGFIELD')"),
                    {i, QStringLiteral("NAME%1").arg((i * 7919) % 5003),
                     QStringLiteral("F%1").arg(i % 97)}))
            return false;
    return s.exec(QStringLiteral("COMMIT"));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Step {
    const char* name;
    std::function<bool()> run;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ScriptedPrompter prompter;
    if (testServerConnection().isEmpty()) {
        std::fprintf(stderr, "ORBPRO_TEST_PG must name a test server\n");
        return 2;
    }
    TempWorkingFolder folder;
    const QString file = folder.file(QStringLiteral("BPDATA.MDB"));
    const QString server = QString::fromLatin1(ServerSource::kPrefix) +
                           QStringLiteral("bench%1:").arg(QCoreApplication::applicationPid()) +
                           testServerConnection();
    dropTestShop(server);
    QElapsedTimer t;
    t.start();
    if (!OpenOrCreateDatabase(file) || !fill(file)) {
        std::fprintf(stderr, "could not fill the file\n");
        return 1;
    }
    const qint64 filled = t.elapsed();
    t.restart();
    const ShopCopyResult copied = CopyShopData(file, server, false);
    if (!copied.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(copied.message));
        dropTestShop(server);
        return 1;
    }
    // The copy file -> server, every value checked and read back (goal:
    // at least 20,000 rows a second).
    const qint64 copyMs = std::max<qint64>(1, t.elapsed());
    std::printf("%d bowlers in each: the file filled in %lld ms, copied to the server in %lld ms "
                "(%lld rows/s)\n",
                kBowlers, static_cast<long long>(filled), static_cast<long long>(copyMs),
                static_cast<long long>(kBowlers * 1000LL / copyMs));

    const QString databases[] = {file, server};
    // The program opens its connections once and keeps them all day: each
    // run loads them, takes every step once untimed right after connecting
    // (a new server session fills its caches on the first use of each kind
    // of statement; those figures are shown for reference), then times the
    // same steps as they cost from then on.
    std::vector<double> times[2][kTimedSteps];
    std::vector<double> firstUse[2][kTimedSteps];
    DataConnection& list = DataConnections::instance().SelWinData;
    const char* names[] = {"pick list first page", "Next+Previous (per step)",
                           "bowler save (next number)", "name search \"NAME12\" page 1"};
    const auto save = [] {
        InsertWithNextId(QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"),
                         [](DataConnection& d, int32_t id) {
                             d.setValue(QStringLiteral("BP_PLNAME"), QStringLiteral("NEW"));
                             d.setValue(QStringLiteral("BP_PFNAME"), QString::number(id));
                             return true;
                         });
    };
    // One pass of the four steps, each timed into `into`.
    const auto pass = [&](std::vector<double>* into, const QString& otherName) {
        QElapsedTimer step;
        step.start();
        list.refresh();
        into[0].push_back(step.nsecsElapsed() / 1e6);
        step.restart();
        for (int i = 0; i < kSteps; ++i)
            list.moveNext();
        for (int i = 0; i < kSteps; ++i)
            list.movePrevious();
        into[1].push_back(step.nsecsElapsed() / 1e6 / (2 * kSteps));
        step.restart();
        save();
        into[2].push_back(step.nsecsElapsed() / 1e6);
        // The Select Bowler list: the first page of the names typed, after a
        // search of other names on the same connection.
        BowlerListModel search;
        search.setSearch(list.database(), SplitTypedName(otherName));
        step.restart();
        if (!search.setSearch(list.database(), SplitTypedName(QStringLiteral("NAME12"))) ||
            search.rowCount() == 0)
            std::fprintf(stderr, "the name search found nothing\n");
        into[3].push_back(step.nsecsElapsed() / 1e6);
    };
    for (int run = 0; run < kRuns; ++run) {
        for (int e = 0; e < 2; ++e) {
            SetDataConnections(DataMode::Load, databases[e], HelpConnection::Later);
            list.setDatabaseName(databases[e]);
            list.setRecordSource(QString::fromLatin1(kPickListSource));
            pass(firstUse[e], QStringLiteral("NAME3"));
            pass(times[e], QStringLiteral("NAME4"));
            list.close();
            SetDataConnections(DataMode::Unload, QString());
        }
    }
    std::printf("goal: each step on the server within %.0fx of the file and under %.0f ms\n",
                kGoalRatio, kGoalMs);
    const auto table = [&](const char* heading, std::vector<double>(*of)[kTimedSteps],
                           bool withGoal) {
        std::printf("%-28s %10s %10s %8s  %s\n", heading, "file", "server", "ratio",
                    withGoal ? "goal" : "");
        for (int s = 0; s < kTimedSteps; ++s) {
            const double f = median(of[0][s]);
            const double v = median(of[1][s]);
            const bool met = f > 0 && v / f <= kGoalRatio && v < kGoalMs;
            std::printf("%-28s %10.3f %10.3f %8.2f  %s\n", names[s], f, v, f > 0 ? v / f : 0.0,
                        withGoal ? (met ? "met" : "NOT met") : "");
        }
    };
    table("step (median ms)", times, true);
    std::printf("\nfor reference, each step's first use after connecting:\n");
    table("first use (median ms)", firstUse, false);
    dropTestShop(server);
    return 0;
}
