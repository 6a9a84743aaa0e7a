/*
 * Runs the backup and restore window and the archive helpers around it, both against a shop folder
 * on disk and against a shop moved to a test database server. init() gives every test a fresh shop
 * folder with two bowlers, a scripted prompter that records each message and answers from a queue,
 * a hook that records the folders the program asks to show, and a hook that returns the removable
 * medium. Each test opens the window in mode "B" or "R", fills the folder field and clicks a
 * button. It then checks the recorded messages, the window's visibility, the files left in the
 * working and target folders, and the rows of the database. cleanup() undoes the server connection
 * and the hooks in reverse order.
 */
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "core/StatusLine.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/InUseMark.h"
#include "data/Schema.h"
#include "data/ShopLocation.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"
#include "utilities/Archive.h"
#include "utilities/ExitArchive.h"
#include "utilities/FolderChooser.h"
#include "utilities/frmBACKUP.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace {
// A zip with the given entries, written with the zip library directly.
bool makeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries) {
    // Filled in by zip_open with the library's error code when it fails.
    int error = 0;
    // ZIP_TRUNCATE empties an archive already at the path, so the zip holds exactly the listed
    // entries.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A path that cannot be created gives false, and the caller's QVERIFY reports it.
    if (!za)
        return false;
    // Entry names are used as given, so callers can add names such as "../BPDATA.MDB" or
    // "shop/BPDATA.MDB" that a restore must refuse.
    for (const auto& [name, data] : entries) {
        // The data is copied into a buffer from malloc because the source below is told to free
        // it; it cannot point into the QByteArray, which the zip library would then free.
        auto* copy = static_cast<char*>(malloc(size_t(data.size())));
        memcpy(copy, data.constData(), size_t(data.size()));
        // The last argument 1 hands the buffer to the zip library, which frees it together with
        // the source.
        zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
        if (!src || zip_file_add(za, name.toUtf8().constData(), src, 0) < 0)
            return false;
    }
    // Entries are written only when the archive is closed, so a failure to write shows up here and
    // not at zip_file_add.
    return zip_close(za) == 0;
}

// A database of some other program: a sound file without this program's tables.
QByteArray foreignDatabase(const QString& folder) {
    // Written inside the caller's temporary folder, so it goes away with that folder.
    const QString file = folder + "/foreign.db";
    {
        // A connection name of its own keeps it apart from the program's data connections.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        db.setDatabaseName(file);
        db.open();
        // A valid SQLite file whose only table is RECIPES, so a restore's check must reject it for
        // its tables and not for its format.
        QSqlQuery(db).exec("CREATE TABLE RECIPES (NAME TEXT)");
        db.close();
    }
    // Done outside the block: Qt wants every QSqlDatabase copy of a connection gone before the
    // connection is removed.
    QSqlDatabase::removeDatabase("foreign");
    return readAllBytes(file);
}

// Returns only names, without paths, sorted by name and including hidden files, so tests can
// compare the result with a literal list.
QStringList filesMatching(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
}

// The file without the three header counters that copying a database with
// SQLite's online backup sets anew (change counter, schema cookie, the
// counter the library version belongs to); every page else is compared.
QByteArray withoutCounters(QByteArray file) {
    // Each pair is a byte offset and a length. A field is zeroed only when the file reaches past
    // its end: for a 50-byte file the fields at 24 and 40 are cleared and the one at 92 is left
    // alone.
    for (const auto& [offset, size] : {std::pair{24, 4}, std::pair{40, 4}, std::pair{92, 8}})
        if (file.size() >= offset + size)
            file.replace(offset, size, QByteArray(size, '\0'));
    return file;
}

// Counts the BPBOWLER rows of the shop's current database. Tests compare it with 2, the bowlers
// init() enters, to see whether data survived or came back.
int bowlers() {
    return ShopFolder::count("SELECT COUNT(*) FROM BPBOWLER");
}

// The shop's database with a few statements run on a copy of it.
QByteArray alteredDatabase(const QString& folder, const QByteArray& current,
                           const QStringList& statements) {
    // The copy is made in the caller's folder, so the shop's own file is never touched.
    const QString file = folder + "/altered.MDB";
    // An empty result makes the zip built from it fail the database checks, instead of aborting
    // the test here.
    if (!writeAllBytes(file, current))
        return {};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "altered");
        db.setDatabaseName(file);
        db.open();
        // A statement that fails is only logged. The bytes still come back with whatever the
        // earlier statements did.
        for (const QString& sql : statements)
            if (!QSqlQuery(db).exec(sql))
                qWarning("%s failed", qPrintable(sql));
        db.close();
    }
    // Done after the block, for the same reason as in foreignDatabase().
    QSqlDatabase::removeDatabase("altered");
    // Read after closing, so every change the statements made is in the file.
    return readAllBytes(file);
}

} // namespace

// Qt Test runs each private slot as one test, with init() before and cleanup() after it. A slot
// with a _data twin runs once for each row that twin adds.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captionsAndTextsFollowTheMode_data();
    void captionsAndTextsFollowTheMode();
    void backupThenRestoreRoundTripsTheData();
    void restoreAnsweredNoDoesNothing();
    void serverOutOfReachIsToldAndNothingChanges();
    void serverShopBacksUpAndRestoresLikeAFileShop();
    void serverRestoreThatFailsLeavesTheRows_data();
    void serverRestoreThatFailsLeavesTheRows();
    void exitArchiveOfAServerShop();
    void exitArchiveIsCopiedToTheSecondFolder_data();
    void exitArchiveIsCopiedToTheSecondFolder();
    void restoreThatCannotBeUsedLeavesTheDatabase_data();
    void restoreThatCannotBeUsedLeavesTheDatabase();
    void failedBackupKeepsThePreviousBackup();
    void backupFolderMustExist();
    void backupWorksWithoutAHelpFile();
    void removableMedium_data();
    void removableMedium();
    void chosenFolderIsStoredAtOnce();
    void otherCommandsWaitForTheWork();
    void helpKeyOnCancel();
    void leftoversOfAnInterruptedRunAreRemoved_data();
    void leftoversOfAnInterruptedRunAreRemoved();
    void restoreIsRefusedWhileAnotherCopyHasTheDatabaseOpen();
    void restoreGoesIntoTheFileALinkPointsTo();
    void backupToAReadOnlyTargetIsPermissionDenied_data();
    void backupToAReadOnlyTargetIsPermissionDenied();
    void missingHelpFileIsReportedOncePerRun();

private:
    std::unique_ptr<frmBACKUP> open(const QString& mode);
    // Clicks a button of the window; the work runs inside the click.
    void click(QPushButton* button);
    // Moves the test's shop to a database of its own on the test server as
    // SERVER= does, with init()'s bowlers entered there and a card and a ball
    // besides.
    bool useServerShop();

    // Gives each test a shop folder of its own. It is reset in cleanup() only after the hooks that
    // capture this object are cleared.
    std::unique_ptr<ShopFolder> m_shop;
    // Set only by useServerShop(); empty for file-shop tests.
    std::unique_ptr<TestServerDatabase> m_server;
    // Holds the messages shown, in order, and the answers still to give. Tests push an answer
    // before each click that asks a question.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // The folders the program asked to open, in order; a successful folder backup adds its target.
    QStringList m_opened;
    // What the removable-medium locator returns; an empty string stands for no medium mounted.
    QString m_medium;
};

void TestBackup::init() {
    // First, so that no message of the set-up waits for a desktop answer.
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    m_opened.clear();
    // Records the folder instead of opening a file manager, so a test can check which folder a
    // backup would show.
    setFolderOpener([this](const QString& folder) { m_opened << folder; });
    m_medium.clear();
    // The lambda reads m_medium each time it is called, so removableMedium() can change the medium
    // after init() has run.
    archive::setRemovableMediumLocator([this] { return m_medium; });
    // The window's captions include this name, as the rows of captionsAndTextsFollowTheMode_data()
    // expect.
    AppState.shopName = "Strike Zone";
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    QVERIFY(ShopFolder::addBowler(2, "JONES"));
}

void TestBackup::cleanup() {
    // Only a server test sets a connection. It is unloaded and cleared before m_server is reset,
    // so the server database is not dropped while still open.
    if (!ServerConnection().isEmpty()) {
        SetDataConnections(DataMode::Unload, QString());
        SetServerConnection(QString());
    }
    m_server.reset();
    // Hooks are cleared before m_shop goes, because they capture this test object and its members.
    setFolderOpener(nullptr);
    setFolderPicker(nullptr);
    archive::setRemovableMediumLocator(nullptr);
    m_shop.reset();
    // Last, so that messages shown while the shop is torn down still have a prompter.
    m_prompter.reset();
}

std::unique_ptr<frmBACKUP> TestBackup::open(const QString& mode) {
    // The window is returned to the caller, which owns it; assigning a new one to the same pointer
    // destroys the old window.
    auto w = std::make_unique<frmBACKUP>();
    // The label's text, "B" or "R", is what picks backup or restore mode. It is set before show(),
    // where the captions are chosen.
    w->lblTYPE->setText(mode);
    w->show();
    w->activateWindow();
    // A window that does not become active is only logged; the clicks that follow still reach it.
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("backup window not active");
    return w;
}

void TestBackup::click(QPushButton* button) {
    // A disabled button would swallow the click, so this is checked first and reported as the
    // failure.
    QVERIFY(button->isEnabled());
    // The backup or restore runs within this call, so the lines after click() already see its
    // result.
    QTest::mouseClick(button, Qt::LeftButton);
}

bool TestBackup::useServerShop() {
    // The test server object is kept in m_server, so the database stays alive until cleanup().
    m_server = std::make_unique<TestServerDatabase>();
    // The file shop's connections are let go before the connection is switched, so nothing stays
    // open on the old database.
    if (!m_server->ready() || !SetDataConnections(DataMode::Unload, QString()))
        return false;
    SetServerConnection(m_server->connection());
    // The path is worked out after the server connection is set, so it names the shop's database
    // on the server.
    AppState.databasePath = ShopDatabasePath("BPDATA.MDB");
    // Steps short-circuit: the first failing one makes the whole call false. The last check
    // confirms that exactly the two bowlers reached the server.
    return OpenOrCreateDatabase(AppState.databasePath) &&
           SetDataConnections(DataMode::Load, AppState.databasePath) &&
           ShopFolder::addBowler(1, "SMITH") && ShopFolder::addBowler(2, "JONES") &&
           ShopFolder::addCard(1, 1) && ShopFolder::addBall(1, 1) && bowlers() == 2;
}

// Each row's texts follow the order the test compares them in: the window title, lblMSG, lblMSG2,
// the removable-medium button, the folder button and the path field.
void TestBackup::captionsAndTextsFollowTheMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("texts");
    // The path field shows BACKUPPATH here and RESTOREPATH in the next row, both from the settings
    // file the test writes.
    QTest::newRow("backup") << "B"
                            << QStringList{"Backup Data for Strike Zone",
                                           "Please select where to make a backup file to "
                                           "..........",
                                           "Backup To:",
                                           "Backup to A: Drive",
                                           "Backup to Folder",
                                           "D:/backups/"};
    QTest::newRow("restore") << "R"
                             << QStringList{"Restore Data for Strike Zone",
                                            "Please insert a disk into Drive A or press '...' to "
                                            "manually choose the restore file.",
                                            "Restore From:",
                                            "Restore from A: Drive",
                                            "Restore from folder",
                                            "E:/restore/"};
}

// The settings file is written before the window is built, so the window reads both folder keys
// from it.
void TestBackup::captionsAndTextsFollowTheMode() {
    QFETCH(QString, mode);
    QFETCH(QStringList, texts);
    QVERIFY(writeAllBytes("ORBPRO.INI",
                          "[CONFIG]\r\nBACKUPPATH=D:/backups/\r\nRESTOREPATH=E:/restore/\r\n"));
    // The window is built on the stack here, so its destruction at the end of the test needs no
    // pointer.
    frmBACKUP w;
    // Before a mode is set, the title is the same for both modes.
    QCOMPARE(w.windowTitle(), QString("Backup Database"));
    w.lblTYPE->setText(mode);
    w.show();
    // Extra parentheses keep the braced list's commas out of the macro's argument list.
    QCOMPARE((QStringList{w.windowTitle(), w.lblMSG->text(), w.lblMSG2->text(),
                          w.cmdBACKUPTOFLOPPY->text(), w.cmdBACKUPFOLDER->text(),
                          w.txtBACKUPPATH->text()}),
             texts);
    QCOMPARE(w.cmdCANCEL->text(), QString("&Cancel"));
    QCOMPARE(w.cmdSELECT->text(), QString("..."));
    // Closing stores the folder field under the mode's key.
    w.txtBACKUPPATH->setText("F:/elsewhere/");
    w.close();
    // Each mode writes only its own key: "B" stores BACKUPPATH, "R" stores RESTOREPATH.
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", mode == "B" ? "BACKUPPATH" : "RESTOREPATH"),
             QString("F:/elsewhere/"));
}

// Backs up to a fresh folder, changes the data, restores, and checks that the restored database
// equals the one that was backed up.
void TestBackup::backupThenRestoreRoundTripsTheData() {
    QTemporaryDir target;
    auto backup = open("B");
    // Typed without the separator: it gets one.
    backup->txtBACKUPPATH->setText(target.path());
    click(backup->cmdBACKUPFOLDER);
    // One message only, and no question: a backup does not ask before it writes.
    QCOMPARE(m_prompter->titles(), QStringList{"Database Backup Complete"});
    QCOMPARE(m_prompter->texts(),
             QStringList{"Database backed up to folder: " + target.path() + "/"});
    // The target is opened with the separator added, the same form as in the message.
    QCOMPARE(m_opened, QStringList{target.path() + "/"});
    QCOMPARE(backup->lblSTATUS->text(), QString("Database Backup Complete..."));
    // A successful backup hides the window; the failure tests check that it stays visible instead.
    QVERIFY(!backup->isVisible());
    // The setting keeps the text as typed, without the separator that the message and the opened
    // folder show.
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "BACKUPPATH"), target.path());
    // The zip stays in the working folder; its copy is in the target.
    QVERIFY(QFileInfo("BPDATA.ZIP").isFile());
    QCOMPARE(readAllBytes(target.filePath("BPDATA.ZIP")), readAllBytes("BPDATA.ZIP"));
    // The backup's temporary copies in the target are gone once it has finished.
    QVERIFY(filesMatching(target.path(), "*.orbtmp").isEmpty());
    // The backup lets the data go and loads it again; the connection is open again afterwards.
    QVERIFY(DataConnections::instance().Data1.isOpen());
    QCOMPARE(bowlers(), 2);
    // Taken after the backup, so the restored file can be compared with it byte for byte.
    const QByteArray atBackup = readAllBytes("BPDATA.MDB");

    // One bowler added and one deleted: the count stays 2, but the rows differ, which only the
    // byte compare catches.
    QVERIFY(ShopFolder::addBowler(3, "BROWN"));
    QVERIFY(ShopFolder::exec("DELETE FROM BPBOWLER WHERE BP_PIDNUM = 1"));
    const QByteArray beforeRestore = readAllBytes("BPDATA.MDB");
    // Cleared so that the titles and texts below hold only the restore's messages.
    m_prompter->shown.clear();
    auto restore = open("R");
    restore->txtBACKUPPATH->setText(target.path() + "/");
    // The answer to the overwrite warning; without it the restore would not go ahead.
    m_prompter->answers << PromptAnswer::Yes;
    click(restore->cmdBACKUPFOLDER);
    // The completion message is shown with an empty title.
    QCOMPARE(m_prompter->titles(), (QStringList{"Warning", ""}));
    QCOMPARE(m_prompter->texts(), (QStringList{"All current data will be over-written, proceed "
                                               "anyway?",
                                               "Restore Complete!"}));
    QVERIFY(!restore->isVisible());
    const QByteArray restored = readAllBytes("BPDATA.MDB");
    // Sizes first, so a difference in length is reported apart from a difference in content.
    QCOMPARE(restored.size(), atBackup.size());
    // A restore copies the database anew, which sets the header counters again; every other byte
    // must match.
    QCOMPARE(withoutCounters(restored), withoutCounters(atBackup));
    QCOMPARE(bowlers(), 2);
    QVERIFY(DataConnections::instance().SelWinData.isOpen());
    // The data it replaced is kept beside it.
    const QStringList kept = filesMatching(".", "BPDATA.MDB.before-restore-*");
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readAllBytes(kept[0]), beforeRestore);
    QVERIFY(filesMatching(".", "*.orbtmp").isEmpty());
}

// A No to the overwrite question stops both restore commands before any file is read or changed.
void TestBackup::restoreAnsweredNoDoesNothing() {
    QTemporaryDir source;
    // The entry's content is never examined: answering No stops the restore first.
    QVERIFY(makeZip(source.filePath("BPDATA.ZIP"), {{"BPDATA.MDB", "whatever"}}));
    const QByteArray before = readAllBytes("BPDATA.MDB");
    auto w = open("R");
    w->txtBACKUPPATH->setText(source.path());
    m_prompter->answers << PromptAnswer::No;
    click(w->cmdBACKUPFOLDER);
    // A second answer for the removable-medium command, which asks the same question.
    m_prompter->answers << PromptAnswer::No;
    click(w->cmdBACKUPTOFLOPPY);
    QCOMPARE(m_prompter->titles(), (QStringList{"Warning", "Warning"}));
    QVERIFY(w->isVisible());
    QCOMPARE(readAllBytes("BPDATA.MDB"), before);
    // No zip was copied into the working folder, so not even the first step of the restore ran.
    QVERIFY(!QFileInfo::exists("BPDATA.ZIP"));
    // No safety copy was made either.
    QVERIFY(filesMatching(".", "*before-restore*").isEmpty());
    QVERIFY(DataConnections::instance().Data1.isOpen());
    QCOMPARE(bowlers(), 2);
}

void TestBackup::serverOutOfReachIsToldAndNothingChanges() {
    // The server is named but cannot be reached: each command says so as a
    // lost connection, and no file of the folder is touched.
    QTemporaryDir folder;
    // A valid backup is made while the file database is still the shop's, so the restore has a
    // real zip to try.
    Failure failure;
    QVERIFY(archive::PackDatabase("BPDATA.MDB", "BPDATA.MDB", folder.filePath("BPDATA.ZIP"),
                                  nullptr, &failure));
    const QByteArray before = readAllBytes("BPDATA.MDB");
    const QString lost = "The connection to the database server was lost";
    // From here on the shop's database is on a server that cannot be reached.
    AppState.databasePath = "server:bpdata:host=/nowhere dbname=orbpro";
    // Backup and restore run through the same checks; restore also needs its Yes answer.
    for (const QString& mode : {QString("B"), QString("R")}) {
        m_prompter->shown.clear();
        auto w = open(mode);
        w->txtBACKUPPATH->setText(folder.path());
        if (mode == "R")
            m_prompter->answers << PromptAnswer::Yes;
        click(w->cmdBACKUPFOLDER);
        // Only messages that contain the lost-connection text count; exactly one of them must
        // appear.
        const QStringList told = m_prompter->texts().filter(lost);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains("try again when the server can be reached"), qPrintable(told[0]));
        QVERIFY(w->isVisible());
        // The button is enabled again, so the user can retry once the server can be reached.
        QVERIFY(w->cmdBACKUPFOLDER->isEnabled());
    }
    // The archiving done on exit meets the same unreachable server; it logs the failure instead of
    // showing it.
    ArchiveOnExit();
    // Set back before the file checks and before cleanup(), which load and unload the file shop.
    AppState.databasePath = "BPDATA.MDB";
    QVERIFY(readAllBytes("ERROR.LOG").contains(lost.toUtf8()));
    QCOMPARE(readAllBytes("BPDATA.MDB"), before);
    QVERIFY(!QFileInfo::exists("BPDATA.ZIP"));
    // The exit archive wrote nothing into ARCHIVE.
    QVERIFY(filesMatching("ARCHIVE", "*").isEmpty());
    QVERIFY(filesMatching(".", "*before-restore*").isEmpty());
    QVERIFY(filesMatching(".", "*.orbtmp").isEmpty());
}

void TestBackup::serverShopBacksUpAndRestoresLikeAFileShop() {
    // Runs only when the environment names a test server.
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    QVERIFY(useServerShop());
    // The folder's own database file, which a server shop's restore must not overwrite.
    const QByteArray folderFile = readAllBytes("BPDATA.MDB");
    // The server's rows at the time of the backup, to compare with both the zip and the restored
    // server.
    const QStringList atBackup = shopRows(AppState.databasePath);
    QTemporaryDir target;
    auto backup = open("B");
    backup->txtBACKUPPATH->setText(target.path());
    click(backup->cmdBACKUPFOLDER);
    QCOMPARE(m_prompter->titles(), QStringList{"Database Backup Complete"});
    QVERIFY(!backup->isVisible());
    // A file shop's backup: BPDATA.ZIP holding BPDATA.MDB, a sound database
    // with the server's rows.
    QCOMPARE(readAllBytes(target.filePath("BPDATA.ZIP")), readAllBytes("BPDATA.ZIP"));
    Failure failure;
    const QString unpacked = target.filePath("BPDATA.MDB");
    // Unpacked into the target folder, so the test's working folder gains no extra file.
    QVERIFY(archive::UnpackEntry(target.filePath("BPDATA.ZIP"), "BPDATA.MDB", unpacked, nullptr,
                                 &failure));
    // The failure's description is printed if the unpacked database is refused.
    QVERIFY2(archive::CheckShopDatabase(unpacked, &failure), qPrintable(failure.description));
    QCOMPARE(shopRows(unpacked), atBackup);
    QVERIFY(filesMatching(".", "*.orbtmp").isEmpty());
    QVERIFY(DataConnections::instance().Data1.isOpen());

    // Three changes so that the restored rows differ from these in each of an added, a deleted and
    // an updated row.
    QVERIFY(ShopFolder::addBowler(3, "BROWN"));
    QVERIFY(ShopFolder::exec("DELETE FROM BPBOWLER WHERE BP_PIDNUM = 1"));
    QVERIFY(ShopFolder::exec("UPDATE BPHAND SET BP_HNOTE = 'changed'"));
    const QStringList beforeRestore = shopRows(AppState.databasePath);
    m_prompter->shown.clear();
    auto restore = open("R");
    restore->txtBACKUPPATH->setText(target.path());
    m_prompter->answers << PromptAnswer::Yes;
    click(restore->cmdBACKUPFOLDER);
    QCOMPARE(m_prompter->texts(), (QStringList{"All current data will be over-written, proceed "
                                               "anyway?",
                                               "Restore Complete!"}));
    // The restore put the backup's rows back on the server.
    QCOMPARE(shopRows(AppState.databasePath), atBackup);
    QCOMPARE(bowlers(), 2);
    // The rows it replaced are kept where a file shop's would be, as a
    // database file; the folder's own file is not the shop's and stays.
    const QStringList kept = filesMatching(".", "BPDATA.MDB.before-restore-*");
    QCOMPARE(kept.size(), 1);
    QCOMPARE(shopRows(kept[0]), beforeRestore);
    // The status line names the safety copy by its absolute path.
    QCOMPARE(statusText(), "Database restored.  The previous database was kept as " +
                               QFileInfo(kept[0]).absoluteFilePath());
    // The folder's file is not the shop's database here, so the restore must leave its bytes
    // alone.
    QCOMPARE(readAllBytes("BPDATA.MDB"), folderFile);
    QVERIFY(filesMatching(".", "*.orbtmp").isEmpty());
}

void TestBackup::serverRestoreThatFailsLeavesTheRows_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << "text"
                                    << "not a database";
    // Passes every check of the file; the server could not store its last
    // table's row, and says where it is.
    QTest::newRow("a row the server cannot take")
        << "long"
        << "BPPASS USERID 1, column USERNAME: the text has 40 characters; the column holds at "
           "most 25.";
    // Passes every check of the file but cannot get the write lock that OtherStation holds.
    QTest::newRow("another station is writing") << "locked"
                                                << "The target is in use.";
}

void TestBackup::serverRestoreThatFailsLeavesTheRows() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    QTemporaryDir source;
    // Taken before useServerShop(); afterwards the folder's file is no longer the shop's.
    const QByteArray fileShop = readAllBytes("BPDATA.MDB");
    // The text row's zip holds plain text. The other rows hold the shop database plus a BPPASS row
    // whose USERNAME has 40 characters.
    QVERIFY(makeZip(source.filePath("BPDATA.ZIP"),
                    {{"BPDATA.MDB", kind == "text" ? QByteArray("just some text")
                                                   : alteredDatabase(source.path(), fileShop,
                                                                     {"INSERT INTO BPPASS (USERID, "
                                                                      "USERNAME) VALUES ('1', '" +
                                                                      QString(40, 'X') + "')"})}}));
    QVERIFY(useServerShop());
    const QStringList before = shopRows(AppState.databasePath);
    std::unique_ptr<OtherStation> writer;
    if (kind == "locked") {
        // A second station on the server shop's database, holding its write lock while the restore
        // runs.
        writer = std::make_unique<OtherStation>(AppState.databasePath);
        QVERIFY(writer->takeWriteLock());
    }
    auto w = open("R");
    w->txtBACKUPPATH->setText(source.path());
    m_prompter->answers << PromptAnswer::Yes;
    click(w->cmdBACKUPFOLDER);
    // The lock is released before the checks, so reading the rows is not blocked.
    writer.reset();
    // Only the last message is checked, since the overwrite warning comes first.
    QCOMPARE(m_prompter->titles().last(), QString("Restore Database"));
    const QString told = m_prompter->texts().last();
    QVERIFY2(told.contains(reason), qPrintable(told));
    QVERIFY2(told.endsWith("The current data has not been changed."), qPrintable(told));
    QVERIFY(w->isVisible());
    // The server's rows are the same as before the failed attempt, and no safety copy was left
    // behind.
    QCOMPARE(shopRows(AppState.databasePath), before);
    QVERIFY(filesMatching(".", "*before-restore*").isEmpty());
    QVERIFY(filesMatching(".", "*.orbtmp").isEmpty());
    QCOMPARE(readAllBytes("BPDATA.MDB"), fileShop);
    QVERIFY(DataConnections::instance().Data1.isOpen());
}

void TestBackup::exitArchiveOfAServerShop() {
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    QVERIFY(useServerShop());
    // Starts from letter J, so the test can check where two exit archives leave the rotation.
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nLETTER=J\r\n"));
    // Runs twice: after two runs LETTER is B and both BACKUP_A.ZIP and BACKUP_B.ZIP exist.
    ArchiveOnExit();
    ArchiveOnExit();
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("B"));
    QCOMPARE(filesMatching("ARCHIVE", "*"), (QStringList{"BACKUP_A.ZIP", "BACKUP_B.ZIP"}));
    // No error was logged by either run.
    QVERIFY(!QFileInfo::exists("ERROR.LOG"));
    Failure failure;
    // The archive named by the final letter holds the server's current rows.
    QVERIFY(archive::UnpackEntry("ARCHIVE/BACKUP_B.ZIP", "BPDATA.MDB", "archived.MDB", nullptr,
                                 &failure));
    QCOMPARE(shopRows("archived.MDB"), shopRows(AppState.databasePath));
}

void TestBackup::exitArchiveIsCopiedToTheSecondFolder_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("file shop") << false;
    QTest::newRow("server shop") << true;
}

// Runs for a file shop and for a server shop, each with ARCHIVE2 naming a second folder.
void TestBackup::exitArchiveIsCopiedToTheSecondFolder() {
    QFETCH(bool, server);
    if (server && testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    if (server)
        QVERIFY(useServerShop());
    // The second folder must exist already; it is given as a path relative to the working folder.
    QVERIFY(QDir().mkdir("stick"));
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nLETTER=J\r\nARCHIVE2=stick\r\n"));
    ArchiveOnExit();
    // Loaded again before the next write, so the bowler added below goes into the shop's database.
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
    // A third bowler marks the second archive, so its content can be told from the first's.
    QVERIFY(ShopFolder::addBowler(3, "BROWN"));
    ArchiveOnExit();
    // The same rotating names, the same bytes as the archives in ARCHIVE.
    QCOMPARE(filesMatching("stick", "*"), (QStringList{"BACKUP_A.ZIP", "BACKUP_B.ZIP"}));
    for (const QString name : {"BACKUP_A.ZIP", "BACKUP_B.ZIP"})
        QCOMPARE(readAllBytes("stick/" + name), readAllBytes("ARCHIVE/" + name));
    Failure failure;
    QVERIFY(
        archive::UnpackEntry("stick/BACKUP_B.ZIP", "BPDATA.MDB", "copied.MDB", nullptr, &failure));
    QCOMPARE(shopRows("copied.MDB"), shopRows(AppState.databasePath));
    // BROWN appears only in the second run's archive, so BACKUP_B.ZIP holds the later data.
    QVERIFY(shopRows("copied.MDB").join(' ').contains("BROWN"));
    QVERIFY(!QFileInfo::exists("ERROR.LOG"));
    // An empty notice means the copy to the second folder raised nothing to tell the user.
    QCOMPARE(SecondArchiveNotice(), QString());
}

void TestBackup::restoreThatCannotBeUsedLeavesTheDatabase_data() {
    QTest::addColumn<QString>("zipKind");
    QTest::addColumn<QString>("reason");
    // Each reason is a part of the last message, which the test looks for with contains().
    QTest::newRow("no backup file") << "missing"
                                    << "was not found";
    QTest::newRow("corrupt zip") << "corrupt"
                                 << "is not a readable zip file";
    // Rows with a path in the name use it as the zip entry's name; the default branch of the test
    // builds them.
    QTest::newRow("entry outside the folder") << "../BPDATA.MDB"
                                              << "under a path of its own";
    QTest::newRow("entry in a subfolder") << "shop/BPDATA.MDB"
                                          << "under a path of its own";
    QTest::newRow("no database in it") << "ORBPRO.INI"
                                       << "holds no BPDATA.MDB";
    QTest::newRow("another program's database") << "foreign"
                                                << "is not an ORB Pro Shop database";
    QTest::newRow("not a database at all") << "text"
                                           << "not a database";
    QTest::newRow("damaged database") << "damaged"
                                      << "damaged";
    QTest::newRow("BPSHOP is a view") << "view"
                                      << "it holds the view BPSHOP, which this program does "
                                         "not make";
    QTest::newRow("a trigger deletes cards") << "trigger"
                                             << "it holds the trigger CLEANUP, which this program "
                                                "does not make";
    QTest::newRow("BPDATA.ZIP is a folder") << "folder"
                                            << "BPDATA.ZIP is a folder, not a zip file.";
    QTest::newRow("BPDATA.ZIP is a pipe") << "pipe"
                                          << "BPDATA.ZIP is a pipe, not a zip file.";
}

void TestBackup::restoreThatCannotBeUsedLeavesTheDatabase() {
    // Each branch builds the source zip, or whatever stands in its place, for one row.
    QFETCH(QString, zipKind);
    QFETCH(QString, reason);
    QTemporaryDir source;
    const QString zip = source.filePath("BPDATA.ZIP");
    const QByteArray current = readAllBytes("BPDATA.MDB");
    if (zipKind == "corrupt") {
        // The file's bytes do not make a readable zip, which the message must name by its full
        // path.
        QVERIFY(writeAllBytes(zip, "PK\x03\x04 and then nothing of a zip file"));
    } else if (zipKind == "foreign") {
        QVERIFY(makeZip(zip, {{"BPDATA.MDB", foreignDatabase(source.path())}}));
    } else if (zipKind == "text") {
        QVERIFY(makeZip(zip, {{"BPDATA.MDB", "just some text"}}));
    } else if (zipKind == "damaged") {
        // The pages after the first no longer say what they are; the file's
        // header still says database.
        QByteArray damaged = current;
        // With 4096-byte steps, a 12288-byte file gets the bytes at 4096 and 8192 changed; the
        // first page is left alone.
        for (qsizetype page = 4096; page < damaged.size(); page += 4096)
            damaged[page] = char(0x07);
        QVERIFY(makeZip(zip, {{"BPDATA.MDB", damaged}}));
    } else if (zipKind == "view") {
        // A view with the same column names, each returning an empty text, so only the view itself
        // makes the file unusable.
        QStringList columns;
        for (const ColumnDescriptor& c : tableDescriptor("BPSHOP")->columns)
            columns << "'' AS " + c.name;
        QVERIFY(makeZip(zip, {{"BPDATA.MDB", alteredDatabase(source.path(), current,
                                                             {"DROP TABLE BPSHOP",
                                                              "CREATE VIEW BPSHOP AS SELECT " +
                                                                  columns.join(", ")})}}));
    } else if (zipKind == "trigger") {
        // A trigger that would empty BPHAND after each bowler is added.
        QVERIFY(makeZip(
            zip, {{"BPDATA.MDB", alteredDatabase(source.path(), current,
                                                 {"CREATE TRIGGER CLEANUP AFTER INSERT ON BPBOWLER "
                                                  "BEGIN DELETE FROM BPHAND; END"})}}));
    } else if (zipKind == "folder") {
        // A folder takes the zip's name, so only its file type can tell that it is no zip.
        QVERIFY(QDir(source.path()).mkdir("BPDATA.ZIP"));
    } else if (zipKind == "pipe") {
        // Opening a named pipe for reading would block until a writer came, so the restore must
        // turn it down by its type.
        QCOMPARE(::mkfifo(QFile::encodeName(zip).constData(), 0600), 0);
    } else if (zipKind == "ORBPRO.INI") {
        // A zip with only a settings entry; its DATAPATH must not appear in the working folder's
        // settings afterwards.
        QVERIFY(makeZip(zip, {{"ORBPRO.INI", "[CONFIG]\r\nDATAPATH=elsewhere/\r\n"}}));
    } else if (zipKind != "missing") {
        // The default branch covers the path-named entries: the database under that name, plus a
        // settings entry that must not be extracted either.
        QVERIFY(makeZip(zip, {{zipKind, current}, {"ORBPRO.INI", "[CONFIG]"}}));
    }
    // The working folder's own zip is not replaced by a bad one.
    QVERIFY(writeAllBytes("BPDATA.ZIP", "the working folder's zip"));
    auto w = open("R");
    w->txtBACKUPPATH->setText(source.path() + "/");
    m_prompter->answers << PromptAnswer::Yes;
    click(w->cmdBACKUPFOLDER);
    // Exactly two messages: the overwrite warning and the refusal.
    QCOMPARE(m_prompter->titles().size(), 2);
    QCOMPARE(m_prompter->titles().last(), QString("Restore Database"));
    const QString told = m_prompter->texts().last();
    QVERIFY2(told.contains(reason), qPrintable(told));
    // The user's zip is named, never the program's working copy of it.
    QVERIFY2(!told.contains(".orbtmp"), qPrintable(told));
    if (zipKind == "corrupt")
        QVERIFY2(told.contains(zip + " is not a readable zip file"), qPrintable(told));
    QVERIFY(w->isVisible());
    QVERIFY(w->cmdBACKUPFOLDER->isEnabled());
    QCOMPARE(readAllBytes("BPDATA.MDB"), current);
    QCOMPARE(readAllBytes("BPDATA.ZIP"), QByteArray("the working folder's zip"));
    // Nothing else came out of the zip.
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "DATAPATH"), QString());
    // The "../BPDATA.MDB" entry did not land beside the working folder.
    QVERIFY(!QFileInfo::exists("../BPDATA.MDB"));
    QVERIFY(filesMatching(".", "*before-restore*").isEmpty());
    QVERIFY(filesMatching(".", "*.orbtmp").isEmpty());
    QVERIFY(DataConnections::instance().Data1.isOpen());
    QCOMPARE(bowlers(), 2);
}

// A backup that fails must leave both the working folder's zip and the target's copy as the last
// good backup left them.
void TestBackup::failedBackupKeepsThePreviousBackup() {
    QTemporaryDir target;
    auto w = open("B");
    w->txtBACKUPPATH->setText(target.path());
    click(w->cmdBACKUPFOLDER);
    const QByteArray good = readAllBytes("BPDATA.ZIP");
    // Its bytes are the last good backup, kept for the comparisons at the end.
    QVERIFY(!good.isEmpty());
    m_prompter->shown.clear();

    // The database file is damaged behind the program's back.
    SetDataConnections(DataMode::Unload, QString());
    QVERIFY(writeAllBytes("BPDATA.MDB", "no longer a database"));
    // The old window is destroyed by the assignment. No path is typed: the field comes from
    // BACKUPPATH, which the first backup stored.
    w = open("B");
    click(w->cmdBACKUPFOLDER);
    // The message title carries the error number for an invalid format.
    QCOMPARE(m_prompter->titles(),
             QStringList{"Number: " + QString::number(archive::kInvalidFormat)});
    QVERIFY(w->isVisible());
    QVERIFY(w->cmdBACKUPFOLDER->isEnabled());
    QCOMPARE(readAllBytes("BPDATA.ZIP"), good);
    // The target's copy is still the good one as well.
    QCOMPARE(readAllBytes(target.filePath("BPDATA.ZIP")), good);
    QVERIFY(filesMatching(".", "*.orbtmp").isEmpty());
}

// Tries a folder that is not there, then an empty field; each gets its own message.
void TestBackup::backupFolderMustExist() {
    auto w = open("B");
    w->txtBACKUPPATH->setText("no such folder");
    click(w->cmdBACKUPFOLDER);
    w->txtBACKUPPATH->clear();
    click(w->cmdBACKUPFOLDER);
    QCOMPARE(m_prompter->titles(), (QStringList{"Backup Database", "Backup Database"}));
    // The message shows the typed name with the separator already appended.
    QVERIFY(m_prompter->texts()[0].contains("no such folder/ does not exist"));
    QVERIFY(m_prompter->texts()[1].contains("Please enter a folder"));
    // Not even the working folder's zip was made, and nothing was let go.
    QVERIFY(QDir().entryList({"*.ZIP", "no such*"}).isEmpty());
    QVERIFY(DataConnections::instance().Data1.isOpen());
}

void TestBackup::backupWorksWithoutAHelpFile() {
    // The help database is removed from the shop folder before anything loads it again.
    QVERIFY(QFile::remove("BPHELP.MDB"));
    QTemporaryDir target;
    auto w = open("B");
    w->txtBACKUPPATH->setText(target.path());
    click(w->cmdBACKUPFOLDER);
    // value(0) gives an empty string if nothing was shown, so the compare fails instead of reading
    // past the list.
    QCOMPARE(m_prompter->titles().value(0), QString("Database Backup Complete"));
    QVERIFY(QFileInfo(target.filePath("BPDATA.ZIP")).isFile());
    QVERIFY(DataConnections::instance().Data1.isOpen());
    QCOMPARE(bowlers(), 2);
}

void TestBackup::removableMedium_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("mounted");
    // Each entry is a message's title and text joined by "|", in the order shown.
    QTest::addColumn<QStringList>("shown"); // title|text
    const QString diskette = "Error...|Could Not Copy File to Diskette, please make sure floppy "
                             "disk with sufficient space is in the floppy drive!";
    // Backup with a medium: one completion message asking to remove the disk.
    QTest::newRow("backup") << "B" << true
                            << QStringList{"Database Backup Complete|Please remove floppy disk!"};
    QTest::newRow("backup, none mounted") << "B" << false << QStringList{diskette};
    const QString warning = "Warning|All current data will be over-written, proceed anyway?";
    QTest::newRow("restore") << "R" << true
                             << QStringList{warning,
                                            "Database Restore Complete|Please remove floppy disk!"};
    // Restore without a medium: the question is still asked, then the missing medium is reported.
    QTest::newRow("restore, none mounted")
        << "R" << false
        << QStringList{warning, "Restore Database|No removable disk was found.  Please insert the "
                                "disk with the backup file BPDATA.ZIP and try again."};
}

void TestBackup::removableMedium() {
    QFETCH(QString, mode);
    QFETCH(bool, mounted);
    QFETCH(QStringList, shown);
    QTemporaryDir medium;
    // The locator installed in init() returns this path; empty means nothing is mounted.
    if (mounted)
        m_medium = medium.path();
    else
        m_medium.clear();
    // The backup is packed before BROWN is added below, so a successful restore brings the count
    // back to 2.
    if (mode == "R" && mounted) {
        Failure failure;
        QVERIFY(archive::PackDatabase("BPDATA.MDB", "BPDATA.MDB", medium.filePath("BPDATA.ZIP"),
                                      nullptr, &failure));
    }
    if (mode == "R") {
        // Left at 3 if no medium is found, which proves nothing was restored.
        QVERIFY(ShopFolder::addBowler(3, "BROWN"));
        m_prompter->answers << PromptAnswer::Yes;
    }
    auto w = open(mode);
    click(w->cmdBACKUPTOFLOPPY);
    QStringList seen;
    for (const auto& s : m_prompter->shown)
        seen << s.title + "|" + s.text;
    QCOMPARE(seen, shown);
    // The window closes only when the medium was there and the work succeeded.
    QCOMPARE(w->isVisible(), !mounted);
    if (mode == "B")
        QCOMPARE(QFileInfo(medium.filePath("BPDATA.ZIP")).isFile(), mounted);
    else
        QCOMPARE(bowlers(), mounted ? 2 : 3);
    // Work on a removable medium never asks for a folder to be shown.
    QVERIFY(m_opened.isEmpty());
    QVERIFY(DataConnections::instance().Data1.isOpen());
}

void TestBackup::chosenFolderIsStoredAtOnce() {
    QTemporaryDir chosen;
    // The picker returns a path without the trailing separator; the window adds one.
    setFolderPicker([&](QWidget*, const QString&) { return chosen.path(); });
    auto w = open("R");
    click(w->cmdSELECT);
    QCOMPARE(w->txtBACKUPPATH->text(), chosen.path() + "/");
    // Stored at once, without closing the window, under the restore key because the window is in
    // mode "R".
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "RESTOREPATH"), chosen.path() + "/");
    // Cancelling the chooser leaves the field as it is.
    setFolderPicker([](QWidget*, const QString&) { return QString(); });
    click(w->cmdSELECT);
    QCOMPARE(w->txtBACKUPPATH->text(), chosen.path() + "/");
    QVERIFY(m_prompter->shown.isEmpty());
}

void TestBackup::otherCommandsWaitForTheWork() {
    // Anything the user does while the backup runs: a menu command does
    // nothing, Quit waits until the backup has ended.
    MainWindowFixture main;
    // Counts runs of the menu command, replaced by the test so it has no other effect.
    int directoryRuns = 0;
    main.window().setCommand("mnuDIRECTORY", [&] { ++directoryRuns; });
    ShutdownSequence& end = ShutdownSequence::instance();
    bool ended = false;
    // Replaces the real end of the process, so stopping the program only sets a flag.
    end.endProcess = [&] { ended = true; };
    // Starts true, so the check below fails if the timer never ran during the work.
    bool timerArmedDuringWork = true;
    bool heldDuringWork = false;
    QTemporaryDir target;
    auto w = open("B");
    w->txtBACKUPPATH->setText(target.path());
    // A zero timer fires only when events are processed; the values it records show what happened
    // while the backup was running inside the click.
    QTimer::singleShot(0, [&] {
        heldDuringWork = MaintenanceLock::held();
        main.window().runCommand("mnuDIRECTORY");
        main.window().runCommand("mnuQUIT");
        timerArmedDuringWork = end.Timer1.isActive();
    });
    click(w->cmdBACKUPFOLDER);
    // The maintenance lock was held while the commands were tried.
    QVERIFY(heldDuringWork);
    // Quit had not armed the shutdown timer while the backup ran.
    QVERIFY(!timerArmedDuringWork);
    QCOMPARE(directoryRuns, 0);
    QVERIFY(QFileInfo(target.filePath("BPDATA.ZIP")).isFile());
    // The backup has ended: now the program stops.
    QVERIFY(!MaintenanceLock::held());
    // Quit was remembered and armed the shutdown timer once the work had ended.
    QVERIFY(end.Timer1.isActive());
    // Waits, for the default time, until the timer has run the replaced endProcess.
    QTRY_VERIFY(ended);
    // With the work over, the same menu command runs again.
    main.window().runCommand("mnuDIRECTORY");
    QCOMPARE(directoryRuns, 1);
    // Cleared so the lambda, which captures locals of this test, is not called after they are
    // gone.
    end.endProcess = nullptr;
}

void TestBackup::helpKeyOnCancel() {
    // Stands in for the help screen: it only has the two labels the backup window fills.
    struct Help : QWidget {
        Help() {
            for (const char* name : {"lblTYPE", "lblHELPPROG"}) {
                auto* l = new QLabel(this);
                l->setObjectName(name);
            }
        }
    };
    Help* help = nullptr;
    // The factory stores the screen it builds, so the test can read what was set on it.
    Screens::registerScreen("frmHELP", [&] { return help = new Help; });
    auto w = open("B");
    w->cmdCANCEL->setFocus();
    // F1 with the focus on Cancel opens the help screen.
    QTest::keyClick(w->cmdCANCEL, Qt::Key_F1);
    QVERIFY(help);
    // The labels tell the help screen what to show; these values are what the backup window sets.
    QCOMPARE(help->findChild<QLabel*>("lblTYPE")->text(), QString("S"));
    QCOMPARE(help->findChild<QLabel*>("lblHELPPROG")->text(), QString("BPBACKUP"));
    // Removes the registered factory, whose lambda refers to this test's local.
    Screens::reset();
}

void TestBackup::leftoversOfAnInterruptedRunAreRemoved_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("backup") << "B";
    QTest::newRow("restore") << "R";
}

void TestBackup::leftoversOfAnInterruptedRunAreRemoved() {
    // Full-size copies a killed run left would fill a small disk for good.
    QFETCH(QString, mode);
    QTemporaryDir target;
    // A database copy's journal goes with it.
    const QStringList planted = {"BPDATA.MDB.0123abcd.orbtmp", "BPDATA.MDB.0123abcd.orbtmp-journal",
                                 "BPDATA.MDB.4567cdef.orbtmp-journal",
                                 "BPDATA.ZIP.89abcdef.orbtmp"};
    // Near misses that must survive: a trailing .txt, a seven-character tag, a non-hexadecimal
    // tag, or another program's file name.
    const QStringList users = {"BPDATA.MDB.0123abcd.orbtmp-journal.txt",
                               "BPDATA.MDB.0123abcd.orbtmp.txt", "BPDATA.ZIP.0123456.orbtmp",
                               "BPDATA.ZIP.backup.orbtmp", "OTHER.ZIP.01234567.orbtmp"};
    for (const QString& name : planted + users)
        QVERIFY(plantFile(name));
    // In the target, the backup clears its own leftover but keeps the file with the extra .keep.
    QVERIFY(plantFile(target.filePath("BPDATA.ZIP.fedcba98.orbtmp")));
    QVERIFY(plantFile(target.filePath("BPDATA.ZIP.fedcba98.orbtmp.keep")));
    // A restore needs a real backup in the folder, packed here before the run.
    if (mode == "R") {
        Failure failure;
        QVERIFY(archive::PackDatabase("BPDATA.MDB", "BPDATA.MDB", target.filePath("BPDATA.ZIP"),
                                      nullptr, &failure));
        m_prompter->answers << PromptAnswer::Yes;
    }
    auto w = open(mode);
    w->txtBACKUPPATH->setText(target.path());
    click(w->cmdBACKUPFOLDER);
    // Printed messages help explain a run that ended in an error.
    QVERIFY2(!w->isVisible(), qPrintable(m_prompter->texts().join('\n')));
    // Sorted by name, so the order of users matches: "-" sorts before ".".
    QCOMPARE(filesMatching(".", "*orbtmp*"), users);
    const QStringList inTarget = {"BPDATA.ZIP.fedcba98.orbtmp.keep"};
    // A restore only reads the target, so the leftover there stays; a backup writes there and
    // removes it.
    QCOMPARE(filesMatching(target.path(), "*orbtmp*"),
             mode == "B" ? inTarget : QStringList{"BPDATA.ZIP.fedcba98.orbtmp"} + inTarget);
}

void TestBackup::restoreIsRefusedWhileAnotherCopyHasTheDatabaseOpen() {
    // The other copy is the real program on the same shop folder, idle on its
    // main window: it holds no lock, but it has the database open.
    QTemporaryDir source;
    Failure failure;
    // Packed before BROWN is added, so a restore that goes through brings the count back to 2.
    QVERIFY(archive::PackDatabase("BPDATA.MDB", "BPDATA.MDB", source.filePath("BPDATA.ZIP"),
                                  nullptr, &failure));
    QVERIFY(ShopFolder::addBowler(3, "BROWN"));
    QProcess other;
    // The binary comes from the environment; the child runs offscreen on this shop folder.
    other.setProgram(qEnvironmentVariable("ORBPRO_BINARY"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The child logs its messages to a file and answers its own prompts after the given number of
    // milliseconds, so it never waits on a desktop.
    env.insert("ORBPRO_PROMPT_LOG", QDir::current().filePath("other-prompts.log"));
    env.insert("ORBPRO_PROMPT_ANSWER_MS", "100");
    other.setProcessEnvironment(env);
    other.setWorkingDirectory(QDir::currentPath());
    other.setArguments({"--shop", QDir::currentPath()});
    other.start();
    QVERIFY(other.waitForStarted());
    // Asks, from this process, whether any other process has the shop's database file open.
    auto otherHasItOpen = [] {
        return DatabaseAlone(QFileInfo("BPDATA.MDB").absoluteFilePath()).othersHaveItOpen();
    };
    // Waits up to 20 seconds, until the other copy has opened the database.
    QTRY_VERIFY_WITH_TIMEOUT(otherHasItOpen(), 20000);

    auto w = open("R");
    w->txtBACKUPPATH->setText(source.path());
    m_prompter->answers << PromptAnswer::Yes;
    click(w->cmdBACKUPFOLDER);
    QCOMPARE(m_prompter->titles(), (QStringList{"Warning", "Restore Database"}));
    const QString told = m_prompter->texts().last();
    QVERIFY2(told.contains("is open in another copy of ORB Pro Shop.  Close ORB Pro Shop on the "
                           "other stations and try again."),
             qPrintable(told));
    QVERIFY(w->isVisible());
    // BROWN is still there: the refused restore changed nothing.
    QCOMPARE(bowlers(), 3);
    QVERIFY(filesMatching(".", "*before-restore*").isEmpty());

    // Once the other copy has ended, the same restore goes through.
    ::kill(static_cast<pid_t>(other.processId()), SIGTERM);
    QVERIFY(other.waitForFinished(30000));
    // The file must be free before the second attempt.
    QVERIFY(!otherHasItOpen());
    m_prompter->shown.clear();
    // A new Yes for the question the second attempt asks again.
    m_prompter->answers << PromptAnswer::Yes;
    click(w->cmdBACKUPFOLDER);
    QCOMPARE(m_prompter->texts().last(), QString("Restore Complete!"));
    QCOMPARE(bowlers(), 2);
}

void TestBackup::restoreGoesIntoTheFileALinkPointsTo() {
    // Other stations use the linked file; the link stays a link.
    SetDataConnections(DataMode::Unload, QString());
    QVERIFY(QDir().mkdir("shared"));
    QVERIFY(QFile::rename("BPDATA.MDB", "shared/BPDATA.MDB"));
    // The link target is relative; it resolves because the link and the shared folder sit in the
    // same working folder.
    QVERIFY(QFile::link("shared/BPDATA.MDB", "BPDATA.MDB"));
    // Loaded through the link, as other stations would use it.
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
    QTemporaryDir source;
    Failure failure;
    QVERIFY(archive::PackDatabase("BPDATA.MDB", "BPDATA.MDB", source.filePath("BPDATA.ZIP"),
                                  nullptr, &failure));
    QVERIFY(ShopFolder::addBowler(3, "BROWN"));
    // Read through the real file, so it shows what the restore must set aside.
    const QByteArray beforeRestore = readAllBytes("shared/BPDATA.MDB");

    auto w = open("R");
    w->txtBACKUPPATH->setText(source.path());
    m_prompter->answers << PromptAnswer::Yes;
    click(w->cmdBACKUPFOLDER);
    QCOMPARE(m_prompter->texts().last(), QString("Restore Complete!"));
    // The restore wrote into the linked file instead of replacing the link.
    QVERIFY(QFileInfo("BPDATA.MDB").isSymLink());
    QCOMPARE(bowlers(), 2);
    const QStringList kept = filesMatching("shared", "BPDATA.MDB.before-restore-*");
    QCOMPARE(kept.size(), 1);
    // The safety copy is next to the real file, in the shared folder, and is a plain file.
    const QFileInfo safety("shared/" + kept[0]);
    QVERIFY(!safety.isSymLink());
    QCOMPARE(readAllBytes(safety.filePath()), beforeRestore);
    QVERIFY(filesMatching(".", "*before-restore*").isEmpty());
    // The status line says where the previous data went.
    QCOMPARE(statusText(),
             "Database restored.  The previous database was kept as " + safety.absoluteFilePath());
    // The same text is queued as a notice and handed out once.
    QCOMPARE(takeStatusNotice(), statusText());
}

void TestBackup::backupToAReadOnlyTargetIsPermissionDenied_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("folder marked read-only") << true;
    QTest::newRow("backup file marked read-only") << false;
}

void TestBackup::backupToAReadOnlyTargetIsPermissionDenied() {
    // Marks are honoured whatever the user's rights, as the old backup's are.
    QFETCH(bool, folder);
    QTemporaryDir target;
    const QString zip = target.filePath("BPDATA.ZIP");
    // Either the target folder or an existing backup file is marked read-only.
    const QString marked = folder ? target.path() : zip;
    if (!folder)
        QVERIFY(writeAllBytes(zip, "an older backup"));
    const auto mode = QFile::permissions(marked);
    // Owner may read and list, but not write.
    QVERIFY(QFile::setPermissions(marked, QFile::ReadOwner | QFile::ExeOwner));
    auto w = open("B");
    w->txtBACKUPPATH->setText(target.path());
    click(w->cmdBACKUPFOLDER);
    // Set back before any check can fail, so the temporary folder can still be removed.
    QFile::setPermissions(marked, mode);
    // The refusal is the only message, titled with its message number.
    QCOMPARE(m_prompter->titles(), QStringList{"Message #70"});
    QVERIFY2(m_prompter->texts()[0].startsWith("Permission denied: "),
             qPrintable(m_prompter->texts()[0]));
    QVERIFY2(m_prompter->texts()[0].contains("read-only"), qPrintable(m_prompter->texts()[0]));
    // The folder still holds only what was there: nothing, or the older backup.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files),
             folder ? QStringList() : QStringList{"BPDATA.ZIP"});
    if (!folder)
        QCOMPARE(readAllBytes(zip), QByteArray("an older backup"));
    QVERIFY(w->isVisible());
}

void TestBackup::missingHelpFileIsReportedOncePerRun() {
    const QString notice = "The help file BPHELP.MDB could not be opened, so help is not "
                           "available.  The bowler data is not affected.";
    // Let go, so the help file can be replaced and read again on the next load.
    SetDataConnections(DataMode::Unload, QString());
    // The shop's own help file comes first: a damaged one is the one read.
    QVERIFY(QFile::remove("BPHELP.MDB"));
    // A file that cannot be opened as the help database.
    QVERIFY(writeAllBytes("BPHELP.MDB", "not a help file"));
    // Clears the memory of an earlier notice, so this run counts as the first.
    ForgetHelpFileNotice();
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
    // Loading shows the notice exactly once.
    QCOMPARE(m_prompter->texts(), QStringList{notice});
    // A backup loads the data again; the notice is not repeated.
    QTemporaryDir target;
    auto w = open("B");
    w->txtBACKUPPATH->setText(target.path());
    click(w->cmdBACKUPFOLDER);
    // The prompter was not cleared: the notice from loading comes first, and the backup's reload
    // added no second one.
    QCOMPARE(m_prompter->titles(), (QStringList{"Msg", "Database Backup Complete"}));
    QVERIFY(DataConnections::instance().Data1.isOpen());
}

// Builds the application that the window tests need and runs every slot. The moc include is needed
// because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
