// From starting the program to the main window's first paint, against a plain
// Qt window with the same menu bar and one label, started the same way. The
// two take turns, start after start, so that a busy machine slows both alike;
// the figure is the median of 21 starts each.
//
//   bench_startup [path of orbpro]     (default: orbpro beside this program)
//
// The program is started in a shop folder with the help file and a database of
// 1,000 bowlers made by a first start; it prints its first paint in its start
// trace (ORBPRO_TRACE=1) and is then stopped. This program started with
// --plain is the plain window.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kStarts = 21;
constexpr int kBowlers = 1000;
const QByteArray kFirstPaint = "first paint";

// The plain window: the program's menu bar, a label, nothing else.
int plainWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ORB Pro Shop for Windows"));
    struct Menu {
        const char* caption;
        QStringList items;
    };
    const Menu menus[] = {
        {"&Company       ", {"Dummy Company"}},
        {"&Bowler         ", {"Enter &Bowler", "Select &Bowler"}},
        {"&Reports         ", {"&Reports/Labels", "&Print Blank Forms"}},
        {"&Utilities         ",
         {"Di&rectory", "&Delete Bowler", "Back&up Database", "Restore Database",
          "Pro Shop I&nformation", "Setup System Parameters"}},
        {"&Quit         ", {"&Quit ORB Pro Shop"}},
        {"&Help         ", {"&Help", "Help &Topics", "&About ORB Pro Shop"}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(m.caption));
        for (const QString& item : m.items)
            menu->addAction(item);
    }
    auto* label = new QLabel(QStringLiteral("Pro Shop"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(648, 480);

    class Watch : public QObject {
    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                std::fprintf(stderr, "%s\n", kFirstPaint.constData());
                std::fflush(stderr);
            }
            return false;
        }
    } watch;
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}

struct Start {
    double ms = -1;
    QByteArray trace;
};

// Starts `program`, waits for its first paint and stops it.
Start timeStart(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORBPRO_TRACE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    // The trace comes on standard error: waiting wakes up on that channel.
    p.setReadChannel(QProcess::StandardError);
    Start s;
    QElapsedTimer timer;
    timer.start();
    p.start();
    while (!s.trace.contains(kFirstPaint) && p.state() != QProcess::NotRunning &&
           timer.elapsed() < 30000) {
        p.waitForReadyRead(10);
        s.trace += p.readAllStandardError();
    }
    if (s.trace.contains(kFirstPaint))
        s.ms = timer.nsecsElapsed() / 1e6;
    // Nothing of the start after the paint is measured; a kill keeps the
    // exit archive out of the next start's way.
    p.kill();
    p.waitForFinished(10000);
    return s;
}

// The first start makes the database; 1,000 bowlers go in, then one more
// start sees the file as it is from then on.
bool prepareShop(const QString& program, const QString& folder) {
    QProcess p;
    p.setProgram(program);
    // Named on the command line: a folder without a shop file would otherwise
    // send the program to the user's default shop.
    p.setArguments({QStringLiteral("--shop"), folder});
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    for (int round = 0; round < 2; ++round) {
        p.start();
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(folder + QStringLiteral("/BPDATA.MDB")) && t.elapsed() < 30000)
            p.waitForFinished(50);
        p.waitForFinished(2000); // the rest of the start
        p.terminate();
        if (!p.waitForFinished(30000))
            return false;
        if (round == 1)
            break;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fill");
        db.setDatabaseName(folder + QStringLiteral("/BPDATA.MDB"));
        if (!db.open())
            return false;
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                                 "VALUES (?, ?, ?)"));
        for (int i = 1; i <= kBowlers; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("BOWLER%1").arg(i % 97));
            q.addBindValue(QStringLiteral("FIRST%1").arg(i));
            q.exec();
        }
        q.exec(QStringLiteral("INSERT INTO BPSHOP (BP_SNAME, BP_SOWNER) "
                              "VALUES ('Bench Pro Shop', 'Bench Owner')"));
        q.exec(QStringLiteral("COMMIT"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--plain") == 0)
        return plainWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString dir = QCoreApplication::applicationDirPath();
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir + "/orbpro";
    QTemporaryDir shop;
    QTemporaryDir empty;
    if (!QFile::copy(dir + "/BPHELP.MDB", shop.filePath("BPHELP.MDB")) ||
        !prepareShop(program, shop.path())) {
        std::fprintf(stderr, "could not prepare the shop folder (program %s)\n",
                     qPrintable(program));
        return 1;
    }

    std::vector<double> orb;
    std::vector<double> plain;
    Start last;
    for (int i = 0; i < kStarts; ++i) {
        const Start a = timeStart(program, {QStringLiteral("--shop"), shop.path()}, shop.path());
        const Start b = timeStart(self, {QStringLiteral("--plain")}, empty.path());
        if (a.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "a start did not paint:\n%s\n", a.trace.constData());
            return 1;
        }
        orb.push_back(a.ms);
        plain.push_back(b.ms);
        last = a;
    }
    const double o = median(orb);
    const double p = median(plain);
    std::printf("start to first paint, median of %d starts each, taking turns\n", kStarts);
    std::printf("  orbpro (1,000 bowlers, help file): %8.1f ms\n", o);
    std::printf("  plain Qt window, same menu bar:    %8.1f ms\n", p);
    std::printf("  ratio orbpro/plain: %.2f\n", o / p);
    std::printf("\nthe last start's trace:\n%s", last.trace.constData());
    return 0;
}
