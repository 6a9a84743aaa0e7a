// CSV export, bowler import and restore of 100,000 bowlers, in rows per
// second, each set against a plain sqlite3 run in the same process over the
// same rows: reading every column of every bowler (for the export) and
// inserting them in one transaction (for the imports). Median of a few runs.
#include "data/Database.h"
#include "support/TestSupport.h"
#include "utilities/CsvTransfer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {
// Rates are kBowlers divided by seconds, so 2.5 s gives 40,000 rows/s.
constexpr int kBowlers = 100000;
// With 3 runs, median takes sorted index 1, the middle one.
constexpr int kRuns = 3;

// Bowlers 1..count with unique names, as a shop's file holds them.
double fill(const QString& file, int count) {
    // The timer covers open and close too, so the plain insert baseline carries the same fixed
    // costs.
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PADDR1, "
                       "BP_PCITY, BP_PSTATE, BP_PZCODE, BP_PTNUM1, BP_PNOTE, BP_PMAILLIST, "
                       "BP_CAVERG, BP_CHAND, BP_PDOB, BP_PDATE) VALUES (?, ?, 'JANE', "
                       "'12 MAIN STREET', 'SPRINGFIELD', 'IL', '62701-1234', '(555) 123-4567', "
                       "'likes \"heavy\" balls, drills, left', 'Y', '180', 'R', '1970-01-02', "
                       "'2024-05-06')",
                       -1, &st, nullptr);
    // Ids run 1..count. arg(i, 6, 10, '0') pads to six digits, so 42 becomes BOWLER000042, which
    // keeps names unique and in id order. Every other column is the same literal.
    for (int i = 1; i <= count; ++i) {
        const QByteArray last = QStringLiteral("BOWLER%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, last.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e9;
}

// Reads every column of every row; summing the byte counts makes SQLite produce each value.
double plainRead(const QString& file) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM BPBOWLER ORDER BY BP_PIDNUM", -1, &st, nullptr);
    long long bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            bytes += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // If no bytes were read, it returns -1.
    return bytes > 0 ? t.nsecsElapsed() / 1e9 : -1;
}

// Returns -1 when run reports failure, which line prints as FAILED.
double seconds(const std::function<bool()>& run) {
    QElapsedTimer t;
    t.start();
    if (!run())
        return -1;
    return t.nsecsElapsed() / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    // The platform is set only when the caller has not chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Outlives the per-run shop blocks: export writes its CSV files here, and import and restore
    // read them.
    QTemporaryDir out;
    std::vector<double> plainInsert, plainSelect, exported, imported, restored;
    for (int run = 0; run < kRuns; ++run) {
        {
            ShopFolder shop;
            if (!shop.ready())
                return 1;
            // The copy is taken before either fill, so the baseline inserts into the same empty
            // schema as BPDATA.MDB.
            QFile::copy(shop.file("BPDATA.MDB"), shop.file("PLAIN.MDB"));
            plainInsert.push_back(fill(shop.file("PLAIN.MDB"), kBowlers));
            // This fill is untimed. It gives the export its 100,000 rows.
            fill(shop.file("BPDATA.MDB"), kBowlers);
            plainSelect.push_back(plainRead(shop.file("BPDATA.MDB")));
            exported.push_back(seconds([&out] { return ExportCsv(out.path()).ok; }));
        }
        {
            ShopFolder shop;
            // The import reads the bowler file that the export just wrote.
            const QString file = QDir(out.path()).filePath(QString::fromLatin1(kBowlersCsv));
            imported.push_back(seconds([&file] {
                const CsvOutcome o = ImportBowlers(ReadBowlerFile(file));
                if (!o.ok)
                    std::fprintf(stderr, "%s\n", qPrintable(o.problems.value(0)));
                // Success also needs the reported row count to equal kBowlers exactly.
                return o.ok && o.rows == kBowlers;
            }));
        }
        {
            ShopFolder shop;
            restored.push_back(seconds([&out] { return RestoreCsv(out.path()).ok; }));
        }
    }
    const double insertS = median(plainInsert);
    const double selectS = median(plainSelect);
    // The factor is time over baseline: 5 s against a 2 s plain insert prints 2.5 x.
    auto line = [&](const char* what, double s, double baseline, const char* against) {
        if (s < 0) {
            std::printf("%-28s FAILED\n", what);
            return;
        }
        std::printf("%-28s %9.0f rows/s  %6.2f s  %6.1f x %s\n", what, kBowlers / s, s,
                    s / baseline, against);
    };
    std::printf("%d bowlers, median of %d runs\n", kBowlers, kRuns);
    std::printf("%-28s %9.0f rows/s  %6.2f s\n", "plain sqlite3 read", kBowlers / selectS, selectS);
    std::printf("%-28s %9.0f rows/s  %6.2f s\n", "plain sqlite3 insert", kBowlers / insertS,
                insertS);
    line("export (bowlers.csv)", median(exported), selectS, "plain read");
    line("import bowlers (all rules)", median(imported), insertS, "plain insert");
    line("restore (--import-csv)", median(restored), insertS, "plain insert");
    return 0;
}
