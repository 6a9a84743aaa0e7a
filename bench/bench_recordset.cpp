// A record set over the bowler table, in name order, at 1,000 and at 100,000
// bowlers: open, first, next, previous, last, find by key, update and delete
// one row. Each step is set against a plain sqlite3 query in the same run
// that fetches the next row by key (a plain write by key for the writes), and
// against the same step at 1,000 bowlers. The two files are measured in turn,
// run after run, so that a busy machine slows both alike.
#include "data/DataConnection.h"
#include "data/Database.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kRuns = 31;
constexpr int kWalk = 500; // rows per timed walk (next, previous)
// Open, first, next and previous at 100,000 bowlers may take this many times
// as long as at 1,000.
constexpr double kGoal = 1.2;

QString syllables(QRandomGenerator& r, int n) {
    static const char* parts[] = {"SM", "ITH", "JO", "NES", "BR",  "OWN", "MA",  "RT",  "IN",
                                  "WA", "LK",  "ER", "DA",  "VIS", "CL",  "ARK", "LE",  "WIS",
                                  "HA", "LL",  "YO", "UNG", "KI",  "NG",  "WR",  "IGHT"};
    QString s;
    for (int i = 0; i < n; ++i)
        s += QLatin1String(parts[r.bounded(int(std::size(parts)))]);
    return s;
}

// Bowlers 1..count; many share a last name, some also the first name.
void fill(const QString& file, int count) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PADDR1, BP_PCITY, "
        "BP_PTNUM1, BP_PDOB, BP_PDATE) VALUES (?, ?, ?, '12 MAIN STREET', "
        "'SPRINGFIELD', '(555) 123-4567', '1970-01-02', '2024-05-06')",
        -1, &st, nullptr);
    QRandomGenerator r(4711);
    for (int i = 1; i <= count; ++i) {
        const QByteArray last = syllables(r, 2 + r.bounded(2)).left(20).toUtf8();
        const QByteArray first = syllables(r, 1 + r.bounded(2)).left(15).toUtf8();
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

// The baseline: the next bowler after `id` by key, prepared, read and
// finished, as a program without record sets would do it.
int plainNext(sqlite3* db, int id) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM BPBOWLER WHERE BP_PIDNUM > ?1 ORDER BY BP_PIDNUM LIMIT 1",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, id);
    int next = 0;
    if (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            volatile const unsigned char* text = sqlite3_column_text(st, c);
            (void)text;
        }
        next = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    return next;
}

// The engine's own cost of the rows a record set reads in name order: the
// first `rows` rows, read to the end and finished.
double plainNameOrder(sqlite3* db, int rows) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM BPBOWLER ORDER BY BP_PLNAME, BP_PFNAME, BP_PIDNUM, rowid "
                       "LIMIT ?1",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, rows);
    int read = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            volatile const unsigned char* text = sqlite3_column_text(st, c);
            (void)text;
        }
        ++read;
    }
    sqlite3_finalize(st);
    return read;
}

// The same with a change: one row written by key in its own transaction.
void plainWrite(sqlite3* db, const char* sql, int id) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_bind_int(st, 1, id);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

long residentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// One file with its record set and its plain handle.
struct Side {
    explicit Side(int count) : bowlers(count), set(QStringLiteral("bench%1").arg(count)) {}
    int bowlers;
    QString file;
    DataConnection set;
    sqlite3* plain = nullptr;
    QRandomGenerator random{99};
    int someId() { return 1 + random.bounded(bowlers); }
    qsizetype mostHeld = 0;
};

using Action = std::function<void(Side&)>;

// Median microseconds of `step` (per call, `repeat` calls) on each side, the
// sides taking turns; `prepare` runs untimed before each run.
std::pair<double, double> measure(Side& a, Side& b, const Action& prepare, const Action& step,
                                  int repeat = 1) {
    std::vector<double> ta, tb;
    for (int i = 0; i < kRuns; ++i) {
        for (Side* side : {&a, &b}) {
            if (prepare)
                prepare(*side);
            QElapsedTimer timer;
            timer.start();
            for (int k = 0; k < repeat; ++k)
                step(*side);
            (side == &a ? ta : tb).push_back(timer.nsecsElapsed() / 1e3 / repeat);
        }
    }
    return {median(ta), median(tb)};
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompter prompter;
    TempWorkingFolder folder;
    Side small(1000);
    Side large(100000);
    for (Side* side : {&small, &large}) {
        side->file = folder.file(QStringLiteral("BPDATA%1.MDB").arg(side->bowlers));
        OpenOrCreateDatabase(side->file);
        fill(side->file, side->bowlers);
        sqlite3_open(side->file.toUtf8().constData(), &side->plain);
        side->set.setDatabaseName(side->file);
        side->set.setRecordSource(QString::fromLatin1(kPickListSource));
    }
    const long rssBefore = residentKb();

    // Baselines.
    int lastId[2] = {1, 1};
    const auto plainNextUs = measure(small, large, nullptr, [&](Side& s) {
        int& id = lastId[&s == &large];
        id = plainNext(s.plain, id);
        if (id == 0)
            id = 1;
    });
    const auto plainWriteUs = measure(small, large, nullptr, [](Side& s) {
        plainWrite(s.plain, "UPDATE BPBOWLER SET BP_PNOTE = 'PLAIN' WHERE BP_PIDNUM = ?1",
                   s.someId());
    });
    const auto plainFirstUs = measure(small, large, nullptr, [](Side& s) {
        plainNameOrder(s.plain, DataConnection::kFirstRows);
    });
    const auto plainWalkUs =
        measure(small, large, nullptr, [](Side& s) { plainNameOrder(s.plain, kWalk); });

    const Action middle = [](Side& s) { s.set.findFirst(QStringLiteral("BP_PIDNUM"), s.someId()); };
    const Action held = [](Side& s) { s.mostHeld = std::max(s.mostHeld, s.set.rowsHeld()); };
    struct Row {
        const char* name;
        std::pair<double, double> us;
        std::pair<double, double> plain;
        bool goal = false; // held to kGoal
    };
    std::vector<Row> rows;
    rows.push_back({"open (refresh)",
                    measure(small, large, nullptr, [](Side& s) { s.set.refresh(); }), plainNextUs,
                    true});
    rows.push_back({"first", measure(small, large, middle, [](Side& s) { s.set.moveFirst(); }),
                    plainNextUs, true});
    rows.push_back({"next (per row, 500 rows)",
                    measure(
                        small, large, [](Side& s) { s.set.moveFirst(); },
                        [&](Side& s) {
                            s.set.moveNext();
                            held(s);
                        },
                        kWalk),
                    plainNextUs, true});
    rows.push_back({"previous (per row, 500 rows)",
                    measure(
                        small, large, [](Side& s) { s.set.moveLast(); },
                        [&](Side& s) {
                            s.set.movePrevious();
                            held(s);
                        },
                        kWalk),
                    plainNextUs, true});
    rows.push_back(
        {"last", measure(small, large, middle, [](Side& s) { s.set.moveLast(); }), plainNextUs});
    rows.push_back({"find by key", measure(small, large, nullptr, middle), plainNextUs});
    int serial = 0;
    const Action editOne = [&](Side& s) {
        middle(s);
        s.set.edit();
        s.set.setValue(QStringLiteral("BP_PNOTE"), QString::number(++serial));
    };
    rows.push_back({"update one row",
                    measure(small, large, editOne, [](Side& s) { s.set.update(); }), plainWriteUs});
    rows.push_back({"delete one row",
                    measure(small, large, middle, [](Side& s) { s.set.deleteCurrent(); }),
                    plainWriteUs});
    const long rssAfter = residentKb();

    std::printf("record set \"%s\", median of %d runs, first read %d rows, pages up to %d\n",
                kPickListSource, kRuns, DataConnection::kFirstRows, DataConnection::kPageRows);
    std::printf("plain sqlite3, next row by key: %.1f us at 1,000, %.1f us at 100,000\n",
                plainNextUs.first, plainNextUs.second);
    std::printf("plain sqlite3, one row written by key in its own transaction (for the writes): "
                "%.1f us at 1,000, %.1f us at 100,000\n",
                plainWriteUs.first, plainWriteUs.second);
    std::printf("goal: open, first, next and previous at 100,000 within %.1fx of 1,000\n", kGoal);
    std::printf("\n%-32s %12s %12s %10s %10s  %s\n", "step", "1,000 (us)", "100,000 (us)",
                "100k/1k", "100k/plain", "goal");
    for (const Row& r : rows) {
        const double ratio = r.us.second / r.us.first;
        std::printf("%-32s %12.1f %12.1f %10.2f %10.2f  %s\n", r.name, r.us.first, r.us.second,
                    ratio, r.us.second / r.plain.second,
                    !r.goal ? "" : (ratio <= kGoal ? "met" : "NOT met"));
    }
    std::printf("\nthe engine alone, the same rows in name order (plain sqlite3):\n");
    std::printf("  first %d rows: %.1f us at 1,000, %.1f us at 100,000 (%.2f)\n",
                DataConnection::kFirstRows, plainFirstUs.first, plainFirstUs.second,
                plainFirstUs.second / plainFirstUs.first);
    std::printf("  per row over %d rows: %.2f us at 1,000, %.2f us at 100,000 (%.2f)\n", kWalk,
                plainWalkUs.first / kWalk, plainWalkUs.second / kWalk,
                plainWalkUs.second / plainWalkUs.first);
    std::printf("\nresident memory of the process: %ld kB before the steps, %ld kB after\n",
                rssBefore, rssAfter);
    std::printf("most rows a record set held while walking: %lld (1,000), %lld (100,000)\n",
                static_cast<long long>(small.mostHeld), static_cast<long long>(large.mostHeld));
    for (Side* side : {&small, &large}) {
        side->set.close();
        sqlite3_close(side->plain);
    }
    return 0;
}
