#include "core/Settings.h"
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

// A program driven from the keyboard: one step at a time on its input, each
// answered with "done <step>" on its output (ORBPRO_KEYS). Message boxes are
// logged and wait for a key.
class KeyedProgram {
public:
    KeyedProgram(const QString& folder, const QString& promptLog) {
        m_process.setProgram(qEnvironmentVariable("ORBPRO_BINARY"));
        m_process.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORBPRO_KEYS", "1");
        env.insert("ORBPRO_PROMPT_LOG", promptLog);
        m_process.setProcessEnvironment(env);
        m_process.start();
    }
    QProcess& process() { return m_process; }
    bool started() { return m_process.waitForStarted(); }
    // Sends a step without waiting for it (one that opens a modal window).
    void send(const QString& step) { m_process.write((step + "\n").toUtf8()); }
    // True once the step (sent earlier or now) has run.
    bool ran(const QString& step) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray done = ("done " + step + "\n").toUtf8();
        while (timer.elapsed() < 20000) {
            m_output += m_process.readAllStandardOutput();
            if (const qsizetype at = m_output.indexOf(done); at >= 0) {
                m_output.remove(at, done.size());
                return true;
            }
            m_process.waitForReadyRead(100);
        }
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
    void altLetterNeverTypesIntoAField();
    void twoStationsNeverOverwriteEachOther();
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

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
