// Another copy of the program adding bowlers to a shared file. Prints
// "ready", waits for a line on its input (so that several copies start at
// once), inserts `count` bowlers through InsertWithNextId into BPDATA.MDB in
// `folder`, then prints "inserted <n> failed <n> retries <n> ms <n>" and exits
// 0 only when every insert succeeded.
#include "data/DataConnections.h"
#include "data/RecordServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: insertworker <folder> <count> <name>\n");
        return 2;
    }
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    const int count = QByteArray(argv[2]).toInt();
    const QString name = QString::fromLocal8Bit(argv[3]);
    DataConnection& d = DataConnections::instance().Data1;
    d.setDatabaseName(QStringLiteral("BPDATA.MDB"));
    if (!d.database().isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(d.lastError()));
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    int inserted = 0;
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        QString error;
        const int32_t id = InsertWithNextId(
            QStringLiteral("BPBOWLER"), QStringLiteral("BP_PIDNUM"),
            [&](DataConnection& row, int32_t) {
                row.setValue(QStringLiteral("BP_PLNAME"), name);
                row.setValue(QStringLiteral("BP_PFNAME"), QString::number(i));
                return true;
            },
            &error);
        if (id > 0) {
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
