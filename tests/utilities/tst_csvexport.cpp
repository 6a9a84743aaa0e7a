/*
 * Tests the CSV export of a shop. Each test fills a fresh test database, exports it into a
 * temporary folder through ExportCsv, ExportCsvCommand or the program binary, and checks both the
 * returned outcome and the folder's bytes. Failures are either injected as an error number at a
 * named export step through setCsvExportFault, or met for real on a small tmpfs disk. Either way,
 * folderContents of the folder must then equal a snapshot taken after an earlier export was
 * planted there. init gives every test a fixed clock, a scripted prompter and a newly loaded shop;
 * cleanup clears the injected fault and both pickers before it unloads and drops the shop.
 */
#include "core/AppState.h"
#include "core/Settings.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"
#include "utilities/Csv.h"
#include "utilities/CsvTransfer.h"
#include "utilities/FolderChooser.h"
#include "utilities/frmCSVIMPORT.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <memory>

namespace {
// Fixed moment handed to the FixedClock in init, so any time the code under test reads is the same
// in every run.
const QDateTime kNow(QDate(2024, 6, 15), QTime(15, 3));

// What a folder holds: each file's bytes, each link's target; names of
// `skip` are left out.
QMap<QString, QByteArray> folderContents(const QString& folder, const QString& skip = {}) {
    // Keys are sorted by QMap, so two snapshots compare equal only when the same names hold the
    // same bytes. Hidden and system entries are included, so a leftover temporary file counts as a
    // difference.
    QMap<QString, QByteArray> out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (e.fileName() == skip)
            continue;
        // A link is recorded by its target text instead of being followed, so a link that is
        // replaced, added or left dangling changes the snapshot.
        out.insert(e.fileName(), e.isSymLink() ? "-> " + e.symLinkTarget().toUtf8()
                                               : readAllBytes(e.absoluteFilePath()));
    }
    return out;
}

// An earlier export as a folder may hold one: bowlers.csv and balls.csv,
// no cards.csv.
QMap<QString, QByteArray> plantEarlierExport(const QString& folder) {
    writeAllBytes(QDir(folder).filePath("bowlers.csv"), "earlier bowlers\r\n");
    writeAllBytes(QDir(folder).filePath("balls.csv"), "earlier balls\r\n");
    // The returned snapshot is what a failed export must leave behind unchanged.
    return folderContents(folder);
}

// `bowlers` bowlers, each with `cards` cards carrying a note of `noteSize`
// characters, and a ball for every tenth.
bool fillShop(int bowlers, int cards, int noteSize = 10) {
    // All inserts share one transaction on the Data2 connection and are committed only if every
    // insert succeeded. Example: fillShop(30, 2) gives 30 bowlers, 60 cards and 3 balls.
    QSqlDatabase db = DataConnections::instance().Data2.database();
    if (!db.transaction())
        return false;
    QSqlQuery b(db);
    QSqlQuery c(db);
    QSqlQuery ball(db);
    // Every bowler gets the same stored zip, five digits with a trailing hyphen, the form that
    // fiveDigitZipsLeaveTheirHyphenOut expects the export to shorten.
    b.prepare("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PZCODE) "
              "VALUES (?, ?, 'ANNA', '48103-')");
    c.prepare("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD, BP_HNOTE) VALUES (?, ?, ?)");
    ball.prepare("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL, BP_BNAME) VALUES (?, 1, 'ONE')");
    const QString note = QString(noteSize, QLatin1Char('n'));
    for (int i = 1; i <= bowlers; ++i) {
        b.addBindValue(i);
        b.addBindValue(QStringLiteral("BOWLER%1").arg(i));
        if (!b.exec()) {
            qWarning("%s", qPrintable(b.lastError().text()));
            return false;
        }
        for (int k = 1; k <= cards; ++k) {
            c.addBindValue(i);
            c.addBindValue(k);
            c.addBindValue(note);
            if (!c.exec())
                return false;
        }
        // Only bowlers 10, 20, 30 and so on get a ball, so 30 bowlers give 3 balls.
        if (i % 10 != 0)
            continue;
        ball.addBindValue(i);
        if (!ball.exec())
            return false;
    }
    return db.commit();
}

// Reads through the Data3 connection. It returns the marker "<no row>" for a missing bowler and
// "<null>" for a NULL zip, so the zip test can tell both cases apart from an empty string.
QString storedZip(int id) {
    QSqlQuery q(DataConnections::instance().Data3.database());
    q.prepare("SELECT BP_PZCODE FROM BPBOWLER WHERE BP_PIDNUM = ?");
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QStringLiteral("<no row>");
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

// A column of an exported file, row by row.
QStringList exportedColumn(const QString& file, const QString& column) {
    const csv::Table t = csv::read(readAllBytes(file));
    QStringList out;
    if (t.records.isEmpty())
        return out;
    // Stays -1 when the header lacks the column; if the name appears twice, the last match wins.
    qsizetype at = -1;
    for (qsizetype i = 0; i < t.records[0].fields.size(); ++i)
        if (t.records[0].fields[i].text == column)
            at = i;
    // mid(1) skips the header record. fields.value(at) yields a default field for an index out of
    // range instead of failing.
    for (const csv::Record& r : t.records.mid(1))
        out << r.fields.value(at).text;
    return out;
}

// A small file system of its own (tmpfs), made when this process may mount
// one; unmounted again on destruction.
class SmallDisk {
public:
    // Mounts a tmpfs of the given size, such as "1m", on the temporary folder. If the folder could
    // not be made or mount fails, for example without the privilege, mounted() stays false and the
    // caller skips.
    explicit SmallDisk(const QString& size) {
        if (!m_dir.isValid())
            return;
        m_mounted = run({"-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_dir.path()}) == 0;
    }
    // Members are destroyed after this body runs, so the mount is removed before QTemporaryDir
    // deletes its folder.
    ~SmallDisk() {
        if (m_mounted)
            QProcess::execute("umount", {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Remounting in place keeps the files already planted, so the earlier export is still there,
    // only unwritable.
    bool remountReadOnly() { return run({"-o", "remount,ro", m_dir.path()}) == 0; }

private:
    // Returns mount's exit code, or -1 after a 30-second timeout or a crash, so callers treat
    // anything but 0 as failure.
    static int run(const QStringList& arguments) {
        QProcess p;
        p.start("mount", arguments);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Fills the disk of `folder` up to the last `keep` bytes with the file
// `name` (all of it when `keep` is 0).
bool fillDisk(const QString& folder, const QString& name, qint64 keep) {
    // Unbuffered, so each write reaches the file system at once and a full disk shows on the write
    // that hits it.
    QFile filler(QDir(folder).filePath(name));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const qint64 block = QStorageInfo(folder).blockSize();
    // Rounded down to whole blocks. Example: 700,000 bytes to fill with 4096-byte blocks gives
    // 700,000 − 3,680 = 696,320.
    qint64 left = QStorageInfo(folder).bytesAvailable() - keep;
    left -= left % block;
    const QByteArray chunk(64 * 1024, 'f');
    // With keep 0, left is ignored and 64 KiB chunks are written until a write fails.
    while (keep == 0 || left > 0) {
        const qint64 n = filler.write(
            chunk.constData(), keep == 0 ? chunk.size() : std::min<qint64>(left, chunk.size()));
        // With keep 0, a failing write means the disk is full, which is the goal. Otherwise the
        // disk filled before the target was reached.
        if (n <= 0)
            return keep == 0;
        left -= n;
    }
    return true;
}

// Runs the binary named by ORBPRO_BINARY. It returns -1 after 60 seconds or on a crash, leaving
// *err untouched; otherwise it stores the standard error text and returns the exit code.
int runProgram(const QStringList& arguments, QString* err) {
    QProcess p;
    p.start(qEnvironmentVariable("ORBPRO_BINARY"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode();
}

// Notes, for every message shown, whether a progress bar was on the screen.
class WatchingPrompter : public ScriptedPrompter {
public:
    // Looks for a visible top-level widget named dlgCSVPROGRESS before passing the question on, so
    // the tests can require that the bar is closed before any result is shown.
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptIcon icon) override {
        bool visible = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            visible = visible || (w->objectName() == "dlgCSVPROGRESS" && w->isVisible());
        barBehind << visible;
        return ScriptedPrompter::ask(text, title, buttons, icon);
    }
    // One entry per message asked, in order.
    QList<bool> barBehind;
};
} // namespace

class TestCsvExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failedStepKeepsTheEarlierExport_data();
    void failedStepKeepsTheEarlierExport();
    void smallDiskKeepsTheEarlierExport_data();
    void smallDiskKeepsTheEarlierExport();
    void exportIsOneMomentWhileAStationSaves();
    void linksOfTheFileNamesAreReplacedNotFollowed();
    void folderThatCannotTakeTheExport();
    void fiveDigitZipsLeaveTheirHyphenOut();
    void progressBarIsGoneBeforeTheResult();
    void commandLineReplacesOnlyWhenTold();

private:
    bool fileEngineOnly();
    void loadFreshShop();

    // Compared by fileEngineOnly to run file and window tests only once.
    TestEngine m_engine = testEngine();
    QString m_database;
    std::unique_ptr<TempWorkingFolder> m_folder;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<FixedClock> m_clock;
};

// Called by init and again inside tests before RestoreCsv, so each restore goes into an empty
// shop. It unloads the connections before dropping the database, so no connection holds it.
void TestCsvExport::loadFreshShop() {
    if (m_folder) {
        SetDataConnections(DataMode::Unload, QString());
        dropTestShop(m_database);
        m_folder.reset();
    }
    m_folder = std::make_unique<TempWorkingFolder>();
    m_folder->copyHelpDatabase();
    m_database = freshTestShop(m_engine);
    AppState.databasePath = m_database;
    QVERIFY(OpenOrCreateDatabase(m_database));
    QVERIFY(SetDataConnections(DataMode::Load, m_database));
}

// Resets the application state first, so the clock, prompter and shop made after it are not
// cleared again.
void TestCsvExport::init() {
    resetAppState();
    m_clock = std::make_unique<FixedClock>(kNow);
    m_prompter = std::make_unique<ScriptedPrompter>();
    loadFreshShop();
}

// Hooks are cleared first, so a fault or picker set by one test never reaches the next. The shop
// is unloaded before it is dropped.
void TestCsvExport::cleanup() {
    setCsvExportFault({});
    setFolderPicker({});
    setCsvFilePicker({});
    SetDataConnections(DataMode::Unload, QString());
    dropTestShop(m_database);
    m_folder.reset();
    m_prompter.reset();
    m_clock.reset();
}

// Tests of files and windows, which no engine changes, run once.
bool TestCsvExport::fileEngineOnly() {
    return m_engine == TestEngine::File;
}

// step is a CsvExportStep as int. The fault fires only for that step and file, and with
// afterFirstWrite only once some bytes of the file are written. error is the errno faked; problem
// is the exact single message expected, ending in the two-space "unchanged" sentence.
void TestCsvExport::failedStepKeepsTheEarlierExport_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("afterFirstWrite");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("problem");
    const QString unchanged = "  Nothing in the folder was changed.";
    // ENOSPC at the very first write of the first file.
    QTest::newRow("disk full before")
        << int(CsvExportStep::Write) << "bowlers.csv" << false << ENOSPC
        << "bowlers.csv could not be written: No space left on device (the disk is full)." +
               unchanged;
    // bowlers.csv is already complete and cards.csv is partly written when the disk fills.
    QTest::newRow("disk full during the second file")
        << int(CsvExportStep::Write) << "cards.csv" << true << ENOSPC
        << "cards.csv could not be written: No space left on device (the disk is full)." +
               unchanged;
    // Fails when the file is created, before any bytes.
    QTest::newRow("read-only") << int(CsvExportStep::Create) << "bowlers.csv" << false << EROFS
                               << "bowlers.csv could not be written: Read-only file system." +
                                      unchanged;
    // All bytes written, but the flush to the disk fails.
    QTest::newRow("flush to the disk fails")
        << int(CsvExportStep::Sync) << "balls.csv" << false << EIO
        << "balls.csv could not be written: Input/output error." + unchanged;
    // The two placed before it are taken back: the earlier bowlers.csv
    // returns, the new cards.csv goes again.
    QTest::newRow("last file cannot be put in place")
        << int(CsvExportStep::Place) << "balls.csv" << false << EIO
        << "balls.csv could not be put in place: Input/output error." + unchanged;
}

void TestCsvExport::failedStepKeepsTheEarlierExport() {
    QFETCH(int, step);
    QFETCH(QString, file);
    QFETCH(bool, afterFirstWrite);
    QFETCH(int, error);
    QFETCH(QString, problem);
    QVERIFY(fillShop(30, 2));
    QTemporaryDir out;
    const QMap<QString, QByteArray> earlier = plantEarlierExport(out.path());
    int failures = 0;
    // The hook gets the step, the file and the bytes written so far. Returning 0 lets the step go
    // on; an errno makes it fail. Counting calls shows that the export stops at the first failure
    // and does not retry.
    setCsvExportFault([&](CsvExportStep s, const QString& f, qint64 written) {
        if (int(s) != step || f != file || (afterFirstWrite && written == 0))
            return 0;
        ++failures;
        return error;
    });
    const CsvOutcome o = ExportCsv(out.path());
    QVERIFY(!o.ok);
    QCOMPARE(failures, 1);
    QCOMPARE(o.problems, QStringList{problem});
    QCOMPARE(folderContents(out.path()), earlier); // no temporary file either

    // The same export without the failure replaces all three.
    setCsvExportFault({});
    const CsvOutcome again = ExportCsv(out.path());
    QVERIFY2(again.ok, qPrintable(again.problems.join('\n')));
    // 30 bowlers + 2 cards each + balls for bowlers 10, 20 and 30.
    QCOMPARE(again.rows, 30 + 60 + 3);
    QCOMPARE(folderContents(out.path()).keys(),
             (QStringList{"balls.csv", "bowlers.csv", "cards.csv"}));
    // BOWLER30 proves the new bowlers.csv replaced the planted one.
    QVERIFY(readAllBytes(QDir(out.path()).filePath("bowlers.csv")).contains("BOWLER30"));
}

void TestCsvExport::smallDiskKeepsTheEarlierExport_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("problem");
    QTest::newRow("full before") << "full"
                                 << "bowlers.csv could not be written: No space left on device";
    QTest::newRow("full during the second file")
        << "half"
        << "cards.csv could not be written: No space left on device";
    QTest::newRow("read-only") << "read-only"
                               << "bowlers.csv could not be written: Read-only file system.";
}

void TestCsvExport::smallDiskKeepsTheEarlierExport() {
    QFETCH(QString, how);
    QFETCH(QString, problem);
    if (!fileEngineOnly())
        QSKIP("The disk is the same for every engine.");
    // Cards take most of the export, so the second file meets a half-full disk.
    QVERIFY(fillShop(150, 3, 300));
    // An export to an ordinary folder gives the file sizes the half-full case needs.
    QTemporaryDir measure;
    QVERIFY(ExportCsv(measure.path()).ok);
    const qint64 bowlersSize = QFileInfo(QDir(measure.path()).filePath("bowlers.csv")).size();
    const qint64 cardsSize = QFileInfo(QDir(measure.path()).filePath("cards.csv")).size();
    // 150 bowlers × 3 cards × 300-character notes = 135,000 note characters alone.
    QVERIFY(cardsSize > 100000);

    SmallDisk disk("1m");
    if (!disk.mounted())
        QSKIP("This process may not mount a small file system (tmpfs).");
    const QMap<QString, QByteArray> earlier = plantEarlierExport(disk.path());
    if (how == "full") {
        QVERIFY(fillDisk(disk.path(), "filler", 0));
    } else if (how == "half") {
        // Leaves room for bowlers.csv plus half of cards.csv, each rounded up to whole blocks, so
        // the first file fits and the second runs out midway. Example: 5,000 bytes with 4096-byte
        // blocks becomes 8,192.
        const qint64 block = QStorageInfo(disk.path()).blockSize();
        auto blocks = [block](qint64 bytes) { return (bytes + block - 1) / block * block; };
        QVERIFY(fillDisk(disk.path(), "filler", blocks(bowlersSize) + blocks(cardsSize / 2)));
    } else {
        QVERIFY(disk.remountReadOnly());
    }
    const CsvOutcome o = ExportCsv(disk.path());
    QVERIFY(!o.ok);
    QCOMPARE(o.problems.size(), 1);
    QVERIFY2(o.problems[0].startsWith(problem), qPrintable(o.problems[0]));
    QVERIFY(o.problems[0].endsWith("Nothing in the folder was changed."));
    // The filler was made by the test, so it is left out of the comparison.
    QCOMPARE(folderContents(disk.path(), "filler"), earlier);

    // The command line says the same and ends with 1.
    QString err;
    QCOMPARE(
        runProgram({"--export-csv", disk.path(), "--replace", "--shop", m_folder->path()}, &err),
        1);
    QVERIFY2(err.contains("orbpro: " + problem), qPrintable(err));
    QCOMPARE(folderContents(disk.path(), "filler"), earlier);
}

void TestCsvExport::exportIsOneMomentWhileAStationSaves() {
    // Another station enters a new bowler and his card every few ms while
    // the shop is exported; every export restores.
    const QString worker =
        qEnvironmentVariable("ORBPRO_BUILD_DIR") + QStringLiteral("/insertworker");
    QVERIFY2(QFileInfo(worker).isExecutable(), qPrintable(worker));
    QVERIFY(fillShop(2500, 1));
    QProcess writer;
    // The worker prints "ready" and waits for "go" before it starts saving.
    writer.start(worker, {m_folder->path(), "2000", "WRITER", m_database, "-1"});
    QVERIFY(writer.waitForReadyRead(60000));
    QCOMPARE(writer.readLine().trimmed(), QByteArray("ready"));
    writer.write("go\n");
    const int before = ShopFolder::count("SELECT COUNT(*) FROM BPHAND");
    QElapsedTimer waited;
    waited.start();
    // Waits for at least five new cards, or 30 seconds, so the station is already saving when the
    // first export begins.
    while (ShopFolder::count("SELECT COUNT(*) FROM BPHAND") < before + 5 &&
           waited.elapsed() < 30000)
        QTest::qWait(5);
    std::vector<std::unique_ptr<QTemporaryDir>> exports;
    waited.restart();
    // Up to three exports, each into its own folder, while the worker still runs and within 60
    // seconds.
    while (exports.size() < 3 && writer.state() == QProcess::Running && waited.elapsed() < 60000) {
        exports.push_back(std::make_unique<QTemporaryDir>());
        const CsvOutcome o = ExportCsv(exports.back()->path());
        QVERIFY2(o.ok, qPrintable(o.problems.join('\n')));
    }
    // Every export began while the station was saving; it need not finish.
    QVERIFY(writer.state() == QProcess::Running);
    writer.kill();
    QVERIFY(writer.waitForFinished(30000));
    QVERIFY(exports.size() >= 2);
    for (const auto& dir : exports) {
        // Each export is restored into a fresh shop, so RestoreCsv must accept every export's
        // three files together.
        loadFreshShop();
        const CsvOutcome r = RestoreCsv(dir->path());
        // Only the first three problems are printed, to keep the failure message short.
        QVERIFY2(r.ok, qPrintable(r.problems.mid(0, 3).join('\n')));
    }
}

void TestCsvExport::linksOfTheFileNamesAreReplacedNotFollowed() {
    if (!fileEngineOnly())
        QSKIP("Links are the same for every engine.");
    QVERIFY(fillShop(3, 1));
    QTemporaryDir out;
    QTemporaryDir elsewhere;
    const QString victim = QDir(elsewhere.path()).filePath("notes.txt");
    writeAllBytes(victim, "someone else's file\n");
    // bowlers.csv is a link to a file outside the export folder; cards.csv is a link to a name
    // that does not exist.
    QVERIFY(QFile::link(victim, QDir(out.path()).filePath("bowlers.csv")));
    QVERIFY(
        QFile::link(QDir(out.path()).filePath("nowhere"), QDir(out.path()).filePath("cards.csv")));
    // A link that leads nowhere holds its name too.
    QCOMPARE(ExportFilesPresent(out.path()), (QStringList{"bowlers.csv", "cards.csv"}));

    const CsvOutcome o = ExportCsv(out.path());
    QVERIFY2(o.ok, qPrintable(o.problems.join('\n')));
    // The link target is untouched and nothing new appears beside it, so the export did not write
    // through the link.
    QCOMPARE(readAllBytes(victim), QByteArray("someone else's file\n"));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"notes.txt"});
    for (const char* name : {"bowlers.csv", "cards.csv"}) {
        const QFileInfo file(QDir(out.path()).filePath(name));
        QVERIFY2(file.isFile() && !file.isSymLink(), name);
        // Each new file is a regular file starting with the UTF-8 byte-order mark, then a header
        // beginning with BP_.
        QVERIFY(readAllBytes(file.filePath())
                    .startsWith("\xEF\xBB\xBF"
                                "BP_"));
    }
    // QDir::System also lists dangling links, so exactly three entries means no link and no
    // temporary file is left.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             (QStringList{"balls.csv", "bowlers.csv", "cards.csv"}));
}

void TestCsvExport::folderThatCannotTakeTheExport() {
    if (!fileEngineOnly())
        QSKIP("Folders are the same for every engine.");
    QTemporaryDir out;
    const QString file = QDir(out.path()).filePath("export.txt");
    writeAllBytes(file, "x");
    const QString missing = QDir(out.path()).filePath("missing");
    const QString holder = QDir(out.path()).filePath("holder");
    // mkpath makes cards.csv a directory, which the export must refuse to replace.
    QVERIFY(QDir().mkpath(QDir(holder).filePath("cards.csv")));
    const QString readOnly = QDir(out.path()).filePath("readonly");
    QVERIFY(QDir().mkpath(readOnly));
    // The owner may read and enter the folder but not write to it.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Four unusable folders, each expected to fail with exactly one message, in order: a plain
    // file, a missing path, a folder holding a cards.csv directory and a read-only folder.
    const QList<QPair<QString, QString>> cases = {
        {file, file + " is a file, not a folder."},
        {missing, "The folder " + missing + " does not exist."},
        {holder,
         QDir(holder).filePath("cards.csv") + " is a folder; it cannot be replaced by the export."},
        {readOnly, "Permission denied: the folder " + readOnly + " is read-only."},
    };
    for (const auto& [folder, problem] : cases) {
        const CsvOutcome o = ExportCsv(folder);
        QVERIFY(!o.ok);
        QCOMPARE(o.problems, QStringList{problem});
    }
    // None of the four attempts changed anything.
    QCOMPARE(readAllBytes(file), QByteArray("x"));
    QCOMPARE(QDir(holder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"cards.csv"});
    QCOMPARE(QDir(readOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

void TestCsvExport::fiveDigitZipsLeaveTheirHyphenOut() {
    // "<null>" is a marker, inserted below as a NULL string value rather than as text.
    const QStringList zips = {"00501-", "48103-6789", "K1A 0B1", "", "<null>", "4810-"};
    for (int i = 0; i < zips.size(); ++i)
        QVERIFY(ShopFolder::exec(
            "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PZCODE) VALUES (?, ?, 'A', "
            "?)",
            {i + 1, QStringLiteral("Z%1").arg(i),
             zips[i] == "<null>" ? QVariant(QMetaType(QMetaType::QString)) : QVariant(zips[i])}));
    QTemporaryDir out;
    QVERIFY(ExportCsv(out.path()).ok);
    // Only a hyphen after exactly five digits is dropped: "00501-" becomes "00501", while "4810-"
    // keeps its hyphen. NULL and empty both export as empty fields.
    QCOMPARE(exportedColumn(QDir(out.path()).filePath("bowlers.csv"), "BP_PZCODE"),
             (QStringList{"00501", "48103-6789", "K1A 0B1", "", "", "4810-"}));

    // Restored as the zip mask stores it: the shop holds what it held.
    loadFreshShop();
    const CsvOutcome r = RestoreCsv(out.path());
    QVERIFY2(r.ok, qPrintable(r.problems.join('\n')));
    // storedZip must match every original, the trailing hyphen on "00501-" and the NULL row
    // included.
    for (int i = 0; i < zips.size(); ++i)
        QCOMPARE(storedZip(i + 1), zips[i]);

    // A shop that types its zips freely keeps the five digits as they are.
    loadFreshShop();
    // With MULTIPLE_ZIPCODES set to Y, the restore stores "00501" as exported, without adding the
    // hyphen.
    QVERIFY(WriteSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                         "MULTIPLE_ZIPCODES", "Y"));
    QVERIFY(RestoreCsv(out.path()).ok);
    QCOMPARE(storedZip(1), QString("00501"));
    QCOMPARE(storedZip(2), QString("48103-6789"));
}

void TestCsvExport::progressBarIsGoneBeforeTheResult() {
    if (!fileEngineOnly())
        QSKIP("The windows are the same for every engine.");
    WatchingPrompter prompter;
    // More rows than kCsvProgressRows and no cards, so the export is long enough to show the
    // progress bar.
    QVERIFY(fillShop(int(kCsvProgressRows) + 500, 0));
    bool sawBar = false;
    // A zero-interval timer checks the windows whenever the event loop runs during the export,
    // recording any moment the bar is visible.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&sawBar] {
        for (QWidget* w : QApplication::topLevelWidgets())
            sawBar = sawBar || (w->objectName() == "dlgCSVPROGRESS" && w->isVisible());
    });
    watch.start(0);

    // Cards are zero here, so the total is bowlers plus one ball per ten bowlers.
    const int rows = ShopFolder::count("SELECT COUNT(*) FROM BPBOWLER") +
                     ShopFolder::count("SELECT COUNT(*) FROM BPBALL");
    QTemporaryDir out;
    // The picker returns the path with a trailing slash, which the expected message keeps after
    // the native-separator path.
    setFolderPicker([&out](QWidget*, const QString&) { return out.path() + "/"; });
    ExportCsvCommand(nullptr);
    QVERIFY(sawBar);
    QCOMPARE(prompter.texts(),
             QStringList{QString("%1 rows exported to bowlers.csv, cards.csv and balls.csv in %2/")
                             .arg(rows)
                             .arg(QDir::toNativeSeparators(out.path()))});
    QCOMPARE(prompter.barBehind, QList<bool>{false});

    // An import file with a header and kCsvProgressRows + 500 bowlers, enough to bring up the bar
    // again.
    QByteArray many = "Last Name,First Name\n";
    for (qint64 i = 0; i < kCsvProgressRows + 500; ++i)
        many += "NEW" + QByteArray::number(i) + ",X\n";
    writeAllBytes("in.csv", many);
    setCsvFilePicker([](QWidget*) { return QString("in.csv"); });
    // Clicks OK on the import form as soon as it opens as a modal window.
    whenModal("frmCSVIMPORT", [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    sawBar = false;
    ImportBowlersCommand(nullptr);
    watch.stop();
    QVERIFY(sawBar);
    // The second message belongs to the import; the first was the export result.
    QCOMPARE(prompter.texts().value(1),
             QString("%1 bowlers imported.").arg(kCsvProgressRows + 500));
    QCOMPARE(prompter.barBehind, (QList<bool>{false, false}));
}

void TestCsvExport::commandLineReplacesOnlyWhenTold() {
    if (!fileEngineOnly())
        QSKIP("The command line works on the shop folder's file.");
    QVERIFY(fillShop(2, 1));
    QTemporaryDir out;
    // A single earlier file is enough for the command line to refuse.
    writeAllBytes(QDir(out.path()).filePath("bowlers.csv"), "earlier bowlers\r\n");
    const QMap<QString, QByteArray> earlier = folderContents(out.path());
    QString err;
    // Without --replace, the program exits 1, names the folder and leaves it as it was.
    QCOMPARE(runProgram({"--export-csv", out.path(), "--shop", m_folder->path()}, &err), 1);
    QVERIFY2(err.contains("orbpro: " + out.path() +
                          " already holds bowlers.csv; give --replace to replace them.\n"),
             qPrintable(err));
    QCOMPARE(folderContents(out.path()), earlier);

    // With --replace, the program exits 0 and the folder holds all three new files.
    QCOMPARE(
        runProgram({"--export-csv", out.path(), "--replace", "--shop", m_folder->path()}, &err), 0);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{"balls.csv", "bowlers.csv", "cards.csv"}));
    QVERIFY(readAllBytes(QDir(out.path()).filePath("bowlers.csv")).contains("BOWLER2"));

    const QString file = QDir(out.path()).filePath("bowlers.csv");
    // A file given in place of a folder is refused with exit code 1.
    QCOMPARE(runProgram({"--export-csv", file, "--shop", m_folder->path()}, &err), 1);
    QVERIFY2(err.contains("orbpro: " + file + " is a file, not a folder.\n"), qPrintable(err));
}

ORB_TEST_MAIN_ENGINES(TestCsvExport)
#include "tst_csvexport.moc"
