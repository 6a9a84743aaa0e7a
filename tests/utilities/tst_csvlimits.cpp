// The limits of the CSV import and restore: bowler numbers at the end of
// their range, files that are no plain file or too large, a large file read
// while the window goes on, and another station saving during an import.
#include "core/AppState.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "records/BallRecord.h"
#include "records/BowlerRecord.h"
#include "records/CardRecord.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"
#include "utilities/CsvTransfer.h"
#include "utilities/frmCSVIMPORT.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Runs the query on the Data3 connection and returns the first column of its first row as an int;
// a query that fails or returns no row gives -1, which no count check in this file expects.
int count(const QString& sql) {
    QSqlQuery q(DataConnections::instance().Data3.database());
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

// Inserts one bowler with the given number and last name through Data2, first name always JOHN,
// and reports whether exec succeeded.
bool addBowler(qint64 id, const QString& last) {
    return DataConnections::instance().Data2.exec(
        QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) VALUES (?, ?, ?)"),
        {id, last, QStringLiteral("JOHN")});
}

// Builds a CSV with a header and no number column, one row per bowler named last plus its index,
// e.g. rows 2 gives "NEW0,ANN" and "NEW1,ANN", each line ending in CRLF.
QByteArray bowlerRows(int rows, const QByteArray& last = "NEW") {
    QByteArray file = "Last Name,First Name\r\n";
    for (int i = 0; i < rows; ++i)
        file += last + QByteArray::number(i) + ",ANN\r\n";
    return file;
}

// Runs `read` and reports whether it ended within 20 s. A read still
// waiting on the pipe `fifo` by then is let go (a writer comes and goes, so
// the read sees the end of the pipe): the test never hangs.
template <class Read> bool finishesOnItsOwn(const QString& fifo, Read read) {
    std::atomic<bool> done{false};
    std::atomic<bool> hung{false};
    // Polls every 10 ms until the read is done or 20 s have passed.
    std::thread watchdog([&] {
        QDeadlineTimer deadline(20000);
        while (!done && !deadline.hasExpired())
            QThread::msleep(10);
        // Past the deadline the read is counted as hung; opening the pipe's write end without
        // blocking and closing it at once lets a read blocked on the pipe see its end, and this
        // repeats until the read returns.
        while (!done) {
            hung = true;
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            QThread::msleep(10);
        }
    });
    read();
    done = true;
    // Joined before returning, since the watchdog holds the flags by reference.
    watchdog.join();
    return !hung;
}
} // namespace

// Each test gets a new shop database, temporary working folder and scripted prompter from init,
// and cleanup removes them, so no test sees another's data.
class TestCsvLimits : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bowlerNumbersNeverWrap_data();
    void bowlerNumbersNeverWrap();
    void onlyPlainFilesAreRead_data();
    void onlyPlainFilesAreRead();
    void filesOverTheLimitAreRefused();
    void windowGoesOnWhileALargeFileIsRead();
    void otherStationsAreToldOfAnImport();

private:
    bool fileOnly();

    // The engine of this pass; tests of file reading skip themselves unless it is the file engine.
    TestEngine m_engine = testEngine();
    QString m_database;
    std::unique_ptr<TempWorkingFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// The database path goes into AppState before the database is opened and the connections are
// loaded; prompts shown during setup are cleared so each test counts only its own.
void TestCsvLimits::init() {
    resetAppState();
    m_folder = std::make_unique<TempWorkingFolder>();
    m_folder->copyHelpDatabase();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_database = freshTestShop(m_engine);
    AppState.databasePath = m_database;
    QVERIFY(OpenOrCreateDatabase(m_database));
    QVERIFY(SetDataConnections(DataMode::Load, m_database));
    m_prompter->shown.clear();
}

// Undoes the file limit and file picker that some tests set, then unloads the connections before
// the shop database is dropped.
void TestCsvLimits::cleanup() {
    setCsvFileLimit(0);
    setCsvFilePicker({});
    SetDataConnections(DataMode::Unload, QString());
    dropTestShop(m_database);
    m_prompter.reset();
    m_folder.reset();
}

// Files are the same on every engine: their tests run in the file pass only.
bool TestCsvLimits::fileOnly() {
    return m_engine == TestEngine::File;
}

// Each row seeds one bowler with a high number, then imports rows more. 2147483647 is the largest
// 32-bit int: from 2147483646, three rows would need numbers past it; from 2147483645, two rows
// take 2147483646 and 2147483647 exactly.
void TestCsvLimits::bowlerNumbersNeverWrap_data() {
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fits");
    QTest::newRow("three past the last number") << qint64(2147483646) << 3 << false;
    QTest::newRow("one past the last number") << qint64(2147483647) << 1 << false;
    QTest::newRow("the last two numbers") << qint64(2147483645) << 2 << true;
}

void TestCsvLimits::bowlerNumbersNeverWrap() {
    QFETCH(qint64, stored);
    QFETCH(int, rows);
    QFETCH(bool, fits);
    QVERIFY(addBowler(stored, QStringLiteral("LAST")));
    QVERIFY(writeAllBytes(m_folder->file("in.csv"), bowlerRows(rows)));
    const CsvOutcome o = ImportBowlers(ReadBowlerFile(m_folder->file("in.csv")));
    // A refused import stores none of its rows; only the seeded bowler is left.
    if (!fits) {
        QCOMPARE(o.problems, QStringList{"No identifier is left in BPBOWLER."});
        QVERIFY(!o.ok);
        QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER"), 1);
        return;
    }
    QVERIFY2(o.ok, qPrintable(o.problems.join('\n')));
    // No negative number means no wrap past the int range, and the highest number lands exactly on
    // the last one.
    QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PIDNUM < 0"), 0);
    QCOMPARE(count("SELECT MAX(BP_PIDNUM) FROM BPBOWLER"), 2147483647);
    QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER"), 1 + rows);
}

void TestCsvLimits::onlyPlainFilesAreRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::newRow("pipe") << "pipe"
                          << "a pipe";
    QTest::newRow("device") << "device"
                            << "a device";
    QTest::newRow("folder") << "folder"
                            << "a folder";
}

// The pipe is made in every case, because the watchdog needs a pipe path to open even when the
// device or folder is read.
void TestCsvLimits::onlyPlainFilesAreRead() {
    if (!fileOnly())
        QSKIP("files are read alike on every engine");
    QFETCH(QString, kind);
    QFETCH(QString, what);
    const QString fifo = m_folder->file("pipe.csv");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QString path = fifo;
    if (kind == "device")
        path = "/dev/zero";
    else if (kind == "folder")
        path = m_folder->path();

    // The bowler import, from the command's file and from the window's choice.
    BowlerImportFile f;
    // A read blocked on the pipe would fail the test here rather than hang it.
    QVERIFY(finishesOnItsOwn(fifo, [&] { f = ReadBowlerFile(path); }));
    QCOMPARE(f.error, QString("%1 is %2, not a file.").arg(path, what));
    // The picker ignores its parent and always hands back the path under test, so the command runs
    // without a file dialog.
    setCsvFilePicker([&path](QWidget*) { return path; });
    QVERIFY(finishesOnItsOwn(fifo, [] { ImportBowlersCommand(nullptr); }));
    QCOMPARE(m_prompter->texts(),
             QStringList{
                 QString("The file cannot be imported.\n%1 is %2, not a file.").arg(path, what)});

    // The restore, with bowlers.csv no plain file.
    QTemporaryDir in;
    const QString bowlers = QDir(in.path()).filePath("bowlers.csv");
    // bowlers.csv is made into the same kind of non-file: a pipe, a link to /dev/zero, or a
    // folder.
    if (kind == "pipe")
        QVERIFY(::mkfifo(QFile::encodeName(bowlers).constData(), 0600) == 0);
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", bowlers));
    else
        QVERIFY(QDir(in.path()).mkdir("bowlers.csv"));
    // The other two files are valid header-only files, so bowlers.csv is the only problem the
    // restore can report.
    writeAllBytes(QDir(in.path()).filePath("cards.csv"), "BP_HIDNUM,BP_HCARD\r\n");
    writeAllBytes(QDir(in.path()).filePath("balls.csv"), "BP_BIDNUM,BP_BBALL\r\n");
    CsvOutcome r;
    QVERIFY(finishesOnItsOwn(bowlers, [&] { r = RestoreCsv(in.path()); }));
    QCOMPARE(r.problems, QStringList{QString("bowlers.csv is %1, not a file.").arg(what)});
    // Nothing is stored when one file of the restore is refused.
    QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER"), 0);

    // The command line says so and ends.
    if (kind != "pipe")
        return;
    QProcess p;
    p.start(qEnvironmentVariable("ORBPRO_BINARY"),
            {"--import-bowlers", fifo, "--shop", m_folder->path()});
    const bool ended = p.waitForFinished(30000);
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    QVERIFY(ended);
    // Exit code 1 and the message on standard error show the command line refused the pipe.
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardError())
                .contains(QString("%1 is a pipe, not a file.").arg(fifo)));
}

void TestCsvLimits::filesOverTheLimitAreRefused() {
    if (!fileOnly())
        QSKIP("files are read alike on every engine");
    // The limit is lowered, so the test writes small files.
    const qint64 limit = 2 << 20;
    setCsvFileLimit(limit);
    QByteArray file = bowlerRows(1);
    // Padding with spaces makes at.csv exactly the limit in size; over.csv is one byte more, so
    // the limit itself is allowed and one byte past it is refused.
    file += QByteArray(limit - file.size(), ' ');
    const QString atLimit = m_folder->file("at.csv");
    const QString over = m_folder->file("over.csv");
    QVERIFY(writeAllBytes(atLimit, file));
    QVERIFY(writeAllBytes(over, file + "\n"));
    QCOMPARE(ReadBowlerFile(atLimit).error, QString());
    const QString tooLarge = QString("%1 is larger than 2 MB, the most a CSV import reads.");
    QCOMPARE(ReadBowlerFile(over).error, tooLarge.arg(over));
    // Importing a file whose read failed reports the read's error as its only problem and stores
    // nothing.
    const CsvOutcome o = ImportBowlers(ReadBowlerFile(over));
    QCOMPARE(o.problems, QStringList{tooLarge.arg(over)});
    QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER"), 0);

    // With a 100-byte limit, cards.csv is over it (its note alone is 100 bytes) while bowlers.csv
    // is under; the whole restore is refused, so even the bowler is not stored.
    setCsvFileLimit(100);
    QTemporaryDir in;
    writeAllBytes(QDir(in.path()).filePath("bowlers.csv"), "BP_PIDNUM,BP_PLNAME\r\n1,A\r\n");
    writeAllBytes(QDir(in.path()).filePath("cards.csv"),
                  "BP_HIDNUM,BP_HCARD,BP_HNOTE\r\n1,1," + QByteArray(100, 'x') + "\r\n");
    writeAllBytes(QDir(in.path()).filePath("balls.csv"), "BP_BIDNUM,BP_BBALL\r\n");
    const CsvOutcome r = RestoreCsv(in.path());
    QCOMPARE(r.problems,
             QStringList{"cards.csv is larger than 100 bytes, the most a CSV import reads."});
    QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER"), 0);
}

void TestCsvLimits::windowGoesOnWhileALargeFileIsRead() {
    if (!fileOnly())
        QSKIP("files are read alike on every engine");
    // One field of 20 MB, as a spreadsheet's broken export may hold.
    QByteArray file = "Last Name,First Name,Note\r\nDOE,JANE,\"";
    // 20 << 20 is 20,971,520 bytes in one quoted field.
    file += QByteArray(20 << 20, 'x');
    file += "\"\r\n";
    const QString path = m_folder->file("big.csv");
    QVERIFY(writeAllBytes(path, file));
    // Frees the test's copy once the file is on disk.
    file.clear();
    setCsvFilePicker([&path](QWidget*) { return path; });

    // The window's timers run while the file is read and split: they see the
    // progress bar, whose Cancel ends the read: no preview, nothing stored.
    bool barSeen = false;
    bool cancelBar = true;
    QTimer window;
    // Every 5 ms, while the import's event loop runs, this looks for the visible progress dialog;
    // on the first run it clicks its first push button once, and afterwards it only records that
    // the bar was seen.
    connect(&window, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != "dlgCSVPROGRESS" || !w->isVisible())
            return;
        barSeen = true;
        if (cancelBar) {
            cancelBar = false;
            QTest::mouseClick(w->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    window.start(5);
    bool previewed = false;
    // Set to click Cancel if the preview appears, which the first run must never reach.
    whenModal("frmCSVIMPORT", [&previewed](QWidget* w) {
        previewed = true;
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCANCEL"), Qt::LeftButton);
    });
    ImportBowlersCommand(nullptr);
    QVERIFY(barSeen);
    QVERIFY(!previewed);
    QCOMPARE(m_prompter->texts(), QStringList{"Import cancelled.  Nothing was stored."});
    QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER"), 0);

    // Left to finish, the preview follows, the huge field cut short in it.
    barSeen = false;
    previewed = false;
    whenModal("frmCSVIMPORT", [&previewed](QWidget* w) {
        previewed = true;
        auto* grid = w->findChild<QTableWidget*>("grdPREVIEW");
        // Row 0, column 2 is the Note field: shown as its first 200 characters and an ellipsis,
        // U+2026.
        QCOMPARE(grid->item(0, 2)->text(), QString(200, 'x') + QChar(0x2026));
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCANCEL"), Qt::LeftButton);
    });
    ImportBowlersCommand(nullptr);
    window.stop();
    QVERIFY(barSeen);
    QVERIFY(previewed);
    // The prompt from the first run is the only one, since cancelling the preview shows none.
    QCOMPARE(m_prompter->shown.size(), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER"), 0);
}

void TestCsvLimits::otherStationsAreToldOfAnImport() {
    // Another copy of the program, a process of its own, imports bowlers and
    // stops while it holds the write lock; this station's saves meanwhile.
    const QString worker =
        qEnvironmentVariable("ORBPRO_BUILD_DIR") + QStringLiteral("/insertworker");
    QVERIFY2(QFileInfo(worker).isExecutable(), qPrintable(worker));
    QVERIFY(addBowler(1, QStringLiteral("SMITH")));
    QVERIFY(
        DataConnections::instance().Data2.exec("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES "
                                               "(1, 1)"));
    QVERIFY(writeAllBytes(m_folder->file("in.csv"), bowlerRows(300)));
    QProcess importer;
    importer.start(worker, {m_folder->path(), "import", m_folder->file("in.csv"), m_database});
    // Kills the worker on any early return, such as a failed QCOMPARE, so no process outlives the
    // test.
    struct Stop {
        QProcess& p;
        ~Stop() {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } stop{importer};
    // Waits up to 60 s for a whole line from the worker and returns it trimmed; on timeout it
    // returns what little is there, often empty, and the compare fails.
    auto line = [&importer] {
        QDeadlineTimer deadline(60000);
        while (!importer.canReadLine() && !deadline.hasExpired())
            importer.waitForReadyRead(1000);
        return importer.readLine().trimmed();
    };
    // The worker says ready, starts on go, and says holding while it has the write lock; a second
    // go lets it finish.
    QCOMPARE(line(), QByteArray("ready"));
    importer.write("go\n");
    QCOMPARE(line(), QByteArray("holding"));

    // This station waits a moment, not its full half minute, for the lock.
    DataConnection& d = DataConnections::instance().Data1;
    const SqlDialect::Engine engine = SqlDialect::engineOf(d.database());
    // A 200 ms busy timeout on Data1 makes each of the four saves below give up quickly instead of
    // waiting out the lock.
    QVERIFY(QSqlQuery(d.database()).exec(SqlDialect::busyTimeoutSql(200, engine)));
    const QString told = "Another station is importing bowlers; try again when it has finished.";
    Bowler b;
    b.lastName = QStringLiteral("JONES");
    b.firstName = QStringLiteral("ANN");
    QElapsedTimer waited;
    waited.start();
    // Adding a bowler, updating bowler 1, adding a drill card and adding a ball are all refused
    // with the same message; the card and ball calls return 0 when nothing is written.
    const BowlerSaveResult added = SaveBowler(b, true);
    QCOMPARE(added.code, bowlersave::NotSaved);
    QCOMPARE(added.error, told);
    b.id = 1;
    b.lastName = QStringLiteral("SMITH");
    b.firstName = QStringLiteral("JOHN");
    const BowlerSaveResult updated = SaveBowler(b, false);
    QCOMPARE(updated.error, told);
    DrillCard card;
    card.bowlerId = 1;
    QString error;
    QCOMPARE(SaveDrillCard(card, CardSaveMode::SaveNew, &error), 0);
    QCOMPARE(error, told);
    DrilledBall ball;
    ball.bowlerId = 1;
    error.clear();
    QCOMPARE(WriteDrilledBall(ball, BallSaveMode::SaveNew, &error), 0);
    QCOMPARE(error, told);
    qInfo("four saves told in %lld ms", static_cast<long long>(waited.elapsed()));

    // Once the import is done, the saves go through.
    importer.write("go\n");
    // The final line is read after the process ends, from output already buffered.
    QVERIFY(importer.waitForFinished(60000));
    QCOMPARE(importer.exitCode(), 0);
    QCOMPARE(line(), QByteArray("imported 300"));
    b.id = 0;
    b.lastName = QStringLiteral("JONES");
    b.firstName = QStringLiteral("ANN");
    QCOMPARE(SaveBowler(b, true).code, bowlersave::Saved);
    QVERIFY(SaveDrillCard(card, CardSaveMode::SaveNew, &error) > 0);
    // 302 is the first bowler, the 300 imported and JONES added once the lock is released.
    QCOMPARE(count("SELECT COUNT(*) FROM BPBOWLER"), 302);
}

ORB_TEST_MAIN_ENGINES(TestCsvLimits)
#include "tst_csvlimits.moc"
