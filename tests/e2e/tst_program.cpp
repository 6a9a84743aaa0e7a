#include "core/Settings.h"
#include "data/Database.h"
#include "support/TestSupport.h"
#include "utilities/Archive.h"

#include <QDir>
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

// With a prompt log, every message box is written to it and closed after a
// moment, as a user pressing Esc would.
void startProgram(QProcess& p, const QString& folder, const QString& promptLog = {}) {
    p.setProgram(qEnvironmentVariable("ORBPRO_BINARY"));
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!promptLog.isEmpty()) {
        env.insert("ORBPRO_PROMPT_LOG", promptLog);
        env.insert("ORBPRO_PROMPT_ANSWER_MS", "200");
    }
    p.setProcessEnvironment(env);
    p.start();
    QVERIFY(p.waitForStarted());
}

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
    void startPaintsBeforeHelpAndShopAndTracesEachStep();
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
    QTest::addColumn<bool>("damaged");
    QTest::newRow("BPDATA.MDB is not a database") << true;
    QTest::newRow("DATAPATH names a missing folder") << false;
}

void TestProgram::unusableDataLocationIsReportedOnce() {
    // The start-up message comes first; then the main window's activation
    // finds the database unusable and says so, once, with its step number.
    QFETCH(bool, damaged);
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    const QByteArray junk = "Not a database.\r\n";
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

void TestProgram::startPaintsBeforeHelpAndShopAndTracesEachStep() {
    // A shop file from an earlier start, no help file: the notice about help
    // is the one message, and it comes after the main window's first paint,
    // as do the shop's name and owner.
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
                                  "database opened",
                                  "data connections loaded",
                                  "main window shown",
                                  "first paint",
                                  "help file checked",
                                  "shop identity shown",
                                  "start finished"};
    QCOMPARE(steps, expected);
    QCOMPARE(QString::fromUtf8(readAllBytes(log)).split('\n', Qt::SkipEmptyParts),
             QStringList({"Msg|The help file BPHELP.MDB could not be opened, so help is not "
                          "available.  The bowler data is not affected."}));
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
