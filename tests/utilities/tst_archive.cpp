/*
 * Exercises the archive utilities through Qt Test. Table-driven slots cover the zip name and
 * letter rules, and the exit archive that rotates BACKUP_A to BACKUP_J under ARCHIVE. Other slots
 * cover packing, unpacking, database replacement, the background wait and the last-backup status
 * text. init installs a strict ScriptedPrompter for every slot and cleanup removes it; many tests
 * nest their own prompter and expect its shown list to stay empty. ShopFolder makes a fresh shop
 * folder the working folder, so relative paths such as "ORBPRO.INI" and "ARCHIVE/..." land inside
 * it. The helpers below read results back: row counts through a separate SQLite connection, zip
 * entries through libzip, and the lines of ERROR.LOG.
 */
#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "records/BowlerRecord.h"
#include "support/TestSupport.h"
#include "utilities/Archive.h"
#include "utilities/BackgroundWork.h"
#include "utilities/ExitArchive.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <zip.h>

namespace {
// Rows of a table in a database file, read through a handle of the test's own.
int rowsIn(const QString& file, const QString& table) {
    // Stays -1 when the file cannot be opened or the query fails, so a comparison with an expected
    // count fails instead of matching an empty table's 0.
    int rows = -1;
    {
        // The connection gets its own name "count", so the program's default connection is never
        // replaced. The inner scope ends before removeDatabase, so no QSqlDatabase copy of it is
        // still alive when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "count");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // COUNT(*) yields one row; next() must move onto it before value(0) can be read.
            if (q.exec("SELECT COUNT(*) FROM " + table) && q.next())
                rows = q.value(0).toInt();
        }
        db.close();
    }
    // Removing the named connection lets the next call add "count" again without a
    // duplicate-connection warning.
    QSqlDatabase::removeDatabase("count");
    return rows;
}

// The database inside a zip, unpacked into a file of the folder.
QString unpacked(const QString& zip, const QString& folder) {
    // The zip's own file name is part of the output name, so BACKUP_A.ZIP unpacks to
    // "unpacked-BACKUP_A.ZIP.MDB" and several zips can be unpacked in one test side by side.
    const QString out = folder + "/unpacked-" + QFileInfo(zip).fileName() + ".MDB";
    // Removed first so that, if this unpack fails, a file left by an earlier unpack is not read in
    // its place.
    QFile::remove(out);
    Failure failure;
    // A failure only prints a warning; the path is still returned, so the caller's row count is
    // what fails the test.
    if (!archive::UnpackEntry(zip, "BPDATA.MDB", out, nullptr, &failure))
        qWarning("%s", qPrintable(failure.description));
    return out;
}

// Temporary copies end in ".orbtmp"; hidden files are listed too. Tests expect an empty list after
// a stop, meaning no part-written copy was left behind.
QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList({"*.orbtmp"}, QDir::Files | QDir::Hidden);
}

QStringList errorLogLines() {
    // Reads ERROR.LOG from the current working folder. SkipEmptyParts drops the empty piece after
    // the final CRLF, so the list size is the number of logged entries.
    return QString::fromUtf8(readAllBytes("ERROR.LOG")).split("\r\n", Qt::SkipEmptyParts);
}

// The names of the entries of a zip, in their order.
QStringList entriesOf(const QString& zip) {
    // Stays empty when the zip cannot be opened, which makes any comparison with expected names
    // fail.
    QStringList names;
    int error = 0;
    // QFile::encodeName gives the path in the local 8-bit file name encoding that libzip's C API
    // takes.
    zip_t* za = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &error);
    if (!za)
        return names;
    // Names are read in libzip's index order; the shop test relies on this order to see which
    // entry was written last.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    // zip_discard closes the handle without writing anything back, since the zip is only read.
    zip_discard(za);
    return names;
}

// The entry `name` of a zip, unpacked into a file of the working folder.
QString unpackedEntry(const QString& zip, const QString& name) {
    // A relative name, so the file lands in the current working folder. There is no per-zip
    // prefix, so unpacking the same entry name from another zip replaces the earlier file.
    const QString out = "unpacked-" + name;
    QFile::remove(out);
    Failure failure;
    if (!archive::UnpackEntry(zip, name, out, nullptr, &failure))
        qWarning("%s", qPrintable(failure.description));
    return out;
}
} // namespace

// Qt Test runs each private slot as one test. A slot named X_data supplies the rows that X reads
// with QFETCH.
class TestArchive : public QObject {
    Q_OBJECT
private slots:
    // init and cleanup run around every test slot, including each data row.
    void init();
    void cleanup();
    void zipName_data();
    void zipName();
    void nextLetter_data();
    void nextLetter();
    void exitArchivesRotateThroughTenLetters();
    void storedLetterGivesTheNextArchive_data();
    void storedLetterGivesTheNextArchive();
    void failedArchiveIsLoggedAndKeepsThePreviousOne();
    void letterThatCannotBeStoredIsLoggedAndTheArchiveStays();
    void shutdownEndsAfterAFailedArchive();
    void worksWithoutAHelpFile();
    void snapshotLeavesOutAnotherStationsUnfinishedWrite();
    void replacingADatabaseInUseIsRefused();
    void safetyCopiesAreNeverOverwritten();
    void packedFilesUnpackByteForByte_data();
    void packedFilesUnpackByteForByte();
    void waitingKeepsEventsRunningAndReportsProgress();
    void progressDotsStartAgainAfterFifty();
    void leftoversOfAnInterruptedStopAreRemoved();
    void anUnusableSlotCostsOneSlot();
    void otherShopsKeepTheirEntriesInTheArchive();
    void whileStoppingNoWindowTakesInputAndNothingIsAsked();
    void missingSecondFolderIsCountedOverExits();
    void fullSecondDiskKeepsTheFirstArchiveWhole();
    void lastBackupShownAfterAWeek_data();
    void lastBackupShownAfterAWeek();

private:
    // The suite-wide prompter, recreated for each test by init.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// Any message shown during set-up meets a scripted prompter, so a test never blocks on a real
// dialog.
void TestArchive::init() {
    // First, so that no message of a set-up waits for a desktop answer.
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestArchive::cleanup() {
    // Destroying the prompter reinstalls the one that was active before it, following
    // ScriptedPrompter's nesting.
    m_prompter.reset();
}

// The expected zip name takes only the file name, even from a backslash path, and swaps the
// extension for ".ZIP": "bpdata.mdb" keeps its lower-case stem and becomes "bpdata.ZIP". A name
// without a dot gets ".ZIP" added. An empty result stands for names that get no zip, such as
// "shop.db" and a name that already ends in ".zip".
void TestArchive::zipName_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("zip");
    QTest::newRow("plain") << "BPDATA.MDB"
                           << "BPDATA.ZIP";
    QTest::newRow("in a folder") << "shops/BPDATA02.MDB"
                                 << "BPDATA02.ZIP";
    QTest::newRow("old platform's folder") << "C:\\SHOP\\BPDATA.MDB"
                                           << "BPDATA.ZIP";
    QTest::newRow("lower case") << "bpdata.mdb"
                                << "bpdata.ZIP";
    QTest::newRow("no dot") << "BPDATA"
                            << "BPDATA.ZIP";
    QTest::newRow("no .MDB: would zip over itself") << "shop.db"
                                                    << "";
    QTest::newRow("already the zip's name") << "bpdata.zip"
                                            << "";
}

void TestArchive::zipName() {
    QFETCH(QString, database);
    QFETCH(QString, zip);
    QCOMPARE(archive::BackupZipName(database), zip);
}

// Letters run A to J and then wrap to A. Anything else, whether empty, lower case or punctuation,
// starts again at A. Only the first character is read, so "CX" gives "D".
void TestArchive::nextLetter_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("next");
    QTest::newRow("none") << ""
                          << "A";
    QTest::newRow("A") << "A"
                       << "B";
    QTest::newRow("I") << "I"
                       << "J";
    QTest::newRow("J starts again") << "J"
                                    << "A";
    QTest::newRow("lower-case j") << "j"
                                  << "A";
    QTest::newRow("lower-case a") << "a"
                                  << "A";
    QTest::newRow("dot") << "."
                         << "A";
    QTest::newRow("at sign") << "@"
                             << "A";
    QTest::newRow("first character counts") << "CX"
                                            << "D";
}

void TestArchive::nextLetter() {
    QFETCH(QString, stored);
    QFETCH(QString, next);
    QCOMPARE(NextArchiveLetter(stored), next);
}

// Eleven stops starting with no LETTER give A through J and then A again, which replaces BACKUP_A,
// so ten files remain. One bowler is added after each stop, so the zip made at stop i holds i + 1
// bowlers.
void TestArchive::exitArchivesRotateThroughTenLetters() {
    ShopFolder shop;
    QVERIFY(shop.ready());
    ScriptedPrompter prompter;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    // The eleventh letter, A, checks the wrap after J.
    const QString letters = "ABCDEFGHIJA";
    for (int i = 0; i < letters.size(); ++i) {
        const QString letter = letters.mid(i, 1);
        ArchiveOnExit();
        QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), letter);
        const QString zip = shop.file("ARCHIVE/BACKUP_" + letter + ".ZIP");
        QVERIFY2(QFileInfo(zip).isFile(), qPrintable(zip));
        // Each archive holds the database as it was at that stop.
        QCOMPARE(rowsIn(unpacked(zip, shop.path()), "BPBOWLER"), i + 1);
        // The stop leaves the data connections unloaded (worksWithoutAHelpFile checks this), so
        // they are loaded again before the next bowler is added.
        QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
        QVERIFY(ShopFolder::addBowler(i + 2, "JONES"));
    }
    // Ten distinct files, the rotation's full length, and no temporary copies beside them.
    QCOMPARE(QDir(shop.file("ARCHIVE")).entryList(QDir::Files).size(), 10);
    QVERIFY(leftovers(shop.file("ARCHIVE")).isEmpty());
    QVERIFY(!QFileInfo::exists(shop.file("ERROR.LOG")));
    QVERIFY(prompter.shown.isEmpty());
}

// The stored value is written straight into ORBPRO.INI. The dot row makes sure an unusable letter
// never becomes part of a file name.
void TestArchive::storedLetterGivesTheNextArchive_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("letter");
    QTest::newRow("C") << QByteArray("C") << "D";
    QTest::newRow("lower-case j") << QByteArray("j") << "A";
    QTest::newRow("dot, never BACKUP_/.ZIP") << QByteArray(".") << "A";
}

void TestArchive::storedLetterGivesTheNextArchive() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, letter);
    ShopFolder shop;
    // CRLF line ends, as the other INI contents written in this file use.
    QVERIFY(writeAllBytes(shop.file("ORBPRO.INI"), "[CONFIG]\r\nLETTER=" + stored + "\r\n"));
    ArchiveOnExit();
    // Exactly one archive is written, named after the expected next letter.
    QCOMPARE(QDir(shop.file("ARCHIVE")).entryList(QDir::Files),
             QStringList{"BACKUP_" + letter + ".ZIP"});
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), letter);
}

// First a good BACKUP_A is made. LETTER is then set to J so that the next stop targets A again,
// and the database is replaced with junk. The second stop must fail, leave BACKUP_A byte for byte
// as it was, keep LETTER at J and leave the junk file untouched.
void TestArchive::failedArchiveIsLoggedAndKeepsThePreviousOne() {
    ShopFolder shop;
    ScriptedPrompter prompter;
    // A fixed clock makes the log's date and time predictable: 17:45 on 6 May 2024 is logged as
    // DATE=05/06/2024 and TIME=05:45 PM.
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(17, 45)));
    ArchiveOnExit(); // BACKUP_A.ZIP, a good one
    const QByteArray good = readAllBytes(shop.file("ARCHIVE/BACKUP_A.ZIP"));
    QVERIFY(!good.isEmpty());
    QVERIFY(writeAllBytes(shop.file("ORBPRO.INI"), "[CONFIG]\r\nLETTER=J\r\n"));
    const QByteArray junk = "not a database any more";
    QVERIFY(writeAllBytes(shop.file("BPDATA.MDB"), junk));

    ArchiveOnExit(); // would be BACKUP_A.ZIP again
    QCOMPARE(readAllBytes(shop.file("ARCHIVE/BACKUP_A.ZIP")), good);
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("J"));
    QCOMPARE(readAllBytes(shop.file("BPDATA.MDB")), junk);
    const QStringList lines =
        QString::fromUtf8(readAllBytes(shop.file("ERROR.LOG"))).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // Log fields are separated by ", ": date, time, error number, then the place the error
    // occurred, its source and the program's name.
    const QStringList items = lines[0].split(", ");
    QCOMPARE(items.value(0), QString("DATE=05/06/2024"));
    QCOMPARE(items.value(1), QString("TIME=05:45 PM"));
    QCOMPARE(items.value(2), QString::number(archive::kInvalidFormat));
    QVERIFY(lines[0].contains(", ARCHIVE_DATA, Archive, tst_archive"));
    QVERIFY(leftovers(shop.file("ARCHIVE")).isEmpty());
    QVERIFY(prompter.shown.isEmpty());
}

// ORBPRO.INI is made read-only. The archive for the next letter, C, is still written, the INI
// keeps its bytes, and exactly one log line names Settings as the source.
void TestArchive::letterThatCannotBeStoredIsLoggedAndTheArchiveStays() {
    ShopFolder shop;
    ScriptedPrompter prompter;
    const QByteArray ini = "[CONFIG]\r\nLETTER=B\r\n";
    QVERIFY(writeAllBytes(shop.file("ORBPRO.INI"), ini));
    // Only read permission for the owner and user; every write permission is cleared.
    QFile::setPermissions(shop.file("ORBPRO.INI"), QFile::ReadOwner | QFile::ReadUser);
    ArchiveOnExit();
    QVERIFY(QFileInfo(shop.file("ARCHIVE/BACKUP_C.ZIP")).isFile());
    QCOMPARE(readAllBytes(shop.file("ORBPRO.INI")), ini);
    const QString log = QString::fromUtf8(readAllBytes(shop.file("ERROR.LOG")));
    QCOMPARE(log.count("\r\n"), 1);
    QVERIFY(log.contains(", ARCHIVE_DATA, Settings, tst_archive\r\n"));
    QVERIFY(prompter.shown.isEmpty());
}

// Runs the archive through the shutdown path. exitWork is the work done during the stop, and
// endProcess is replaced by a flag so the test process keeps running. QTRY_VERIFY keeps the event
// loop turning until the flag is set or the default timeout ends.
void TestArchive::shutdownEndsAfterAFailedArchive() {
    ShopFolder shop;
    ScriptedPrompter prompter;
    QVERIFY(writeAllBytes(shop.file("BPDATA.MDB"), "junk"));
    DataConnections& dat = DataConnections::instance();
    bool ended = false;
    ShutdownSequence::instance().exitWork = ArchiveOnExit;
    ShutdownSequence::instance().endProcess = [&] { ended = true; };
    RequestShutdown();
    QTRY_VERIFY(ended);
    // Cleared so that later shutdowns in this process do not run the archive.
    ShutdownSequence::instance().exitWork = nullptr;
    QVERIFY(readAllBytes(shop.file("ERROR.LOG")).contains(", ARCHIVE_DATA, "));
    // Every connection must be closed even though the archive failed.
    for (DataConnection* c : dat.connections())
        QVERIFY(!c->isOpen());
    QVERIFY(prompter.shown.isEmpty());
}

void TestArchive::worksWithoutAHelpFile() {
    ShopFolder shop;
    ScriptedPrompter prompter;
    // The help database is removed. The archive must still be made, nothing logged, and none of
    // the four connections left open on the main database.
    QVERIFY(QFile::remove(shop.file("BPHELP.MDB")));
    ArchiveOnExit();
    QVERIFY(QFileInfo(shop.file("ARCHIVE/BACKUP_A.ZIP")).isFile());
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("A"));
    DataConnections& dat = DataConnections::instance();
    for (DataConnection* c : {&dat.Data1, &dat.Data2, &dat.Data3, &dat.SelWinData})
        QVERIFY(!c->isOpen() || c->databaseName() != AppState.databasePath);
    QVERIFY(!QFileInfo::exists(shop.file("ERROR.LOG")));
}

void TestArchive::snapshotLeavesOutAnotherStationsUnfinishedWrite() {
    ShopFolder shop;
    QVERIFY(ShopFolder::addBowler(1, "SMITH"));
    // Unloading the program's own connections leaves the file to OtherProgram alone.
    SetDataConnections(DataMode::Unload, QString());
    // Another station is in the middle of a write when the copy is made.
    OtherProgram other;
    // The other program takes the write lock and inserts a second row that is not finished. The
    // zip must hold only the one row written before.
    QVERIFY(other.holdWriteLock());
    QVERIFY(other.exec("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES (2, 'HALF')"));
    Failure failure;
    // Packs BPDATA.MDB under the entry name BPDATA.MDB into BPDATA.ZIP, with no progress counter.
    QVERIFY2(archive::PackDatabase("BPDATA.MDB", "BPDATA.MDB", "BPDATA.ZIP", nullptr, &failure),
             qPrintable(failure.description));
    // Released only after the pack, so the lock was held for the whole copy.
    other.release();
    QCOMPARE(rowsIn(unpacked(shop.file("BPDATA.ZIP"), shop.path()), "BPBOWLER"), 1);
    // The pack leaves no ".orbtmp" temporary copy in the shop folder.
    QVERIFY(leftovers(shop.path()).isEmpty());
}

// With another program holding the write lock, replacement must fail with kInUse, leave the
// database's bytes as they were, and create no "before-restore" copy.
void TestArchive::replacingADatabaseInUseIsRefused() {
    ShopFolder shop;
    SetDataConnections(DataMode::Unload, QString());
    const QByteArray current = readAllBytes(shop.file("BPDATA.MDB"));
    QVERIFY(QFile::copy(shop.file("BPDATA.MDB"), shop.file("fresh.MDB")));
    OtherProgram other;
    QVERIFY(other.holdWriteLock());
    Failure failure;
    QString kept;
    QVERIFY(!archive::ReplaceDatabase(shop.file("BPDATA.MDB"), shop.file("fresh.MDB"),
                                      QDateTime::currentDateTime(), &kept, &failure));
    QCOMPARE(failure.number, int(archive::kInUse));
    other.release();
    QCOMPARE(readAllBytes(shop.file("BPDATA.MDB")), current);
    QVERIFY(QDir(shop.path()).entryList({"*before-restore*"}).isEmpty());
}

// Three replacements with the same timestamp. The first kept copy is named with -YYYYMMDD-HHMMSS,
// and later ones get -2 and -3 instead of overwriting it. Each kept copy holds the database as it
// was just before that replacement.
void TestArchive::safetyCopiesAreNeverOverwritten() {
    ShopFolder shop;
    SetDataConnections(DataMode::Unload, QString());
    const QDateTime when(QDate(2024, 7, 1), QTime(10, 20, 30));
    QStringList kept;
    QList<QByteArray> contents;
    for (int i = 0; i < 3; ++i) {
        contents << readAllBytes(shop.file("BPDATA.MDB"));
        QVERIFY(writeAllBytes(shop.file("fresh"), "database number " + QByteArray::number(i)));
        Failure failure;
        QString safety;
        QVERIFY2(archive::ReplaceDatabase(shop.file("BPDATA.MDB"), shop.file("fresh"), when,
                                          &safety, &failure),
                 qPrintable(failure.description));
        // Only the file name is compared, so the folder part of the returned path does not matter.
        kept << FileNamePart(safety);
    }
    QCOMPARE(kept, (QStringList{"BPDATA.MDB.before-restore-20240701-102030",
                                "BPDATA.MDB.before-restore-20240701-102030-2",
                                "BPDATA.MDB.before-restore-20240701-102030-3"}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readAllBytes(shop.file(kept[i])), contents[i]);
    // The last fresh file, "database number 2", is what remains as the database.
    QCOMPARE(readAllBytes(shop.file("BPDATA.MDB")), QByteArray("database number 2"));
}

// 4 << 20 is 4,194,304 bytes; (9 << 20) + 12345 is 9,449,529 bytes.
void TestArchive::packedFilesUnpackByteForByte_data() {
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("small") << qint64(1000);
    QTest::newRow("one block exactly") << qint64(4 << 20);
    QTest::newRow("several blocks and a bit") << qint64((9 << 20) + 12345);
}

void TestArchive::packedFilesUnpackByteForByte() {
    // Large files are packed in blocks on several threads; the blocks must
    // join into one stream that unpacks to the very same bytes.
    QFETCH(qint64, size);
    TempWorkingFolder folder;
    QByteArray data;
    data.reserve(size);
    // Seeded with the size, so each row produces the same data on every run.
    QRandomGenerator random(size);
    // Whole pieces overshoot the target; the truncate below cuts the data back to exactly `size`
    // bytes.
    while (data.size() < size) {
        // Runs of text that pack well, between stretches that do not.
        if (random.bounded(4) == 0) {
            // 2000 random bytes, which hardly compress.
            for (int i = 0; i < 2000; ++i)
                data += char(random.bounded(256));
        } else {
            data += "BOWLER " + QByteArray::number(random.bounded(100000)) + " SMITH, JOHN; ";
        }
    }
    data.truncate(size);
    QVERIFY(writeAllBytes("data.bin", data));
    Failure failure;
    // Starts at 0; the check after packing expects PackFile to have advanced it.
    WorkProgress progress{0};
    QVERIFY2(archive::PackFile("data.bin", "DATA.BIN", "data.zip", &progress, &failure),
             qPrintable(failure.description));
    QVERIFY(progress > 0);
    QVERIFY2(archive::UnpackEntry("data.zip", "DATA.BIN", "back.bin", nullptr, &failure),
             qPrintable(failure.description));
    QCOMPARE(readAllBytes("back.bin"), data);
    // Shrinking is only required above 1 MiB (1,048,576 bytes), where the text runs make up most
    // of the data. Small files, including the empty one, can come out larger as a zip.
    if (size > (1 << 20))
        QVERIFY(QFileInfo("data.zip").size() < size);
}

// RunAndWait runs the work with a progress counter while events keep flowing. It calls the check
// with whether progress moved since the last check. The work takes 4 × 120 + 350 = 830 ms, in
// which a 20 ms timer could fire about 40 times, so at least 10 ticks are required. Because the
// final 350 ms has no progress, the last check must see false.
void TestArchive::waitingKeepsEventsRunningAndReportsProgress() {
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(20);
    QList<bool> checks;
    const bool result = RunAndWait(
        [](WorkProgress& progress) {
            for (int i = 0; i < 4; ++i) {
                QThread::msleep(120);
                ++progress;
            }
            QThread::msleep(350); // a stretch without progress
            return true;
        },
        [&](bool advanced) { checks << advanced; });
    QVERIFY(result);
    // Other events ran all along; checks saw the work move, then stand still.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY(checks.size() >= 7);
    QVERIFY(checks.contains(true));
    QCOMPARE(checks.last(), false);
    // The work's false result is passed back by RunAndWait.
    QVERIFY(!RunAndWait([](WorkProgress&) { return false; }));
}

// One to fifty dots are appended, one per advance; the fifty-first advance goes back to the bare
// text.
void TestArchive::progressDotsStartAgainAfterFifty() {
    ProgressDots dots("Compressing Data File");
    QCOMPARE(dots.text(), QString("Compressing Data File"));
    dots.advance();
    QCOMPARE(dots.text(), QString("Compressing Data File."));
    for (int i = 1; i < 50; ++i)
        dots.advance();
    QCOMPARE(dots.text(), "Compressing Data File" + QString(50, '.'));
    dots.advance();
    QCOMPARE(dots.text(), QString("Compressing Data File"));
}

void TestArchive::leftoversOfAnInterruptedStopAreRemoved() {
    // A stop killed while it packed leaves full-size copies; the next stop
    // removes exactly those, never a user's file or another station's copy
    // that is still being written.
    ShopFolder shop;
    // Relative to the shop folder, which ShopFolder made the working folder.
    QVERIFY(QDir().mkdir("ARCHIVE"));
    // Names removed by a stop: a known file name (BPDATA.MDB, or BACKUP_ with a letter from A to J
    // and .ZIP), then eight hex digits and ".orbtmp". plantFile's default age dates each one ten
    // minutes in the past.
    const QStringList ours = {"ARCHIVE/BPDATA.MDB.0123abcd.orbtmp",
                              "ARCHIVE/BACKUP_C.ZIP.89abcdef.orbtmp",
                              "ARCHIVE/BACKUP_J.ZIP.00000000.orbtmp", "BPDATA.MDB.fedcba98.orbtmp"};
    // Names that must stay: a tag that is not hex, an extra suffix, the letter K outside A to J,
    // and a database other than BPDATA.MDB.
    const QStringList kept = {
        "ARCHIVE/BACKUP_C.ZIP.notes.orbtmp", "ARCHIVE/BACKUP_C.ZIP.89abcdef.orbtmp.old",
        "ARCHIVE/BACKUP_K.ZIP.01234567.orbtmp", "ARCHIVE/MYDATA.MDB.01234567.orbtmp"};
    for (const QString& name : ours + kept)
        QVERIFY(plantFile(name));
    // Dated ten minutes in the future, so the file counts as still being written.
    QVERIFY(plantFile("ARCHIVE/BACKUP_D.ZIP.76543210.orbtmp", 600)); // still being written
    // A folder with a matching name must not be removed.
    QVERIFY(QDir().mkdir("ARCHIVE/BACKUP_E.ZIP.11111111.orbtmp"));
    // A symbolic link with a matching name whose target is not planted; the link itself must
    // survive.
    QVERIFY(QFile::link("BPDATA.MDB.fedcba98.orbtmp.txt", "ARCHIVE/BACKUP_F.ZIP.22222222.orbtmp"));

    ArchiveOnExit();
    QVERIFY(QFileInfo("ARCHIVE/BACKUP_A.ZIP").isFile());
    for (const QString& name : ours)
        QVERIFY2(!QFileInfo::exists(name), qPrintable(name));
    for (const QString& name : kept + QStringList{"ARCHIVE/BACKUP_D.ZIP.76543210.orbtmp",
                                                  "ARCHIVE/BACKUP_E.ZIP.11111111.orbtmp"})
        QVERIFY2(QFileInfo::exists(name), qPrintable(name));
    // isSymLink looks at the link itself; exists would follow it to the target, which is absent.
    QVERIFY(QFileInfo("ARCHIVE/BACKUP_F.ZIP.22222222.orbtmp").isSymLink());
    QVERIFY(!QFileInfo::exists("ERROR.LOG"));
}

void TestArchive::anUnusableSlotCostsOneSlot() {
    // Two slots that cannot be written (a folder of that name, a file marked
    // read-only): each stop that meets one logs it by name and the next stop
    // goes on with the following letter; LETTER only ever names an archive
    // that was written.
    ShopFolder shop;
    // The fixed clock gives predictable dates in the log lines.
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 15)));
    QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nLETTER=A\r\n"));
    // A folder named like slot B occupies that slot.
    QVERIFY(QDir().mkpath("ARCHIVE/BACKUP_B.ZIP"));
    // A read-only user file occupies slot C and must keep its contents.
    QVERIFY(writeAllBytes("ARCHIVE/BACKUP_C.ZIP", "kept by the user"));
    QVERIFY(QFile::setPermissions("ARCHIVE/BACKUP_C.ZIP", QFile::ReadOwner | QFile::ReadUser));
    // Trace: stop 1 tries B, fails, logs B and leaves LETTER at A. Stop 2 goes on to C, fails,
    // logs C and leaves LETTER at A. Stops 3 and 4 write D and E. The log therefore grows 1, 2, 2,
    // 2 lines, and its last line names B at first and C after that.
    const QStringList expectedLetter = {"A", "A", "D", "E"};
    const QStringList expectedLog = {"ARCHIVE/BACKUP_B.ZIP: ", "ARCHIVE/BACKUP_C.ZIP: "};
    for (int stop = 0; stop < expectedLetter.size(); ++stop) {
        ArchiveOnExit();
        QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), expectedLetter[stop]);
        const QStringList lines = errorLogLines();
        QCOMPARE(lines.size(), std::min(stop + 1, 2));
        const QString line = lines.last();
        QVERIFY2(line.contains(expectedLog[std::min(stop, 1)]), qPrintable(line));
        QVERIFY(line.contains(", ARCHIVE_DATA, "));
    }
    QVERIFY(QFileInfo("ARCHIVE/BACKUP_D.ZIP").isFile());
    QVERIFY(QFileInfo("ARCHIVE/BACKUP_E.ZIP").isFile());
    QVERIFY(QFileInfo("ARCHIVE/BACKUP_B.ZIP").isDir());
    QCOMPARE(readAllBytes("ARCHIVE/BACKUP_C.ZIP"), QByteArray("kept by the user"));
    // The C failure carries the number 70 and the system's "Permission denied" text.
    QVERIFY(errorLogLines().last().contains(", 70, ARCHIVE/BACKUP_C.ZIP: Permission denied: "));
    QVERIFY(leftovers("ARCHIVE").isEmpty());
}

void TestArchive::otherShopsKeepTheirEntriesInTheArchive() {
    // Shops 02 and 03 take turns through the same slot C.
    ShopFolder shop;
    // Each stop switches the program to the given shop database, loads it, and can add a bowler.
    // LETTER is reset to B so every stop writes slot C. A QVERIFY failure inside this lambda
    // returns only from the lambda; the failure is still recorded, but the test goes on.
    auto stopWith = [](const QString& database, int newBowler) {
        AppState.databasePath = database;
        QVERIFY(OpenOrCreateDatabase(database));
        QVERIFY(SetDataConnections(DataMode::Load, database));
        if (newBowler > 0)
            QVERIFY(ShopFolder::addBowler(newBowler, "SMITH"));
        QVERIFY(writeAllBytes("ORBPRO.INI", "[CONFIG]\r\nLETTER=B\r\n"));
        ArchiveOnExit();
        QVERIFY(!QFileInfo::exists("ERROR.LOG"));
        QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("C"));
    };
    const QString zip = "ARCHIVE/BACKUP_C.ZIP";
    // Trace: shop 02 with one bowler makes the zip; shop 03 with none adds its entry after it.
    // Shop 02 again, with a second bowler, replaces its own entry, which moves to the end.
    stopWith("BPDATA02.MDB", 1);
    QCOMPARE(entriesOf(zip), QStringList{"BPDATA02.MDB"});
    stopWith("BPDATA03.MDB", 0);
    QCOMPARE(entriesOf(zip), (QStringList{"BPDATA02.MDB", "BPDATA03.MDB"}));
    QCOMPARE(rowsIn(unpackedEntry(zip, "BPDATA02.MDB"), "BPBOWLER"), 1);
    // Shop 02 again: its own entry is the new one, shop 03's stays.
    stopWith("BPDATA02.MDB", 2);
    QCOMPARE(entriesOf(zip), (QStringList{"BPDATA03.MDB", "BPDATA02.MDB"}));
    QCOMPARE(rowsIn(unpackedEntry(zip, "BPDATA02.MDB"), "BPBOWLER"), 2);
    QCOMPARE(rowsIn(unpackedEntry(zip, "BPDATA03.MDB"), "BPBOWLER"), 0);
    Failure failure;
    // VerifyZip checks the entry against the size of the database file on disk.
    QVERIFY2(archive::VerifyZip(zip, "BPDATA03.MDB", QFileInfo("BPDATA03.MDB").size(), &failure),
             qPrintable(failure.description));
    QVERIFY(leftovers("ARCHIVE").isEmpty());
    // AppState is shared by every test in the process, so the default database path is restored.
    AppState.databasePath = "BPDATA.MDB";
}

void TestArchive::whileStoppingNoWindowTakesInputAndNothingIsAsked() {
    // What a user does to any window while the exit archive runs is dropped,
    // and a message that would wait for an answer is not shown.
    ShopFolder shop;
    ScriptedPrompter prompter;
    // A plain window with a field and a Ctrl+S action, to see whether typing, shortcuts, clicks
    // and closing are dropped during the stop.
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* save = new QAction(&window);
    save->setShortcut(QKeySequence("Ctrl+S"));
    window.addAction(save);
    int saves = 0;
    QObject::connect(save, &QAction::triggered, [&] { ++saves; });
    window.show();
    window.activateWindow();
    // Key events only reach the field once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    ShutdownSequence& end = ShutdownSequence::instance();
    bool ended = false;
    // Both start true, so the checks below show the stop really set them to false.
    bool answered = true;
    bool closed = true;
    // The exit work plays a user acting during the stop and then runs the archive. Expected:
    // nothing typed, no save, the close refused, the window still visible, and the Yes/No question
    // answered No without the prompter recording anything.
    end.exitWork = [&] {
        QTest::keyClicks(field, "SMITH");
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QTest::mouseClick(field, Qt::LeftButton);
        closed = window.close();
        showMessage("The bowler could not be saved.", "Error", PromptIcon::Critical);
        answered = askYesNo("Save the changes?", "Bowler");
        ArchiveOnExit();
    };
    end.endProcess = [&] { ended = true; };
    RequestShutdown();
    QTRY_VERIFY(ended);
    end.exitWork = nullptr;
    end.endProcess = nullptr;
    QCOMPARE(field->text(), QString());
    QCOMPARE(saves, 0);
    QVERIFY(!closed);
    QVERIFY(window.isVisible());
    QVERIFY(!answered);
    QVERIFY(prompter.shown.isEmpty());
    QVERIFY(QFileInfo("ARCHIVE/BACKUP_A.ZIP").isFile());
    // Once the stop is over (only ever in a test) everything answers again.
    QTest::keyClicks(field, "JONES");
    QCOMPARE(field->text(), QString("JONES"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saves, 1);
}

void TestArchive::missingSecondFolderIsCountedOverExits() {
    ShopFolder shop;
    ScriptedPrompter prompter;
    // ARCHIVE2 names a second folder, "stick", that does not exist yet.
    QVERIFY(writeAllBytes(shop.file("ORBPRO.INI"), "[CONFIG]\r\nARCHIVE2=stick\r\n"));
    // Left out for three exits: the archives in ARCHIVE as always, nothing
    // logged, only the count.
    for (int exits = 1; exits <= 3; ++exits) {
        // Each stop unloads the connections, so they are loaded again before every stop.
        QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
        ArchiveOnExit();
        // ARCHIVE2MISSED counts the exits without the second folder: 1, 2, 3.
        QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "ARCHIVE2MISSED"), QString::number(exits));
    }
    QCOMPARE(QDir(shop.file("ARCHIVE")).entryList(QDir::Files),
             (QStringList{"BACKUP_A.ZIP", "BACKUP_B.ZIP", "BACKUP_C.ZIP"}));
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("C"));
    QVERIFY(!QFileInfo::exists(shop.file("ERROR.LOG")));
    QVERIFY(!QFileInfo::exists(shop.file("stick")));
    // The next start tells it, once, in the log and on the status line.
    const QString notice = "The second archive folder stick was not available at the last 3 exits.";
    QCOMPARE(SecondArchiveNotice(), notice);
    // Clears any earlier notice, so the next take sees only the one from TellSecondArchiveMissed.
    takeStatusNotice();
    TellSecondArchiveMissed();
    QCOMPARE(takeStatusNotice(), notice);
    // The notice is logged once, as the only line.
    QCOMPARE(errorLogLines().size(), 1);
    QVERIFY(errorLogLines()[0].contains(notice));
    QVERIFY(prompter.shown.isEmpty());
    // Plugged in again: the copy is made and the count starts again.
    QVERIFY(QDir().mkdir(shop.file("stick")));
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
    ArchiveOnExit();
    QCOMPARE(readAllBytes(shop.file("stick/BACKUP_D.ZIP")),
             readAllBytes(shop.file("ARCHIVE/BACKUP_D.ZIP")));
    // The count key reads empty again, the notice is empty, telling adds nothing, and the log
    // still has one line.
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "ARCHIVE2MISSED"), QString());
    QCOMPARE(SecondArchiveNotice(), QString());
    TellSecondArchiveMissed();
    QCOMPARE(takeStatusNotice(), QString());
    QCOMPARE(errorLogLines().size(), 1);
    // The key comes after the ones that were there.
    QVERIFY(QString::fromUtf8(readAllBytes(shop.file("ORBPRO.INI")))
                .startsWith("[CONFIG]\r\nARCHIVE2=stick\r\n"));
}

// A second disk that fills up during the copy: the archive in ARCHIVE is
// whole, the part of the copy that was written is gone.
void TestArchive::fullSecondDiskKeepsTheFirstArchiveWhole() {
    ShopFolder shop;
    ScriptedPrompter prompter;
    // Notes that do not pack small: an archive of some pages.
    QVERIFY(ShopFolder::exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PNOTE) "
        "SELECT i, 'NAME' || i, hex(randomblob(30)) FROM n"));
    ArchiveOnExit(); // BACKUP_A.ZIP: how large an archive is
    const qint64 size = QFileInfo(shop.file("ARCHIVE/BACKUP_A.ZIP")).size();
    // More than 8192 bytes, so that half the archive still leaves at least one 4096-byte block to
    // free.
    QVERIFY2(size > 8192, qPrintable(QString::number(size)));
    const QString disk = shop.file("stick");
    QVERIFY(QDir().mkdir(disk));
    // Mounting a 1 MiB tmpfs needs privileges; QSKIP ends the test where it cannot be done.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", disk}) != 0)
        QSKIP("a small disk cannot be mounted here");
    // Unmounts on every way out of the test after the mount, including a failed QVERIFY.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{disk};
    // Filled up but for less than an archive.
    {
        QFile filler(disk + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4096-byte blocks until a write or flush falls short, meaning the disk is full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Half the archive size rounded down to whole 4096-byte blocks, and at least one block.
        // For example, an archive of 20000 bytes gives 10000 / 4096 × 4096 = 8192 bytes of free
        // space.
        const qint64 free = std::max<qint64>(4096, (size / 2) / 4096 * 4096);
        // Shrinking the filler frees exactly that much, less than a whole archive.
        QVERIFY(filler.resize(std::max<qint64>(0, filler.size() - free)));
    }
    QVERIFY(writeAllBytes(shop.file("ORBPRO.INI"),
                          "[CONFIG]\r\nLETTER=A\r\nARCHIVE2=" + disk.toUtf8() + "\r\n"));
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
    ArchiveOnExit();
    // The archive in ARCHIVE is whole, with all 400 bowlers.
    QCOMPARE(rowsIn(unpacked(shop.file("ARCHIVE/BACKUP_B.ZIP"), shop.path()), "BPBOWLER"), 400);
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "LETTER"), QString("B"));
    // Only the filler remains on the small disk; hidden files are listed too, so no partial copy
    // can hide there.
    QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
    // The failed copy counts as one missed exit.
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "ARCHIVE2MISSED"), QString("1"));
    const QStringList lines = errorLogLines();
    QCOMPARE(lines.size(), 1);
    // Told as a full disk, in words the user knows.
    const QString told =
        QString(", %1, Second archive folder %2/BACKUP_B.ZIP").arg(archive::kDiskFull).arg(disk);
    QVERIFY2(lines[0].contains(told), qPrintable(lines[0]));
    QVERIFY(prompter.shown.isEmpty());
}

// Ages are in days before now. clockAhead moves the fixed clock forward. %8 and %9 in the expected
// text stand for the dates 8 and 9 days ago.
void TestArchive::lastBackupShownAfterAWeek_data() {
    QTest::addColumn<int>("archiveAge"); // days; -1: none
    QTest::addColumn<int>("backupAge");
    QTest::addColumn<int>("clockAhead"); // days the clock is ahead of now
    QTest::addColumn<QString>("shown");
    QTest::newRow("archive of yesterday") << 1 << -1 << 0 << "";
    QTest::newRow("archive of 8 days ago") << 8 << -1 << 0 << "Last backup: %8";
    QTest::newRow("newer backup counts") << 8 << 2 << 0 << "";
    QTest::newRow("both old: the newer") << 12 << 9 << 0 << "Last backup: %9";
    QTest::newRow("none, shop set up today") << -1 << -1 << 0 << "";
    QTest::newRow("none for a week") << -1 << -1 << 8 << "Last backup: never";
}

void TestArchive::lastBackupShownAfterAWeek() {
    QFETCH(int, archiveAge);
    QFETCH(int, backupAge);
    QFETCH(int, clockAhead);
    QFETCH(QString, shown);
    ShopFolder shop;
    QVERIFY(QDir().mkpath(shop.file("ARCHIVE")));
    const QDateTime now = QDateTime::currentDateTime();
    // Writes a tiny file and sets its modification time to `age` days before now; the time can
    // only be set on an open file.
    const auto plant = [&](const QString& path, int age) {
        QFile file(path);
        return writeAllBytes(path, "zip") && file.open(QIODevice::ReadWrite) &&
               file.setFileTime(now.addDays(-age), QFileDevice::FileModificationTime);
    };
    if (archiveAge >= 0)
        QVERIFY(plant(shop.file("ARCHIVE/BACKUP_C.ZIP"), archiveAge));
    if (backupAge >= 0)
        QVERIFY(plant(shop.file("BPDATA.ZIP"), backupAge));
    // "none for a week" puts the clock 8 days ahead with no files and expects "never"; with the
    // clock at now, no files give an empty text.
    FixedClock clock(now.addDays(clockAhead));
    for (int days : {8, 9})
        shown.replace("%" + QString::number(days), ShortDateText(now.addDays(-days).date()));
    QCOMPARE(BackupAgeStatus(), shown);
}

// Creates the application object and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
