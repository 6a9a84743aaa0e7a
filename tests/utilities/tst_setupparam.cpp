/*
 * Drives the set-up dialog and checks what reaches ORBPRO.INI, the application state and the open
 * connections when settings are saved, a data folder is chosen, or a shop is copied to or from a
 * database server. Each test builds a SetupFolder, a temporary working folder holding the help
 * database, and most then pick a database with SetupFolder::use before showing the dialog. init
 * makes a new dialog with a reconnected hook that counts reconnections, and cleanup destroys it
 * before clearing the folder picker. A scripted prompter records each message and answers each
 * question, and the tests that need a real server skip when no test connection is configured.
 */
#include "core/AppState.h"
#include "core/Settings.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/ServerSource.h"
#include "data/ShopLocation.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"
#include "utilities/FolderChooser.h"
#include "utilities/frmSETUPPARAM.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {
// The seven keys Ok writes, in the order they are expected to appear in the file.
const QStringList kKeys = {"MULTI_PROSHOP", "TOTAL_PROSHOP", "DEFAULT_PROSHOP", "MULTIPLE_ZIPCODES",
                           "DATAPATH",      "SHAREDATA",     "SCREENRES"};

// Read back in kKeys order, so that a test can compare one list of expected values.
QStringList storedKeys() {
    QStringList values;
    for (const QString& key : kKeys)
        values << ReadSetting("ORBPRO.INI", "CONFIG", key);
    return values;
}

// A working folder with the help file; databases are made where a test wants.
struct SetupFolder {
    TempWorkingFolder folder;
    // Copies the help database in and resets the application state, so each test starts from
    // defaults in its own folder.
    SetupFolder() {
        folder.copyHelpDatabase();
        resetAppState();
    }
    // Runs before the folder member is destroyed, since members are destroyed after the destructor
    // body, so the connections let go before the folder is removed.
    ~SetupFolder() { SetDataConnections(DataMode::Unload, QString()); }
    // Opens (creating) the database at `path` as the one in use.
    static bool use(const QString& path) {
        // databasePath is set before the database is opened; the dialog's Database Location label
        // is expected to show it.
        AppState.databasePath = path;
        // When the file cannot be opened or created, the connections are not loaded and false is
        // returned.
        return OpenOrCreateDatabase(path) && SetDataConnections(DataMode::Load, path);
    }
};

// A shop file name of this process's own, so that its server shop (named
// after it) meets no other test's.
QString ownShopFile() {
    // For process id 4242 the name is CP4242.MDB.
    return QStringLiteral("CP%1.MDB").arg(QCoreApplication::applicationPid());
}

// Puts `bowlers` bowlers named after `name`, each with a card and a ball, into
// the shop `database`.
bool fillShop(const QString& database, const QString& name, int bowlers) {
    // Ids run from 1 to bowlers, so the names are name1, name2 and so on; the first insert that
    // fails ends the fill with false.
    OtherStation s(database);
    for (int id = 1; id <= bowlers; ++id)
        if (!s.exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (?, ?)",
                    {id, name + QString::number(id)}) ||
            !s.exec("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (?, 1)", {id}) ||
            !s.exec("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL) VALUES (?, 1)", {id}))
            return false;
    return true;
}

QStringList bowlersOf(const QString& database) {
    // Last names in key order, used to compare a whole shop's bowlers in one list.
    return OtherStation(database).column("SELECT BP_PLNAME FROM BPBOWLER ORDER BY BP_PIDNUM");
}
} // namespace

class TestSetupParam : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void okWithoutChangesRewritesTheSevenKeys_data();
    void okWithoutChangesRewritesTheSevenKeys();
    void defaultNeverExceedsTheTotal();
    void proShopListsShowWithTheSwitch();
    void clickingIntoThePathEndsItInTheSeparator_data();
    void clickingIntoThePathEndsItInTheSeparator();
    void anotherWindowClosesTheDialogUnlessTheChooserIsOpen();
    void itsOwnMessagesDoNotCloseTheDialog();
    void failedWriteChangesNothing();
    void serverIsCheckedBeforeAnythingIsWritten();
    void emptyDataFolderIsTakenOnlyWhenTheUserSaysSo_data();
    void emptyDataFolderIsTakenOnlyWhenTheUserSaysSo();
    void theShopInUseStaysInUse();
    void copyToTheServerAsksBeforeReplacing();
    void copyFromTheServerReloadsTheShopInUse();
    void failedCopyChangesNothing_data();
    void failedCopyChangesNothing();
    void folderChooserAnswers();
    void secondArchiveFolder();
    void tabReachesTheDataSource_data();
    void tabReachesTheDataSource();

private:
    // The dialog as the main window's command shows it.
    frmSETUPPARAM& show();

    // Made first in init and dropped last in cleanup, so it is in place for anything the dialog
    // shows while it lives.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<frmSETUPPARAM> m_dialog;
    // Counts calls of the dialog's reconnected hook; tests expect 1 after a successful Ok and 0
    // after one that failed.
    int m_reconnects = 0;
};

void TestSetupParam::init() {
    // First, so that no message of a set-up waits for a desktop answer.
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_dialog = std::make_unique<frmSETUPPARAM>();
    m_reconnects = 0;
    m_dialog->reconnected = [this] { ++m_reconnects; };
}

void TestSetupParam::cleanup() {
    // The dialog goes first, while the prompter still exists; clearing the picker removes any that
    // a test set.
    m_dialog.reset();
    setFolderPicker(nullptr);
    m_prompter.reset();
}

frmSETUPPARAM& TestSetupParam::show() {
    // Waits for activation because another window becoming active closes the dialog, so clicks
    // must wait until it holds the focus.
    m_dialog->show();
    m_dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        qWarning("setup dialog not active");
    return *m_dialog;
}

// stored is the seven values expected after Ok with no edits; a value the dialog cannot show falls
// back to N, 01, 01, N, empty, N, 640x480.
void TestSetupParam::okWithoutChangesRewritesTheSevenKeys_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("dataFolder"); // in use before Ok, as the start read it
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("databasePath");
    QTest::newRow("no settings file")
        << QByteArray() << "" << QStringList{"N", "01", "01", "N", "", "N", "640x480"}
        << "BPDATA.MDB";
    QTest::newRow("values the dialog can show")
        << QByteArray("[CONFIG]\r\nLETTER=C\r\nMULTI_PROSHOP=Y\r\nTOTAL_PROSHOP=04\r\n"
                      "DEFAULT_PROSHOP=02\r\nMULTIPLE_ZIPCODES=Y\r\nSCREENRES=1024x768\r\n"
                      "SHAREDATA=N\r\n")
        << "" << QStringList{"Y", "04", "02", "Y", "", "N", "1024x768"} << "BPDATA.MDB";
    // Lower case y, a total of 11 beyond the ten entries, a default of 0, yes, an upper-case X and
    // maybe are each replaced by the fallback.
    QTest::newRow("values it cannot show")
        << QByteArray("[CONFIG]\r\nMULTI_PROSHOP=y\r\nTOTAL_PROSHOP=11\r\nDEFAULT_PROSHOP=0\r\n"
                      "MULTIPLE_ZIPCODES=yes\r\nSCREENRES=800X600\r\nSHAREDATA=maybe\r\n")
        << "" << QStringList{"N", "01", "01", "N", "", "N", "640x480"} << "BPDATA.MDB";
    // With SHAREDATA=Y the path is written back empty and SHAREDATA as N, while 800x600 is kept.
    QTest::newRow("shared: the path is emptied")
        << QByteArray("[CONFIG]\r\nSHAREDATA=Y\r\nDATAPATH=shops/\r\nSCREENRES=800x600\r\n") << ""
        << QStringList{"N", "01", "01", "N", "", "N", "800x600"} << "BPDATA.MDB";
    // A DATAPATH ending in a backslash is written back exactly as read, while the folder in use is
    // shops/.
    QTest::newRow("not shared: the path as read, a backslash one too")
        << QByteArray("[CONFIG]\r\nDATAPATH=shops\\\r\n") << "shops/"
        << QStringList{"N", "01", "01", "N", "shops\\", "N", "640x480"} << "shops/BPDATA.MDB";
}

void TestSetupParam::okWithoutChangesRewritesTheSevenKeys() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, dataFolder);
    QFETCH(QStringList, stored);
    QFETCH(QString, databasePath);
    SetupFolder setup;
    // The test reads its messages from this local prompter.
    ScriptedPrompter prompter;
    QVERIFY(QDir().mkdir("shops"));
    AppState.dataFolder = dataFolder;
    QVERIFY(SetupFolder::use(dataFolder + "BPDATA.MDB"));
    if (!ini.isEmpty())
        QVERIFY(writeAllBytes("ORBPRO.INI", ini));

    frmSETUPPARAM& d = show();
    QCOMPARE(d.lblDATABASENAME->text(), "Database Location: " + dataFolder + "BPDATA.MDB");
    // The shared check box is disabled and unchecked even when the file says SHAREDATA=Y.
    QVERIFY(!d.chkSHARED->isEnabled());
    QVERIFY(!d.chkSHARED->isChecked());
    QVERIFY(!d.txtDATAPATH->isVisible());
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);

    QCOMPARE(storedKeys(), stored);
    // The keys went in as seven writes in this order would have put them.
    QByteArray oneByOne;
    {
        // A second temporary folder becomes the working folder for the reference writes, so
        // ORBPRO.INI here is a different file, and leaving the block returns to the test's own
        // folder.
        TempWorkingFolder reference;
        if (!ini.isEmpty())
            QVERIFY(writeAllBytes("ORBPRO.INI", ini));
        for (int i = 0; i < kKeys.size(); ++i)
            QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", kKeys[i], stored[i]));
        oneByOne = readAllBytes("ORBPRO.INI");
    }
    QCOMPARE(readAllBytes("ORBPRO.INI"), oneByOne);
    // From no file, the seven writes give one CONFIG section of CRLF lines followed by a blank
    // line.
    if (ini.isEmpty())
        QCOMPARE(
            oneByOne,
            QByteArray("[CONFIG]\r\nMULTI_PROSHOP=N\r\nTOTAL_PROSHOP=01\r\nDEFAULT_PROSHOP=01\r\n"
                       "MULTIPLE_ZIPCODES=N\r\nDATAPATH=\r\nSHAREDATA=N\r\n"
                       "SCREENRES=640x480\r\n\r\n"));
    QCOMPARE(prompter.titles(), QStringList{"Message"});
    QCOMPARE(prompter.texts(), QStringList{"Settings Saved!  Please exit ORB Pro Shop and restart "
                                           "for settings to fully take affect!"});
    // Ok keeps the folder and the database in use, reconnects once and closes the dialog.
    QCOMPARE(AppState.dataFolder, dataFolder);
    QCOMPARE(AppState.databasePath, databasePath);
    QVERIFY(DataConnections::instance().Data1.isOpen());
    QCOMPARE(m_reconnects, 1);
    QVERIFY(!d.isVisible());
    QCOMPARE(AppState.screenMode, QString("640x480")); // takes effect at the next start
}

void TestSetupParam::defaultNeverExceedsTheTotal() {
    SetupFolder setup;
    ScriptedPrompter prompter;
    QVERIFY(SetupFolder::use("BPDATA.MDB"));
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nMULTI_PROSHOP=Y\r\nTOTAL_PROSHOP=03\r\n"
                                        "DEFAULT_PROSHOP=05\r\n"));
    frmSETUPPARAM& d = show();
    // Ten entries, 01 to 10, at indexes 0 to 9.
    QCOMPARE(d.cboTOTAL_PROSHOP->count(), 10);
    QCOMPARE(d.cboTOTAL_PROSHOP->itemText(9), QString("10"));
    QCOMPARE(d.cboTOTAL_PROSHOP->currentText(), QString("03"));
    // A stored default of 05 above the total of 03 is shown as 03.
    QCOMPARE(d.cboDEFAULT_PROSHOP->currentText(), QString("03"));
    d.cboDEFAULT_PROSHOP->setCurrentIndex(6); // 07, above the total
    QCOMPARE(d.cboDEFAULT_PROSHOP->currentText(), QString("03"));
    // A total of 08 (index 7) allows the default 05 (index 4).
    d.cboTOTAL_PROSHOP->setCurrentIndex(7);
    d.cboDEFAULT_PROSHOP->setCurrentIndex(4);
    QCOMPARE(d.cboDEFAULT_PROSHOP->currentText(), QString("05"));
    d.cboTOTAL_PROSHOP->setCurrentIndex(1); // 02, below the default
    QCOMPARE(d.cboDEFAULT_PROSHOP->currentText(), QString("02"));
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    // Only the multi-shop switch, the total and the default are checked here.
    QCOMPARE(storedKeys().mid(0, 3), (QStringList{"Y", "02", "02"}));
}

// The two lists and their labels follow the multi-shop check box both when the dialog opens and
// when the box is clicked.
void TestSetupParam::proShopListsShowWithTheSwitch() {
    SetupFolder setup;
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nMULTI_PROSHOP=Y\r\n"));
    frmSETUPPARAM& d = show();
    const QList<QWidget*> lists = {d.lblTOTALPS, d.cboTOTAL_PROSHOP, d.lblDEFPS,
                                   d.cboDEFAULT_PROSHOP};
    for (QWidget* w : lists)
        QVERIFY(w->isVisible());
    QTest::mouseClick(d.chkENABLE_MULTICOMP, Qt::LeftButton);
    for (QWidget* w : lists)
        QVERIFY(!w->isVisible());
    // Shown again after the file changes to N, the dialog is expected to read the file anew.
    d.close();
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nMULTI_PROSHOP=N\r\n"));
    show();
    for (QWidget* w : lists)
        QVERIFY(!w->isVisible());
    QTest::mouseClick(d.chkENABLE_MULTICOMP, Qt::LeftButton);
    for (QWidget* w : lists)
        QVERIFY(w->isVisible());
}

// A / is added only when the text does not already end in / or a backslash; trailing spaces are
// kept, so "shops  " becomes "shops  /".
void TestSetupParam::clickingIntoThePathEndsItInTheSeparator_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty") << ""
                           << "/";
    QTest::newRow("folder") << "shops"
                            << "shops/";
    QTest::newRow("trailing spaces") << "shops  "
                                     << "shops  /";
    QTest::newRow("ends in the separator") << "shops/"
                                           << "shops/";
    QTest::newRow("ends in the old platform's separator") << "C:\\SHOP\\"
                                                          << "C:\\SHOP\\";
}

void TestSetupParam::clickingIntoThePathEndsItInTheSeparator() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    SetupFolder setup;
    frmSETUPPARAM& d = show();
    // As when "Database is shared" shows the location controls.
    d.txtDATAPATH->show();
    d.txtDATAPATH->setText(before);
    // Clicking into the box is what completes the path.
    QTest::mouseClick(d.txtDATAPATH, Qt::LeftButton);
    QCOMPARE(d.txtDATAPATH->text(), after);
}

void TestSetupParam::anotherWindowClosesTheDialogUnlessTheChooserIsOpen() {
    SetupFolder setup;
    QWidget other;
    other.setObjectName("other");
    other.resize(200, 100);
    // Shows and activates a plain window and returns whether it became active.
    auto activateOther = [&] {
        other.show();
        other.activateWindow();
        return QTest::qWaitForWindowActive(&other);
    };
    QString chosen = QDir::currentPath();
    bool openWhileChoosing = false;
    // While the chooser runs, another window is activated and 50 ms pass; the dialog must still be
    // visible afterwards.
    setFolderPicker([&](QWidget*, const QString&) {
        activateOther();
        QTest::qWait(50);
        openWhileChoosing = m_dialog->isVisible();
        return chosen;
    });
    frmSETUPPARAM& d = show();
    d.cmdSELDIR->show(); // as when "Database is shared" shows the location controls
    QTest::mouseClick(d.cmdSELDIR, Qt::LeftButton);
    QVERIFY(openWhileChoosing);
    QVERIFY(d.isVisible());
    // The chosen folder comes back with a trailing /.
    QCOMPARE(d.txtDATAPATH->text(), chosen + "/");
    // Cancelling the chooser leaves the path as it is.
    chosen.clear();
    show();
    QTest::mouseClick(d.cmdSELDIR, Qt::LeftButton);
    // An empty answer leaves the path from the first choice.
    QCOMPARE(d.txtDATAPATH->text(), QDir::currentPath() + "/");

    show();
    // With no chooser open, another window becoming active closes the dialog.
    QVERIFY(activateOther());
    QTRY_VERIFY(!d.isVisible());
    // Closing this way saves nothing, so no settings file exists.
    QVERIFY(!QFileInfo::exists("ORBPRO.INI"));
}

void TestSetupParam::itsOwnMessagesDoNotCloseTheDialog() {
    SetupFolder setup;
    QVERIFY(SetupFolder::use("BPDATA.MDB"));
    // This one is about the desktop's own message box.
    m_prompter.reset();
    frmSETUPPARAM& d = show();
    bool boxWasActive = false;
    bool dialogStayed = false;
    // The callback makes the message box active, waits, and checks that the dialog is still
    // visible before accepting the box.
    whenModal(kPromptWindowName, [&](QWidget* box) {
        // The box takes the focus from the dialog, as a window manager gives it.
        box->activateWindow();
        boxWasActive = QTest::qWaitForWindowActive(box);
        QTest::qWait(50);
        dialogStayed = d.isVisible();
        static_cast<QMessageBox*>(box)->accept();
    });
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QVERIFY(boxWasActive);
    QVERIFY(dialogStayed);
    // With no settings file, Ok writes the fallback values.
    QCOMPARE(storedKeys(), (QStringList{"N", "01", "01", "N", "", "N", "640x480"}));
    QCOMPARE(m_reconnects, 1);
    QVERIFY(!d.isVisible());
}

void TestSetupParam::failedWriteChangesNothing() {
    SetupFolder setup;
    ScriptedPrompter prompter;
    QVERIFY(QDir().mkdir("shops"));
    AppState.dataFolder = "shops/";
    QVERIFY(SetupFolder::use("shops/BPDATA.MDB"));
    const QByteArray ini = "[CONFIG]\r\nDATAPATH=shops/\r\n";
    QVERIFY(writeAllBytes("ORBPRO.INI", ini));
    // The file is made read-only, so saving fails; the message must say read-only and that nothing
    // changed.
    QFile::setPermissions("ORBPRO.INI", QFile::ReadOwner | QFile::ReadUser);
    frmSETUPPARAM& d = show();
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QCOMPARE(prompter.titles(), QStringList{"Error"});
    QVERIFY(prompter.texts()[0].contains("read-only"));
    QVERIFY(prompter.texts()[0].contains("Nothing has been changed."));
    // The file, the state and the connections are untouched and the dialog stays open.
    QCOMPARE(readAllBytes("ORBPRO.INI"), ini);
    QCOMPARE(m_reconnects, 0);
    QCOMPARE(AppState.dataFolder, QString("shops/"));
    QCOMPARE(AppState.databasePath, QString("shops/BPDATA.MDB"));
    QVERIFY(d.isVisible());
}

void TestSetupParam::serverIsCheckedBeforeAnythingIsWritten() {
    SetupFolder setup;
    ScriptedPrompter prompter;
    QVERIFY(SetupFolder::use("BPDATA.MDB"));
    const QByteArray ini = "[CONFIG]\r\nDATAPATH=\r\nSCREENRES=800x600\r\n";
    QVERIFY(writeAllBytes("ORBPRO.INI", ini));
    frmSETUPPARAM& d = show();
    // Without a SERVER key the folder option is selected and the server box is disabled.
    QVERIFY(d.optFOLDER->isChecked());
    QVERIFY(!d.txtSERVER->isEnabled());
    QTest::mouseClick(d.optSERVER, Qt::LeftButton);
    QVERIFY(d.txtSERVER->isEnabled());
    // Neither secret libpq takes in a connection string is kept in the file.
    for (const QString& secret : {QString("password"), QString("sslpassword")}) {
        prompter.shown.clear();
        d.txtSERVER->setText("host=/nowhere dbname=orbpro " + secret + "=secret");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        QCOMPARE(prompter.titles(), QStringList{"Error"});
        QVERIFY2(prompter.texts()[0].contains("must not hold"), qPrintable(prompter.texts()[0]));
        QVERIFY(prompter.texts()[0].endsWith("Nothing has been changed."));
        QVERIFY(!prompter.texts()[0].contains("=secret"));
        QCOMPARE(readAllBytes("ORBPRO.INI"), ini);
    }
    QCOMPARE(m_reconnects, 0);
    QCOMPARE(ServerConnection(), QString());
    QCOMPARE(AppState.databasePath, QString("BPDATA.MDB"));

    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    const QString shop = "server:bpdata:" + testServerConnection();
    // The shop the dialog is expected to switch to is dropped first, so the test starts with none
    // there.
    dropTestShop(shop);
    prompter.shown.clear();
    d.txtSERVER->setText(testServerConnection());
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QCOMPARE(prompter.titles(), QStringList{"Message"});
    QCOMPARE(m_reconnects, 1);
    // Written after the keys that were there, so older copies read the file as before.
    const QString text = QString::fromUtf8(readAllBytes("ORBPRO.INI"));
    QVERIFY2(text.trimmed().endsWith("SERVER=" + testServerConnection()), qPrintable(text));
    QCOMPARE(ServerConnection(), testServerConnection());
    QCOMPARE(AppState.databasePath, shop);
    QVERIFY(DataConnections::instance().Data1.database().isOpen());
    // The connections are unloaded, the server connection cleared and the shop dropped, so later
    // tests start without a server.
    SetDataConnections(DataMode::Unload, QString());
    SetServerConnection(QString());
    dropTestShop(shop);
}

void TestSetupParam::emptyDataFolderIsTakenOnlyWhenTheUserSaysSo_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("dataPath");
    QTest::addColumn<QString>("databasePath");
    // No keeps shops/ and its database; Yes writes an empty path and creates BPDATA.MDB in the
    // working folder.
    QTest::newRow("No keeps the data where it is") << false << "shops/"
                                                   << "shops/BPDATA.MDB";
    QTest::newRow("Yes starts an empty database") << true << ""
                                                  << "BPDATA.MDB";
}

void TestSetupParam::emptyDataFolderIsTakenOnlyWhenTheUserSaysSo() {
    // The shop's data is in shops/, and "Database is shared" empties the
    // hidden path: Ok would move the shop to the working folder, which has
    // no database.
    QFETCH(bool, yes);
    QFETCH(QString, dataPath);
    QFETCH(QString, databasePath);
    SetupFolder setup;
    ScriptedPrompter prompter;
    QVERIFY(QDir().mkdir("shops"));
    AppState.dataFolder = "shops/";
    QVERIFY(SetupFolder::use("shops/BPDATA.MDB"));
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nSHAREDATA=Y\r\nDATAPATH=shops/\r\n"));
    frmSETUPPARAM& d = show();
    // SHAREDATA=Y makes the path box read as empty.
    QCOMPARE(d.txtDATAPATH->text(), QString());
    // The answer to the Database Location question asked on Ok.
    prompter.answers << (yes ? PromptAnswer::Yes : PromptAnswer::No);
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QCOMPARE(prompter.titles(), (QStringList{"Database Location", "Message"}));
    QVERIFY(prompter.texts()[0].contains("BPDATA.MDB"));
    // SHAREDATA is written as N whichever answer was given.
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "DATAPATH"), dataPath);
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "SHAREDATA"), QString("N"));
    QCOMPARE(AppState.dataFolder, dataPath);
    QCOMPARE(AppState.databasePath, databasePath);
    QCOMPARE(QFileInfo::exists("BPDATA.MDB"), yes);
    QCOMPARE(DataConnections::instance().Data1.databaseName(), databasePath);
}

void TestSetupParam::theShopInUseStaysInUse() {
    SetupFolder setup;
    ScriptedPrompter prompter;
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nMULTI_PROSHOP=Y\r\nTOTAL_PROSHOP=03\r\n"
                                        "DEFAULT_PROSHOP=01\r\n"));
    // The state matches the settings file, as it would be after start-up read it.
    AppState.multiShopEnabled = "Y";
    AppState.shopCount = "03";
    AppState.defaultShopNumber = "01";
    // All three shop files exist before SetUpCompanies builds the shop menu.
    for (const char* file : {"BPDATA01.MDB", "BPDATA02.MDB", "BPDATA03.MDB"})
        QVERIFY(OpenOrCreateDatabase(file));
    SetUpCompanies();
    SwitchShop(2); // the user picked the second pro shop
    QCOMPARE(AppState.databasePath, QString("BPDATA02.MDB"));
    frmSETUPPARAM& d = show();
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QCOMPARE(AppState.databasePath, QString("BPDATA02.MDB"));
    // The index and the menu's check stay on shop 2, and entry 1 stays unchecked.
    QCOMPARE(AppState.currentShopIndex, int16_t(2));
    QVERIFY(companyMenu().entries[2].checked);
    QVERIFY(!companyMenu().entries[1].checked);
    QCOMPARE(DataConnections::instance().Data1.databaseName(), QString("BPDATA02.MDB"));
    QCOMPARE(m_reconnects, 1);
}

void TestSetupParam::copyToTheServerAsksBeforeReplacing() {
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    SetupFolder setup;
    ScriptedPrompter prompter;
    // The process-unique file name keeps this test's server shop apart from any other test's.
    const QString file = ownShopFile();
    QVERIFY(SetupFolder::use(file));
    QVERIFY(fillShop(file, "FOLDER", 2));
    const QString server = ServerSource::sourceFor(testServerConnection(), file);
    dropTestShop(server);
    const QByteArray ini = "[CONFIG]\r\nSCREENRES=800x600\r\n";
    QVERIFY(writeAllBytes("ORBPRO.INI", ini));
    const QByteArray before = readAllBytes(file);
    frmSETUPPARAM& d = show();
    // Both copy buttons are disabled while the folder option is selected.
    QVERIFY(!d.cmdTOSERVER->isEnabled());
    QVERIFY(!d.cmdFROMSERVER->isEnabled());
    QTest::mouseClick(d.optSERVER, Qt::LeftButton);
    d.txtSERVER->setText(testServerConnection());

    // An empty server takes the shop without a question.
    QTest::mouseClick(d.cmdTOSERVER, Qt::LeftButton);
    QCOMPARE(prompter.titles(), QStringList{"Message"});
    QVERIFY2(prompter.texts()[0].startsWith("Copied 2 bowlers, 2 cards and 2 balls from " + file +
                                            " to the server"),
             qPrintable(prompter.texts()[0]));
    QCOMPARE(bowlersOf(server), (QStringList{"FOLDER1", "FOLDER2"}));
    QCOMPARE(OtherStation(server).column("SELECT COUNT(*) FROM BPBALL"), QStringList{"2"});

    // Bowlers there: No leaves them, Yes puts the folder's in their place.
    QVERIFY(OtherStation(server).exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) "
                                      "VALUES (9, 'THEIRS')"));
    // No leaves FOLDER1, FOLDER2 and THEIRS in place; Yes replaces them with the folder's two
    // bowlers and reports the copy.
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        prompter.shown.clear();
        prompter.answers << answer;
        QTest::mouseClick(d.cmdTOSERVER, Qt::LeftButton);
        QCOMPARE(prompter.shown.value(0).title, QString("Copy Data"));
        QVERIFY2(prompter.texts()[0].startsWith(
                     "The server already holds 3 bowlers, 2 cards, 2 balls.  "),
                 qPrintable(prompter.texts()[0]));
        if (answer == PromptAnswer::No) {
            QCOMPARE(prompter.shown.size(), 1);
            QCOMPARE(bowlersOf(server), (QStringList{"FOLDER1", "FOLDER2", "THEIRS"}));
        } else {
            QCOMPARE(prompter.titles(), (QStringList{"Copy Data", "Message"}));
            QCOMPARE(bowlersOf(server), (QStringList{"FOLDER1", "FOLDER2"}));
        }
    }
    // The source and the settings are as they were; the dialog stays open.
    QCOMPARE(readAllBytes(file), before);
    QCOMPARE(readAllBytes("ORBPRO.INI"), ini);
    QCOMPARE(ServerConnection(), QString());
    QCOMPARE(AppState.databasePath, file);
    QCOMPARE(m_reconnects, 0);
    QVERIFY(d.isVisible());
    dropTestShop(server);
}

void TestSetupParam::copyFromTheServerReloadsTheShopInUse() {
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    SetupFolder setup;
    ScriptedPrompter prompter;
    const QString file = ownShopFile();
    const QString server = ServerSource::sourceFor(testServerConnection(), file);
    dropTestShop(server);
    // The server shop is created and filled with three bowlers before the folder file becomes the
    // shop in use with one.
    QVERIFY(OpenOrCreateDatabase(server));
    QVERIFY(fillShop(server, "SERVER", 3));
    // The folder's file is the shop in use, with a bowler of its own.
    QVERIFY(SetupFolder::use(file));
    QVERIFY(fillShop(file, "FOLDER", 1));
    const QByteArray ini = "[CONFIG]\r\nSERVER=" + testServerConnection().toUtf8() + "\r\n";
    QVERIFY(writeAllBytes("ORBPRO.INI", ini));
    frmSETUPPARAM& d = show();
    // A SERVER key in the file enables copying from the server as soon as the dialog opens.
    QVERIFY(d.cmdFROMSERVER->isEnabled());
    prompter.answers << PromptAnswer::Yes;
    // Yes answers the question about replacing the folder's one bowler.
    QTest::mouseClick(d.cmdFROMSERVER, Qt::LeftButton);
    QCOMPARE(prompter.titles(), (QStringList{"Copy Data", "Message"}));
    QVERIFY2(prompter.texts()[0].startsWith(file + " already holds 1 bowler, 1 card, 1 ball.  "),
             qPrintable(prompter.texts()[0]));
    QVERIFY2(prompter.texts()[1].startsWith("Copied 3 bowlers, 3 cards and 3 balls from the "
                                            "server to " +
                                            file),
             qPrintable(prompter.texts()[1]));
    QCOMPARE(bowlersOf(file), (QStringList{"SERVER1", "SERVER2", "SERVER3"}));
    QCOMPARE(bowlersOf(server), (QStringList{"SERVER1", "SERVER2", "SERVER3"}));
    // The connections let go of the file for the copy and are back on it.
    QCOMPARE(m_reconnects, 1);
    QCOMPARE(DataConnections::instance().Data1.databaseName(), file);
    QVERIFY(DataConnections::instance().Data1.database().isOpen());
    QCOMPARE(readAllBytes("ORBPRO.INI"), ini);
    dropTestShop(server);
}

// Every row is expected to end in an Error that ends with Nothing was copied; the unreachable rows
// set connect_timeout=2 so that the attempt gives up after two seconds.
void TestSetupParam::failedCopyChangesNothing_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("toServer");
    QTest::addColumn<QString>("problem");
    // A connection of spaces only counts as none entered.
    QTest::newRow("no server named")
        << "  " << true << "Enter the connection string of the database server.";
    QTest::newRow("a password") << "host=/nowhere dbname=orbpro password=secret" << true
                                << "must not hold a password";
    QTest::newRow("a key's pass phrase")
        << "host=/nowhere dbname=orbpro sslpassword=secret" << true << "(sslpassword)";
    // The from-server message names BPDATA.MDB, the shop in use, as the copy's target.
    for (const bool toServer : {true, false})
        QTest::addRow("unreachable server, %s", toServer ? "to it" : "from it")
            << "host=/nowhere dbname=orbpro connect_timeout=2" << toServer
            << "could not be copied to " +
                   (toServer ? QString("the server") : QString("BPDATA.MDB"));
}

void TestSetupParam::failedCopyChangesNothing() {
    QFETCH(QString, connection);
    QFETCH(bool, toServer);
    QFETCH(QString, problem);
    SetupFolder setup;
    ScriptedPrompter prompter;
    QVERIFY(SetupFolder::use("BPDATA.MDB"));
    QVERIFY(fillShop("BPDATA.MDB", "FOLDER", 1));
    // The file names another server, so the outcome depends only on what the box holds.
    const QByteArray ini = "[CONFIG]\r\nSERVER=host=/elsewhere dbname=orbpro\r\n";
    QVERIFY(writeAllBytes("ORBPRO.INI", ini));
    const QByteArray before = readAllBytes("BPDATA.MDB");
    frmSETUPPARAM& d = show();
    d.txtSERVER->setText(connection);
    QTest::mouseClick(toServer ? d.cmdTOSERVER : d.cmdFROMSERVER, Qt::LeftButton);
    QCOMPARE(prompter.titles(), QStringList{"Error"});
    QVERIFY2(prompter.texts()[0].contains(problem), qPrintable(prompter.texts()[0]));
    QVERIFY(prompter.texts()[0].endsWith("Nothing was copied."));
    // The secret from a connection string is never repeated in the message.
    QVERIFY(!prompter.texts()[0].contains("secret"));
    QCOMPARE(readAllBytes("BPDATA.MDB"), before);
    QCOMPARE(readAllBytes("ORBPRO.INI"), ini);
    QCOMPARE(bowlersOf("BPDATA.MDB"), QStringList{"FOLDER1"});
    QVERIFY(DataConnections::instance().Data1.database().isOpen());
    QVERIFY(d.isVisible());
}

void TestSetupParam::folderChooserAnswers() {
    TempWorkingFolder folder;
    QVERIFY(QDir().mkdir("backups"));
    AppState.chosenFolder = "left over";
    whenModal("frmDIR", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // Rejecting the chooser returns an empty string and also clears the chosenFolder left from
    // before.
    QCOMPARE(ChooseFolder(nullptr), QString());
    QCOMPARE(AppState.chosenFolder, QString());

    whenModal("frmDIR", [&](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        QCOMPARE(dialog->windowTitle(), QString("Select Folder"));
        dialog->setDirectory(folder.file("backups"));
        static_cast<QDialog*>(dialog)->accept(); // as the Choose button does
    });
    // The accepted folder is returned with a trailing / and kept in chosenFolder.
    QCOMPARE(ChooseFolder(nullptr), folder.file("backups") + "/");
    QCOMPARE(AppState.chosenFolder, folder.file("backups") + "/");
}

void TestSetupParam::secondArchiveFolder() {
    SetupFolder setup;
    QVERIFY(SetupFolder::use("BPDATA.MDB"));
    QVERIFY(QDir().mkdir("stick"));
    frmSETUPPARAM& d = show();
    QVERIFY(d.txtARCHIVE2->text().isEmpty());
    // Reached from the keyboard: its access key, and Tab after the screen modes.
    QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), d.txtARCHIVE2);
    d.opt1024x768->setFocus();
    QTest::keyClick(d.opt1024x768, Qt::Key_Tab);
    // Tab from the last screen mode reaches the box, and Tab from the box reaches its button.
    QCOMPARE(QApplication::focusWidget(), d.txtARCHIVE2);
    QTest::keyClick(d.txtARCHIVE2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.cmdARCHIVE2);
    // "..." chooses the folder.
    setFolderPicker([](QWidget*, const QString&) { return QDir::current().filePath("stick"); });
    QTest::keyClick(d.cmdARCHIVE2, Qt::Key_Space);
    QCOMPARE(d.txtARCHIVE2->text(), QDir::current().filePath("stick") + "/");
    QVERIFY(d.isVisible());
    // A look by eye at the dialog with the folder chosen.
    if (const QString build = qEnvironmentVariable("ORBPRO_BUILD_DIR"); !build.isEmpty()) {
        QVERIFY(QDir(build).mkpath("screenshots"));
        QVERIFY(d.grab().save(build + "/screenshots/frmSETUPPARAM-archive2.png"));
    }
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    // Stored after the keys the dialog always writes.
    const QString stored = QDir::current().filePath("stick") + "/";
    const QString ini = QString::fromUtf8(readAllBytes("ORBPRO.INI"));
    // ARCHIVE2 must be written after SCREENRES; a missing ARCHIVE2 line gives indexOf -1 and fails
    // the check.
    QVERIFY2(ini.indexOf("\r\nARCHIVE2=" + stored + "\r\n") > ini.indexOf("\r\nSCREENRES="),
             qPrintable(ini));
    // Shown again, the dialog reads the stored folder back into the box.
    QCOMPARE(show().txtARCHIVE2->text(), stored);
    // Emptied: no second folder any more.
    d.txtARCHIVE2->clear();
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    // An emptied box leaves ReadSetting with an empty ARCHIVE2.
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "ARCHIVE2"), QString());
}

// order runs from chkCANADA round to chkCANADA again; with a SERVER key the server option and its
// three controls join the cycle, otherwise only optFOLDER does.
void TestSetupParam::tabReachesTheDataSource_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("this folder") << QByteArray("[CONFIG]\r\n")
                                 << QStringList{"chkCANADA",   "opt640x480",          "txtARCHIVE2",
                                                "cmdARCHIVE2", "chkENABLE_MULTICOMP", "cmdOK",
                                                "cmdCANCEL",   "optFOLDER",           "chkCANADA"};
    QTest::newRow("server") << QByteArray("[CONFIG]\r\nSERVER=host=/tmp dbname=shop\r\n")
                            << QStringList{"chkCANADA",   "opt640x480",          "txtARCHIVE2",
                                           "cmdARCHIVE2", "chkENABLE_MULTICOMP", "cmdOK",
                                           "cmdCANCEL",   "optSERVER",           "txtSERVER",
                                           "cmdTOSERVER", "cmdFROMSERVER",       "chkCANADA"};
}

// The keyboard reaches the data source: after the design's controls, Tab
// goes on into the "Data source" frame and round to the first control.
void TestSetupParam::tabReachesTheDataSource() {
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, order);
    SetupFolder setup;
    QVERIFY(writeAllBytes("ORBPRO.INI", ini));
    frmSETUPPARAM& d = show();
    // TabFocusReason gives the first control the focus as if it had been reached by Tab.
    d.chkCANADA->setFocus(Qt::TabFocusReason);
    QStringList visited{QApplication::focusWidget()->objectName()};
    // One fewer Tab press than order has names, since the starting control is already recorded.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, order);
}

QTEST_MAIN(TestSetupParam)
#include "tst_setupparam.moc"
