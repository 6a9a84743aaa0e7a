#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QVariantList>

// The engines the data tests run against: the working folder's SQLite file,
// and a PostgreSQL server when ORBPRO_TEST_PG holds a connection string (the
// throwaway cluster ./test.sh starts on a Unix socket). Without it the server
// run is skipped, so a test run by hand still passes.
enum class TestEngine { File, Server };

const char* engineName(TestEngine engine);
// The test server's connection string; empty when there is none.
QString testServerConnection();
// A fresh, empty shop database for one test: "BPDATA.MDB" in the working
// folder, or a schema of its own on the test server (named for this process
// and a counter, so parallel tests never meet). Call OpenOrCreateDatabase on
// it as the program does.
QString freshTestShop(TestEngine engine);
// Removes a server shop freshTestShop made (a file goes with its folder).
void dropTestShop(const QString& database);

// The same shop opened by another station (its own handle, any thread). With
// `patient` false it gives up at once when the shop's write lock is held.
class OtherStation {
public:
    explicit OtherStation(const QString& database, bool patient = false);
    ~OtherStation();
    OtherStation(const OtherStation&) = delete;
    OtherStation& operator=(const OtherStation&) = delete;
    bool exec(const QString& sql, const QVariantList& values = {});
    // Begins a transaction holding the shop's write lock; false while another
    // station holds it.
    bool takeWriteLock();
    bool commit() { return exec(QStringLiteral("COMMIT")); }
    void release() { exec(QStringLiteral("ROLLBACK")); }
    QStringList column(const QString& sql);

private:
    QString m_name;
};

// Every row of the shop's five tables as text, sorted: equal for two shops
// (a file and a server shop alike) whose tables hold the same rows.
QStringList shopRows(const QString& database);

// The engine the running pass of a test binary uses (File unless the binary
// runs its passes through ORB_TEST_MAIN_ENGINES).
TestEngine testEngine();
void setTestEngine(TestEngine engine);

// Runs the test object once on the file and once on the server (when there
// is one; otherwise the server pass is left out and says so). Fixtures read
// testEngine() for the pass they are in.
#define ORB_TEST_MAIN_ENGINES(TestClass)                                                           \
    int main(int argc, char** argv) {                                                              \
        QApplication app(argc, argv);                                                              \
        int failed = 0;                                                                            \
        for (TestEngine engine : {TestEngine::File, TestEngine::Server}) {                         \
            if (engine == TestEngine::Server && testServerConnection().isEmpty()) {                \
                qInfo("ORBPRO_TEST_PG is not set: the server pass is skipped");                    \
                continue;                                                                          \
            }                                                                                      \
            setTestEngine(engine);                                                                 \
            TestClass test;                                                                        \
            failed += QTest::qExec(&test, argc, argv);                                             \
        }                                                                                          \
        return failed;                                                                             \
    }

// A database of its own on the test server for one test, so the shops on it
// take their usual schema names (BPDATA.MDB is bpdata) without meeting another
// test's; dropped again on destruction.
class TestServerDatabase {
public:
    // `options` are added to CREATE DATABASE (a locale of its own, say).
    explicit TestServerDatabase(const QString& options = {});
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase&) = delete;
    TestServerDatabase& operator=(const TestServerDatabase&) = delete;
    bool ready() const { return m_ready; }
    // The connection string of that database, as SERVER= holds one.
    QString connection() const;

private:
    bool run(const QString& sql);
    QString m_name;
    bool m_ready = false;
};
