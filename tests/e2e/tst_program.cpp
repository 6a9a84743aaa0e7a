#include "support/TestSupport.h"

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

void startProgram(QProcess& p, const QString& folder) {
    p.setProgram(qEnvironmentVariable("ORBPRO_BINARY"));
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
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

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
