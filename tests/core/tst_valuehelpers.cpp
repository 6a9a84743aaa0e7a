/*
 * Tests the helpers in core/ValueHelpers.h. Most checks are tables that fix their exact string,
 * path and age results. The folder check runs in a TempWorkingFolder, and the age and pause checks
 * start from a set time through FixedClock. Each _data method declares the columns that its paired
 * test fetches by name.
 */
#include "core/ValueHelpers.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

class TestValueHelpers : public QObject {
    Q_OBJECT
private slots:
    void nullToEmpty();
    void trimmedLength_data();
    void trimmedLength();
    void titleCase_data();
    void titleCase();
    void nameKey_data();
    void nameKey();
    void fileNamePart_data();
    void fileNamePart();
    void folderPath_data();
    void folderPath();
    void ageInYears_data();
    void ageInYears();
    void ensureFolder();
    void pauseEndsAfterItsTime();
    void pauseCrossingMidnightEndsRightAfterIt();
};

// A null QVariant becomes an empty string, a typed null QString keeps its QString type, and
// non-null values such as 0 pass through unchanged.
void TestValueHelpers::nullToEmpty() {
    QCOMPARE(NullToEmpty(QVariant()).toString(), QString());
    QCOMPARE(NullToEmpty(QVariant(QMetaType::fromType<QString>())).typeId(), QMetaType::QString);
    QCOMPARE(NullToEmpty(QVariant(0)), QVariant(0));
    QCOMPARE(NullToEmpty(QVariant(QString("x"))), QVariant(QString("x")));
}

void TestValueHelpers::trimmedLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("three spaces") << "   " << 0;
    QTest::newRow("spaces around") << " ab " << 2;
    // Only spaces are trimmed, so the tab stays and counts toward the length.
    QTest::newRow("tab counts as text") << "\tab" << 3;
    QTest::newRow("inner spaces count") << " a b " << 3;
}

void TestValueHelpers::trimmedLength() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(TrimmedLength(text), length);
}

void TestValueHelpers::titleCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("capitals") << "JOHN SMITH"
                              << "John Smith";
    // Every letter after the first in a word is lowered, so inner capitals are lost.
    QTest::newRow("McDonald") << "McDonald"
                              << "Mcdonald";
    // A hyphen or an apostrophe does not start a new word; the letter after it stays lower.
    QTest::newRow("hyphen does not start a word") << "anne-marie o'neil"
                                                  << "Anne-marie O'neil";
    QTest::newRow("several spaces") << "a   b"
                                    << "A   B";
    QTest::newRow("leading space") << " bob"
                                   << " Bob";
}

void TestValueHelpers::titleCase() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ToTitleCase(text), expected);
}

void TestValueHelpers::nameKey_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::newRow("accented letters") << QStringLiteral("\u00e9cole m\u00fcller \u00f8ster")
                                      << QStringLiteral("\u00c9COLE M\u00dcLLER \u00d8STER");
    // ß upper-cases to SS, so a key can be longer than the typed text.
    QTest::newRow("sharp s becomes SS") << QStringLiteral("stra\u00dfe") << "STRASSE";
    QTest::newRow("already upper") << QStringLiteral("\u00c9COLE") << QStringLiteral("\u00c9COLE");
    // Pattern wildcards, quotes and backslashes pass through; only the letters change case.
    QTest::newRow("wildcards, quotes and escapes unchanged") << "o'b\"*?%_\\ x"
                                                             << "O'B\"*?%_\\ X";
}

void TestValueHelpers::nameKey() {
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QCOMPARE(NameKey(typed), key);
}

void TestValueHelpers::fileNamePart_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare") << "BPDATA.MDB"
                          << "BPDATA.MDB";
    QTest::newRow("backslash") << "C:\\SHOP\\BPDATA.MDB"
                               << "BPDATA.MDB";
    QTest::newRow("slash") << "/home/shop/BPDATA.MDB"
                           << "BPDATA.MDB";
    QTest::newRow("ends in separator") << "C:\\SHOP\\"
                                       << "";
    // The name part starts after the last separator of either kind.
    QTest::newRow("mixed") << "/data\\sub/BPDATA01.MDB"
                           << "BPDATA01.MDB";
}

void TestValueHelpers::fileNamePart() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileNamePart(path), expected);
}

void TestValueHelpers::folderPath_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder");
    // Empty or space-only text gives an empty string, which stands for the working folder.
    QTest::newRow("empty: the working folder") << ""
                                               << "";
    QTest::newRow("spaces only") << "  "
                                 << "";
    QTest::newRow("without the separator") << "shops"
                                           << "shops/";
    QTest::newRow("with it") << "/home/shop/"
                             << "/home/shop/";
    QTest::newRow("surrounding spaces") << " shops "
                                        << "shops/";
    // Text that ends in a backslash is read as the old platform's path, so its backslashes turn
    // into slashes.
    QTest::newRow("old platform's folder") << "data\\shop1\\"
                                           << "data/shop1/";
    // Without a trailing backslash, the backslash is kept as part of the name and a slash is
    // appended.
    QTest::newRow("backslash inside a folder of this platform") << "odd\\name"
                                                                << "odd\\name/";
}

void TestValueHelpers::folderPath() {
    QFETCH(QString, text);
    QFETCH(QString, folder);
    QCOMPARE(FolderPath(text), folder);
}

void TestValueHelpers::ageInYears_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("age");
    const QDate leap(2000, 2, 29);
    // For a birth on 29 Feb 2000, on 28 Feb 2023 the birthday has not yet come, so 2023-2000-1 =
    // 22; on 1 March it is 23.
    QTest::newRow("leap birthday, 28 Feb of a common year") << QDate(2023, 2, 28) << leap << 22;
    QTest::newRow("leap birthday, 1 March") << QDate(2023, 3, 1) << leap << 23;
    QTest::newRow("birthday today counts") << QDate(2024, 6, 15) << QDate(1990, 6, 15) << 34;
    QTest::newRow("day before birthday") << QDate(2024, 6, 14) << QDate(1990, 6, 15) << 33;
    // A birth date after today gives a negative age: 2024-2025 = -1, and one more is taken off
    // because 15 June has not been reached.
    QTest::newRow("future date") << QDate(2024, 6, 14) << QDate(2025, 6, 15) << -2;
}

void TestValueHelpers::ageInYears() {
    QFETCH(QDate, today);
    QFETCH(QDate, birth);
    QFETCH(int, age);
    // The time is set seconds before midnight, so the age must depend only on the date.
    FixedClock clock(QDateTime(today, QTime(23, 59, 30)));
    QCOMPARE(int(AgeInYears(birth)), age);
}

// Checks that EnsureFolder creates a missing folder, creates nothing when an entry with another
// letter case exists, and leaves a same-named file as a file.
void TestValueHelpers::ensureFolder() {
    TempWorkingFolder folder;
    EnsureFolder("ARCHIVE");
    QVERIFY(QFileInfo(folder.file("ARCHIVE")).isDir());
    // An entry of another letter case counts as present.
    EnsureFolder("archive");
    QVERIFY(!QFileInfo::exists(folder.file("archive")));
    // A file of that name prevents the folder.
    QVERIFY(writeAllBytes(folder.file("LOGS"), "x"));
    EnsureFolder("logs");
    QVERIFY(!QFileInfo::exists(folder.file("logs")));
    QVERIFY(QFileInfo(folder.file("LOGS")).isFile());
}

void TestValueHelpers::pauseEndsAfterItsTime() {
    FixedClock clock(QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0)));
    QElapsedTimer t;
    t.start();
    PauseSeconds(1);
    // The bound is 900 ms instead of 1000 to leave room for timer slack; the clock must also have
    // moved on by at least one second.
    QVERIFY(t.elapsed() >= 900);
    QVERIFY(clock.now().time() >= QTime(12, 0, 1));
}

void TestValueHelpers::pauseCrossingMidnightEndsRightAfterIt() {
    // Two seconds before midnight, a pause of one second would never reach its
    // end time on the clock's next day; it must end as midnight passes.
    FixedClock clock(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 58)));
    // Five seconds from 23:59:58 would end at 00:00:03, but the pause is expected to end as the
    // date changes.
    PauseSeconds(5);
    const QDateTime now = clock.now();
    // The next day, under a second past midnight, shows that the pause returned at the turn of the
    // day and not after its full length.
    QCOMPARE(now.date(), QDate(2026, 1, 6));
    QVERIFY(now.time() < QTime(0, 0, 1));
}

// QTEST_MAIN supplies main; the moc include builds the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestValueHelpers)
#include "tst_valuehelpers.moc"
