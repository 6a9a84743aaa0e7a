// Another copy of the program adding bowlers to a shared database. Prints
// "ready", waits for a line on its input (so that several copies start at
// once), inserts `count` bowlers through InsertWithNextId into `database`
// (BPDATA.MDB in `folder` unless given; a server source names a server shop),
// or with a bowler number `count` cards of that bowler as the card screen
// adds them, or with the bowler number -1 `count` bowlers each followed by a
// card of his own, a few milliseconds apart (a station entering new
// customers), then prints "inserted <n> failed <n> retries <n> ms <n>" and
// exits 0 only when every insert succeeded.
//
// With "import" for the count it imports the bowler file named third instead,
// as the Import Bowlers command does, and stops while it holds the write
// lock: it prints "holding" and waits for another line before it goes on,
// then prints "imported <n>" (exit 0) or the problems (exit 1).
#include "data/DataConnections.h"
#include "data/RecordServices.h"
#include "records/CardRecord.h"
#include "utilities/CsvTransfer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: insertworker <folder> <count> <name> [database] [bowler]\n");
        return 2;
    }
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    const int count = QByteArray(argv[2]).toInt();
    const QString name = QString::fromLocal8Bit(argv[3]);
    const QString database =
        argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("BPDATA.MDB");
    const int32_t cardsOf = argc > 5 ? QByteArray(argv[5]).toInt() : 0;
    DataConnection& d = DataConnections::instance().Data1;
    d.setDatabaseName(database);
    if (!d.database().isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(d.lastError()));
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    if (QByteArray(argv[2]) == "import") {
        bool held = false;
        const CsvOutcome o = ImportBowlers(ReadBowlerFile(name), [&](qint64, qint64) {
            // The first word of progress comes under the write lock.
            if (!held) {
                held = true;
                std::printf("holding\n");
                std::fflush(stdout);
                return std::fgets(go, sizeof go, stdin) != nullptr;
            }
            return true;
        });
        for (const QString& p : o.problems)
            std::fprintf(stderr, "%s\n", qPrintable(p));
        std::printf("imported %lld\n", static_cast<long long>(o.rows));
        std::fflush(stdout);
        d.close();
        return o.ok ? 0 : 1;
    }
    int inserted = 0;
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    const bool pairs = cardsOf == -1;
    for (int i = 0; i < count; ++i) {
        QString error;
        if (cardsOf > 0) {
            DrillCard card;
            card.bowlerId = cardsOf;
            card.values.insert(QStringLiteral("BP_HNOTE"), name + QString::number(i));
            if (SaveDrillCard(card, CardSaveMode::SaveNew, &error) > 0) {
                ++inserted;
            } else {
                ++failed;
                std::fprintf(stderr, "card %d: %s\n", i, qPrintable(error));
            }
            continue;
        }
        const int32_t id = InsertWithNextId(
            QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"),
            [&](DataConnection& row, int32_t) {
                row.setValue(QStringLiteral("BP_PLNAME"), name);
                row.setValue(QStringLiteral("BP_PFNAME"), QString::number(i));
                return true;
            },
            &error);
        if (id > 0 && pairs) {
            DrillCard card;
            card.bowlerId = id;
            if (SaveDrillCard(card, CardSaveMode::SaveNew, &error) > 0) {
                ++inserted;
            } else {
                ++failed;
                std::fprintf(stderr, "card of %d: %s\n", id, qPrintable(error));
            }
            QThread::msleep(3);
        } else if (id > 0) {
            ++inserted;
        } else {
            ++failed;
            std::fprintf(stderr, "insert %d: %s\n", i, qPrintable(error));
        }
    }
    std::printf("inserted %d failed %d retries %d ms %lld\n", inserted, failed, d.busyRetries(),
                static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
    d.close();
    return failed == 0 ? 0 : 1;
}
