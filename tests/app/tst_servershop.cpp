#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "data/Database.h"
#include "data/ShopLocation.h"
#include "print/PrintTestSupport.h"
#include "support/EngineFixture.h"
#include "support/RecordScreenTest.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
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

QTEST_MAIN(TestServerShop)
#include "tst_servershop.moc"
