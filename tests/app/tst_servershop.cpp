#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/Waits.h"
#include "data/Database.h"
#include "data/ServerSource.h"
#include "data/ShopLocation.h"
#include "print/PrintTestSupport.h"
#include "support/EngineFixture.h"
#include "support/RecordScreenTest.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

// A shop kept on the server, worked from the keyboard at one station and
// seen by another copy of the program started in a folder of its own.
class TestServerShop : public QObject, public RecordScreenTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneStationEntersAnotherSees();
    void saveTheServerCannotTakeKeepsTheTyping();

private:
    // A database of this test's own on the test server, so that no other
    // test's shop of the same name is met.
    std::unique_ptr<TestServerDatabase> m_server;
};

namespace {
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k), modifiers);
}

QWidget* shown(const char* screen) {
    QWidget* w = Screens::existing(QString::fromLatin1(screen));
    return w && w->isVisible() ? w : nullptr;
}

QStringList csvLines(const QString& file) {
    return QString::fromUtf8(readAllBytes(file))
        .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
}
} // namespace

void TestServerShop::init() {
    m_prompter = std::make_unique<ScriptedPrompter>();
    resetAppState();
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
}

void TestServerShop::cleanup() {
    cleanupScreenTest();
    SetDataConnections(DataMode::Unload, QString());
    SetServerConnection(QString());
    m_server.reset();
}

void TestServerShop::oneStationEntersAnotherSees() {
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    m_server = std::make_unique<TestServerDatabase>();
    QVERIFY(m_server->ready());
    const QString connection = m_server->connection();
    TempWorkingFolder station;
    QVERIFY(station.copyHelpDatabase());
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nSERVER=" + connection.toUtf8() + "\r\n"));

    // The start as the program makes it: the settings name the server.
    LoadCompanySettings();
    SetUpCompanies();
    QCOMPARE(AppState.databasePath, "server:bpdata:" + connection);
    QVERIFY(OpenOrCreateDatabase(AppState.databasePath));
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
    RegisterRecordScreens();
    m_main = std::make_unique<MainWindowFixture>();
    frmMAIN& main = m_main->window();
    attachMainWindow(main);
    main.activationQuery = [](QString&) { return true; };
    main.show();
    activate(&main);

    // A new bowler, saved; Yes to entering his card now.
    QTest::keyClick(&main, Qt::Key_E, Qt::ControlModifier);
    QWidget* bowler = shown("frmBOWLER");
    QVERIFY(bowler);
    activate(bowler);
    typeInto(bowler, "txtBP_PLNAME", "smith");
    typeInto(bowler, "txtBP_PFNAME", "john");
    m_prompter->answers << PromptAnswer::Yes;
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->titles(), QStringList{"Bowler #1"});

    // His card, saved.
    QWidget* card = shown("frmHAND");
    QVERIFY(card);
    activate(card);
    typeInto(card, "txtBP_HSPANL", "4");
    m_prompter->shown.clear();
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->texts(), QStringList{"Card #1 Saved!"});

    // A ball under the card, saved.
    key(Qt::Key_V, Qt::ControlModifier);
    QWidget* ball = shown("frmBALL");
    QVERIFY(ball);
    activate(ball);
    typeInto(ball, "txtBP_BNAME", "spare");
    m_prompter->answers << PromptAnswer::Yes;
    key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->texts().last(), QString("Ball: SPARE Saved!"));

    // Back to the main window and the complete report of every bowler.
    key(Qt::Key_X, Qt::ControlModifier);
    activate(card);
    key(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(main.isVisible());
    activate(&main);
    RecordingJobs jobs;
    QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier);
    QWidget* report = shown("frmREPORT");
    QVERIFY(report);
    activate(report);
    report->findChild<QRadioButton*>("optCOMPLETE")->setFocus();
    key(Qt::Key_Space);
    key(Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(jobs.jobs, 1);
    QVERIFY(jobs.hasText("Smith, John"));
    QVERIFY(jobs.hasText("SPARE"));
    // Everything went to the server: the station's folder has no shop file.
    QVERIFY(!QFileInfo::exists(station.file("BPDATA.MDB")));

    // Another station: its own folder, the same server and shop file name,
    // a copy of the program of its own.
    QTemporaryDir other;
    QVERIFY(writeAllBytes(other.filePath("ORBPRO.INI"),
                          "[CONFIG]\r\nSERVER=" + connection.toUtf8() + "\r\n"));
    QVERIFY(QDir(other.path()).mkdir("out"));
    QProcess p;
    p.setProgram(qEnvironmentVariable("ORBPRO_BINARY"));
    p.setArguments({"--shop", other.path(), "--export-csv", other.filePath("out")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", other.path());
    env.remove("ORBPRO_HOME");
    p.setProcessEnvironment(env);
    p.start();
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY(!QFileInfo::exists(other.filePath("BPDATA.MDB")));
    QVERIFY(!QFileInfo::exists(other.filePath("bpdata.mdb")));
    const QStringList bowlers = csvLines(other.filePath("out/bowlers.csv"));
    QCOMPARE(bowlers.size(), 2);
    QVERIFY2(bowlers[1].contains("SMITH") && bowlers[1].contains("JOHN"), qPrintable(bowlers[1]));
    QCOMPARE(csvLines(other.filePath("out/cards.csv")).size(), 2);
    const QStringList balls = csvLines(other.filePath("out/balls.csv"));
    QCOMPARE(balls.size(), 2);
    QVERIFY(balls[1].contains("SPARE"));
}

// A save the server cannot take now, because another station holds the shop
// or the server does not finish, is told in words; the bowler screen keeps
// what was typed and saves it once the server can.
void TestServerShop::saveTheServerCannotTakeKeepsTheTyping() {
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    m_server = std::make_unique<TestServerDatabase>();
    QVERIFY(m_server->ready());
    const QString connection = m_server->connection();
    TempWorkingFolder station;
    QVERIFY(station.copyHelpDatabase());
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nSERVER=" + connection.toUtf8() + "\r\n"));
    // Short, so the test does not sit out the usual limit.
    ServerSource::setStatementTimeoutMs(1000);
    struct Restore {
        ~Restore() { ServerSource::setStatementTimeoutMs(0); }
    } restore;
    LoadCompanySettings();
    SetUpCompanies();
    QVERIFY(OpenOrCreateDatabase(AppState.databasePath));
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
    OtherStation other(AppState.databasePath);
    QVERIFY(other.exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                       "VALUES (1, 'SMITH', 'JOHN')"));
    RegisterRecordScreens();
    m_main = std::make_unique<MainWindowFixture>();
    frmMAIN& main = m_main->window();
    attachMainWindow(main);
    main.activationQuery = [](QString&) { return true; };
    main.show();
    activate(&main);
    Screens::open(QStringLiteral("frmBOWLER"),
                  {{QStringLiteral("lblLASTFORM"), QStringLiteral("M")},
                   {QStringLiteral("lblBP_PIDNUM"), QStringLiteral("1")}});
    QWidget* bowler = shown("frmBOWLER");
    QVERIFY(bowler);
    activate(bowler);
    auto* first = bowler->findChild<QLineEdit*>("txtBP_PFNAME");
    QCOMPARE(first->text(), QString("JOHN"));

    // Another station's restore holds the shop: the save waits, says for
    // what, and the user cancels it.
    std::unique_ptr<OtherStation> restoring;
    {
        const ServerSource::Activity restore(QStringLiteral("restore"), true);
        restoring = std::make_unique<OtherStation>(AppState.databasePath);
    }
    QVERIFY(restoring->takeWriteLock());
    typeInto(bowler, "txtBP_PFNAME", "jack");
    QString waitText;
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(kWaitNoticeName) && w->isVisible()) {
                waitText = w->findChild<QLabel*>("lblWAIT")->text();
                w->findChild<QPushButton*>("cmdCANCEL")->click();
            }
    });
    cancel.start(250);
    m_prompter->shown.clear();
    QTest::keyClick(first, Qt::Key_S, Qt::ControlModifier);
    cancel.stop();
    QCOMPARE(waitText,
             QString::fromUtf8("Waiting for another station (restore in progress)\u2026"));
    QCOMPARE(m_prompter->texts(),
             QStringList{"The bowler could not be saved.  Another station (restore in progress) "
                         "was writing to the shop's data, and the wait for it was cancelled.  "
                         "Nothing was written."});
    QCOMPARE(first->text(), QString("JACK"));
    QVERIFY(restoring->commit());

    // The server takes the change but does not finish it in time.
    QVERIFY(other.exec("CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN PERFORM pg_sleep(5); RETURN NEW; END $$"));
    QVERIFY(other.exec("CREATE TRIGGER slow BEFORE UPDATE ON BPBOWLER "
                       "FOR EACH ROW EXECUTE FUNCTION slow()"));
    activate(bowler);
    m_prompter->shown.clear();
    QTest::keyClick(first, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->texts(), QStringList{"The bowler could not be saved.  The database server "
                                              "did not answer within 1 second."});
    QCOMPARE(first->text(), QString("JACK"));

    // Once it can, the same typing is saved.
    QVERIFY(other.exec("DROP TRIGGER slow ON BPBOWLER"));
    m_prompter->shown.clear();
    QTest::keyClick(first, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_prompter->texts(), QStringList{"Bowler Successfully Updated!"});
    QCOMPARE(other.column("SELECT BP_PFNAME FROM BPBOWLER"), QStringList{"JACK"});
}

QTEST_MAIN(TestServerShop)
#include "tst_servershop.moc"
