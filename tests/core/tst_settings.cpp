#include "core/Settings.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void write_data();
    void write();
    void read_data();
    void read();
    void missingFileReadsEmptyAndWriteCreatesIt();
    void nameMatchedWithoutRegardToCase();
    void readOnlyFileIsReportedAndLeftAlone();
};

void TestSettings::write_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("replace keeps others byte for byte")
        << QByteArray("[CONFIG]\r\nA=1\r\nSCREENRES=640x480\r\nB = x  y \r\n") << "CONFIG"
        << "SCREENRES"
        << "800x600" << QByteArray("[CONFIG]\r\nA=1\r\nSCREENRES=800x600\r\n\r\nB = x  y \r\n");
    QTest::newRow("lower-case key is another key")
        << QByteArray("[CONFIG]\r\nscreenres=800x600\r\n") << "CONFIG"
        << "SCREENRES"
        << "1024x768" << QByteArray("[CONFIG]\r\nscreenres=800x600\r\nSCREENRES=1024x768\r\n");
    QTest::newRow("header with trailing space is not the section")
        << QByteArray("[CONFIG] \r\nA=1\r\n") << "CONFIG"
        << "A"
        << "2" << QByteArray("[CONFIG] \r\nA=1\r\n\r\n[CONFIG]\r\nA=2\r\n");
    QTest::newRow("replace in first of two sections")
        << QByteArray("[CONFIG]\r\nA=1\r\n\r\n[OTHER]\r\nA=9\r\n") << "CONFIG"
        << "A"
        << "2" << QByteArray("[CONFIG]\r\nA=2\r\n\r\n\r\n[OTHER]\r\nA=9\r\n");
    QTest::newRow("new key goes at the end of its section")
        << QByteArray("[CONFIG]\r\nA=1\r\n\r\n[OTHER]\r\nB=2\r\n") << "CONFIG"
        << "C"
        << "3" << QByteArray("[CONFIG]\r\nA=1\r\nC=3\r\n\r\n[OTHER]\r\nB=2\r\n");
    QTest::newRow("value, key and section trimmed")
        << QByteArray("[CONFIG]\r\nA=1\r\n") << " CONFIG "
        << " A "
        << "  new value  " << QByteArray("[CONFIG]\r\nA=new value\r\n\r\n");
    QTest::newRow("empty lines dropped, lines before a header kept")
        << QByteArray("; note\r\n\r\n\r\n[CONFIG]\r\n\r\nA=1\r\n\r\n\r\nB=2\r\n") << "CONFIG"
        << "B"
        << "3" << QByteArray("; note\r\n\r\n[CONFIG]\r\nA=1\r\nB=3\r\n\r\n");
    QTest::newRow("section missing is appended")
        << QByteArray("[OTHER]\r\nX=1\r\n") << "CONFIG"
        << "LETTER"
        << "B" << QByteArray("[OTHER]\r\nX=1\r\n\r\n[CONFIG]\r\nLETTER=B\r\n");
    QTest::newRow("lone LF line ends are read too")
        << QByteArray("[CONFIG]\nA=1\nB=2\n") << "CONFIG"
        << "A"
        << "5" << QByteArray("[CONFIG]\r\nA=5\r\n\r\nB=2\r\n");
}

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

void TestSettings::read_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QByteArray twoSections = "[OTHER]\r\nSCREENRES=1\r\n[CONFIG]\r\nA = spaced value \r\n"
                                   "[X]\r\nB=no\r\n[CONFIG]\r\nB=yes\r\nB=second\r\n";
    QTest::newRow("trimmed value") << twoSections << "A"
                                   << "spaced value";
    QTest::newRow("other section ignored") << twoSections << "SCREENRES"
                                           << "";
    QTest::newRow("section searched in every occurrence, first match wins") << twoSections << "B"
                                                                            << "yes";
    QTest::newRow("case of key counts")
        << QByteArray("[CONFIG]\r\nscreenres=800x600\r\n") << "SCREENRES"
        << "";
    QTest::newRow("value after first equals sign")
        << QByteArray("[CONFIG]\r\nDATAPATH=a=b\r\n") << "DATAPATH"
        << "a=b";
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

void TestSettings::missingFileReadsEmptyAndWriteCreatesIt() {
    TempWorkingFolder folder;
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "SCREENRES"), QString());
    QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", "SCREENRES", "800x600"));
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")),
             QByteArray("[CONFIG]\r\nSCREENRES=800x600\r\n\r\n"));
}

void TestSettings::nameMatchedWithoutRegardToCase() {
    TempWorkingFolder folder;
    QVERIFY(writeAllBytes(folder.file("orbpro.ini"), "[CONFIG]\r\nA=1\r\n"));
    QCOMPARE(ReadSetting("ORBPRO.INI", "CONFIG", "A"), QString("1"));
    QVERIFY(WriteSetting("ORBPRO.INI", "CONFIG", "A", "2"));
    QVERIFY(!QFile::exists(folder.file("ORBPRO.INI")));
    QCOMPARE(readAllBytes(folder.file("orbpro.ini")), QByteArray("[CONFIG]\r\nA=2\r\n\r\n"));
}

void TestSettings::readOnlyFileIsReportedAndLeftAlone() {
    TempWorkingFolder folder;
    ScriptedPrompter prompter;
    const QByteArray before = "[CONFIG]\r\nA=1\r\n";
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"), before));
    QFile::setPermissions(folder.file("ORBPRO.INI"), QFile::ReadOwner | QFile::ReadUser);
    QVERIFY(!WriteSetting("ORBPRO.INI", "CONFIG", "A", "2"));
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown[0].title, QString("Error"));
    QVERIFY(prompter.shown[0].text.contains("ORBPRO.INI"));
    QCOMPARE(readAllBytes(folder.file("ORBPRO.INI")), before);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
