/*
 * Drives a shop kept on a PostgreSQL test server, named by ORBPRO_TEST_PG, and skips each test
 * when it is not set. The first test starts the program from an ORBPRO.INI holding only SERVER=,
 * then enters a bowler, backs up, deletes and restores through the keyboard and buttons. The
 * second is data-driven: a ShopCopy hook ends the server session partway through a backup or an
 * exit archive, and the test checks that the earlier archive is untouched and the loss is
 * reported. State shared across tests, the server database and the prompter, is held in members
 * and released in cleanup.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/ShopCopy.h"
#include "data/ShopLocation.h"
#include "support/EngineFixture.h"
#include "support/RecordScreenTest.h"
#include "utilities/Archive.h"
#include "utilities/ExitArchive.h"
#include "utilities/frmBACKUP.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

// A shop kept on the database server (SERVER= in ORBPRO.INI), driven from
// the keyboard through the real windows as the program starts them (the bowler
// screen's buttons clicked, as its own tests do): a bowler entered, the shop
// backed up, the bowler deleted, the backup restored.
class TestServerBackup : public QObject, public RecordScreenTest {
    Q_OBJECT
private slots:
    void cleanup();
    void deletedBowlerComesBackWithTheRestore();
    // Six rows: backup or exit archive, each with the session lost at BPBOWLER, BPHAND or BPPASS,
    // named like "backup, lost after BPHAND".
    void lostServerKeepsTheEarlierArchives_data();
    void lostServerKeepsTheEarlierArchives();

private:
    // Ctrl+<key> on the main window, which must be the active window.
    static void command(Qt::Key key);
    // Types the folder into the open backup window and presses its
    // folder button from the keyboard.
    static void backupOrRestoreThroughTheFolder(const QString& folder);

    // Used only by the first test; the second makes and drops its own shop with freshTestShop and
    // dropTestShop.
    std::unique_ptr<TestServerDatabase> m_server;
};

namespace {
// Counts by stored last name; the shop stores it upper-cased, as typing "smith" and finding
// "SMITH" shows.
int bowlersNamed(const QString& last) {
    return ShopFolder::count(
        QStringLiteral("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PLNAME = '%1'").arg(last));
}
} // namespace

// Windows are closed before the data connections are unloaded, and the server connection is
// cleared before m_server lets the test database go.
void TestServerBackup::cleanup() {
    setFolderOpener(nullptr);
    Screens::reset();
    delete Screens::find<frmMAIN>();
    SetDataConnections(DataMode::Unload, QString());
    SetServerConnection(QString());
    m_server.reset();
    m_prompter.reset();
}

void TestServerBackup::command(Qt::Key key) {
    frmMAIN& m = mainWindow();
    // The Ctrl shortcuts are sent to the main window, so it is activated and waited on before the
    // key is clicked.
    activate(&m);
    QVERIFY(QTest::qWaitForWindowActive(&m));
    QTest::keyClick(&m, key, Qt::ControlModifier);
}

void TestServerBackup::backupOrRestoreThroughTheFolder(const QString& folder) {
    auto* w = qobject_cast<frmBACKUP*>(Screens::existing("frmBACKUP"));
    QVERIFY(w && w->isVisible());
    activate(w);
    typeIntoField(w->txtBACKUPPATH, folder, false);
    // Three Tabs from the path field must land on the folder button; the comparison fails if
    // frmBACKUP's tab order changes.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->cmdBACKUPFOLDER);
    QTest::keyClick(w->cmdBACKUPFOLDER, Qt::Key_Space);
    // The window must no longer be working once the key press returns, so the results can be
    // checked at once.
    QVERIFY(!w->working());
}

void TestServerBackup::deletedBowlerComesBackWithTheRestore() {
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    m_server = std::make_unique<TestServerDatabase>();
    QVERIFY(m_server->ready());
    QTemporaryDir backups;
    QVERIFY(writeAllBytes("ORBPRO.INI",
                          "[CONFIG]\r\nSERVER=" + m_server->connection().toUtf8() + "\r\n"));
    m_prompter = std::make_unique<ScriptedPrompter>();
    QStringList opened;
    // The opener records each folder instead of opening it; the backup is expected to call it once
    // with the folder and a trailing slash.
    setFolderOpener([&](const QString& f) { opened << f; });
    resetAppState();
    StartProgram();
    // The shop file name resolves to the server form, beginning with "server:bpdata:", not to a
    // file path.
    QCOMPARE(AppState.databasePath, ShopDatabasePath("BPDATA.MDB"));
    QVERIFY(AppState.databasePath.startsWith("server:bpdata:"));

    // A new bowler, saved with Ctrl+S; no card now; Ctrl+X back.
    command(Qt::Key_E);
    QWidget* bowler = Screens::existing("frmBOWLER");
    QVERIFY(bowler && bowler->isVisible());
    activate(bowler);
    typeInto(bowler, "txtBP_PLNAME", "smith");
    typeInto(bowler, "txtBP_PFNAME", "john", false);
    // No answers the question asked after saving, so no card is made now.
    m_prompter->answers << PromptAnswer::No;
    // Keys go to the focus widget, so the bowler screen's own shortcut handling is used.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!bowler->isVisible());
    QCOMPARE(bowlersNamed("SMITH"), 1);

    // Ctrl+U: backed up to the folder typed.
    m_prompter->shown.clear();
    command(Qt::Key_U);
    backupOrRestoreThroughTheFolder(backups.path());
    QCOMPARE(m_prompter->titles(), QStringList{"Database Backup Complete"});
    QVERIFY(QFileInfo(backups.filePath("BPDATA.ZIP")).isFile());
    QCOMPARE(opened, QStringList{backups.path() + "/"});

    // Ctrl+E, Next to the bowler, Delete: deleted.
    m_prompter->shown.clear();
    // Fetched once and reused, since Ctrl+E brings back the same bowler screen object.
    QLabel* id = bowler->findChild<QLabel*>("lblBP_PIDNUM");
    command(Qt::Key_E);
    activate(bowler);
    QVERIFY(QTest::qWaitForWindowActive(bowler));
    // Next from the empty screen reaches bowler 1, the only bowler saved.
    QTest::mouseClick(bowler->findChild<QPushButton*>("cmdNEXT"), Qt::LeftButton);
    QCOMPARE(id->text(), QString("1"));
    // Yes confirms the delete question checked just below.
    m_prompter->answers << PromptAnswer::Yes;
    QTest::mouseClick(bowler->findChild<QPushButton*>("cmdDELETE"), Qt::LeftButton);
    QCOMPARE(m_prompter->texts(),
             (QStringList{"Are you sure you want to delete this bowler?", "Bowler Deleted!"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(bowlersNamed("SMITH"), 0);

    // Ctrl+T: restored from the same folder; the server has the bowler again.
    m_prompter->shown.clear();
    command(Qt::Key_T);
    // Yes answers the overwrite warning that comes before the restore.
    m_prompter->answers << PromptAnswer::Yes;
    backupOrRestoreThroughTheFolder(backups.path());
    QCOMPARE(m_prompter->texts(), (QStringList{"All current data will be over-written, proceed "
                                               "anyway?",
                                               "Restore Complete!"}));
    // The restore leaves exactly one BPDATA.MDB.before-restore-* copy in the working folder.
    QCOMPARE(QDir().entryList({"BPDATA.MDB.before-restore-*"}).size(), 1);

    // Ctrl+E, Next: the bowler screen shows him again.
    command(Qt::Key_E);
    activate(bowler);
    QVERIFY(QTest::qWaitForWindowActive(bowler));
    QTest::mouseClick(bowler->findChild<QPushButton*>("cmdNEXT"), Qt::LeftButton);
    QCOMPARE(id->text(), QString("1"));
    QCOMPARE(bowler->findChild<QLineEdit*>("txtBP_PLNAME")->text(), QString("SMITH"));
    QCOMPARE(bowler->findChild<QLineEdit*>("txtBP_PFNAME")->text(), QString("JOHN"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
}

void TestServerBackup::lostServerKeepsTheEarlierArchives_data() {
    QTest::addColumn<bool>("atExit");
    QTest::addColumn<QString>("lostAfter");
    for (const bool atExit : {false, true})
        for (const char* table : {"BPBOWLER", "BPHAND", "BPPASS"})
            QTest::addRow("%s, lost after %s", atExit ? "exit archive" : "backup", table)
                << atExit << table;
}

void TestServerBackup::lostServerKeepsTheEarlierArchives() {
    // The server's session ends in the middle of a backup or an exit
    // archive: no archive is made of what was read so far, the earlier one
    // stays as it was, and the reason is told.
    QFETCH(bool, atExit);
    QFETCH(QString, lostAfter);
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    TempWorkingFolder folder;
    resetAppState();
    // The shop is made on the server per row and dropped at the end of the row.
    const QString shop = freshTestShop(TestEngine::Server);
    QVERIFY(OpenOrCreateDatabase(shop));
    {
        // The rows are written through another station, in a block so that object is gone before
        // the archive runs; each of the four tables gets one row, so every watched table has
        // something to copy.
        OtherStation s(shop);
        QVERIFY(s.exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (1, 'ONE')"));
        QVERIFY(s.exec("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (1, 1)"));
        QVERIFY(s.exec("INSERT INTO BPSHOP (BP_SNAME) VALUES ('THE SHOP')"));
        QVERIFY(s.exec("INSERT INTO BPPASS (USERID, PASSWORD) VALUES ('ADMIN', 'X')"));
    }
    AppState.databasePath = shop;
    QVERIFY(QDir().mkpath("ARCHIVE"));
    QVERIFY(QDir().mkpath("backups"));
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nLETTER=A\r\n"));
    const QString earlier = atExit ? "ARCHIVE/BACKUP_B.ZIP" : "backups/BPDATA.ZIP";
    // Known bytes, compared afterwards to show the earlier archive was not replaced.
    QVERIFY(writeAllBytes(earlier, "the earlier archive"));
    // The hook is called with the source connection and each table name; on the row's table it
    // looks up that connection's own server process and ends it from another connection, so the
    // copy loses its session.
    SetShopCopyHook([&](QSqlDatabase& source, const QString& table) {
        if (table != lostAfter)
            return;
        QSqlQuery pid(source);
        QVERIFY(pid.exec("SELECT pg_backend_pid()") && pid.next());
        QVERIFY(OtherStation(shop).exec("SELECT pg_terminate_backend(?)", {pid.value(0)}));
    });
    QString told;
    // An exit archive reports through ERROR.LOG, a backup through the Failure it fills in.
    if (atExit) {
        ArchiveOnExit();
        told = QString::fromLatin1(readAllBytes("ERROR.LOG"));
    } else {
        Failure failure;
        QVERIFY(!archive::PackDatabase(shop, "BPDATA.MDB", QFileInfo(earlier).absoluteFilePath(),
                                       nullptr, &failure));
        told = failure.description;
    }
    SetShopCopyHook(nullptr);
    QVERIFY2(told.contains("The connection to the database server was lost"), qPrintable(told));
    QCOMPARE(readAllBytes(earlier), QByteArray("the earlier archive"));
    // No new archive appears in either folder: only the earlier BACKUP_B.ZIP in ARCHIVE for the
    // exit case, only BPDATA.ZIP in backups for the backup case.
    QCOMPARE(QDir("ARCHIVE").entryList(QDir::Files),
             atExit ? QStringList{"BACKUP_B.ZIP"} : QStringList{});
    QCOMPARE(QDir("backups").entryList(QDir::Files),
             atExit ? QStringList{} : QStringList{"BPDATA.ZIP"});
    dropTestShop(shop);
}

QTEST_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
