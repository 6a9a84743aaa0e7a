/*
 * Tests for LogError, which appends one line per call to ERROR.LOG in the working folder. Each
 * slot gets a fresh folder from TempWorkingFolder and a pinned time from FixedClock, so the date
 * and time in the line are known. It then reads the file back as raw bytes to check the exact
 * layout, the line ending and the order of lines.
 */
#include "core/ErrorLog.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTest>

class TestErrorLog : public QObject {
    Q_OBJECT
private slots:
    void lineForm_data();
    void lineForm();
    void linesAreAppendedInOrder();
    void descriptionStaysOnOneLine();
};

void TestErrorLog::lineForm_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("line");
    // After the date and time each line holds the error number, the description, the context name,
    // the source and finally tst_errorlog, joined by comma and space and ended by CR LF.
    const QByteArray rest = ", 61, Disk full, ARCHIVE_DATA, libzip, tst_errorlog\r\n";
    // The time is on a zero-padded 12-hour clock: 15:03 becomes 03:03 PM, 00:05 becomes 12:05 AM
    // and 12:00 stays 12:00 PM. The date is month/day/year.
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 2, 29), QTime(15, 3))
                               << "DATE=02/29/2024, TIME=03:03 PM" + rest;
    QTest::newRow("just after midnight")
        << QDateTime(QDate(2023, 12, 31), QTime(0, 5)) << "DATE=12/31/2023, TIME=12:05 AM" + rest;
    QTest::newRow("noon") << QDateTime(QDate(2025, 1, 2), QTime(12, 0))
                          << "DATE=01/02/2025, TIME=12:00 PM" + rest;
}

void TestErrorLog::lineForm() {
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, line);
    TempWorkingFolder folder;
    FixedClock clock(when);
    // The log must not exist yet, so this shows LogError creating the file with nothing before the
    // line.
    QVERIFY(!QFileInfo::exists(folder.file("ERROR.LOG")));
    // The context name comes first and the brace list holds number, description and source;
    // LogError reports success with true.
    QVERIFY(LogError("ARCHIVE_DATA", {61, "Disk full", "libzip"}));
    QCOMPARE(readAllBytes(folder.file("ERROR.LOG")), line);
}

void TestErrorLog::linesAreAppendedInOrder() {
    TempWorkingFolder folder;
    FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 15)));
    const QByteArray earlier = "an earlier line, kept as it is\r\n";
    // An existing file is appended to, not rewritten: its bytes, line ending included, stay at the
    // front.
    QVERIFY(writeAllBytes(folder.file("ERROR.LOG"), earlier));
    QVERIFY(LogError("ARCHIVE_DATA", {53, "first", "Archive"}));
    // Two calls land in call order, each on its own CR LF line.
    QVERIFY(LogError("OTHER", {75, "second", "Settings"}));
    QCOMPARE(
        readAllBytes(folder.file("ERROR.LOG")),
        earlier +
            "DATE=03/01/2024, TIME=09:15 AM, 53, first, ARCHIVE_DATA, Archive, tst_errorlog\r\n"
            "DATE=03/01/2024, TIME=09:15 AM, 75, second, OTHER, Settings, tst_errorlog\r\n");
}

void TestErrorLog::descriptionStaysOnOneLine() {
    TempWorkingFolder folder;
    FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 15)));
    // A CR LF pair and a lone LF each become one space, so "bad\r\nzip\nfile" is written as "bad
    // zip file" and every error keeps to one line.
    QVERIFY(LogError("ARCHIVE_DATA", {321, "bad\r\nzip\nfile", "libzip"}));
    QCOMPARE(readAllBytes(folder.file("ERROR.LOG")),
             QByteArray("DATE=03/01/2024, TIME=09:15 AM, 321, bad zip file, ARCHIVE_DATA, libzip, "
                        "tst_errorlog\r\n"));
}

QTEST_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
