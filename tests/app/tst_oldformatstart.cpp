// At start-up a shop file in the older Jet format is offered for conversion:
// Yes converts it behind a progress window, No and Cancel leave it to the
// opening's refusal, and a file of any other kind is not asked about.
#include "app/OldFormatStart.h"
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Settings.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "data/JetFile.h"
#include "support/JetFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QtTest>

namespace {
const QString kQuestion = QStringLiteral(
    "BPDATA.MDB was written in an older database format.  Convert it now?  The original file is "
    "kept as BPDATA.MDB.jet.");

bool writeShop(const QString& path, int bowlers) {
    return jet::writeJet4File(path, jetShop(bowlers, bowlers / 2, bowlers / 2));
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

class TestOldFormatStart : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setOldFormatProgressWatch({}); }

    // No: the file stays as it is and the opening refuses it as before.
    void noLeavesTheFileToTheRefusal() {
        TempWorkingFolder folder;
        QVERIFY(writeShop(folder.file("BPDATA.MDB"), 5));
        const QByteArray before = readAllBytes(folder.file("BPDATA.MDB"));
        ScriptedPrompter prompter;
        prompter.answers << PromptAnswer::No;
        QVERIFY(!OfferOldFormatConversion(folder.file("BPDATA.MDB")));
        QCOMPARE(prompter.texts(), QStringList({kQuestion}));
        QCOMPARE(prompter.titles(), QStringList({"Msg"}));
        QCOMPARE(readAllBytes(folder.file("BPDATA.MDB")), before);
        QCOMPARE(filesIn(folder.path()), QStringList({"BPDATA.MDB"}));
        QVERIFY(!OpenOrCreateDatabase(folder.file("BPDATA.MDB")));
        QCOMPARE(prompter.shown.size(), 2);
        QVERIFY2(prompter.shown[1].text.contains("cannot be opened as an ORB Pro Shop database."),
                 qPrintable(prompter.shown[1].text));
        QCOMPARE(readAllBytes(folder.file("BPDATA.MDB")), before);
    }

    // Yes: a progress window while it converts, then the counts; the
    // original is kept and the shop file opens.
    void yesConvertsBehindAProgressWindow() {
        TempWorkingFolder folder;
        QVERIFY(writeShop(folder.file("BPDATA.MDB"), 2000));
        const QByteArray before = readAllBytes(folder.file("BPDATA.MDB"));
        ScriptedPrompter prompter;
        prompter.answers << PromptAnswer::Yes;
        int seen = 0;
        int lastValue = -1;
        setOldFormatProgressWatch([&](QProgressDialog& d) {
            QVERIFY(d.isVisible());
            QCOMPARE(d.objectName(), QStringLiteral("dlgCONVERT"));
            QVERIFY(d.value() >= lastValue);
            lastValue = d.value();
            ++seen;
        });
        QVERIFY(OfferOldFormatConversion(folder.file("BPDATA.MDB")));
        QVERIFY(seen > 4);
        QCOMPARE(lastValue, 1000);
        QCOMPARE(prompter.texts(),
                 QStringList({kQuestion, "BPDATA.MDB was converted: 2000 bowlers, 1000 cards, "
                                         "1000 balls and the shop's information.  The original "
                                         "is kept as BPDATA.MDB.jet."}));
        QCOMPARE(readAllBytes(folder.file("BPDATA.MDB.jet")), before);
        QCOMPARE(jetKindOf(folder.file("BPDATA.MDB")), JetKind::NotJet);
        QCOMPARE(filesIn(folder.path()), QStringList({"BPDATA.MDB", "BPDATA.MDB.jet"}));
        QVERIFY(OpenOrCreateDatabase(folder.file("BPDATA.MDB")));
        QCOMPARE(prompter.shown.size(), 2);
    }

    // Cancel while the progress runs: nothing changed, and the user is told.
    void cancelDuringTheProgressChangesNothing() {
        TempWorkingFolder folder;
        QVERIFY(writeShop(folder.file("BPDATA.MDB"), 4000));
        const QByteArray before = readAllBytes(folder.file("BPDATA.MDB"));
        ScriptedPrompter prompter;
        prompter.answers << PromptAnswer::Yes;
        setOldFormatProgressWatch([](QProgressDialog& d) {
            if (d.value() > 600) // in the storing half
                d.cancel();
        });
        QVERIFY(!OfferOldFormatConversion(folder.file("BPDATA.MDB")));
        QCOMPARE(prompter.texts(),
                 QStringList({kQuestion, "The conversion of BPDATA.MDB was cancelled.  Nothing "
                                         "was changed."}));
        QCOMPARE(readAllBytes(folder.file("BPDATA.MDB")), before);
        QCOMPARE(filesIn(folder.path()), QStringList({"BPDATA.MDB"}));
    }

    // The question names the file of a multi-shop shop; files of another kind
    // are not asked about.
    void whichFilesAreAskedAbout() {
        TempWorkingFolder folder;
        QVERIFY(writeShop(folder.file("BPDATA02.MDB"), 3));
        QVERIFY(writeAllBytes(folder.file("BPDATA03.MDB"), QByteArray(8192, 'x')));
        ScriptedPrompter prompter;
        prompter.answers << PromptAnswer::No;
        QVERIFY(!OfferOldFormatConversion(folder.file("bpdata02.mdb"))); // found whatever the case
        QCOMPARE(prompter.texts(),
                 QStringList({"BPDATA02.MDB was written in an older database format.  Convert it "
                              "now?  The original file is kept as BPDATA02.MDB.jet."}));
        QVERIFY(OpenOrCreateDatabase(folder.file("BPDATA01.MDB")));
        for (const char* name : {"BPDATA03.MDB", "BPDATA01.MDB", "BPDATA04.MDB"})
            QVERIFY(!OfferOldFormatConversion(folder.file(name)));
        QCOMPARE(prompter.shown.size(), 1);
    }

    // The whole start of a multi-shop pair: the default shop's question comes
    // before the window, which then shows the converted shop; switching to
    // the other shop asks about its file and converts it too.
    void theStartConvertsAndGoesOn() {
        TempWorkingFolder folder;
        QVERIFY(folder.copyHelpDatabase());
        WriteSetting("ORBPRO.INI", "CONFIG", "MULTI_PROSHOP", "Y");
        WriteSetting("ORBPRO.INI", "CONFIG", "TOTAL_PROSHOP", "2");
        WriteSetting("ORBPRO.INI", "CONFIG", "DEFAULT_PROSHOP", "01");
        QVERIFY(writeShop(folder.file("BPDATA01.MDB"), 25));
        QList<jet::Table> second = jetShop(7, 0, 0);
        second[3].rows[0][1] = QStringLiteral("SECOND SHOP");
        QVERIFY(jet::writeJet4File(folder.file("BPDATA02.MDB"), second));
        ScriptedPrompter prompter;
        prompter.answers << PromptAnswer::Yes;
        resetAppState();
        StartProgram();
        frmMAIN& m = mainWindow();
        QVERIFY(m.isVisible());
        QCOMPARE(prompter.texts().value(0),
                 QStringLiteral("BPDATA01.MDB was written in an older database format.  Convert "
                                "it now?  The original file is kept as BPDATA01.MDB.jet."));
        QVERIFY(QFileInfo(folder.file("BPDATA01.MDB.jet")).isFile());
        QTRY_COMPARE(m.lblBP_SNAME->text(), QStringLiteral("STRIKE ZONE PRO SHOP"));
        auto bowlers = [] {
            QSqlQuery q(DataConnections::instance().Data3.database());
            return q.exec("SELECT COUNT(*) FROM BPBOWLER") && q.next() ? q.value(0).toInt() : -1;
        };
        QCOMPARE(bowlers(), 25);
        QCOMPARE(prompter.shown.size(), 2); // the question and the counts

        prompter.answers << PromptAnswer::Yes;
        m.mnuCOMP[2]->trigger();
        QCOMPARE(prompter.texts().value(2),
                 QStringLiteral("BPDATA02.MDB was written in an older database format.  Convert "
                                "it now?  The original file is kept as BPDATA02.MDB.jet."));
        QCOMPARE(prompter.shown.size(), 4);
        QVERIFY(QFileInfo(folder.file("BPDATA02.MDB.jet")).isFile());
        QCOMPARE(m.lblBP_SNAME->text(), QStringLiteral("SECOND SHOP"));
        QCOMPARE(bowlers(), 7);
    }
};

QTEST_MAIN(TestOldFormatStart)
#include "tst_oldformatstart.moc"
