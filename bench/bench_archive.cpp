// The exit archive of a database of about 100 MB (consistent snapshot, deflate
// at level 6, flush, read-back check, rename, LETTER stored) against
// "zip -6" of the same file, run in the same process. Without the zip program
// the baseline is the zip library packing the file at level 6 and nothing else.
#include "core/AppState.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"
#include "data/Database.h"
#include "support/TestSupport.h"
#include "utilities/Archive.h"
#include "utilities/ExitArchive.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>
#include <zip.h>

namespace {
// The fill loop stops once the file reaches this many bytes (104,857,600). The size is checked
// only after each committed batch, so the file ends somewhat above it.
constexpr qint64 kTargetBytes = 100LL * 1024 * 1024;
// An odd count gives median a true middle value: with 5 sorted times, index 5/2 = 2 is the third.
constexpr int kRuns = 5;

// Builds an uppercase name from `syllables` pieces drawn at random from the table, e.g. "SM" then
// "ITH". Pieces repeat freely, so the text compresses like a shop's names rather than like random
// bytes.
QByteArray word(QRandomGenerator& r, int syllables) {
    static const char* parts[] = {"SM", "ITH", "JO", "NES", "BR",  "OWN", "MA",  "RT",  "IN",
                                  "WA", "LK",  "ER", "DA",  "VIS", "CL",  "ARK", "LE",  "WIS",
                                  "HA", "LL",  "YO", "UNG", "KI",  "NG",  "WR",  "IGHT"};
    QByteArray s;
    for (int i = 0; i < syllables; ++i)
        s += parts[r.bounded(int(std::size(parts)))];
    return s;
}

// Returns n random decimal digits as text with leading zeros kept, so digits(r, 2) may give "07".
QByteArray digits(QRandomGenerator& r, int n) {
    QByteArray s;
    for (int i = 0; i < n; ++i)
        s += char('0' + r.bounded(10));
    return s;
}

// Bowlers and their balls, with the kind of text a shop keeps, until the file
// has the target size.
void fill(const QString& file) {
    // Writes through the SQLite C API straight into the file, apart from the application's own
    // connections.
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // With synchronous off, SQLite does not wait for the disk at each commit, which keeps the
    // untimed fill of about 100 MB short.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_stmt* bowler = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PDOB, BP_PADDR1, "
                       "BP_PCITY, BP_PSTATE, BP_PZCODE, BP_PTNUM1, BP_PNOTE, BP_PEMAILNO, "
                       "BP_CAVERG, BP_CSTYLE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &bowler, nullptr);
    sqlite3_stmt* ball = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL, BP_BNAME, BP_BWEIGHT, BP_BCOLOR, "
                       "BP_BSURF, BP_BDRILL, BP_BSERNUM, BP_BNOTES, BP_BMANUF, BP_BFINGER, "
                       "BP_BTHUMB) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &ball, nullptr);
    // A fixed seed builds the same rows on every run of the benchmark, so sizes and times can be
    // compared between runs.
    QRandomGenerator r(20240229);
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind. This is needed because each
    // QByteArray passed in is a temporary that dies at the end of its statement.
    auto text = [](sqlite3_stmt* st, int i, const QByteArray& v) {
        sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    int id = 0;
    // Each pass adds 5000 bowlers and 15,000 balls in one transaction before the size is looked at
    // again.
    while (QFileInfo(file).size() < kTargetBytes) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int n = 0; n < 5000; ++n) {
            ++id;
            sqlite3_bind_int(bowler, 1, id);
            text(bowler, 2, word(r, 2 + r.bounded(2)).left(20));
            text(bowler, 3, word(r, 2).left(15));
            // A date of birth as text; digits "87", "3" and "5" give "1987-03-15".
            text(bowler, 4, "19" + digits(r, 2) + "-0" + digits(r, 1) + "-1" + digits(r, 1));
            text(bowler, 5, digits(r, 4) + " " + word(r, 3) + " STREET");
            text(bowler, 6, word(r, 3).left(25));
            text(bowler, 7, "NY");
            text(bowler, 8, digits(r, 5));
            text(bowler, 9, "(555) " + digits(r, 3) + "-" + digits(r, 4));
            text(bowler, 10, "LEAGUE " + word(r, 2) + ", PREFERS " + word(r, 2));
            text(bowler, 11, word(r, 2).toLower() + "@example.com");
            text(bowler, 12, QByteArray::number(150 + r.bounded(100)));
            // bounded(2) is 0 or 1, so the two styles are split about evenly.
            text(bowler, 13, r.bounded(2) ? "STROKER" : "CRANKER");
            sqlite3_step(bowler);
            // The reset lets the prepared insert run again for the next row, whose binds replace
            // every value set here.
            sqlite3_reset(bowler);
            // Each bowler gets three balls numbered 1 to 3 under its id, which is why the printout
            // reports id * 3 balls.
            for (int b = 1; b <= 3; ++b) {
                sqlite3_bind_int(ball, 1, id);
                sqlite3_bind_int(ball, 2, b);
                text(ball, 3, word(r, 3).left(30));
                text(ball, 4, QByteArray::number(12 + r.bounded(4)));
                text(ball, 5, r.bounded(2) ? "RED/BLUE PEARL" : "BLACK SOLID");
                text(ball, 6, "4000 ABRALON");
                text(ball, 7, "PIN UP, CG KICKED " + digits(r, 1) + " IN");
                text(ball, 8, digits(r, 10));
                text(ball, 9,
                     "DRILLED FOR " + word(r, 2) + ", CHECK AFTER " + digits(r, 2) + " GAMES");
                text(ball, 10, r.bounded(2) ? "STORM" : "HAMMER");
                text(ball, 11, "1 1/" + digits(r, 1));
                text(ball, 12, "31/" + digits(r, 2));
                sqlite3_step(ball);
                sqlite3_reset(ball);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(bowler);
    sqlite3_finalize(ball);
    sqlite3_close(db);
    // id counts every bowler inserted, so it is always a multiple of 5000.
    std::printf("database: %d bowlers, %d balls, %.1f MB\n", id, id * 3,
                QFileInfo(file).size() / 1048576.0);
}

// The zip library at level 6, nothing around it (the baseline without zip).
bool libzipOnly(const QString& file, const QString& zipPath) {
    // The old output is removed first because ZIP_EXCL makes zip_open fail on an existing file.
    QFile::remove(zipPath);
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!za)
        return false;
    zip_source_t* src = zip_source_file(za, QFile::encodeName(file).constData(), 0, 0);
    // If zip_source_file fails, index -1 sends the call into the failure branch below.
    const zip_int64_t index = src ? zip_file_add(za, "BPDATA.MDB", src, 0) : -1;
    // Deflate at level 6 matches "zip -6". libzip reads and compresses the file during zip_close,
    // so most of the time lands there. zip_discard leaves no archive behind.
    if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) < 0) {
        zip_discard(za);
        return false;
    }
    return zip_close(za) == 0;
}

// Wall-clock time of one call in milliseconds: 2,500,000,000 ns divided by 1e6 gives 2500 ms.
double timedMs(const std::function<void()>& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

// Processor time of this process (`who` RUSAGE_SELF) or of its ended children.
double cpuMs(int who) {
    rusage use{};
    getrusage(who, &use);
    // Adds user and system time. Seconds become ms and microseconds become ms: utime 1 s 200000 us
    // plus stime 0 s 300000 us gives 1000 + 500 = 1500 ms.
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

// Takes a copy, so the sort leaves the caller's vector unchanged, and returns the middle element.
double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempWorkingFolder folder;
    ScriptedPrompter prompter(false);
    AppState.databasePath = QStringLiteral("BPDATA.MDB");
    // Created under the working folder before fill, which then writes into the same file by its
    // full path.
    OpenOrCreateDatabase(AppState.databasePath);
    const QString file = folder.file(QStringLiteral("BPDATA.MDB"));
    fill(file);
    // ArchiveOnExit's output is read back later from this folder as ARCHIVE/BACKUP_<letter>.ZIP.
    EnsureFolder(QStringLiteral("ARCHIVE"));

    // An empty result means no zip on the path. That one test picks the baseline, its label and
    // whose processor time is counted.
    const QString zipProgram = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString baselineName =
        zipProgram.isEmpty() ? QStringLiteral("libzip level 6 alone") : QStringLiteral("zip -6");
    const QString reference = folder.file(QStringLiteral("reference.zip"));
    auto baseline = [&] {
        if (zipProgram.isEmpty()) {
            libzipOnly(file, reference);
            return;
        }
        // Removed first so that zip writes a fresh archive instead of updating an existing one.
        QFile::remove(reference);
        QProcess zip;
        // Running inside the folder stores the entry under the bare name BPDATA.MDB, the same name
        // libzipOnly uses.
        zip.setWorkingDirectory(folder.path());
        zip.start(zipProgram, {QStringLiteral("-6"), QStringLiteral("-q"), reference,
                               QStringLiteral("BPDATA.MDB")});
        zip.waitForFinished(-1);
    };

    // Warm the file cache once, then alternate the two, so both see it alike.
    baseline();
    std::vector<double> archiveMs;
    std::vector<double> baselineMs;
    std::vector<double> archiveCpu;
    std::vector<double> baselineCpu;
    // The zip program runs as a child, and its time shows under RUSAGE_CHILDREN once
    // waitForFinished has reaped it. libzip runs in this process.
    const int baselineWho = zipProgram.isEmpty() ? RUSAGE_SELF : RUSAGE_CHILDREN;
    // Each pass times the exit archive and the baseline back to back, and brackets each call with
    // processor-time readings.
    for (int i = 0; i < kRuns; ++i) {
        double cpu = cpuMs(RUSAGE_SELF);
        archiveMs.push_back(timedMs(ArchiveOnExit));
        // RUSAGE_SELF sums every thread of the process, hence "all threads" in the printout.
        archiveCpu.push_back(cpuMs(RUSAGE_SELF) - cpu);
        cpu = cpuMs(baselineWho);
        baselineMs.push_back(timedMs(baseline));
        baselineCpu.push_back(cpuMs(baselineWho) - cpu);
    }
    // Read after all runs; the archive path and the size printed below follow whatever LETTER
    // holds at this point.
    const QString letter = ReadSetting(QStringLiteral("ORBPRO.INI"), QStringLiteral("CONFIG"),
                                       QStringLiteral("LETTER"));
    const QString archive =
        folder.file(QStringLiteral("ARCHIVE/BACKUP_") + letter + QStringLiteral(".ZIP"));

    // Where the time goes, one step at a time.
    const QString snapshot = folder.file(QStringLiteral("snapshot.MDB"));
    const QString packed = folder.file(QStringLiteral("packed.zip"));
    Failure failure;
    const double snapshotMs =
        timedMs([&] { archive::SnapshotDatabase(file, snapshot, nullptr, &failure); });
    const double packMs = timedMs([&] {
        archive::PackFile(snapshot, QStringLiteral("BPDATA.MDB"), packed, nullptr, &failure);
    });
    // Packs the live file, not the snapshot, and writes reference.zip again.
    const double libzipMs = timedMs([&] { libzipOnly(file, reference); });
    const double verifyMs = timedMs([&] {
        // The snapshot's size is passed as the size the entry must have once unpacked.
        archive::VerifyZip(packed, QStringLiteral("BPDATA.MDB"), QFileInfo(snapshot).size(),
                           &failure);
    });

    std::printf("runs: %d each, alternating, median\n", kRuns);
    std::printf("exit archive (ArchiveOnExit):        %9.1f ms  -> %s, %.1f MB\n",
                median(archiveMs), qPrintable(FileNamePart(archive)),
                QFileInfo(archive).size() / 1048576.0);
    std::printf("%-36s %9.1f ms  -> %.1f MB\n", qPrintable(baselineName + QStringLiteral(":")),
                median(baselineMs), QFileInfo(reference).size() / 1048576.0);
    // The goal is only printed beside the ratio; for example, 1200 ms against 1000 ms gives 1.20.
    // No pass or fail is decided.
    std::printf("ratio exit archive / %s: %.2f (goal <= 1.20)\n", qPrintable(baselineName),
                median(archiveMs) / median(baselineMs));
    std::printf("processor time (all threads): exit archive %.1f ms, %s %.1f ms, ratio %.2f\n",
                median(archiveCpu), qPrintable(baselineName), median(baselineCpu),
                median(archiveCpu) / median(baselineCpu));
    std::printf("\nsteps, once each: snapshot with quick_check %.1f ms, pack (with flush and "
                "read-back check) %.1f ms, of which the read-back check %.1f ms; the zip library "
                "packing the file alone %.1f ms\n",
                snapshotMs, packMs, verifyMs, libzipMs);
    // Either a shown prompt or an ERROR.LOG file prints the warning; the exit code stays 0.
    if (!prompter.shown.isEmpty() || QFileInfo::exists(folder.file(QStringLiteral("ERROR.LOG"))))
        std::printf("warning: the archive reported a problem\n");
    return 0;
}
