/*
 * Exercises the database layer through its entry points: OpenOrCreateDatabase making, completing
 * or refusing the shop file; SetDataConnections loading and unloading the shared connections;
 * DataConnection record-set editing; and the company menu and shop switching. Before each test,
 * init builds a TempWorkingFolder holding a copy of the help database and a ScriptedPrompter whose
 * record of shown messages the tests read. cleanup closes every connection before deleting both,
 * so no file stays held. Peek opens the same SQLite file through a separate named connection, to
 * prepare or inspect it apart from the code under test. Tests that hold a lock use a second named
 * connection, "holder", which they remove themselves.
 */
#include "core/AppState.h"
#include "core/StatusLine.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ShopLocation.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

namespace {
// Reads a database file with a connection of its own.
struct Peek {
    // Registers the fixed connection name "peek", so only one Peek can be in use at a time: adding
    // a second connection under the same name replaces the first.
    explicit Peek(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        db.open();
    }
    // Closes before removing so the file is released; every QSqlQuery on "peek" must be gone by
    // now, which is why callers declare their queries after the Peek.
    ~Peek() {
        QSqlDatabase::database("peek").close();
        QSqlDatabase::removeDatabase("peek");
    }
    // Runs sql on the peek connection and returns the query positioned before its first row; a
    // failing statement simply yields no rows.
    QSqlQuery query(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database("peek"));
        q.exec(sql);
        return q;
    }
    // Gathers the first column of every row as text, e.g. "SELECT COUNT(*) ..." on a full file
    // gives {"5"}.
    QStringList column(const QString& sql) {
        QSqlQuery q = query(sql);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

// Makes a shop file through OpenOrCreateDatabase, then adds one BPSHOP row named shopName with
// owner shopName + " Owner". A failed QVERIFY returns from this helper early and marks the test
// failed.
void makeShopFile(const QString& path, const QString& shopName) {
    QVERIFY(OpenOrCreateDatabase(path));
    Peek p(path);
    QSqlQuery q(QSqlDatabase::database("peek"));
    q.prepare("INSERT INTO BPSHOP (BP_SNAME, BP_SOWNER) VALUES (?, ?)");
    q.addBindValue(shopName);
    q.addBindValue(shopName + " Owner");
    QVERIFY(q.exec());
}
} // namespace

// Slots ending in _data supply the rows for the slot of the same name, which QTest runs once per
// row.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createsEveryTable();
    void completesPartialFileWithoutAlteringIt();
    void failedCreationLeavesTheFileAsItWas();
    void lowerCaseFileIsOpenedNotRecreated();
    void nonDatabaseFileIsLeftUntouched_data();
    void nonDatabaseFileIsLeftUntouched();
    void fileInUseIsAskedAboutNotCalledDamaged_data();
    void fileInUseIsAskedAboutNotCalledDamaged();
    void nameOrderHasItsOwnIndex();
    void olderFileGainsOnlyTheNameIndex_data();
    void olderFileGainsOnlyTheNameIndex();
    void invalidFolderGivesMessage();
    void loadAndUnload();
    void unusableHelpDoesNotStopTheData();
    void recordSetEditing();
    void valueThatDoesNotFitIsRefused();
    void openRecordSetDoesNotBlockWriters();
    void companyMenuFromFourShopFiles();
    void defaultShopNumberNamesOneShop_data();
    void defaultShopNumberNamesOneShop();
    void switchShopForgetsTheBowlerName();

private:
    // Owned by the fixture: created in init, deleted in cleanup.
    TempWorkingFolder* m_folder = nullptr;
    ScriptedPrompter* m_prompter = nullptr;
};

// Runs before each test. The help database is copied in so help connections have a file to open,
// and the status line is cleared so status checks see only this test's text.
void TestDatabase::init() {
    resetAppState();
    m_folder = new TempWorkingFolder;
    m_prompter = new ScriptedPrompter;
    QVERIFY(m_folder->copyHelpDatabase());
    setStatusText(QString());
}

// Closes every data connection before deleting the folder, so no file inside it is still open when
// it is removed.
void TestDatabase::cleanup() {
    for (DataConnection* c : DataConnections::instance().connections())
        c->close();
    delete m_prompter;
    delete m_folder;
}

// Checks a fresh file: the status text, the five tables in creation order, each column's type and
// default against schemaTables(), and each table's indexes.
void TestDatabase::createsEveryTable() {
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QCOMPARE(statusText(), QString("Creating Database.... BPDATA.MDB"));
    Peek p(m_folder->file("BPDATA.MDB"));
    QCOMPARE(p.column("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"),
             QStringList({"BPBALL", "BPBOWLER", "BPHAND", "BPSHOP", "BPPASS"}));
    // Date defaults hold today's quoted date, so the expected value comes from the same Clock the
    // code uses.
    const QString today = Clock::current().today().toString(Qt::ISODate);
    for (const TableDescriptor& t : schemaTables()) {
        QSqlQuery info = p.query(QString("PRAGMA table_info(%1)").arg(t.name));
        QStringList names;
        while (info.next()) {
            // Every column found in the file must be described in the schema; names keeps them in
            // file order for comparison with schema order.
            const ColumnDescriptor* c = t.column(info.value("name").toString());
            QVERIFY(c);
            names << c->name;
            const QString type = info.value("type").toString();
            const QString dflt = info.value("dflt_value").toString();
            switch (c->type) {
            case ColumnType::Text:
                // Text columns are declared VARCHAR of their size, e.g. size 20 gives
                // "VARCHAR(20)", and carry no default.
                QCOMPARE(type, QString("VARCHAR(%1)").arg(c->size));
                QVERIFY(dflt.isEmpty());
                break;
            case ColumnType::Date:
                QCOMPARE(dflt, QString("'%1'").arg(today));
                break;
            case ColumnType::Long:
            case ColumnType::Integer:
                QCOMPARE(dflt, QString("0"));
                break;
            }
        }
        QStringList expected;
        QStringList indexed;
        for (const ColumnDescriptor& c : t.columns) {
            expected << c.name;
            if (c.indexed)
                indexed << c.name;
        }
        // A table's expected indexes are its indexed columns plus its order indexes, sorted to
        // match ORDER BY name.
        for (const OrderIndex& i : t.orderIndexes)
            indexed << i.name;
        QCOMPARE(names, expected);
        indexed.sort();
        QCOMPARE(p.column(QString("SELECT name FROM sqlite_master WHERE type='index' AND "
                                  "tbl_name='%1' ORDER BY name")
                              .arg(t.name)),
                 indexed);
    }
    // Across all tables there are exactly these eight indexes.
    QCOMPARE(p.column("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
             QStringList({"BP_BIDNUM", "BP_HIDNUM", "BP_PFNAME", "BP_PIDNUM", "BP_PLNAME",
                          "BP_PNAMEORDER", "BP_SZCODE", "USERID"}));
    // Fixes the column counts of the third and first tables, so any change to the schema list
    // shows up here.
    QCOMPARE(schemaTables()[2].columns.size(), 57);
    QCOMPARE(schemaTables()[0].columns.size(), 36);
    // Text compares without regard to letter case.
    p.query("INSERT INTO BPBOWLER (BP_PLNAME) VALUES ('Smith')");
    QCOMPARE(p.column("SELECT BP_PLNAME FROM BPBOWLER WHERE BP_PLNAME = 'smith'"),
             QStringList({"Smith"}));
}

// The file already holds a two-column BPBOWLER with one row and a lower-case bpshop. Opening must
// report "Open" rather than "Creating", add only the three missing tables, and leave existing
// tables, columns and rows as they were.
void TestDatabase::completesPartialFileWithoutAlteringIt() {
    {
        Peek p(m_folder->file("BPDATA.MDB"));
        p.query("CREATE TABLE BPBOWLER (BP_PIDNUM INTEGER, BP_PLNAME TEXT)");
        p.query("INSERT INTO BPBOWLER VALUES (4, 'KEEP')");
        // Table names match without regard to case: this one is BPSHOP.
        p.query("CREATE TABLE bpshop (X TEXT)");
    }
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QCOMPARE(statusText(), QString("Open Database.... BPDATA.MDB"));
    Peek p(m_folder->file("BPDATA.MDB"));
    // bpshop keeps its lower-case name and no second BPSHOP appears.
    QCOMPARE(p.column("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
             QStringList({"BPBALL", "BPBOWLER", "BPHAND", "BPPASS", "bpshop"}));
    QCOMPARE(p.column("SELECT name FROM pragma_table_info('BPBOWLER')"),
             QStringList({"BP_PIDNUM", "BP_PLNAME"}));
    QCOMPARE(p.column("SELECT BP_PLNAME FROM BPBOWLER"), QStringList({"KEEP"}));
}

// An unrelated table's index already holds the name BP_HIDNUM, so creating the schema fails. The
// error must name that index, and the whole file is compared byte for byte to show nothing was
// partly written.
void TestDatabase::failedCreationLeavesTheFileAsItWas() {
    {
        Peek p(m_folder->file("BPDATA.MDB"));
        p.query("CREATE TABLE OTHER (X INTEGER)");
        // Takes the name the index of the third table needs.
        p.query("CREATE INDEX BP_HIDNUM ON OTHER (X)");
    }
    const QByteArray before = readAllBytes(m_folder->file("BPDATA.MDB"));
    QVERIFY(!OpenOrCreateDatabase("BPDATA.MDB"));
    QCOMPARE(m_prompter->titles(), QStringList({"Error"}));
    QVERIFY(m_prompter->texts()[0].contains("BP_HIDNUM"));
    // The tables are made together or not at all.
    QCOMPARE(readAllBytes(m_folder->file("BPDATA.MDB")), before);
}

namespace {
// Answers from its queue, and lets waiting events run meanwhile, as a real
// message box does while the user reads it.
class EventLoopPrompter : public ScriptedPrompter {
public:
    // qWait runs pending events for about 20 ms before the queued answer is returned, so a
    // zero-delay timer fires while the question is "on screen".
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptIcon icon) override {
        QTest::qWait(20);
        return ScriptedPrompter::ask(text, title, buttons, icon);
    }
};
} // namespace

// An existing bpdata.mdb satisfies a request for BPDATA.MDB: no upper-case file is made, and
// loading reads the lower-case file's row.
void TestDatabase::lowerCaseFileIsOpenedNotRecreated() {
    {
        Peek p(m_folder->file("bpdata.mdb"));
        p.query("CREATE TABLE BPBOWLER (BP_PIDNUM INTEGER, BP_PLNAME TEXT, BP_PFNAME TEXT)");
        p.query("INSERT INTO BPBOWLER VALUES (1, 'LOWER', 'X')");
    }
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QVERIFY(!QFile::exists(m_folder->file("BPDATA.MDB")));
    QVERIFY(SetDataConnections(DataMode::Load, "BPDATA.MDB"));
    DataConnection& d = DataConnections::instance().Data1;
    d.setRecordSource("SELECT BP_PLNAME FROM BPBOWLER");
    QVERIFY(d.refresh());
    QCOMPARE(d.value("BP_PLNAME").toString(), QString("LOWER"));
}

// Three contents that are not usable databases: empty, plain text, and a real database missing its
// last 1000 bytes.
void TestDatabase::nonDatabaseFileIsLeftUntouched_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text file") << QByteArray("Standard Jet DB\0 not really", 27);
    QByteArray truncated;
    {
        // The truncated sample is made relative to this scratch folder and read back from it
        // before the folder goes away, since data rows are built before any init.
        TempWorkingFolder scratch;
        QVERIFY(OpenOrCreateDatabase("X.MDB"));
        truncated = readAllBytes(scratch.file("X.MDB"));
    }
    QTest::newRow("truncated") << truncated.left(truncated.size() - 1000);
}

// Each row must produce exactly one "Error" message naming the file, make loading fail too, and
// leave the bytes unchanged.
void TestDatabase::nonDatabaseFileIsLeftUntouched() {
    QFETCH(QByteArray, content);
    const QString file = m_folder->file("BPDATA.MDB");
    QVERIFY(writeAllBytes(file, content));
    // Discards anything shown before this point, so the count covers only this open.
    m_prompter->shown.clear();
    QVERIFY(!OpenOrCreateDatabase("BPDATA.MDB"));
    QCOMPARE(m_prompter->shown.size(), 1);
    QCOMPARE(m_prompter->shown[0].title, QString("Error"));
    QVERIFY(m_prompter->shown[0].text.contains("BPDATA.MDB"));
    QVERIFY(!SetDataConnections(DataMode::Load, "BPDATA.MDB"));
    QCOMPARE(readAllBytes(file), content);
}

// Columns: the file's state, the statement the holder locks with, the user's answer, whether the
// open succeeds, and whether a second "cannot be opened" message follows.
void TestDatabase::fileInUseIsAskedAboutNotCalledDamaged_data() {
    QTest::addColumn<QString>("file"); // complete, lacks tables, truncated
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("tryAgain");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("damaged"); // told so after trying again
    // BEGIN EXCLUSIVE stops other connections reading; BEGIN IMMEDIATE still lets them read but
    // not write, so it blocks only an open that has tables to make.
    QTest::newRow("being written, tried again after it ends")
        << "complete"
        << "BEGIN EXCLUSIVE" << true << true << false;
    QTest::newRow("being written, not tried again") << "complete"
                                                    << "BEGIN EXCLUSIVE" << false << false << false;
    QTest::newRow("tables to make while another station writes")
        << "lacks tables"
        << "BEGIN IMMEDIATE" << true << true << false;
    // A short file with an empty journal beside it and a lock held is treated as busy; answering
    // No gives no damage message.
    QTest::newRow("looks short with a write under way")
        << "truncated"
        << "BEGIN EXCLUSIVE" << false << false << false;
    // Answering Yes once the lock is gone finds the file still short, so a second message says it
    // cannot be opened.
    QTest::newRow("still short once the write is over")
        << "truncated"
        << "BEGIN EXCLUSIVE" << true << false << true;
}

void TestDatabase::fileInUseIsAskedAboutNotCalledDamaged() {
    QFETCH(QString, file);
    QFETCH(QString, lock);
    QFETCH(bool, tryAgain);
    QFETCH(bool, opened);
    QFETCH(bool, damaged);
    const QString path = m_folder->file("BPDATA.MDB");
    // "lacks tables" holds only BPBOWLER, so the open must write; the other rows start from a
    // complete file.
    if (file == "lacks tables") {
        Peek p(path);
        p.query("CREATE TABLE BPBOWLER (BP_PIDNUM INTEGER)");
    } else {
        QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    }
    if (file == "truncated") {
        QByteArray bytes = readAllBytes(path);
        QVERIFY(writeAllBytes(path, bytes.left(bytes.size() - 1024)));
        // What another station's unfinished write leaves beside the file.
        QVERIFY(writeAllBytes(path + "-journal", QByteArray()));
    }
    // Taken after the cut and the journal are in place, this is the state the unchanged check
    // compares against.
    const QByteArray before = readAllBytes(path);
    {
        // The named connection outlives this block; the timer and removeDatabase reach it by name.
        // A zero busy timeout makes its own lock attempt fail at once instead of waiting.
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(path);
        holder.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(holder.open());
        QSqlQuery q(holder);
        QVERIFY2(q.exec(lock), qPrintable(q.lastError().text()));
    }
    // The other station finishes while the question is on the screen.
    QTimer::singleShot(0, [] {
        QSqlQuery(QSqlDatabase::database("holder")).exec("ROLLBACK");
        QSqlDatabase::database("holder").close();
    });
    {
        // The messages of this open are read from this local prompter.
        EventLoopPrompter prompter;
        prompter.answers << (tryAgain ? PromptAnswer::Yes : PromptAnswer::No);
        QCOMPARE(OpenOrCreateDatabase("BPDATA.MDB"), opened);
        const QString inUse = "The database BPDATA.MDB is in use by another station.  Try again?";
        QCOMPARE(prompter.texts().value(0), inUse);
        QCOMPARE(prompter.shown.value(0).buttons, PromptButtons::YesNo);
        // One question every time, plus the damage message only in the last row.
        QCOMPARE(prompter.shown.size(), damaged ? 2 : 1);
        if (damaged)
            QVERIFY(prompter.texts().value(1).contains("cannot be opened"));
    }
    // Removed only after every copy of the holder connection and its queries are gone.
    QSqlDatabase::removeDatabase("holder");
    // A successful open must leave all five tables; a failed one must leave the file byte for byte
    // as before.
    if (opened) {
        Peek p(path);
        QCOMPARE(p.column("SELECT COUNT(*) FROM sqlite_master WHERE type='table'"),
                 QStringList({"5"}));
    } else {
        QCOMPARE(readAllBytes(path), before);
    }
}

void TestDatabase::nameOrderHasItsOwnIndex() {
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    Peek p(m_folder->file("BPDATA.MDB"));
    // Last name, first name, identifier; the names as case-blind as their columns.
    QSqlQuery info = p.query("PRAGMA index_xinfo(BP_PNAMEORDER)");
    QStringList columns;
    // key == 1 keeps the three indexed columns and drops the rowid entry that index_xinfo also
    // lists.
    while (info.next())
        if (info.value("key").toInt() == 1)
            columns << info.value("name").toString() + " " + info.value("coll").toString();
    QCOMPARE(columns, QStringList({"BP_PLNAME NOCASE", "BP_PFNAME NOCASE", "BP_PIDNUM BINARY"}));
    // Every walk in name order reads the index in order: nothing is sorted,
    // and a step from a bowler seeks to him.
    const char* walks[] = {
        "SELECT * FROM BPBOWLER ORDER BY BP_PLNAME, BP_PFNAME, BP_PIDNUM, rowid LIMIT 4",
        "SELECT * FROM BPBOWLER ORDER BY BP_PLNAME DESC, BP_PFNAME DESC, BP_PIDNUM DESC LIMIT 1",
        "SELECT BP_PIDNUM FROM BPBOWLER WHERE (BP_PLNAME, BP_PFNAME, BP_PIDNUM) > ('SMITH', "
        "'JOHN', 7) ORDER BY BP_PLNAME, BP_PFNAME, BP_PIDNUM LIMIT 1",
        "SELECT * FROM BPBOWLER WHERE BP_PMAILLIST = 'Y' ORDER BY BP_PLNAME, BP_PFNAME, "
        "BP_PIDNUM, rowid LIMIT 100",
    };
    // The walks are ascending with a rowid tie-break, descending, a row-value seek past
    // SMITH/JOHN/7, and a mailing-list filter. Each plan must use BP_PNAMEORDER and contain no
    // "TEMP B-TREE", the step SQLite reports when it has to sort for itself.
    for (const char* walk : walks) {
        QSqlQuery q = p.query(QString("EXPLAIN QUERY PLAN ") + walk);
        QStringList steps;
        while (q.next())
            steps << q.value("detail").toString();
        const QString all = steps.join(" | ");
        QVERIFY2(all.contains("BP_PNAMEORDER"), qPrintable(all));
        QVERIFY2(!all.contains("TEMP B-TREE"), qPrintable(all));
    }
}

// Columns: the file's state at the second open and whether that open adds the name index.
void TestDatabase::olderFileGainsOnlyTheNameIndex_data() {
    QTest::addColumn<QString>("file"); // as it is at the open
    QTest::addColumn<bool>("gains");
    QTest::newRow("writable") << "writable" << true;
    QTest::newRow("marked read-only") << "read-only" << false;
    QTest::newRow("another station is writing") << "busy" << false;
}

void TestDatabase::olderFileGainsOnlyTheNameIndex() {
    QFETCH(QString, file);
    QFETCH(bool, gains);
    const QString path = m_folder->file("BPDATA.MDB");
    // A file as the program made it before the name order had an index.
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    // Lists every schema object as "type name table sql", with a null sql as empty, sorted by
    // name.
    auto catalogue = [&] {
        Peek p(path);
        return p.column("SELECT type || ' ' || name || ' ' || tbl_name || ' ' || "
                        "COALESCE(sql, '') FROM sqlite_master ORDER BY name");
    };
    {
        Peek p(path);
        // Dropping the index and adding two rows gives the older layout with data whose order can
        // be checked.
        p.query("DROP INDEX BP_PNAMEORDER");
        p.query("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) VALUES (1, 'Smith', "
                "'John'), (2, 'ADAMS', 'AMY')");
    }
    const QStringList before = catalogue();
    const QByteArray bytes = readAllBytes(path);
    // Owner may read only, so the open cannot write.
    if (file == "read-only")
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    // The holder keeps a write lock for the whole open; in this row it is released further down.
    if (file == "busy") {
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(path);
        QVERIFY(holder.open());
        QVERIFY(QSqlQuery(holder).exec("BEGIN IMMEDIATE"));
    }

    // In every row the open succeeds without any message, even when the index cannot be added.
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QCOMPARE(m_prompter->shown.size(), 0);
    QVERIFY(SetDataConnections(DataMode::Load, "BPDATA.MDB"));
    DataConnection& d = DataConnections::instance().Data1;
    // Name order still works without the index: ADAMS comes first.
    d.setRecordSource("SELECT BP_PLNAME FROM BPBOWLER ORDER BY BP_PLNAME, BP_PFNAME");
    QVERIFY(d.refresh());
    QCOMPARE(d.value("BP_PLNAME").toString(), QString("ADAMS"));
    // Releases the main file before its catalogue is read.
    SetDataConnections(DataMode::Unload, QString());

    // Expected catalogue entry for the added index, in catalogue()'s format.
    const QString index = "index BP_PNAMEORDER BPBOWLER CREATE INDEX BP_PNAMEORDER ON BPBOWLER "
                          "(BP_PLNAME, BP_PFNAME, BP_PIDNUM)";
    // A writable file gains exactly this one index, with both rows unchanged.
    if (gains) {
        QStringList expected = before;
        expected << index;
        expected.sort();
        QStringList after = catalogue();
        after.sort();
        QCOMPARE(after, expected);
        Peek p(path);
        QCOMPARE(p.column("SELECT BP_PIDNUM || BP_PLNAME || BP_PFNAME FROM BPBOWLER ORDER BY 1"),
                 QStringList({"1SmithJohn", "2ADAMSAMY"}));
        return;
    }
    // A file that could not be written must keep every byte.
    QCOMPARE(readAllBytes(path), bytes);
    // The next open that may write adds it.
    if (file == "busy") {
        QSqlQuery(QSqlDatabase::database("holder")).exec("ROLLBACK");
        QSqlDatabase::database("holder").close();
        QSqlDatabase::removeDatabase("holder");
    } else {
        // Gives the owner write permission back so the next open can write.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    }
    // Once writing is possible, the open adds the index, still without a prompt.
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QVERIFY(catalogue().contains(index));
    QCOMPARE(m_prompter->shown.size(), 0);
}

// A missing folder gives a "Msg" prompt from the open and an "Error" naming the path from the
// load.
void TestDatabase::invalidFolderGivesMessage() {
    QVERIFY(!OpenOrCreateDatabase(m_folder->file("NOWHERE/BPDATA.MDB")));
    QCOMPARE(m_prompter->texts(),
             QStringList({"You have either entered an invalid path or lost connection to the "
                          "database!  Please verify the datapath is correct"}));
    QCOMPARE(m_prompter->titles(), QStringList({"Msg"}));
    m_prompter->shown.clear();
    QVERIFY(!SetDataConnections(DataMode::Load, "NOWHERE/BPDATA.MDB"));
    QCOMPARE(m_prompter->texts(),
             QStringList({"NOWHERE/BPDATA.MDB cannot be accessed!  Please check the drive "
                          "mappings!"}));
    QCOMPARE(m_prompter->titles(), QStringList({"Error"}));
}

// After load, a row written through another connection shows up on refresh, and DataHelp reads the
// help file. Unload points Data1 to Data3 and SelWinData at BPHELP.MDB, which lets the main file
// be deleted.
void TestDatabase::loadAndUnload() {
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QVERIFY(SetDataConnections(DataMode::Load, "BPDATA.MDB"));
    DataConnections& dat = DataConnections::instance();
    {
        Peek p(m_folder->file("BPDATA.MDB"));
        p.query("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) VALUES (1, 'A', 'B')");
    }
    QVERIFY(dat.SelWinData.refresh());
    QCOMPARE(dat.SelWinData.recordCount(), 1);
    QVERIFY(dat.DataHelp.refresh());
    QVERIFY(dat.DataHelp.recordCount() > 0);

    QVERIFY(SetDataConnections(DataMode::Unload, QString()));
    for (DataConnection* c : {&dat.Data1, &dat.Data2, &dat.Data3, &dat.SelWinData})
        QCOMPARE(c->databaseName(), m_folder->file("BPHELP.MDB"));
    // Released: the main file can be replaced while the program runs.
    QVERIFY(QFile::remove(m_folder->file("BPDATA.MDB")));
    dat.Data1.setRecordSource("SELECT * FROM BPHELP");
    QVERIFY(dat.Data1.refresh());
    QVERIFY(dat.Data1.hasRecords());
    QVERIFY(dat.SelWinData.refresh());
    // SelWinData now runs against the help file, so the name is null rather than the deleted
    // file's row.
    QVERIFY(dat.SelWinData.value("BP_PLNAME").isNull());
}

// A junk BPHELP.MDB gives one message naming it, yet loading succeeds, SelWinData still refreshes,
// and the junk is left as it was.
void TestDatabase::unusableHelpDoesNotStopTheData() {
    // The shop's own help file comes before any installed one, so a damaged
    // copy there is the one the program fails to open.
    const QByteArray junk = "not a help database";
    QVERIFY(writeAllBytes(m_folder->file("BPHELP.MDB"), junk));
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    m_prompter->shown.clear();
    QVERIFY(SetDataConnections(DataMode::Load, "BPDATA.MDB"));
    QCOMPARE(m_prompter->shown.size(), 1);
    QVERIFY(m_prompter->shown[0].text.contains("BPHELP.MDB"));
    QVERIFY(DataConnections::instance().SelWinData.refresh());
    QCOMPARE(readAllBytes(m_folder->file("BPHELP.MDB")), junk);
    // Releasing without a help file still lets go of the main file.
    QVERIFY(SetDataConnections(DataMode::Unload, "BPDATA.MDB"));
    for (DataConnection* c : DataConnections::instance().connections())
        QVERIFY(!c->isOpen());
}

void TestDatabase::recordSetEditing() {
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QVERIFY(SetDataConnections(DataMode::Load, "BPDATA.MDB"));
    DataConnection& d = DataConnections::instance().Data2;
    // The "%" bound to LIKE matches every row.
    d.setRecordSource("SELECT * FROM BPBOWLER WHERE BP_PLNAME LIKE ? ORDER BY BP_PLNAME", {"%"});
    QVERIFY(d.refresh());
    // An empty record set is at both EOF and BOF.
    QVERIFY(d.isEOF() && d.isBOF());
    for (const char* name : {"CARTER", "ADAMS", "BAKER"}) {
        d.addNew();
        d.setValue("BP_PLNAME", name);
        d.setValue("BP_PDOB", QDate(1970, 1, 2));
        QVERIFY2(d.update(), qPrintable(d.lastError()));
    }
    QCOMPARE(d.recordCount(), 3);
    d.moveFirst();
    // Rows come back in ORDER BY order (ADAMS, BAKER, CARTER), not in insertion order.
    QCOMPARE(d.value("BP_PLNAME").toString(), QString("ADAMS"));
    QCOMPARE(d.value("BP_PDOB").toString(), QString("1970-01-02"));
    // The date is stored as ISO text and BP_PIDNUM takes its column default 0.
    QCOMPARE(d.value("BP_PIDNUM").toInt(), 0);
    d.moveNext();
    QVERIFY(d.edit());
    d.setValue("BP_PFNAME", "BOB");
    QVERIFY(d.update());
    // After the edit the cursor stays on the edited row, BAKER.
    QCOMPARE(d.value("BP_PLNAME").toString(), QString("BAKER"));
    QCOMPARE(d.value("BP_PFNAME").toString(), QString("BOB"));
    d.moveLast();
    QCOMPARE(d.value("BP_PLNAME").toString(), QString("CARTER"));
    // Moving past the last row sets EOF and movePrevious returns to CARTER; moving before the
    // first sets BOF.
    d.moveNext();
    QVERIFY(d.isEOF());
    d.movePrevious();
    QCOMPARE(d.value("BP_PLNAME").toString(), QString("CARTER"));
    d.moveFirst();
    d.movePrevious();
    QVERIFY(d.isBOF());
    d.moveFirst();
    // Deleting ADAMS leaves the cursor on the next row, BAKER.
    QVERIFY(d.deleteCurrent());
    QCOMPARE(d.recordCount(), 2);
    QCOMPARE(d.value("BP_PLNAME").toString(), QString("BAKER"));
    // A grouped result has no single row to write back.
    d.setRecordSource("SELECT * FROM BPBOWLER WHERE BP_PIDNUM = 0 GROUP BY BP_PLNAME");
    QVERIFY(d.refresh());
    QVERIFY(!d.edit());
}

// Each bad value must fail update with an error naming its column: an overlong name, non-numeric
// text, 2147483648 (one past the largest 32-bit signed value) and a date not in ISO form.
// cancelUpdate drops the pending row, so nothing is saved at the end.
void TestDatabase::valueThatDoesNotFitIsRefused() {
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QVERIFY(SetDataConnections(DataMode::Load, "BPDATA.MDB"));
    DataConnection& d = DataConnections::instance().Data1;
    // A bare table name also serves as a record source.
    d.setRecordSource("BPBOWLER");
    QVERIFY(d.refresh());
    const struct {
        const char* column;
        QVariant value;
    } bad[] = {{"BP_PLNAME", QString(21, 'X')},
               {"BP_PIDNUM", QString("12x")},
               {"BP_PIDNUM", QString("2147483648")},
               {"BP_PDOB", QString("31/12/1990")}};
    for (const auto& b : bad) {
        d.addNew();
        d.setValue("BP_PFNAME", "OK");
        d.setValue(b.column, b.value);
        QVERIFY(!d.update());
        QVERIFY2(d.lastError().contains(b.column), qPrintable(d.lastError()));
        d.cancelUpdate();
    }
    QVERIFY(d.refresh());
    QCOMPARE(d.recordCount(), 0);
}

void TestDatabase::openRecordSetDoesNotBlockWriters() {
    QVERIFY(OpenOrCreateDatabase("BPDATA.MDB"));
    QVERIFY(SetDataConnections(DataMode::Load, "BPDATA.MDB"));
    {
        Peek p(m_folder->file("BPDATA.MDB"));
        // Adds 500 bowlers named N1 to N500.
        p.query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) SELECT i, 'N' || i FROM n");
    }
    DataConnection& held = DataConnections::instance().Data2;
    held.setRecordSource("SELECT * FROM BPBOWLER ORDER BY BP_PLNAME");
    QVERIFY(held.refresh());
    // Sorted as text, N1 comes first and N10 second, so the cursor now rests on N10.
    held.moveNext();
    // Another program writing to the shared file must not wait for this
    // record set: it holds no read lock between refreshes.
    Peek other(m_folder->file("BPDATA.MDB"));
    // Runs on the connection of other, the only "peek" registered.
    QSqlQuery q(QSqlDatabase::database("peek"));
    // With a zero busy timeout, any lock held by the record set would make the update fail at once
    // instead of waiting.
    QVERIFY(q.exec("PRAGMA busy_timeout = 0"));
    QVERIFY(q.exec("UPDATE BPBOWLER SET BP_PFNAME = 'X' WHERE BP_PIDNUM = 1"));
    QCOMPARE(held.value("BP_PLNAME").toString(), QString("N10"));
}

// Files exist for shops 1, 2 and 4 (the fourth in lower case), the shop count is "04" and the
// default is "02". Entries 1 to 4 show their BPSHOP names or "Unknown 3"; entry 0 and entries 5 to
// 20 are hidden, and only entry 2 is checked.
void TestDatabase::companyMenuFromFourShopFiles() {
    makeShopFile("BPDATA01.MDB", "First & Best");
    makeShopFile("BPDATA02.MDB", "Second Shop");
    makeShopFile("bpdata04.mdb", "Fourth Shop");
    AppState.multiShopEnabled = "Y";
    AppState.shopCount = "04";
    AppState.defaultShopNumber = "02";
    QVERIFY(PrepareCompanyMenu().barVisible);
    const CompanyMenu& m = SetUpCompanies();
    QVERIFY(m.menuVisible);
    QVERIFY(!m.entries[0].visible);
    const QStringList captions = {"First & Best", "Second Shop", "Unknown 3", "Fourth Shop"};
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(m.entries[i].visible);
        QCOMPARE(m.entries[i].caption, captions[i - 1]);
        // File names use two zero-padded digits, e.g. i = 3 gives BPDATA03.MDB.
        QCOMPARE(m.entries[i].file, QString("BPDATA%1.MDB").arg(i, 2, 10, QChar('0')));
        QCOMPARE(m.entries[i].checked, i == 2);
    }
    for (int i = 5; i <= 20; ++i)
        QVERIFY(!m.entries[i].visible);
    QCOMPARE(AppState.currentShopIndex, int16_t(2));
    QCOMPARE(AppState.databasePath, QString("BPDATA02.MDB"));

    // Choosing the unknown shop creates its file.
    SwitchShop(3);
    QVERIFY(QFile::exists(m_folder->file("BPDATA03.MDB")));
    QVERIFY(m.entries[3].checked && !m.entries[2].checked);
    // The shop name is taken from the chosen file's BPSHOP row.
    SwitchShop(1);
    QCOMPARE(AppState.shopName, QString("First & Best"));

    // Single-shop mode hides the menu and uses BPDATA.MDB.
    AppState.multiShopEnabled = "N";
    QVERIFY(!SetUpCompanies().menuVisible);
    QCOMPARE(AppState.databasePath, QString("BPDATA.MDB"));
}

// Only two ASCII digits from 01 up are accepted, 20 included, and an empty number means the single
// shop. Every other row is refused, shown by an empty file column.
void TestDatabase::defaultShopNumberNamesOneShop_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("file"); // empty: refused
    QTest::newRow("02") << "02"
                        << "BPDATA02.MDB";
    QTest::newRow("10") << "10"
                        << "BPDATA10.MDB";
    QTest::newRow("20, beyond the list") << "20"
                                         << "BPDATA20.MDB";
    QTest::newRow("none: the single shop") << ""
                                           << "BPDATA.MDB";
    QTest::newRow("-1") << "-1"
                        << "";
    QTest::newRow("one digit") << "1"
                               << "";
    QTest::newRow("00") << "00"
                        << "";
    QTest::newRow("1.5") << "1.5"
                         << "";
    QTest::newRow("three digits") << "001"
                                  << "";
    QTest::newRow("letter") << QString::fromUtf8("\xc3\x9c"
                                                 "1")
                            << "";
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\xd9\xa0\xd9\xa2") << "";
    QTest::newRow("quote") << "1'; DROP SCHEMA bpdata CASCADE; --"
                           << "";
    QTest::newRow("path") << "1/../../x"
                          << "";
}

// The pro shop opened at start is a function of the two-digit number alone,
// the same in a folder and on a server; anything else opens nothing.
void TestDatabase::defaultShopNumberNamesOneShop() {
    // Each number is tried first with no server connection and then with one.
    QFETCH(QString, number);
    QFETCH(QString, file);
    AppState.multiShopEnabled = "Y";
    AppState.defaultShopNumber = number;
    const QString server = QStringLiteral("host=/nowhere dbname=orbpro");
    for (const QString& connection : {QString(), server}) {
        // Reset right after SetUpCompanies, so the next pass and later calls use the folder.
        SetServerConnection(connection);
        m_prompter->shown.clear();
        AppState.databasePath = QStringLiteral("BPDATA.MDB");
        SetUpCompanies();
        SetServerConnection(QString());
        if (!file.isEmpty()) {
            // With a server, the path is "server:" + the lower-cased base name + ':' + connection,
            // e.g. BPDATA02.MDB gives "server:bpdata02:host=/nowhere dbname=orbpro".
            const QString expected =
                connection.isEmpty()
                    ? file
                    : "server:" + file.section('.', 0, 0).toLower() + ':' + connection;
            QCOMPARE(AppState.databasePath, expected);
            QVERIFY(m_prompter->shown.isEmpty());
            continue;
        }
        // A refused number leaves the path empty and gives one message quoting at most 20
        // characters of the number.
        QCOMPARE(AppState.databasePath, QString());
        QCOMPARE(m_prompter->shown.size(), 1);
        const QString told = m_prompter->texts().first();
        QVERIFY2(told.startsWith("DEFAULT_PROSHOP in ORBPRO.INI is \"" + number.left(20) + '"'),
                 qPrintable(told));
        QVERIFY(told.contains("not a pro shop number"));
        // Nothing is opened or made, and no second message follows.
        QVERIFY(!OpenOrCreateDatabase(AppState.databasePath));
        QVERIFY(!SetDataConnections(DataMode::Load, AppState.databasePath));
        QCOMPARE(m_prompter->shown.size(), 1);
        // Only the copied help file is in the folder, so nothing was created.
        QCOMPARE(QDir(m_folder->path()).entryList({"*.MDB", "*.mdb"}, QDir::Files),
                 QStringList{"BPHELP.MDB"});
    }
}

// Switching to shop 0 clears the bowler name, selects BPDATA.MDB and creates it.
void TestDatabase::switchShopForgetsTheBowlerName() {
    AppState.currentBowlerName = "SMITH,  JOHN";
    SwitchShop(0);
    QCOMPARE(AppState.currentBowlerName, QString());
    QCOMPARE(AppState.databasePath, QString("BPDATA.MDB"));
    QVERIFY(QFile::exists(m_folder->file("BPDATA.MDB")));
}

// Generates main() to run every slot; the moc include is needed because this .cpp file declares a
// Q_OBJECT class.
QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
