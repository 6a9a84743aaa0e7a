/*
 * Tests the command-line parser, the shop-folder choice and the help-database lookup. parse is
 * data-driven: each row gives the arguments plus the expected action, shop folder and error text,
 * and the program name is put in front before parseCommandLine runs. usageNamesEveryOption matches
 * the usage text line by line against the man page's option list. chooseFolder builds a scratch
 * tree for each row and checks which folder is picked and that picking creates nothing. The
 * remaining cases change HOME, ORBPRO_HOME and the working folder, and restore them as they go.
 */
#include "app/CommandLine.h"
#include "app/ShopFolderChoice.h"
#include "data/Database.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using Action = CommandLine::Action;
// Registers Action as a metatype so QTest data columns can hold it.
Q_DECLARE_METATYPE(CommandLine::Action)

// The command line, and where the program works and finds its help.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void usageNamesEveryOption();
    void chooseFolder_data();
    void chooseFolder();
    void enterMakesTheDefaultFolder();
    void helpIsLookedForInOrder();
};

// Rows cover both spellings of --shop, help overriding other options, unknown and malformed
// options, and the mutually exclusive data actions. The error column is empty exactly when the
// parse succeeds.
void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("error");
    QTest::newRow("none") << QStringList{} << Action::Run << ""
                          << "";
    QTest::newRow("--shop DIR") << QStringList{"--shop", "/srv/shop"} << Action::Run << "/srv/shop"
                                << "";
    QTest::newRow("--shop=DIR") << QStringList{"--shop=shops/one"} << Action::Run << "shops/one"
                                << "";
    QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << ""
                               << "";
    QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << ""
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << ""
                        << "";
    // Help is the action even when --shop comes before it.
    QTest::newRow("help wins") << QStringList{"--shop", "x", "--help"} << Action::ShowHelp << "x"
                               << "";
    QTest::newRow("unknown") << QStringList{"--colour"} << Action::Misused << ""
                             << "Unknown option 'colour'.";
    QTest::newRow("short unknown") << QStringList{"-x"} << Action::Misused << ""
                                   << "Unknown option 'x'.";
    QTest::newRow("--shop without folder") << QStringList{"--shop"} << Action::Misused << ""
                                           << "Missing value after '--shop'.";
    // '--shop=' with nothing after the sign gives a different message from a '--shop' at the end
    // of the list.
    QTest::newRow("--shop empty") << QStringList{"--shop="} << Action::Misused << ""
                                  << "The option --shop needs a folder.";
    QTest::newRow("--export-csv") << QStringList{"--export-csv", "out", "--shop", "s"}
                                  << Action::ExportCsv << "s"
                                  << "";
    QTest::newRow("--import-bowlers")
        << QStringList{"--import-bowlers=in.csv"} << Action::ImportBowlers << ""
        << "";
    QTest::newRow("--import-csv") << QStringList{"--import-csv", "out"} << Action::RestoreCsv << ""
                                  << "";
    // Any two data actions together give one shared message that names all four.
    QTest::newRow("two CSV actions")
        << QStringList{"--export-csv", "a", "--import-csv", "b"} << Action::Misused << ""
        << "Use only one of --export-csv, --import-bowlers, --import-csv and --import-old.";
    QTest::newRow("--import-old") << QStringList{"--import-old", "old/BPDATA.MDB", "--shop", "s"}
                                  << Action::ImportOld << "s"
                                  << "";
    QTest::newRow("--import-old empty") << QStringList{"--import-old="} << Action::Misused << ""
                                        << "The option --import-old needs a file.";
    QTest::newRow("--import-old with a CSV action")
        << QStringList{"--import-old", "a", "--import-csv", "b"} << Action::Misused << ""
        << "Use only one of --export-csv, --import-bowlers, --import-csv and --import-old.";
    QTest::newRow("--import-bowlers empty")
        << QStringList{"--import-bowlers="} << Action::Misused << ""
        << "The option --import-bowlers needs a file.";
    QTest::newRow("--copy-data FROM TO")
        << QStringList{"--copy-data", "shop", "server:host=/x"} << Action::CopyData << ""
        << "";
    QTest::newRow("--copy-data without target")
        << QStringList{"--copy-data", "shop"} << Action::Misused << ""
        << "The option --copy-data needs a source and a target.";
    // --replace is accepted with --export-csv and --copy-data, but with --import-csv it is misuse.
    QTest::newRow("--replace alone")
        << QStringList{"--replace"} << Action::Misused << ""
        << "The option --replace goes with --copy-data or --export-csv.";
    QTest::newRow("--export-csv --replace")
        << QStringList{"--export-csv", "out", "--replace"} << Action::ExportCsv << ""
        << "";
    QTest::newRow("--import-csv --replace")
        << QStringList{"--import-csv", "out", "--replace"} << Action::Misused << ""
        << "The option --replace goes with --copy-data or --export-csv.";
    // A bare word is not taken as a database file; it is an unexpected argument.
    QTest::newRow("stray argument") << QStringList{"BPDATA.MDB"} << Action::Misused << ""
                                    << "Unexpected argument 'BPDATA.MDB'.";
}

// The shop folder is compared only for Run and CSV actions, since other rows leave it empty. The
// copy pair is compared only for CopyData. replace is compared with the presence of '--replace' on
// every successful parse.
void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, shop);
    QFETCH(QString, error);
    // The program name goes in as argv[0], so each row's argument list starts at its first option.
    const CommandLine c = parseCommandLine(QStringList{"orbpro"} + arguments);
    QCOMPARE(c.action, action);
    if (action == Action::Run || isCsvAction(action))
        QCOMPARE(c.shopFolder, shop);
    if (action == Action::CopyData) {
        // For CopyData rows, the source and target are the two words after --copy-data, at indexes
        // 1 and 2.
        QCOMPARE(c.copyFrom, arguments[1]);
        QCOMPARE(c.copyTo, arguments[2]);
    }
    if (action != Action::Misused)
        QCOMPARE(c.replace, arguments.contains("--replace"));
    QCOMPARE(c.error, error);
}

void TestCommandLine::usageNamesEveryOption() {
    const QString usage = usageText();
    QVERIFY(usage.startsWith("Usage: orbpro [options]\n"));
    for (const char* option :
         {"--shop DIR", "--version", "-h, --help", "--export-csv DIR", "--import-bowlers FILE",
          "--import-csv DIR", "--import-old DB", "--copy-data FROM TO", "--replace"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // The man page lists the same options with the same words.
    QString man = manPageOptions();
    // Strips the man page's roff font escapes \fB, \fI and \fR, turns escaped hyphens into plain
    // ones and \e into a backslash, so the page compares with the plain usage text.
    man.remove(QRegularExpression(R"(\\f[BIR])")).replace(R"(\-)", "-").replace(R"(\e)", R"(\)");
    const QStringList manLines = man.split('\n');
    // Each usage line starting with two spaces and a dash is an option line. Its label is the text
    // before the first double space, and its description is the trimmed rest.
    for (const QString& line : usage.split('\n')) {
        if (!line.startsWith("  -"))
            continue;
        const QString label = line.trimmed().section("  ", 0, 0);
        const QString description = line.trimmed().section("  ", 1).trimmed();
        const qsizetype at = manLines.indexOf(label);
        // The label must sit on its own man-page line right after a .TP line. at > 0 also rejects
        // a label that is not found (-1) or that is on the first line.
        QVERIFY2(at > 0 && manLines[at - 1] == ".TP", qPrintable(label));
        // value() returns an empty string past the end, so a label on the page's last line fails
        // the comparison instead of crashing.
        QCOMPARE(manLines.value(at + 1), description);
    }
    // Equal counts mean the man page has no option that the usage text lacks.
    QCOMPARE(man.count(".TP"), usage.count("\n  -"));
    QVERIFY(usage.contains("with --export-csv: replace the CSV files already in DIR."));
    // ORBPRO_VERSION is joined by string-literal concatenation, so it has to expand to a string
    // literal.
    QCOMPARE(versionText(), QString("orbpro " ORBPRO_VERSION "\n"));
}

void TestCommandLine::chooseFolder_data() {
    // Folders under a scratch root: "start" is where the program is started,
    // "home" the user's home; files listed are made before the choice.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("orbproHome");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<bool>("fails");
    // option is the --shop value and orbproHome the ORBPRO_HOME value. folder is relative to the
    // scratch root, isNew means the folder is not a shop yet, and fails means an error is
    // expected.
    QTest::newRow("nothing: ~/ORBPro") << ""
                                       << "" << QStringList{} << "home/ORBPro" << true << false;
    QTest::newRow("~/ORBPro already a shop")
        << ""
        << "" << QStringList{"home/ORBPro/BPDATA.MDB"} << "home/ORBPro" << false << false;
    QTest::newRow("start folder with a settings file")
        << ""
        << "" << QStringList{"start/ORBPRO.INI"} << "start" << false << false;
    // A database named in lower case still marks the start folder as a shop, and it wins over a
    // set ORBPRO_HOME.
    QTest::newRow("start folder with a database, any case")
        << ""
        << "elsewhere" << QStringList{"start/bpdata.mdb"} << "start" << false << false;
    // A help database alone does not make a shop, so the default home folder is chosen.
    QTest::newRow("only a help file does not make a shop")
        << ""
        << "" << QStringList{"start/BPHELP.MDB"} << "home/ORBPro" << true << false;
    // A relative ORBPRO_HOME is resolved from the start folder: start/../shared is shared under
    // the root.
    QTest::newRow("$ORBPRO_HOME, relative to the start")
        << ""
        << "../shared" << QStringList{} << "shared" << true << false;
    QTest::newRow("$ORBPRO_HOME already a shop")
        << ""
        << "../shared" << QStringList{"shared/ORBPRO.INI"} << "shared" << false << false;
    // other/ ends in a slash, so the setup loop creates it as a folder and --shop names an
    // existing one.
    QTest::newRow("--shop wins over a shop in the start folder")
        << "../other"
        << "" << QStringList{"start/BPDATA.MDB", "other/"} << "other" << false << false;
    // A missing --shop folder is still returned as the folder, with an error and isNew false.
    QTest::newRow("--shop names a missing folder")
        << "../missing"
        << "" << QStringList{} << "missing" << false << true;
}

void TestCommandLine::chooseFolder() {
    QFETCH(QString, option);
    QFETCH(QString, orbproHome);
    QFETCH(QStringList, files);
    QFETCH(QString, folder);
    QFETCH(bool, isNew);
    QFETCH(bool, fails);
    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkpath("start") && dir.mkpath("home"));
    // Names ending in '/' become folders; every other name becomes a one-byte file, with its
    // parent folders created first.
    for (const QString& f : files) {
        if (f.endsWith('/'))
            QVERIFY(dir.mkpath(f));
        else
            QVERIFY(dir.mkpath(QFileInfo(f).path()) && writeAllBytes(dir.filePath(f), "x"));
    }
    // The start and home folders are passed in directly, so the choice reads nothing from the
    // process environment.
    const ShopFolderChoice c =
        chooseShopFolder(option, dir.filePath("start"), orbproHome, dir.filePath("home"));
    QCOMPARE(c.folder, dir.filePath(folder));
    QCOMPARE(c.isNew, isNew);
    QCOMPARE(c.error.isEmpty(), !fails);
    if (fails)
        QCOMPARE(c.error, "The shop folder " + dir.filePath(folder) + " does not exist.");
    // Choosing makes nothing; only entering does.
    QCOMPARE(QFileInfo::exists(dir.filePath(folder)), !isNew && !fails);
}

// enterShopFolder uses the environment here, so HOME is pointed into a temporary working folder
// and ORBPRO_HOME is unset. HOME is restored before the first check, so a failing check cannot
// leave it changed.
void TestCommandLine::enterMakesTheDefaultFolder() {
    TempWorkingFolder start;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", start.file("home").toUtf8());
    qunsetenv("ORBPRO_HOME");
    const ShopFolderChoice c = enterShopFolder({});
    qputenv("HOME", oldHome);
    QVERIFY(c.error.isEmpty());
    QVERIFY(c.isNew);
    // Entering also makes the new shop folder the working folder.
    QCOMPARE(QDir::currentPath(), start.file("home/ORBPro"));
    QCOMPARE(shopFolderNotice(c.folder),
             "ORB Pro Shop keeps this pro shop's files in the folder " + c.folder + ".");
    // Moves back to the start folder, because the next part checks that a failed entry leaves the
    // working folder where it is.
    QVERIFY(QDir::setCurrent(start.path()));

    // A folder that cannot be made is reported, and the working folder stays.
    QVERIFY(writeAllBytes(start.file("blocked"), "a file, not a folder"));
    qputenv("ORBPRO_HOME", start.file("blocked/shop").toUtf8());
    const ShopFolderChoice blocked = enterShopFolder({});
    qunsetenv("ORBPRO_HOME");
    QCOMPARE(blocked.error,
             "The shop folder " + start.file("blocked/shop") + " could not be made or opened.");
    QCOMPARE(QDir::currentPath(), start.path());
}

void TestCommandLine::helpIsLookedForInOrder() {
    TempWorkingFolder shop;
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList candidates = helpDatabaseCandidates();
    // The candidates come in order: the shop's own copy, the share folder beside the program's
    // folder, the system share folder, then the program's own folder.
    QCOMPARE(candidates,
             QStringList({shop.file("BPHELP.MDB"),
                          QDir::cleanPath(programFolder + "/../share/orbpro/BPHELP.MDB"),
                          "/usr/share/orbpro/BPHELP.MDB", programFolder + "/BPHELP.MDB"}));
    // The shop's own copy comes first, whatever the letter case of its name.
    QVERIFY(writeAllBytes(shop.file("bphelp.mdb"), "x"));
    QCOMPARE(helpDatabasePath(), shop.file("bphelp.mdb"));
    QVERIFY(QFile::remove(shop.file("bphelp.mdb")));
    // Without it, an installed copy or the one the build left beside the tests.
    const QString found = helpDatabasePath();
    // Which later candidate is found depends on the installation, so the check is only that it is
    // one of them and is a file.
    QVERIFY2(candidates.mid(1).contains(found), qPrintable(found));
    QVERIFY(QFileInfo(found).isFile());
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
