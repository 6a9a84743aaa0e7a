// A record set over the bowler table, in name order, at 1,000 and at 100,000
// bowlers: open, first, next, previous, last, find by key, update and delete
// one row. Each step is set against a plain sqlite3 query in the same run
// that fetches the next row by key, and the same step at 1,000 bowlers.
#include "core/AppState.h"
#include "data/Database.h"
#include "data/frmDAT.h"
#include "support/TestSupport.h"

#include <QApplication>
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
constexpr int kRuns = 21;
constexpr int kWalk = 500; // rows per timed walk (next, previous)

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

// Median time of `step` in microseconds; `prepare` runs untimed before each.
double timeUs(const std::function<void()>& prepare, const std::function<void()>& step,
              int repeat = 1) {
    std::vector<double> t;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < repeat; ++k)
            step();
        t.push_back(timer.nsecsElapsed() / 1e3 / repeat);
    }
    return median(t);
}

long residentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

struct Step {
    const char* name;
    double us;
    double plainUs; // the plain query it is set against
};

struct Figures {
    std::vector<Step> steps;
    double plainNextUs = 0;
    double plainWriteUs = 0;
    double plainFirstRowsUs = 0; // first few rows in name order
    double plainNameRowUs = 0;   // per row, reading on in name order
    long rssBeforeKb = 0;
    long rssAfterKb = 0;
    qsizetype rowsHeld = 0;
};

Figures run(int bowlers) {
    Figures f;
    TempWorkingFolder folder;
    AppState.databasePath = QStringLiteral("BPDATA.MDB");
    OpenOrCreateDatabase(AppState.databasePath);
    const QString file = folder.file(QStringLiteral("BPDATA.MDB"));
    fill(file, bowlers);
    SetDataConnections(QStringLiteral("LOAD"), AppState.databasePath);
    sqlite3* plain = nullptr;
    sqlite3_open(file.toUtf8().constData(), &plain);
    QRandomGenerator r(99);
    auto someId = [&] { return 1 + r.bounded(bowlers); };

    DataConnection& d = frmDAT::instance().Data2;
    d.setRecordSource(QString::fromLatin1(kPickListSource));
    f.rssBeforeKb = residentKb();
    int id = 1;
    f.plainNextUs = timeUs(nullptr, [&] {
        id = plainNext(plain, id);
        if (id == 0)
            id = 1;
    });
    f.plainWriteUs = timeUs(nullptr, [&] {
        plainWrite(plain, "UPDATE BPBOWLER SET BP_PNOTE = 'PLAIN' WHERE BP_PIDNUM = ?1", someId());
    });
    f.plainFirstRowsUs =
        timeUs(nullptr, [&] { plainNameOrder(plain, DataConnection::kFirstRows); });
    f.plainNameRowUs = timeUs(nullptr, [&] { plainNameOrder(plain, kWalk); }) / kWalk;
    const double read = f.plainNextUs;
    const double write = f.plainWriteUs;
    auto middle = [&] { d.findFirst(QStringLiteral("BP_PIDNUM"), someId()); };

    f.steps.push_back({"open (refresh)", timeUs(nullptr, [&] { d.refresh(); }), read});
    f.steps.push_back({"first", timeUs(middle, [&] { d.moveFirst(); }), read});
    auto held = [&] { f.rowsHeld = std::max(f.rowsHeld, d.rowsHeld()); };
    f.steps.push_back({"next (per row, 500 rows)",
                       timeUs([&] { d.moveFirst(); },
                              [&] {
                                  d.moveNext();
                                  held();
                              },
                              kWalk),
                       read});
    f.steps.push_back({"previous (per row, 500 rows)",
                       timeUs([&] { d.moveLast(); },
                              [&] {
                                  d.movePrevious();
                                  held();
                              },
                              kWalk),
                       read});
    f.steps.push_back({"last", timeUs(middle, [&] { d.moveLast(); }), read});
    f.steps.push_back({"find by key", timeUs(nullptr, middle), read});
    int serial = 0;
    auto editOne = [&] {
        middle();
        d.edit();
        d.setValue(QStringLiteral("BP_PNOTE"), QString::number(++serial));
    };
    f.steps.push_back({"update one row", timeUs(editOne, [&] { d.update(); }), write});
    f.steps.push_back({"delete one row", timeUs(middle, [&] { d.deleteCurrent(); }), write});
    f.rssAfterKb = residentKb();
    sqlite3_close(plain);
    SetDataConnections(QStringLiteral("UNLOAD"), QString());
    for (DataConnection* c : frmDAT::instance().connections())
        c->close();
    return f;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompter prompter; // no help file here; its notice is answered
    const Figures small = run(1000);
    const Figures large = run(100000);
    std::printf("record set \"%s\", median of %d runs, page of %d rows\n", kPickListSource, kRuns,
                DataConnection::kPageRows);
    std::printf("plain sqlite3, next row by key: %.1f us at 1,000, %.1f us at 100,000\n",
                small.plainNextUs, large.plainNextUs);
    std::printf("plain sqlite3, one row written by key in its own transaction (for the writes): "
                "%.1f us at 1,000, %.1f us at 100,000\n",
                small.plainWriteUs, large.plainWriteUs);
    std::printf("\n%-32s %12s %12s %10s %10s\n", "step", "1,000 (us)", "100,000 (us)", "100k/1k",
                "100k/plain");
    for (size_t i = 0; i < small.steps.size(); ++i)
        std::printf("%-32s %12.1f %12.1f %10.2f %10.2f\n", small.steps[i].name, small.steps[i].us,
                    large.steps[i].us, large.steps[i].us / small.steps[i].us,
                    large.steps[i].us / large.steps[i].plainUs);
    std::printf("\nthe engine alone, same rows in name order (plain sqlite3):\n");
    std::printf("  first %d rows: %.1f us at 1,000, %.1f us at 100,000 (%.2f)\n",
                DataConnection::kFirstRows, small.plainFirstRowsUs, large.plainFirstRowsUs,
                large.plainFirstRowsUs / small.plainFirstRowsUs);
    std::printf("  per row over %d rows: %.2f us at 1,000, %.2f us at 100,000 (%.2f)\n", kWalk,
                small.plainNameRowUs, large.plainNameRowUs,
                large.plainNameRowUs / small.plainNameRowUs);
    std::printf("\nresident memory: 1,000: %ld -> %ld kB; 100,000: %ld -> %ld kB\n",
                small.rssBeforeKb, small.rssAfterKb, large.rssBeforeKb, large.rssAfterKb);
    std::printf("most rows held by the record set while walking: %lld (1,000), %lld (100,000)\n",
                static_cast<long long>(small.rowsHeld), static_cast<long long>(large.rowsHeld));
    return 0;
}
