/*
 * Checks ReadSetting, WriteSetting and WriteSettings against the exact bytes of an INI file in a
 * temporary working folder. Each test creates a TempWorkingFolder, seeds ORBPRO.INI with
 * writeAllBytes, calls the functions with the bare file name and compares readAllBytes of the
 * result. A ScriptedPrompter records any message shown, so a test can require no prompt or exactly
 * one. Each _data method builds rows whose columns its paired test fetches by name, so the names
 * and types in the two must agree.
 */
#include "core/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void write_data();
    void write();
    void read_data();
    void read();
    void missingFileReadsEmptyAndWriteCreatesIt();
    void setupDialogWritesFromNoFile();
    void eightBitValueReadAndWrittenBackAsUtf8();
    void leftoverTempFilesRemovedOnWrite();
    void failedWriteLeavesNoTempFile();
    void nameMatchedWithoutRegardToCase();
    void readOnlyFileIsReportedAndLeftAlone();
    void severalKeysReachTheFileTogether_data();
    void severalKeysReachTheFileTogether();
    void severalKeysOnAReadOnlyFileChangeNothing();
};

void TestSettings::write_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Only the target line is rebuilt, and the expected bytes show an empty line added after it;
    // B's inner and trailing spaces are copied as they were.
    QTest::newRow("replace keeps others byte for byte")
        << QByteArray("[CONFIG]\r\nA=1\r\nSCREENRES=640x480\r\nB = x  y \r\n") << "CONFIG"
        << "SCREENRES"
        << "800x600" << QByteArray("[CONFIG]\r\nA=1\r\nSCREENRES=800x600\r\n\r\nB = x  y \r\n");
    // Keys are compared with case, so screenres stays and SCREENRES is added after it as a new
    // key.
    QTest::newRow("lower-case key is another key")
        << QByteArray("[CONFIG]\r\nscreenres=800x600\r\n") << "CONFIG"
        << "SCREENRES"
        << "1024x768" << QByteArray("[CONFIG]\r\nscreenres=800x600\r\nSCREENRES=1024x768\r\n\r\n");
    // Headers are compared exactly, so "[CONFIG] " is not a match and a new [CONFIG] section is
    // appended after an empty line.
    QTest::newRow("header with trailing space is not the section")
        << QByteArray("[CONFIG] \r\nA=1\r\n") << "CONFIG"
        << "A"
        << "2" << QByteArray("[CONFIG] \r\nA=1\r\n\r\n[CONFIG]\r\nA=2\r\n");
    // Only the A of [CONFIG] changes; the A=9 of [OTHER] is untouched even though the key name is
    // the same.
    QTest::newRow("replace in first of two sections")
        << QByteArray("[CONFIG]\r\nA=1\r\n\r\n[OTHER]\r\nA=9\r\n") << "CONFIG"
        << "A"
        << "2" << QByteArray("[CONFIG]\r\nA=2\r\n\r\n\r\n[OTHER]\r\nA=9\r\n");
    QTest::newRow("new key goes at the end of its section")
        << QByteArray("[CONFIG]\r\nA=1\r\n\r\n[OTHER]\r\nB=2\r\n") << "CONFIG"
        << "C"
        << "3" << QByteArray("[CONFIG]\r\nA=1\r\nC=3\r\n\r\n[OTHER]\r\nB=2\r\n");
    // When the section is the last one, its end is the end of the file, so C=3 and an empty line
    // go there.
    QTest::newRow("new key appended to the last section")
        << QByteArray("[OTHER]\r\nX=1\r\n\r\n[CONFIG]\r\nA=1\r\n") << "CONFIG"
        << "C"
        << "3" << QByteArray("[OTHER]\r\nX=1\r\n\r\n[CONFIG]\r\nA=1\r\nC=3\r\n\r\n");
    // Both [CONFIG] headers are searched, and LETTER is found in the second, so it is replaced
    // there instead of being added to the first section.
    QTest::newRow("second header of the same name: key replaced there, not added before it")
        << QByteArray("[CONFIG]\r\nA=1\r\n[CONFIG]\r\nLETTER=B\r\n") << "CONFIG"
        << "LETTER"
        << "C" << QByteArray("[CONFIG]\r\nA=1\r\n\r\n[CONFIG]\r\nLETTER=C\r\n\r\n");
    // No occurrence holds C, so the key joins the last [CONFIG] occurrence and not the first.
    QTest::newRow("key in neither section of the name goes at the end of the second")
        << QByteArray("[CONFIG]\r\nA=1\r\n[CONFIG]\r\nB=2\r\n[OTHER]\r\nX=1\r\n") << "CONFIG"
        << "C"
        << "3"
        << QByteArray("[CONFIG]\r\nA=1\r\n\r\n[CONFIG]\r\nB=2\r\nC=3\r\n\r\n[OTHER]\r\nX=1\r\n");
    // Bytes of other lines that are not valid UTF-8 are copied unchanged, not re-encoded.
    QTest::newRow("8-bit value of another key copied byte for byte")
        << QByteArray("[CONFIG]\r\nDATAPATH=C:\\\xe9t\xe9\\\r\nA=1\r\n") << "CONFIG"
        << "A"
        << "2" << QByteArray("[CONFIG]\r\nDATAPATH=C:\\\xe9t\xe9\\\r\nA=2\r\n\r\n");
    // The new value is stored as UTF-8, so each non-ASCII character becomes its multi-byte
    // sequence.
    QTest::newRow("value written as UTF-8")
        << QByteArray("[CONFIG]\r\nDATAPATH=x\r\n") << "CONFIG"
        << "DATAPATH" << QStringLiteral("C:\\Caf\u00e9 \u20ac\\")
        << QByteArray("[CONFIG]\r\nDATAPATH=C:\\Caf\xc3\xa9 \xe2\x82\xac\\\r\n\r\n");
    // Section, key and value are trimmed before use, which is why write() reads back
    // value.trimmed().
    QTest::newRow("value, key and section trimmed")
        << QByteArray("[CONFIG]\r\nA=1\r\n") << " CONFIG "
        << " A "
        << "  new value  " << QByteArray("[CONFIG]\r\nA=new value\r\n\r\n");
    // The comment line is kept and the run of empty lines before the header shrinks to one, while
    // the empty lines inside [CONFIG] are removed.
    QTest::newRow("empty lines dropped, lines before a header kept")
        << QByteArray("; note\r\n\r\n\r\n[CONFIG]\r\n\r\nA=1\r\n\r\n\r\nB=2\r\n") << "CONFIG"
        << "B"
        << "3" << QByteArray("; note\r\n\r\n[CONFIG]\r\nA=1\r\nB=3\r\n\r\n");
    // A missing section goes at the end after an empty line, with no empty line after it.
    QTest::newRow("section missing is appended")
        << QByteArray("[OTHER]\r\nX=1\r\n") << "CONFIG"
        << "LETTER"
        << "B" << QByteArray("[OTHER]\r\nX=1\r\n\r\n[CONFIG]\r\nLETTER=B\r\n");
    // Bare LF line ends are parsed, but every line is written back with CRLF.
    QTest::newRow("lone LF line ends are read too")
        << QByteArray("[CONFIG]\nA=1\nB=2\n") << "CONFIG"
        << "A"
        << "5" << QByteArray("[CONFIG]\r\nA=5\r\n\r\nB=2\r\n");
}

// Checks the exact bytes, that no prompt appears on success, and that ReadSetting returns the
// trimmed value just written.
void TestSettings::write() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TempWorkingFolder folder;
    ScriptedPrompter prompter;
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), before));
    QVERIFY(WriteSetting("ORBPRO.INI", section, key, value));
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")), after);
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(ReadSetting("ORBPRO.INI", section, key), value.trimmed());
}

// Every row reads from the CONFIG section; twoSections has two occurrences of it, with [X] between
// them.
void TestSettings::read_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QByteArray twoSections = "[OTHER]\r\nSCREENRES=1\r\n[CONFIG]\r\nA = spaced value \r\n"
                                   "[X]\r\nB=no\r\n[CONFIG]\r\nB=yes\r\nB=second\r\n";
    QTest::newRow("trimmed value") << twoSections << "A"
                                   << "spaced value";
    // SCREENRES exists only under [OTHER], so reading it from CONFIG gives an empty string.
    QTest::newRow("other section ignored") << twoSections << "SCREENRES"
                                           << "";
    // B is "no" in [X] and "yes" and then "second" in the second [CONFIG], so "yes" shows that [X]
    // is skipped and that the first match in the section wins.
    QTest::newRow("section searched in every occurrence, first match wins") << twoSections << "B"
                                                                            << "yes";
    QTest::newRow("case of key counts")
        << QByteArray("[CONFIG]\r\nscreenres=800x600\r\n") << "SCREENRES"
        << "";
    // The line is split at its first '=', so the value keeps any later equals signs.
    QTest::newRow("value after first equals sign")
        << QByteArray("[CONFIG]\r\nDATAPATH=a=b\r\n") << "DATAPATH"
        << "a=b";
    QTest::newRow("UTF-8 value") << QByteArray("[CONFIG]\r\nDATAPATH=C:\\\xc3\xa9t\xc3\xa9\r\n")
                                 << "DATAPATH" << QStringLiteral("C:\\\u00e9t\u00e9");
    // A line whose bytes are not valid UTF-8 is decoded as Windows-1252 instead; the expected
    // string gives the resulting characters.
    QTest::newRow("8-bit value read as Windows-1252")
        << QByteArray("[CONFIG]\r\nDATAPATH=C:\\\xe9t\xe9 \x80\x8a\x93\x94\x9f\x81\xff\r\n")
        << "DATAPATH"
        << QStringLiteral("C:\\\u00e9t\u00e9 \u20ac\u0160\u201c\u201d\u0178\u0081\u00ff");
    // A's line is not valid UTF-8 but B's is, so the choice of decoding is made separately for
    // each line.
    QTest::newRow("each line decoded on its own")
        << QByteArray("[CONFIG]\r\nA=\xe9\r\nB=\xc3\xa9\r\n") << "B" << QStringLiteral("\u00e9");
    // A line with no '=' is not taken as a key, even when its text equals the key.
    QTest::newRow("line without equals ignored")
        << QByteArray("[CONFIG]\r\nDATAPATH\r\n") << "DATAPATH"
        << "";
}

void TestSettings::read() {
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempWorkingFolder folder;
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), file));
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", key), expected);
}

// A missing file reads as a null QString; the write creates the file holding only the new section.
void TestSettings::missingFileReadsEmptyAndWriteCreatesIt() {
    TempWorkingFolder folder;
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "SCREENRES"), QString());
    QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", "SCREENRES", "800x600"));
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")),
             QByteArray("[CONFIG]\r\nSCREENRES=800x600\r\n\r\n"));
}

// Replays the setup dialog's seven writes on a folder with no file; the keys land in call order,
// and an empty DATAPATH is still written as "DATAPATH=".
void TestSettings::setupDialogWritesFromNoFile() {
    TempWorkingFolder folder;
    const QList<QPair<QString, QString>> writes = {
        {"MULTI_PROSHOP", "N"},     {"TOTAL_PROSHOP", "01"}, {"DEFAULT_PROSHOP", "01"},
        {"MULTIPLE_ZIPCODES", "N"}, {"DATAPATH", ""},        {"SHAREDATA", "N"},
        {"SCREENRES", "640x480"}};
    for (const auto& [key, value] : writes)
        QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", key, value));
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")),
             QByteArray("[CONFIG]\r\nMULTI_PROSHOP=N\r\nTOTAL_PROSHOP=01\r\nDEFAULT_PROSHOP=01\r\n"
                        "MULTIPLE_ZIPCODES=N\r\nDATAPATH=\r\nSHAREDATA=N\r\nSCREENRES=640x480\r\n"
                        "\r\n"));
    // Pressing OK again rewrites the same bytes.
    for (const auto& [key, value] : writes)
        QVERIFY(
            WriteSetting("ORBPRO.INI", "CONFIG", key, ReadSetting("ORBPRO.INI", "CONFIG", key)));
    // Writing back the values just read must leave the bytes as they were, so the empty line at
    // the end of the section does not pile up.
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")),
             QByteArray("[CONFIG]\r\nMULTI_PROSHOP=N\r\nTOTAL_PROSHOP=01\r\nDEFAULT_PROSHOP=01\r\n"
                        "MULTIPLE_ZIPCODES=N\r\nDATAPATH=\r\nSHAREDATA=N\r\nSCREENRES=640x480\r\n"
                        "\r\n"));
}

// The 8-bit value reads through Windows-1252 and is written back as UTF-8, and reading it again
// gives the same string because the new line is valid UTF-8.
void TestSettings::eightBitValueReadAndWrittenBackAsUtf8() {
    TempWorkingFolder folder;
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), "[CONFIG]\r\nBACKUPPATH=D:\\\xc9T\xc9\\\r\n"));
    const QString path = ReadSetting("ORBPRO.INI", "CONFIG", "BACKUPPATH");
    QCOMPARE(path, QStringLiteral("D:\\\u00c9T\u00c9\\"));
    QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", "BACKUPPATH", path));
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")),
             QByteArray("[CONFIG]\r\nBACKUPPATH=D:\\\xc3\x89T\xc3\x89\\\r\n\r\n"));
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "BACKUPPATH"), path);
}

// Leftovers are this file's name in any letter case, then a hex middle part and .orbtmp in any
// letter case; a different middle part, an extra suffix or another file's name means the file is
// kept.
void TestSettings::leftoverTempFilesRemovedOnWrite() {
    TempWorkingFolder folder;
    ScriptedPrompter prompter;
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), "[CONFIG]\r\nA=1\r\n"));
    const QStringList leftovers = {"ORBPRO.INI.0123abcd.orbtmp", "orbpro.ini.DEADBEEF.ORBTMP"};
    // Names of the user's, or of another program's: kept.
    const QStringList others = {"ORBPRO.INI.backup", "ORBPRO.INI.rcNAvy", "ORBPRO.INI.bak.orbtmp",
                                "ORBPRO.INI.0123abcd.orbtmp.txt", "OTHER.INI.0123abcd.orbtmp"};
    for (const QString& name : leftovers + others)
        QVERIFY(writeAllBytes(folder.file(name), "x"));
    QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", "A", "2"));
    QStringList expected = others;
    expected << "ORBPRO.INI";
    expected.sort();
    // Hidden files are listed too, and both lists are sorted by name before they are compared.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")), QByteArray("[CONFIG]\r\nA=2\r\n\r\n"));
    QVERIFY(prompter.shown.isEmpty());
}

// A directory in the file's place makes the replace step fail. The write must return false, show
// one "Error" prompt and remove its temporary file.
void TestSettings::failedWriteLeavesNoTempFile() {
    TempWorkingFolder folder;
    ScriptedPrompter prompter;
    // A folder where the file belongs: the new file cannot take its place.
    QVERIFY(QDir(folder.path()).mkdir("ORBPRO.INI"));
    QVERIFY(!WriteSetting("ORBPRO.INI", "CONFIG", "A", "1"));
    QCOMPARE(prompter.titles(), QStringList{"Error"});
    // AllEntries with Hidden shows a leftover of any kind, and NoDotAndDotDot leaves only real
    // entries.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"ORBPRO.INI"});
    QVERIFY(QFileInfo(folder.file("ORBPRO.INI")).isDir());
}

// A file stored as orbpro.ini is found under ORBPRO.INI and replaced under its existing name, so
// no second, upper-case file appears.
void TestSettings::nameMatchedWithoutRegardToCase() {
    TempWorkingFolder folder;
    QVERIFY(writeAllBytes(folder.file("orbpro.ini"), "[CONFIG]\r\nA=1\r\n"));
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "A"), QString("1"));
    QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", "A", "2"));
    QVERIFY(!QFile::exists(folder.file("ORBPRO.INI")));
    QCOMPARE(readAllBytes(folder.file("orbpro.ini")), QByteArray("[CONFIG]\r\nA=2\r\n\r\n"));
}

// A read-only file makes the write fail with one "Error" prompt that names the file, and the
// file's bytes stay as they were.
void TestSettings::readOnlyFileIsReportedAndLeftAlone() {
    TempWorkingFolder folder;
    ScriptedPrompter prompter;
    const QByteArray before = "[CONFIG]\r\nA=1\r\n";
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), before));
    // Granting only read permission takes away the write permission.
    QFile::setPermissions(folder.file("ORBPRO.INI"), QFile::ReadOwner | QFile::ReadUser);
    QVERIFY(!WriteSetting("ORBPRO.INI", "CONFIG", "A", "2"));
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown[0].title, QString("Error"));
    QVERIFY(prompter.shown[0].text.contains("ORBPRO.INI"));
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")), before);
}

// Each row is first written key by key to get the reference bytes, then written with
// WriteSettings.
void TestSettings::severalKeysReachTheFileTogether_data() {
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<SettingValues>("values");
    const SettingValues setup = {{"MULTI_PROSHOP", "Y"},    {"TOTAL_PROSHOP", "03"},
                                 {"DEFAULT_PROSHOP", "02"}, {"MULTIPLE_ZIPCODES", "N"},
                                 {"DATAPATH", "shops/"},    {"SHAREDATA", "N"},
                                 {"SCREENRES", "800x600"}};
    QTest::newRow("no file") << QByteArray() << setup;
    QTest::newRow("keys in two sections, others kept")
        << QByteArray("; note\r\n[CONFIG]\r\nSCREENRES=640x480\r\nLETTER=C\r\n\r\n[OTHER]\r\n"
                      "DATAPATH=x\r\n[CONFIG]\r\nDATAPATH=old\r\n")
        << setup;
    // A repeats, so the reference and the one-shot write must both end with A=3 and B added once.
    QTest::newRow("same key twice: the last value stays")
        << QByteArray("[CONFIG]\r\nA=1\r\n") << SettingValues{{"A", "2"}, {"B", "x"}, {"A", "3"}};
}

void TestSettings::severalKeysReachTheFileTogether() {
    // One replacement of the file gives the bytes that writing the keys one
    // after the other gives.
    QFETCH(QByteArray, before);
    QFETCH(SettingValues, values);
    // The reference run has its own scoped folder, which is gone before the second folder is
    // created from the same seed.
    QByteArray oneByOne;
    {
        TempWorkingFolder folder;
        if (!before.isEmpty())
            QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), before));
        for (const auto& [key, value] : values)
            QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", key, value));
        oneByOne = readAllBytes(folder.file("ORBPRO.INI"));
    }
    TempWorkingFolder folder;
    if (!before.isEmpty())
        QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), before));
    QString error;
    // WriteSettings must succeed, leave error empty and match the key-by-key bytes exactly.
    QVERIFY(WriteSettings("ORBPRO.INI", "CONFIG", values, &error));
    QCOMPARE(error, QString());
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")), oneByOne);
}

// WriteSettings on a read-only file returns false and fills error with the file name and
// "read-only", and neither key is written.
void TestSettings::severalKeysOnAReadOnlyFileChangeNothing() {
    TempWorkingFolder folder;
    ScriptedPrompter prompter;
    const QByteArray before = "[CONFIG]\r\nA=1\r\n";
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), before));
    QFile::setPermissions(folder.file("ORBPRO.INI"), QFile::ReadOwner | QFile::ReadUser);
    QString error;
    QVERIFY(!WriteSettings("ORBPRO.INI", "CONFIG", {{"A", "2"}, {"B", "3"}}, &error));
    QVERIFY(error.contains("ORBPRO.INI"));
    QVERIFY(error.contains("read-only"));
    // The caller tells the user, once, in its own words.
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")), before);
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
