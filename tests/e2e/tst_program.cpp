#include "core/Settings.h"
#include "data/Database.h"
#include "support/JetFixtures.h"
#include "support/TestSupport.h"
#include "utilities/Archive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <csignal>

namespace {
QStringList tablesOf(const QString& path) {
    QStringList tables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName("file:" + path + "?mode=ro");
        db.setConnectOptions("QSQLITE_OPEN_URI");
        if (db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid");
            while (q.next())
                tables << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e");
    return tables;
}

// With a prompt log, every message box is written to it and, unless
// `answered` is false, closed after a moment, as a user pressing Esc would.
// HOME is a folder of the test's own (never the user's), ORBPRO_HOME is unset
// unless given.
QProcessEnvironment programEnvironment(const QString& home, const QString& promptLog = {},
                                       bool answered = true) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home);
    env.remove("ORBPRO_HOME");
    if (!promptLog.isEmpty()) {
        env.insert("ORBPRO_PROMPT_LOG", promptLog);
        if (answered)
            env.insert("ORBPRO_PROMPT_ANSWER_MS", "200");
    }
    return env;
}

void startIn(QProcess& p, const QString& folder, const QStringList& arguments,
             const QProcessEnvironment& env) {
    p.setProgram(qEnvironmentVariable("ORBPRO_BINARY"));
    p.setArguments(arguments);
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(env);
    p.start();
    QVERIFY(p.waitForStarted());
}

void signal(QProcess& p, int sig) {
    ::kill(static_cast<pid_t>(p.processId()), sig);
}

// A shop database of some size (a table of random bytes beside the program's
// own), so that packing it at the stop takes a few seconds.
void makeLargeShop(const QString& folder, int megabytes) {
    QVERIFY(OpenOrCreateDatabase(folder + "/BPDATA.MDB"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bulk");
        db.setDatabaseName(folder + "/BPDATA.MDB");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE BULK (DATA BLOB)"));
        QVERIFY(q.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < %1) INSERT INTO BULK SELECT randomblob(1048576) FROM n")
                           .arg(megabytes)));
        db.close();
    }
    QSqlDatabase::removeDatabase("bulk");
}

QStringList temporaryFiles(const QString& folder) {
    return QDir(folder).entryList({"*.orbtmp"}, QDir::Files | QDir::Hidden);
}

// The temporary folder is the shop folder, named on the command line.
void startProgram(QProcess& p, const QString& folder, const QString& promptLog = {}) {
    startIn(p, folder, {"--shop", folder},
            programEnvironment(QDir(folder).filePath("home"), promptLog));
}

QStringList linesOf(const QString& file) {
    return QString::fromUtf8(readAllBytes(file)).split('\n', Qt::SkipEmptyParts);
}

// A program driven from the keyboard: one step at a time on its input, each
// answered with "done <step>" on its output (ORBPRO_KEYS). Message boxes are
// logged and wait for a key.
class KeyedProgram {
public:
    KeyedProgram(const QString& folder, const QString& promptLog) {
        m_process.setProgram(qEnvironmentVariable("ORBPRO_BINARY"));
        m_process.setArguments({"--shop", folder});
        m_process.setWorkingDirectory(folder);
        QProcessEnvironment env =
            programEnvironment(QDir(folder).filePath("home"), promptLog, false);
        env.insert("ORBPRO_KEYS", "1");
        m_process.setProcessEnvironment(env);
        m_process.start();
    }
    QProcess& process() { return m_process; }
    bool started() { return m_process.waitForStarted(); }
    // Sends a step without waiting for it (one that opens a modal window).
    void send(const QString& step) { m_process.write((step + "\n").toUtf8()); }
    // True once the step (sent earlier or now) has run.
    bool ran(const QString& step, int timeoutMs = 20000) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray done = ("done " + step + "\n").toUtf8();
        while (timer.elapsed() < timeoutMs) {
            m_output += m_process.readAllStandardOutput();
            if (const qsizetype at = m_output.indexOf(done); at >= 0) {
                m_output.remove(at, done.size());
                return true;
            }
            m_process.waitForReadyRead(100);
        }
        if (timeoutMs >= 20000)
            qWarning("step not done: %s", qPrintable(step));
        return false;
    }
    bool step(const QString& step) {
        send(step);
        return ran(step);
    }
    bool steps(const QStringList& all) {
        for (const QString& s : all)
            if (!step(s))
                return false;
        return true;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

bool execOn(const QString& path, const QString& sql) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-write");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e-write");
    return ok;
}

QString storedValue(const QString& path, const QString& sql) {
    QString value = "<no row>";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-read");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e-read");
    return value;
}

bool logShows(const QString& log, const QString& line) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        if (QString::fromUtf8(readAllBytes(log)).split('\n').contains(line))
            return true;
        QTest::qWait(50);
    }
    qWarning("not shown: %s", qPrintable(line));
    return false;
}

const QStringList kShopTables = {"BPBALL", "BPBOWLER", "BPHAND", "BPSHOP", "BPPASS"};

void terminateAndWait(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}
} // namespace

// Runs the real program in a temporary shop folder and checks what it leaves.
class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void newShopFolder();
    void damagedDatabaseIsLeftAlone();
    void unusableDataLocationIsReportedOnce_data();
    void unusableDataLocationIsReportedOnce();
    void everyStopWritesTheNextExitArchive();
    void secondArchiveFolderMissedIsToldAtTheNextStart();
    void aSaveDuringTheExitArchiveIsDropped();
    void aKilledStopLeavesNothingForTheNextOne();
    void utilityTestsRunByHandNeverWaitForADesktopAnswer_data();
    void utilityTestsRunByHandNeverWaitForADesktopAnswer();
    void commandLineAnswersWithoutAWindow_data();
    void commandLineAnswersWithoutAWindow();
    void commandLineActionsNeedNoDisplay_data();
    void commandLineActionsNeedNoDisplay();
    void startedOutsideAShopUsesTheDefaultFolder_data();
    void startedOutsideAShopUsesTheDefaultFolder();
    void startedInAShopFolderStaysThere();
    void missingShopFolderIsRefused();
    void startPaintsBeforeHelpAndShopAndTracesEachStep();
    void altLetterNeverTypesIntoAField();
    void newByItsAccessKeyPutsTheFocusInTheLastName();
    void twoStationsNeverOverwriteEachOther();
    void anOldFormatShopIsConvertedAtTheStart();
    void importOldConvertsFromTheCommandLine();
    void escNeverAnswersTheBowlerScreensQuestions();
    void enterPressesTheFocusedBackupButton();
};

void TestProgram::newShopFolder() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    QProcess p;
    startProgram(p, folder.path());
    const QStringList all = {"BPBALL", "BPBOWLER", "BPHAND", "BPSHOP", "BPPASS"};
    QTRY_COMPARE_WITH_TIMEOUT(tablesOf(folder.file("BPDATA.MDB")), all, 10000);
    QVERIFY(QFileInfo(folder.file("ARCHIVE")).isDir());
    QCOMPARE(p.state(), QProcess::Running);
    terminateAndWait(p);
    QCOMPARE(tablesOf(folder.file("BPDATA.MDB")), all);
    // The database is a single file again once the program has ended.
    QVERIFY(!QFileInfo::exists(folder.file("BPDATA.MDB-journal")));
}

void TestProgram::damagedDatabaseIsLeftAlone() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    const QByteArray junk = "This is somebody else's file, not a database.\r\n";
    QVERIFY(writeAllBytes(folder.file("BPDATA.MDB"), junk));
    QProcess p;
    startProgram(p, folder.path());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.file("ARCHIVE")).isDir(), 10000);
    QTest::qWait(500);
    terminateAndWait(p);
    QCOMPARE(readAllBytes(folder.file("BPDATA.MDB")), junk);
}

void TestProgram::unusableDataLocationIsReportedOnce_data() {
    QTest::addColumn<QByteArray>("junk");
    QTest::newRow("BPDATA.MDB is not a database") << QByteArray("Not a database.\r\n");
    // The header looks whole, so the file is opened after the first paint.
    QByteArray header("SQLite format 3\0", 16);
    header += QByteArray::fromHex("1000010100402020000000010000000100000000");
    header = header.leftJustified(92, '\0');
    header += QByteArray::fromHex("00000001002dc6c0");
    QTest::newRow("BPDATA.MDB has a whole header over damaged pages")
        << header + QByteArray(4096 - header.size(), 'X');
    QTest::newRow("DATAPATH names a missing folder") << QByteArray();
}

void TestProgram::unusableDataLocationIsReportedOnce() {
    // The start-up message comes first; then the main window's activation
    // finds the database unusable and says so, once, with its step number.
    QFETCH(QByteArray, junk);
    const bool damaged = !junk.isEmpty();
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    if (damaged)
        QVERIFY(writeAllBytes(folder.file("BPDATA.MDB"), junk));
    else
        QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"),
                              "[CONFIG]\r\nDATAPATH=" + folder.file("gone/").toUtf8() + "\r\n"));
    const QString log = folder.file("prompts.log");
    QProcess p;
    startProgram(p, folder.path(), log);
    const QString failure = "20|Problem with the filename, please check the data file path!";
    auto lines = [&] {
        return QString::fromUtf8(readAllBytes(log)).split('\n', Qt::SkipEmptyParts);
    };
    QTRY_VERIFY_WITH_TIMEOUT(lines().join('\n').contains(failure), 10000);
    QTest::qWait(1500); // time enough for a loop to show itself
    const QStringList shown = lines();
    QVERIFY2(shown.size() >= 2, qPrintable(shown.join('\n')));
    QVERIFY(!shown.first().startsWith("20|"));
    QCOMPARE(shown.filter(failure).size(), 1);
    QVERIFY(shown.last().startsWith(failure));
    terminateAndWait(p);
    if (damaged)
        QCOMPARE(readAllBytes(folder.file("BPDATA.MDB")), junk);
}

void TestProgram::everyStopWritesTheNextExitArchive() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    for (const QString letter : {"A", "B"}) {
        QProcess p;
        startProgram(p, folder.path());
        // The start makes ARCHIVE once it is ready for a stop.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.file("ARCHIVE")).isDir(), 10000);
        QTest::qWait(500);
        terminateAndWait(p);
        const QString zip = folder.file("ARCHIVE/BACKUP_" + letter + ".ZIP");
        Failure failure;
        QVERIFY2(archive::VerifyZip(zip, "BPDATA.MDB", QFileInfo(folder.file("BPDATA.MDB")).size(),
                                    &failure),
                 qPrintable(failure.description));
        QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), letter);
        QCOMPARE(QDir(folder.file("ARCHIVE")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"BACKUP_" + letter + ".ZIP"});
        // Kept aside, so that the next start makes the folder anew.
        QVERIFY(QDir().rename(folder.file("ARCHIVE"), folder.file("ARCHIVE-" + letter)));
    }
    QVERIFY(!QFileInfo::exists(folder.file("ERROR.LOG")));
}

void TestProgram::secondArchiveFolderMissedIsToldAtTheNextStart() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), "[CONFIG]\r\nARCHIVE2=stick\r\n"));
    const auto startAndStop = [&] {
        QProcess p;
        startProgram(p, folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.file("BPDATA.MDB")).isFile(), 10000);
        QTest::qWait(500);
        terminateAndWait(p);
    };
    // The stick left out at two stops: told at the start between them, with
    // the count of the stops before it.
    startAndStop();
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "ARCHIVE2MISSED"), QString("1"));
    QVERIFY(!QFileInfo::exists(folder.file("ERROR.LOG")));
    startAndStop();
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "ARCHIVE2MISSED"), QString("2"));
    const QString log = QString::fromUtf8(readAllBytes(folder.file("ERROR.LOG")));
    QCOMPARE(log.count("\r\n"), 1);
    QVERIFY2(log.contains("The second archive folder stick was not available at the last 1 exits."),
             qPrintable(log));
    // Plugged in: the third archive is copied there, checked, and the count
    // starts again.
    QVERIFY(QDir().mkdir(folder.file("stick")));
    startAndStop();
    Failure failure;
    QVERIFY2(archive::VerifyZip(folder.file("stick/BACKUP_C.ZIP"), "BPDATA.MDB", -1, &failure),
             qPrintable(failure.description));
    QCOMPARE(readAllBytes(folder.file("stick/BACKUP_C.ZIP")),
             readAllBytes(folder.file("ARCHIVE/BACKUP_C.ZIP")));
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "ARCHIVE2MISSED"), QString());
    QCOMPARE(QString::fromUtf8(readAllBytes(folder.file("ERROR.LOG"))).count("\r\n"), 2);
}

void TestProgram::aSaveDuringTheExitArchiveIsDropped() {
    // A new bowler typed on the bowler screen; the program is told to stop
    // and, while the archive packs, the user presses Ctrl+S. The save must not
    // reach the released database (no error box), and nothing may hold the
    // program up: it ends when the archive is done.
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    makeLargeShop(folder.path(), 80);
    const QString log = folder.file("prompts.log");
    KeyedProgram program(folder.path(), log);
    QVERIFY(program.started());
    QProcess& p = program.process();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.file("ARCHIVE")).isDir(), 10000);
    QVERIFY(program.steps({"Ctrl+E", "type SMITH", "Tab", "type JOHN"}));
    signal(p, SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!temporaryFiles(folder.file("ARCHIVE")).isEmpty(), 10000);
    program.send("Ctrl+S"); // while the archive packs
    QVERIFY2(p.waitForFinished(60000), qPrintable(QString::fromUtf8(readAllBytes(log))));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(readAllBytes(log)), QString());
    Failure failure;
    QVERIFY2(archive::VerifyZip(folder.file("ARCHIVE/BACKUP_A.ZIP"), "BPDATA.MDB", -1, &failure),
             qPrintable(failure.description));
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("A"));
    QVERIFY(!QFileInfo::exists(folder.file("ERROR.LOG")));
}

void TestProgram::aKilledStopLeavesNothingForTheNextOne() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    makeLargeShop(folder.path(), 60);
    const QString archiveFolder = folder.file("ARCHIVE");
    {
        QProcess p;
        startProgram(p, folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(archiveFolder).isDir(), 10000);
        QTest::qWait(500);
        signal(p, SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!temporaryFiles(archiveFolder).isEmpty(), 10000);
        signal(p, SIGKILL);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }
    const QStringList left = temporaryFiles(archiveFolder);
    QVERIFY(!left.isEmpty());
    // A user's files of similar names stay.
    const QStringList users = {"BACKUP_A.ZIP.notes.orbtmp", "BPDATA.MDB.0123abcd.orbtmp.txt"};
    for (const QString& name : users)
        QVERIFY(writeAllBytes(archiveFolder + "/" + name, "mine"));
    QTest::qWait(1100); // the leftovers are older than the next stop

    QProcess p;
    startProgram(p, folder.path());
    QTest::qWait(1500);
    terminateAndWait(p);
    QCOMPARE(temporaryFiles(archiveFolder), QStringList{"BACKUP_A.ZIP.notes.orbtmp"});
    QCOMPARE(QDir(archiveFolder).entryList({"*.txt"}, QDir::Files),
             QStringList{"BPDATA.MDB.0123abcd.orbtmp.txt"});
    Failure failure;
    QVERIFY2(archive::VerifyZip(archiveFolder + "/BACKUP_A.ZIP", "BPDATA.MDB", -1, &failure),
             qPrintable(failure.description));
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("A"));
    QVERIFY(!QFileInfo::exists(folder.file("ERROR.LOG")));
}

void TestProgram::utilityTestsRunByHandNeverWaitForADesktopAnswer_data() {
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("function");
    QTest::newRow("tst_archive") << "tst_archive"
                                 << "exitArchivesRotateThroughTenLetters";
    QTest::newRow("tst_backup") << "tst_backup"
                                << "backupThenRestoreRoundTripsTheData";
    QTest::newRow("tst_setupparam") << "tst_setupparam"
                                    << "okWithoutChangesRewritesTheSevenKeys";
    // The record screens' fixture opens a shop folder, which looks for help.
    QTest::newRow("tst_ballscreen") << "tst_ballscreen"
                                    << "helpAndCloseBox";
    QTest::newRow("tst_cardscreen") << "tst_cardscreen"
                                    << "windowMenusAndFields";
    QTest::newRow("tst_bowlerscreen") << "tst_bowlerscreen"
                                      << "pickListsAndMenus";
}

void TestProgram::utilityTestsRunByHandNeverWaitForADesktopAnswer() {
    // Started by hand, the tests miss the variables ctest sets (here: where
    // the help file is); they must then fail or pass, never sit on a desktop
    // message box until the test library's own time runs out.
    QFETCH(QString, test);
    QFETCH(QString, function);
    QProcess p;
    p.setProgram(qEnvironmentVariable("ORBPRO_BUILD_DIR") + "/" + test);
    p.setArguments({function});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("ORBPRO_HELPDB");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start();
    QVERIFY(p.waitForStarted());
    const bool ended = p.waitForFinished(60000);
    if (!ended)
        p.kill();
    QVERIFY2(ended, qPrintable(test + " waited for an answer"));
}

void TestProgram::commandLineAnswersWithoutAWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "orbpro " ORBPRO_VERSION "\n"
                               << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: orbpro [options]"
                            << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "orbpro: Unknown option 'bogus'.\n\nUsage: orbpro [options]";
    QTest::newRow("stray argument") << QStringList{"shop"} << 2 << ""
                                    << "orbpro: Unexpected argument 'shop'.";
}

void TestProgram::commandLineAnswersWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TempWorkingFolder folder;
    // A platform that does not exist: opening any window would abort.
    QProcessEnvironment env = programEnvironment(folder.file("home"));
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    QProcess p;
    startIn(p, folder.path(), arguments, env);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), code);
    const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
    // Nothing was made anywhere.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestProgram::commandLineActionsNeedNoDisplay_data() {
    QTest::addColumn<QStringList>("arguments"); // SHOP, CSV and OUT stand for paths
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("made"); // a file the action leaves, relative to the folder
    const QString noDisplay = "orbpro: No display: start ORB Pro Shop in a desktop session.\n";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--copy-data FROM TO"
                            << ""
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "-h, --help"
                        << ""
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "orbpro " ORBPRO_VERSION "\n"
                               << ""
                               << "";
    QTest::newRow("--export-csv") << QStringList{"--shop", "SHOP", "--export-csv", "OUT"} << 0 << ""
                                  << ""
                                  << "out/bowlers.csv";
    QTest::newRow("--import-bowlers")
        << QStringList{"--shop", "SHOP", "--import-bowlers", "CSV"} << 0 << ""
        << ""
        << "shop/BPDATA.MDB";
    QTest::newRow("--copy-data") << QStringList{"--copy-data", "SHOP", "OUT"} << 0 << ""
                                 << ""
                                 << "out/BPDATA.MDB";
    QTest::newRow("window start") << QStringList{"--shop", "SHOP"} << 1 << "" << noDisplay << "";
    QTest::newRow("missing shop folder")
        << QStringList{"--shop", "/nonexistent"} << 1 << "" << noDisplay << "";
}

// Started from a console without a desktop session: the actions that open no
// window run, and a window start says why it cannot, instead of aborting.
void TestProgram::commandLineActionsNeedNoDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, made);
    TempWorkingFolder folder;
    QVERIFY(QDir(folder.path()).mkdir("shop"));
    QVERIFY(QDir(folder.path()).mkdir("out"));
    QVERIFY(OpenOrCreateDatabase(folder.file("shop/BPDATA.MDB")));
    QVERIFY(writeAllBytes(folder.file("bowlers.csv"), "Last Name,First Name\nSMITH,JOHN\n"));
    for (QString& a : arguments)
        a = a == "SHOP"  ? folder.file("shop")
            : a == "OUT" ? folder.file("out")
            : a == "CSV" ? folder.file("bowlers.csv")
                         : a;
    QProcessEnvironment env = programEnvironment(folder.file("home"));
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    QProcess p;
    startIn(p, folder.path(), arguments, env);
    QVERIFY(p.waitForFinished(30000));
    const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == code, qPrintable(QString::number(p.exitCode()) + ": " + stdErr));
    QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? !stdErr.contains("display") : stdErr == err, qPrintable(stdErr));
    if (!made.isEmpty())
        QVERIFY2(QFileInfo::exists(folder.file(made)), qPrintable(made));
    if (arguments.contains("--import-bowlers"))
        QCOMPARE(storedValue(folder.file("shop/BPDATA.MDB"), "SELECT BP_PFNAME FROM BPBOWLER"),
                 "JOHN");
    // A window start without a display leaves the shop as it was.
    if (code == 1)
        QVERIFY(!QFileInfo::exists(folder.file("shop/ARCHIVE")));
}

void TestProgram::startedOutsideAShopUsesTheDefaultFolder_data() {
    QTest::addColumn<bool>("orbproHome");
    QTest::newRow("~/ORBPro") << false;
    QTest::newRow("$ORBPRO_HOME") << true;
}

void TestProgram::startedOutsideAShopUsesTheDefaultFolder() {
    // As from a desktop menu: started in the (empty) home folder. The build's
    // help file beside the program is found without a copy in the shop.
    QFETCH(bool, orbproHome);
    TempWorkingFolder folder;
    QVERIFY(QDir().mkpath(folder.file("home")));
    const QString shop = folder.file(orbproHome ? "shops/main" : "home/ORBPro");
    const QString log = folder.file("prompts.log");
    QProcessEnvironment env = programEnvironment(folder.file("home"), log);
    if (orbproHome)
        env.insert("ORBPRO_HOME", shop);
    const QString notice =
        "Msg|ORB Pro Shop keeps this pro shop's files in the folder " + shop + ".";
    for (int start = 1; start <= 2; ++start) {
        QProcess p;
        startIn(p, folder.file("home"), {}, env);
        // The start makes ARCHIVE once it is ready for a stop.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(shop + "/ARCHIVE").isDir(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tablesOf(shop + "/BPDATA.MDB").size(), 5, 10000);
        if (start == 1)
            QTRY_VERIFY_WITH_TIMEOUT(linesOf(log).contains(notice), 10000);
        QTest::qWait(500);
        terminateAndWait(p);
        QVERIFY(QDir().rename(shop + "/ARCHIVE", shop + "/ARCHIVE-" + QString::number(start)));
    }
    // Told once, on the first start; nothing else was shown (help was found).
    QCOMPARE(linesOf(log), QStringList{notice});
    QVERIFY(QFileInfo(shop + "/ARCHIVE-2/BACKUP_B.ZIP").isFile());
    QVERIFY(!QFileInfo::exists(shop + "/BPHELP.MDB"));
    QCOMPARE(QDir(folder.file("home")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             orbproHome ? QStringList{} : QStringList{"ORBPro"});
}

void TestProgram::startedInAShopFolderStaysThere() {
    // A shop folder on a shared drive, started from that folder: no notice.
    TempWorkingFolder folder;
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), "[CONFIG]\r\nSCREENRES=800x600\r\n"));
    const QString log = folder.file("prompts.log");
    QProcess p;
    startIn(p, folder.path(), {}, programEnvironment(folder.file("home"), log));
    QTRY_COMPARE_WITH_TIMEOUT(tablesOf(folder.file("BPDATA.MDB")).size(), 5, 10000);
    QTest::qWait(500);
    terminateAndWait(p);
    QCOMPARE(linesOf(log), QStringList());
    QVERIFY(!QFileInfo::exists(folder.file("home/ORBPro")));
}

void TestProgram::missingShopFolderIsRefused() {
    TempWorkingFolder folder;
    const QString log = folder.file("prompts.log");
    QProcess p;
    startIn(p, folder.path(), {"--shop", "gone"}, programEnvironment(folder.file("home"), log));
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    const QString error = "The shop folder " + folder.file("gone") + " does not exist.";
    const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(stdErr.contains("orbpro: " + error + "\n"), qPrintable(stdErr));
    QCOMPARE(linesOf(log), QStringList{"Error|" + error});
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"prompts.log"});
}

void TestProgram::startPaintsBeforeHelpAndShopAndTracesEachStep() {
    // A shop file from an earlier start, no help file: the notice about help
    // is the one message, and it comes after the main window's first paint,
    // as do the opening of the shop file and the shop's name and owner.
    TempWorkingFolder folder;
    {
        ScriptedPrompter prompter;
        QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "shop");
        db.setDatabaseName(folder.file("BPDATA.MDB"));
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(
            "INSERT INTO BPSHOP (BP_SNAME, BP_SOWNER) VALUES ('Lane Six', 'Pat')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("shop");
    // The shop's own help file comes first; a damaged one is not replaced by
    // the copy beside the program.
    QVERIFY(writeAllBytes(folder.file("BPHELP.MDB"), "not a help file"));
    const QString log = folder.file("prompts.log");
    QProcess p;
    qputenv("ORBPRO_TRACE", "1");
    startProgram(p, folder.path(), log);
    qunsetenv("ORBPRO_TRACE");
    QByteArray trace;
    QTRY_VERIFY_WITH_TIMEOUT((trace += p.readAllStandardError()).contains("start finished"), 10000);
    terminateAndWait(p);
    QStringList steps;
    for (const QByteArray& line : trace.split('\n'))
        if (line.startsWith("orbpro trace:"))
            steps << QString::fromUtf8(line.mid(line.indexOf(')') + 1)).trimmed();
    const QStringList expected = {"main",
                                  "application made",
                                  "start routine",
                                  "settings read",
                                  "main window made",
                                  "company menu",
                                  "main window shown",
                                  "first paint",
                                  "database opened",
                                  "data connections loaded",
                                  "help file checked",
                                  "shop identity shown",
                                  "start finished"};
    QCOMPARE(steps, expected);
    QCOMPARE(QString::fromUtf8(readAllBytes(log)).split('\n', Qt::SkipEmptyParts),
             QStringList({"Msg|The help file BPHELP.MDB could not be opened, so help is not "
                          "available.  The bowler data is not affected."}));
}

void TestProgram::altLetterNeverTypesIntoAField() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    const QString db = folder.file("BPDATA.MDB");
    const QString log = folder.file("prompts.log");
    KeyedProgram program(folder.path(), log);
    QVERIFY(program.started());
    QTRY_COMPARE_WITH_TIMEOUT(tablesOf(db), kShopTables, 10000);
    QVERIFY(execOn(db, "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                       "VALUES (1, 'O''BRIEN', 'PAT')"));
    // The bowler screen with the stored bowler, the focus in the last name;
    // no menu item or button takes Alt+Q or Alt+Z.
    QVERIFY(program.steps({"Ctrl+E", "Alt+N", "Alt+Q", "Alt+Z"}));
    program.send("Ctrl+S");
    QVERIFY(logShows(log, "Bowler #1|Bowler Successfully Updated!"));
    QVERIFY(program.step("Return"));
    QVERIFY(program.ran("Ctrl+S"));
    QCOMPARE(storedValue(db, "SELECT BP_PLNAME FROM BPBOWLER WHERE BP_PIDNUM = 1"), "O'BRIEN");
    terminateAndWait(program.process());
}

void TestProgram::newByItsAccessKeyPutsTheFocusInTheLastName() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    const QString db = folder.file("BPDATA.MDB");
    const QString log = folder.file("prompts.log");
    KeyedProgram program(folder.path(), log);
    QVERIFY(program.started());
    QTRY_COMPARE_WITH_TIMEOUT(tablesOf(db), kShopTables, 10000);
    QVERIFY(execOn(db, "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                       "VALUES (1, 'O''BRIEN', 'PAT')"));
    // A stored bowler on screen, then New by its access key: what is typed next
    // is the new bowler's last name.
    QVERIFY(program.steps({"Ctrl+E", "Alt+N", "Alt+E", "type JONES", "Tab", "type ANN"}));
    program.send("Ctrl+S");
    QVERIFY(logShows(log, "Bowler #2|New Bowler Saved!  Would you like to enter the \r"
                          "bowler's card information at this time?"));
    QVERIFY(program.step("Alt+N"));
    QVERIFY(program.ran("Ctrl+S"));
    QCOMPARE(storedValue(db, "SELECT BP_PFNAME FROM BPBOWLER WHERE BP_PLNAME = 'JONES'"), "ANN");
    terminateAndWait(program.process());
}

void TestProgram::twoStationsNeverOverwriteEachOther() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    const QString db = folder.file("BPDATA.MDB");
    const QString logA = folder.file("a.log");
    const QString logB = folder.file("b.log");
    KeyedProgram a(folder.path(), logA);
    QVERIFY(a.started());
    QTRY_COMPARE_WITH_TIMEOUT(tablesOf(db), kShopTables, 10000);
    QVERIFY(execOn(db, "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                       "VALUES (5, 'SMITH', 'JOHN')"));
    KeyedProgram b(folder.path(), logB);
    QVERIFY(b.started());
    auto stored = [&](const char* column) {
        return storedValue(db, QString("SELECT %1 FROM BPBOWLER WHERE BP_PIDNUM = 5").arg(column));
    };
    const QString tab = "Tab";
    // Both stations show bowler 5.
    QVERIFY(a.steps({"Ctrl+E", "Alt+N"}));
    QVERIFY(b.steps({"Ctrl+E", "Alt+N"}));
    // B: the city, saved.
    QVERIFY(b.steps({tab, tab, tab, tab, tab, "type BOSTON"}));
    b.send("Ctrl+S");
    QVERIFY(logShows(logB, "Bowler #5|Bowler Successfully Updated!"));
    QVERIFY(b.step("Return"));
    QVERIFY(b.ran("Ctrl+S"));
    QCOMPARE(stored("BP_PCITY"), "BOSTON");

    // A, opened before that: the home phone. Its save stops and asks.
    const QString question =
        "Question|This bowler was changed at another station after you opened it.";
    QVERIFY(a.steps({tab, tab, tab, tab, tab, tab, tab, tab, "type 2175551234"}));
    a.send("Ctrl+S");
    QVERIFY(logShows(logA, question));
    QVERIFY(a.step("Esc")); // cancel: nothing written, the edits stay
    QVERIFY(a.ran("Ctrl+S"));
    QCOMPARE(stored("BP_PCITY"), "BOSTON");
    QCOMPARE(stored("BP_PTNUM1"), "");

    // Load their version, type the phone again, save: both changes stay.
    QFile::remove(logA);
    a.send("Ctrl+S");
    QVERIFY(logShows(logA, question));
    QVERIFY(a.step("Alt+L"));
    QVERIFY(a.ran("Ctrl+S"));
    QCOMPARE(stored("BP_PTNUM1"), "");
    QVERIFY(a.step("type 2175551234"));
    a.send("Ctrl+S");
    QVERIFY(logShows(logA, "Bowler #5|Bowler Successfully Updated!"));
    QVERIFY(a.step("Return"));
    QVERIFY(a.ran("Ctrl+S"));
    QCOMPARE(stored("BP_PCITY"), "BOSTON");
    QCOMPARE(stored("BP_PTNUM1"), "(217) 555-1234");
    terminateAndWait(a.process());
    terminateAndWait(b.process());
}

// A shop folder holding a Jet-format BPDATA.MDB: the program asks,
// converts on Yes, and the bowler screen then shows the converted bowler.
void TestProgram::anOldFormatShopIsConvertedAtTheStart() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    QList<jet::Table> shop = jetShop(1, 1, 1);
    jet::Table& b = shop[0];
    b.rows[0] = jetRow(b, {{"BP_PIDNUM", 4711},
                           {"BP_PLNAME", QStringLiteral("MÜLLER")},
                           {"BP_PFNAME", QStringLiteral("JÜRGEN")},
                           {"BP_PCITY", QStringLiteral("Zürich")},
                           {"BP_PDOB", QDate(1961, 4, 12)}});
    shop[1].rows[0][0] = 4711;
    shop[2].rows[0][0] = 4711;
    const QString db = folder.file("BPDATA.MDB");
    QVERIFY(jet::writeJet4File(db, shop));
    const QByteArray original = readAllBytes(db);
    const QString log = folder.file("prompts.log");
    KeyedProgram program(folder.path(), log);
    QVERIFY(program.started());
    QVERIFY(logShows(log, "Msg|BPDATA.MDB was written in an older database format.  Convert it "
                          "now?  The original file is kept as BPDATA.MDB.jet."));
    QVERIFY(program.step("Alt+Y"));
    QVERIFY(logShows(log, "Msg|BPDATA.MDB was converted: 1 bowlers, 1 cards, 1 balls and the "
                          "shop's information.  The original is kept as BPDATA.MDB.jet."));
    QVERIFY(program.step("Return"));
    QCOMPARE(readAllBytes(folder.file("BPDATA.MDB.jet")), original);
    QCOMPARE(tablesOf(db), kShopTables);
    // The bowler screen, on to the stored bowler, saved as shown: what it
    // showed was the converted bowler.
    QVERIFY(program.steps({"Ctrl+E", "Alt+N"}));
    program.send("Ctrl+S");
    QVERIFY(logShows(log, "Bowler #4711|Bowler Successfully Updated!"));
    QVERIFY(program.step("Return"));
    QVERIFY(program.ran("Ctrl+S"));
    QCOMPARE(storedValue(db, "SELECT BP_PLNAME || ', ' || BP_PFNAME || ', ' || BP_PCITY || ', ' "
                             "|| BP_PDOB FROM BPBOWLER WHERE BP_PIDNUM = 4711"),
             QStringLiteral("MÜLLER, JÜRGEN, Zürich, 1961-04-12"));
    QCOMPARE(storedValue(db, "SELECT COUNT(*) FROM BPHAND WHERE BP_HIDNUM = 4711"), "1");
    terminateAndWait(program.process());
}

// --import-old: the counts on standard output and exit 0; a second time the
// shop is no longer empty: exit 1, the reason on standard error, nothing added.
void TestProgram::importOldConvertsFromTheCommandLine() {
    TempWorkingFolder folder;
    QVERIFY(QDir(folder.path()).mkdir("shop"));
    QVERIFY(jet::writeJet4File(folder.file("OLD.MDB"), jetShop(30, 20, 10)));
    QProcessEnvironment env = programEnvironment(folder.file("home"));
    env.insert("QT_QPA_PLATFORM", "no-such-platform"); // no window may open
    for (int run = 0; run < 2; ++run) {
        QProcess p;
        startIn(p, folder.path(), {"--import-old", "OLD.MDB", "--shop", folder.file("shop")}, env);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        if (run == 0) {
            QCOMPARE(p.exitCode(), 0);
            QCOMPARE(out, QStringLiteral("Converted from %1: 30 bowlers, 20 cards, 10 balls and "
                                         "the shop's information.\n")
                              .arg(folder.file("OLD.MDB")));
        } else {
            QCOMPARE(p.exitCode(), 1);
            QCOMPARE(out, QString());
            QVERIFY2(err.contains("orbpro: The shop already holds bowlers, cards or balls."),
                     qPrintable(err));
            QVERIFY(err.contains("orbpro: nothing was stored or written."));
        }
    }
    QCOMPARE(storedValue(folder.file("shop/BPDATA.MDB"), "SELECT COUNT(*) FROM BPBOWLER"), "30");
}

void TestProgram::escNeverAnswersTheBowlerScreensQuestions() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    const QString db = folder.file("BPDATA.MDB");
    const QString log = folder.file("prompts.log");
    KeyedProgram program(folder.path(), log);
    QVERIFY(program.started());
    QTRY_COMPARE_WITH_TIMEOUT(tablesOf(db), kShopTables, 10000);
    QVERIFY(execOn(db, "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                       "VALUES (1, 'ADAMS', 'PAT')"));
    const auto lastNames = [&] {
        return storedValue(db, "SELECT group_concat(BP_PLNAME, ',') FROM "
                               "(SELECT BP_PLNAME FROM BPBOWLER ORDER BY BP_PIDNUM)");
    };

    // A new bowler, then Esc: the question. Esc again, a third time: the
    // question stays up (the step that raised it has not come back) and
    // nothing was decided; Yes stores the bowler.
    QVERIFY(program.steps({"Ctrl+E", "type SMITH", "Tab", "type ANN"}));
    program.send("Esc");
    QVERIFY(logShows(log, "Save|Save this bowler information?"));
    QVERIFY(program.step("Esc"));
    QVERIFY(program.step("Esc"));
    QVERIFY(!program.ran("Esc", 1000));
    QCOMPARE(lastNames(), "ADAMS");
    QVERIFY(program.step("Alt+Y"));
    QVERIFY(program.ran("Esc"));
    QCOMPARE(lastNames(), "ADAMS,SMITH");

    // A stored bowler changed, then Esc: the other question, which Esc does
    // not answer either; No leaves the stored bowler as it was.
    QFile::remove(log);
    QVERIFY(program.steps({"Ctrl+E", "Alt+N", "type S"}));
    program.send("Esc");
    QVERIFY(logShows(log, "Changes Made to bowler #1|Changes have been made to this bowler.  "
                          "Would you like to save these changes?"));
    QVERIFY(program.step("Esc"));
    QVERIFY(!program.ran("Esc", 1000));
    QVERIFY(program.step("Alt+N"));
    QVERIFY(program.ran("Esc"));
    QCOMPARE(lastNames(), "ADAMS,SMITH");
    QCOMPARE(linesOf(log).size(), 1);
    terminateAndWait(program.process());
}

void TestProgram::enterPressesTheFocusedBackupButton() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    const QString db = folder.file("BPDATA.MDB");
    const QString log = folder.file("prompts.log");
    const QString target = folder.file("backups");
    QVERIFY(QDir(folder.path()).mkdir("backups"));
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"),
                          ("[CONFIG]\nBACKUPPATH=" + target + "/\n").toUtf8()));
    KeyedProgram program(folder.path(), log);
    QVERIFY(program.started());
    QTRY_COMPARE_WITH_TIMEOUT(tablesOf(db), kShopTables, 10000);
    // The folder field has the focus; three tabs on, "Backup to Folder".
    program.send("Ctrl+U");
    QVERIFY(program.steps({"Tab", "Tab", "Tab"}));
    program.send("Return");
    QVERIFY(
        logShows(log, "Database Backup Complete|Database backed up to folder: " + target + "/"));
    QVERIFY(QFileInfo::exists(target + "/BPDATA.ZIP"));
    QVERIFY(program.step("Return"));
    QVERIFY(program.ran("Return"));
    QVERIFY(program.ran("Ctrl+U"));
    terminateAndWait(program.process());
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
