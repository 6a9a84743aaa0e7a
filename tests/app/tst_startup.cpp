/*
 * Checks the start and the shutdown of the program in one process, each test working in a
 * temporary folder where ORBPRO.INI is written first. The settings tests call resetAppState before
 * each reading so that a value left by an earlier row or an earlier file cannot pass for one just
 * read. The full start runs once, and then quits through the shutdown timer. Its process end is
 * swapped for a recorder, so the test survives the quit and can see which data connections were
 * still open at that moment.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "data/DataConnections.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// The start routine builds process-wide windows, so the whole start and the
// shutdown are one story in one process.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void screenMode_data();
    void screenMode();
    void companySettingsSurviveARestart();
    void startsInEmptyFolderAndQuitsThroughTheTimer();
};

// Each write of the file followed by resetAppState and LoadCompanySettings stands for one restart.
void TestStartup::companySettingsSurviveARestart() {
    TempWorkingFolder folder;
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"),
                          "[CONFIG]\r\nMULTI_PROSHOP=Y\r\nTOTAL_PROSHOP=02\r\n"
                          "DEFAULT_PROSHOP=02\r\nDATAPATH=shops\r\n"));
    resetAppState();
    LoadCompanySettings();
    QCOMPARE(AppState.multiShopEnabled, QString("Y"));
    QCOMPARE(AppState.shopCount, QString("02"));
    QCOMPARE(AppState.defaultShopNumber, QString("02"));
    // DATAPATH=shops comes back as the folder "shops/", with a slash added.
    QCOMPARE(AppState.dataFolder, QString("shops/"));

    // A lower-case "y" does not switch on several shops: it is read as "N". With no DATAPATH line
    // the data folder is left empty.
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), "[CONFIG]\r\nMULTI_PROSHOP=y\r\n"));
    resetAppState();
    LoadCompanySettings();
    QCOMPARE(AppState.multiShopEnabled, QString("N"));
    QCOMPARE(AppState.dataFolder, QString());

    // A settings file brought from the old platform names a folder, not a
    // file name prefix.
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), "[CONFIG]\r\nDATAPATH=shops\\\r\n"));
    resetAppState();
    LoadCompanySettings();
    QCOMPARE(AppState.dataFolder, QString("shops/"));
}

// Only the exact lower-case "800x600" and "1024x768" are taken. A capital X, any other size, or no
// file at all all give 640x480.
void TestStartup::screenMode_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("mode");
    QTest::newRow("800x600") << QByteArray("[CONFIG]\r\nSCREENRES=800x600\r\n") << "800x600";
    QTest::newRow("1024x768") << QByteArray("[CONFIG]\r\nSCREENRES=1024x768\r\n") << "1024x768";
    QTest::newRow("capitals") << QByteArray("[CONFIG]\r\nSCREENRES=800X600\r\n") << "640x480";
    QTest::newRow("other") << QByteArray("[CONFIG]\r\nSCREENRES=1280x1024\r\n") << "640x480";
    QTest::newRow("no file") << QByteArray() << "640x480";
}

void TestStartup::screenMode() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, mode);
    TempWorkingFolder folder;
    // The "no file" row writes nothing, so the folder has no ORBPRO.INI.
    if (!ini.isEmpty())
        QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), ini));
    // Only the settings part of the start: the window is built once below.
    resetAppState();
    // screenModeFromSettings reads only the settings. The rows can therefore run without building
    // the window, which the start builds once per process.
    QCOMPARE(screenModeFromSettings(), mode);
}

// The folder holds only the help database. The start must create the shop file BPDATA.MDB and the
// ARCHIVE folder itself.
void TestStartup::startsInEmptyFolderAndQuitsThroughTheTimer() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    ScriptedPrompter prompter;
    resetAppState();
    StartProgram();
    frmMAIN& m = mainWindow();
    QVERIFY(QFileInfo(folder.file("BPDATA.MDB")).isFile());
    QVERIFY(QFileInfo(folder.file("ARCHIVE")).isDir());
    QCOMPARE(m.windowTitle(), QString("ORB Pro Shop for Windows"));
    QCOMPARE(AppState.versionText, QString("v4.29"));
    QCOMPARE(m.status(), QString("Use ALT key to access menu bar"));
    QVERIFY(m.isVisible());
    QVERIFY(m.item("mnuIMPORT")->isVisible());
    QVERIFY(prompter.shown.isEmpty());

    // The help file is opened just after the window's first paint.
    DataConnections& dat = DataConnections::instance();
    // Right after StartProgram the help file is still shut. QTRY_VERIFY lets the event loop run
    // the step that comes after the first paint.
    QVERIFY(!dat.DataHelp.isOpen());
    QTRY_VERIFY(dat.DataHelp.isOpen());
    for (DataConnection* c : dat.connections())
        QVERIFY(c->isOpen());
    QVERIFY(prompter.shown.isEmpty());
    bool ended = false;
    QStringList openAtEnd;
    // The process end is replaced, so the quit does not end the test. It notes each connection
    // still open, and none is expected.
    ShutdownSequence::instance().endProcess = [&] {
        ended = true;
        for (DataConnection* c : dat.connections())
            if (c->isOpen())
                openAtEnd << c->name();
    };
    QVERIFY(!ShutdownSequence::instance().Timer1.isActive());
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    QTest::keyClick(&m, Qt::Key_Q, Qt::ControlModifier);
    // Quit only arms the timer; the key press finishes first.
    QVERIFY(ShutdownSequence::instance().Timer1.isActive());
    QCOMPARE(ShutdownSequence::instance().Timer1.interval(), 10);
    QVERIFY(ShutdownSequence::instance().Timer1.isSingleShot());
    QVERIFY(!ended);
    // The timer is single-shot at 10 ms, so QTRY_VERIFY sees the shutdown run once the event loop
    // turns.
    QTRY_VERIFY(ended);
    QCOMPARE(openAtEnd, QStringList());
    QVERIFY(!ShutdownSequence::instance().Timer1.isActive());
    QVERIFY(QFileInfo(folder.file("BPDATA.MDB")).isFile());
    // On the way out the database went into the first exit archive.
    QVERIFY(QFileInfo(folder.file("ARCHIVE/BACKUP_A.ZIP")).isFile());
    // The settings hold LETTER=A next to the archive BACKUP_A.ZIP.
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("A"));
    // After the shutdown has run, Backup, Restore and Import are all enabled.
    for (const char* item : {"mnuBACKUP", "mnuRESTORE", "mnuIMPORT"})
        QVERIFY2(m.item(item)->isEnabled(), item);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
