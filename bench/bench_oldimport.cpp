// Converting a Jet-format shop of 100,000 bowlers with 20,000 cards and
// 20,000 balls (read with libmdb, checked like a restore, stored and read
// back), against mdb-export of the same four tables to CSV in the same run:
// the time mdbtools' own program takes only to read the file. Median of a
// few runs.
#include "data/JetFile.h"
#include "support/JetFixtures.h"
#include "support/TestSupport.h"
#include "utilities/OldShopImport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// The fixture sizes. The row count printed later adds these three plus one.
constexpr int kBowlers = 100000;
constexpr int kCards = 20000;
constexpr int kBalls = 20000;
// With 3 runs, median picks sorted index 1.
constexpr int kRuns = 3;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// mdb-export of each table into a file, as a shop would dump it.
double exportAll(const QString& tool, const QString& file, const QString& folder) {
    // Times all four tables in turn, one mdb-export process each, with standard output sent to
    // <table>.csv. A timeout or a nonzero exit makes the whole run -1.
    QElapsedTimer t;
    t.start();
    for (const char* table : {"BPBOWLER", "BPHAND", "BPBALL", "BPSHOP"}) {
        QProcess p;
        p.setStandardOutputFile(folder + QLatin1Char('/') + QLatin1String(table) + ".csv");
        p.start(tool, {file, QLatin1String(table)});
        // 600000 ms allows ten minutes per table.
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return -1;
    }
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without mdb-export there is no baseline, so the program stops before building the fixture.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (tool.isEmpty()) {
        std::fprintf(stderr, "mdb-export (mdbtools) is needed for the baseline\n");
        return 1;
    }
    QTemporaryDir fixtures;
    const QString file = fixtures.filePath(QStringLiteral("BPDATA.MDB"));
    QElapsedTimer made;
    made.start();
    // The Jet file is built once and reused by every run.
    if (!jet::writeJet4File(file, jetShop(kBowlers, kCards, kBalls)))
        return 1;
    std::printf("Jet file of %d bowlers, %d cards, %d balls: %.1f MB, written in %.2f s\n",
                kBowlers, kCards, kBalls, QFileInfo(file).size() / 1048576.0,
                made.nsecsElapsed() / 1e9);
    ScriptedPrompter prompter(false);
    std::vector<double> exported, read, converted, imported;
    for (int run = 0; run < kRuns; ++run) {
        // The baseline runs inside the same loop as the conversions, so each run sees similar
        // machine load.
        exported.push_back(exportAll(tool, file, fixtures.path()));
        {
            QElapsedTimer t;
            t.start();
            const JetRead r = readJetFile(file);
            // Times reading alone; a failed read is stored as -1 and later shown as FAILED.
            read.push_back(r.ok ? t.nsecsElapsed() / 1e9 : -1);
        }
        {
            // A fresh shop for each run, so the import never meets rows left over from the run
            // before.
            ShopFolder shop;
            if (!shop.ready())
                return 1;
            QElapsedTimer t;
            t.start();
            const OldImportOutcome o = ImportOldDatabase(file);
            imported.push_back(o.ok ? t.nsecsElapsed() / 1e9 : -1);
            if (!o.ok)
                std::fprintf(stderr, "%s\n", qPrintable(o.problems.value(0)));
        }
        {
            TempWorkingFolder folder;
            // ConvertOldShopFile works on the file in place, so it gets a copy and the fixture
            // stays intact for later runs.
            QFile::copy(file, folder.file("BPDATA.MDB"));
            QElapsedTimer t;
            t.start();
            const OldImportOutcome o = ConvertOldShopFile(folder.file("BPDATA.MDB"));
            converted.push_back(o.ok ? t.nsecsElapsed() / 1e9 : -1);
            if (!o.ok)
                std::fprintf(stderr, "%s\n", qPrintable(o.problems.value(0)));
        }
    }
    const double baseline = median(exported);
    // 100000 + 20000 + 20000 + 1 = 140,001 rows, the divisor for every rate below.
    const int rows = kBowlers + kCards + kBalls + 1;
    std::printf("%d rows, median of %d runs\n", rows, kRuns);
    std::printf("%-36s %9.0f rows/s  %6.2f s\n", "mdb-export of the four tables", rows / baseline,
                baseline);
    // The factor is time over the mdb-export median: 3 s against 1.5 s prints 2.00.
    auto line = [&](const char* what, double s) {
        if (s < 0) {
            std::printf("%-36s FAILED\n", what);
            return;
        }
        std::printf("%-36s %9.0f rows/s  %6.2f s  %6.2f x mdb-export\n", what, rows / s, s,
                    s / baseline);
    };
    line("reading alone (libmdb, our values)", median(read));
    line("--import-old into an open shop", median(imported));
    line("start-up conversion (file in place)", median(converted));
    return 0;
}
