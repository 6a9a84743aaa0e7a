/*
 * Drives the report dialog frmREPORT and the copies dialog frmCOPY through widgets and keys. The
 * checks cover starting values, the rules applied when a field is left, which options enable which
 * controls, choosing one bowler through frmSELECT, and printing. They also cover the copy count
 * and the choice of label sheet, whose offsets are stored in the settings file. RecordingJobs
 * captures each print job, and ScriptedPrompter answers and records messages. Most tests open the
 * dialog through open(), which waits until the window is active so that key presses reach it.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "core/StatusLine.h"
#include "lookup/frmSELECT.h"
#include "print/PrintEngine.h"
#include "print/PrintTestSupport.h"
#include "reports/frmREPORT.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

namespace {
// Clears the field with key events, types the text and presses Tab, so the field's leave rules run
// as they would for a user. setText alone would not trigger them.
void typeAndLeave(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}
} // namespace

class TestReportDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void initialValues();
    void leaveRules_data();
    void leaveRules();
    void includeBoxesOnlyForBasic();
    void individualBowler();
    void displayRunsTheChosenReport();
    void copies_data();
    void copies();
    void labelSheetChoice();
    void labelSheetFromTheKeyboard();

private:
    // Returns nullptr when the request showed no dialog or the window never became active, so
    // callers check the result before using it.
    frmREPORT* open();
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ShopFolder> m_shop;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Counts print jobs and keeps their drawn texts for the checks.
    std::unique_ptr<RecordingJobs> m_jobs;
};

void TestReportDialog::init() {
    resetAppState();
    AppState.shopName = "Strike Zone Pro Shop";
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 30)));
    m_shop = std::make_unique<ShopFolder>();
    QVERIFY(m_shop->ready());
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_jobs = std::make_unique<RecordingJobs>();
}

void TestReportDialog::cleanup() {
    if (PrintJobRunning())
        EndReport();
    Screens::reset();
    m_jobs.reset();
    m_prompter.reset();
    m_shop.reset();
    m_clock.reset();
}

// Activation is awaited because focus, status-line and keyboard checks need the dialog to be the
// active window.
frmREPORT* TestReportDialog::open() {
    OpenReportRequest();
    auto* w = Screens::find<frmREPORT>();
    if (w) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
    }
    return w;
}

void TestReportDialog::initialValues() {
    frmREPORT* w = open();
    QVERIFY(w);
    QVERIFY(!w->isModal());
    QCOMPARE(w->windowTitle(), QString("Reports/Labels"));
    QVERIFY(w->option("optALL")->isChecked());
    QVERIFY(w->option("optBASIC")->isChecked());
    QVERIFY(w->option("optFRAC")->isChecked());
    // -1 is the label's value when no single bowler is chosen; individualBowler sees it return
    // when another range is picked.
    QCOMPARE(w->lblBP_PIDNUM->text(), QString("-1"));
    QCOMPARE(w->columnCodes(), QString("NAVGDTEP"));
    // Each entry gives a field name, its starting text and its maximum length.
    const QList<std::tuple<const char*, const char*, int>> fields = {
        {"txtNAMEMIN", "AA", 2}, {"txtNAMEMAX", "ZZ", 2}, {"txtZCODE", "", 5},
        {"txtACODE", "", 3},     {"txtAVGMIN", "0", 3},   {"txtAVGMAX", "300", 3},
        {"txtMINDATE", "", 10},  {"txtMAXDATE", "", 10},  {"txtAGEMIN", "0", 3},
        {"txtAGEMAX", "150", 3}, {"txtMINDOB", "", 5},    {"txtMAXDOB", "", 5},
        {"txtMINDOBYR", "", 4},  {"txtMAXDOBYR", "", 4}};
    for (const auto& [name, text, max] : fields) {
        QLineEdit* f = w->field(name);
        QVERIFY2(f, name);
        QCOMPARE(f->text(), QString(text));
        QCOMPARE(f->maxLength(), max);
    }
    // Focus shows the prompt in the main window's status line.
    w->field("txtAVGMIN")->setFocus();
    // QTRY polls until the text matches or the wait times out, since the status line does not have
    // to update at once.
    QTRY_COMPARE(statusText(), QString("Include bowlers in a specific average range"));
    // Esc leaves.
    QTest::keyClick(w->field("txtAVGMIN"), Qt::Key_Escape);
    QTRY_VERIFY(!w->isVisible());
}

// Each row names a field, the text typed into it, and the text left after Tab.
void TestReportDialog::leaveRules_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("name upper-cased") << "txtNAMEMIN"
                                      << "b"
                                      << "B";
    QTest::newRow("average digits") << "txtAVGMIN"
                                    << "12x"
                                    << "12";
    QTest::newRow("empty average is 0") << "txtAVGMAX"
                                        << ""
                                        << "0";
    QTest::newRow("age digits") << "txtAGEMAX"
                                << "4-5"
                                << "45";
    QTest::newRow("year 0 emptied") << "txtMINDOBYR"
                                    << "0"
                                    << "";
    QTest::newRow("year digits") << "txtMAXDOBYR"
                                 << "19a9"
                                 << "199";
    QTest::newRow("date reformatted") << "txtMINDATE"
                                      << "3/7/2001"
                                      << "03/07/2001";
    // Text that is not a date is not rejected or cleared on leaving.
    QTest::newRow("no date left as typed") << "txtMAXDATE"
                                           << "soon"
                                           << "soon";
    QTest::newRow("month/day upper-cased") << "txtMINDOB"
                                           << "3/1a"
                                           << "3/1A";
}

void TestReportDialog::leaveRules() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    frmREPORT* w = open();
    QVERIFY(w);
    QLineEdit* f = w->field(qPrintable(field));
    typeAndLeave(f, typed);
    QCOMPARE(f->text(), left);
}

void TestReportDialog::includeBoxesOnlyForBasic() {
    frmREPORT* w = open();
    QVERIFY(w);
    // A label layout disables the include boxes, and going back to basic enables them again.
    w->option("optLABEL2")->click();
    QVERIFY(!w->check("chkINCNAME")->isEnabled());
    QVERIFY(!w->check("chkINCPHONE")->isEnabled());
    w->option("optBASIC")->click();
    QVERIFY(w->check("chkINCNAME")->isEnabled());
    w->check("chkINCAVG")->click();
    w->check("chkINCEMAIL")->click();
    // The default codes were NAVGDTEP; unchecking the two boxes leaves them without V and E.
    QCOMPARE(w->columnCodes(), QString("NAGDTP"));
}

void TestReportDialog::individualBowler() {
    QVERIFY(ShopFolder::addBowler(7, "SMITH", "JOHN"));
    frmREPORT* w = open();
    QVERIFY(w);
    // The handler is registered before the click because the click opens frmSELECT modally and
    // does not return until the handler closes it. Searching the exact stored name picks bowler 7.
    whenModal("frmSELECT", [](QWidget* d) {
        auto* select = static_cast<frmSELECT*>(d);
        QCOMPARE(select->windowTitle(), QString("Select Bowler"));
        select->txtNAME->setText("SMITH, JOHN");
        select->search();
    });
    w->option("optINDIVIDUAL")->click();
    QCOMPARE(w->lblBP_PIDNUM->text(), QString("7"));
    QCOMPARE(w->lblNAME->text(), AppState.currentBowlerName);
    QCOMPARE(w->criteria().individualId, 7);
    // A cancelled choice keeps the bowler.
    whenModal("frmSELECT", [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    w->option("optINDIVIDUAL")->click();
    QCOMPARE(w->lblBP_PIDNUM->text(), QString("7"));
    // Another range forgets it.
    w->option("optLEFT")->click();
    QCOMPARE(w->lblBP_PIDNUM->text(), QString("-1"));
    QVERIFY(w->lblNAME->text().isEmpty());
}

void TestReportDialog::displayRunsTheChosenReport() {
    QVERIFY(ShopFolder::addBowler(1, "ADAMS", "ANN"));
    frmREPORT* w = open();
    QVERIFY(w);
    w->option("optLABEL1")->click();
    w->option("optTHOU")->click();
    // One job prints the stored ADAMS, ANN as "Adams, Ann". The chosen units are written into the
    // app state for later jobs.
    w->print(1);
    QCOMPARE(m_jobs->jobs, 1);
    QVERIFY(m_jobs->hasText("Adams, Ann"));
    QCOMPARE(AppState.printUnits, PrintUnits::Thousandths);
    QVERIFY(!AppState.printToPreview);
    // Nothing selected: the notice, no job.
    typeAndLeave(w->field("txtNAMEMIN"), "X");
    m_prompter->saveChoices.enqueue("CANCEL");
    w->print(1);
    QCOMPARE(m_jobs->jobs, 1);
    QCOMPARE(m_prompter->saveQuestions.size(), 1);
}

// Each row gives the text typed as the copy count, the expected number of jobs, and the expected
// number of messages.
void TestReportDialog::copies_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("messages");
    QTest::newRow("two") << "2" << 1 << 0;
    QTest::newRow("not a number") << "x1" << 0 << 1;
    QTest::newRow("empty") << "" << 0 << 1;
    // Zero is accepted without a message but prints nothing.
    QTest::newRow("zero prints nothing") << "0" << 0 << 0;
}

void TestReportDialog::copies() {
    QFETCH(QString, typed);
    QFETCH(int, jobs);
    QFETCH(int, messages);
    OpenBlankForms("P");
    auto* w = Screens::find<frmCOPY>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("Copies - Bowler Information"));
    QCOMPARE(w->lblTYPE->text(), QString("P"));
    QCOMPARE(w->txtCOPIES->maxLength(), 2);
    w->txtCOPIES->setText(typed);
    w->print();
    QCOMPARE(m_jobs->jobs, jobs);
    QCOMPARE(m_prompter->shown.size(), messages);
    if (jobs)
        QCOMPARE(m_jobs->textList().filter("Bowler's Personal Info. - ").size(), 2);
}

void TestReportDialog::labelSheetChoice() {
    QVERIFY(ShopFolder::addBowler(1, "ADAMS", "ANN"));
    // Writing a key first lets the later check prove that the offset is appended after keys
    // already in the file.
    QVERIFY(WriteSetting(kSettingsFile, kConfigSection, "SCREENRES", "800x600"));
    frmREPORT* w = open();
    QVERIFY(w);
    // The program's own layout unless told; only for labels.
    QCOMPARE(w->cboLABELSHEET->currentIndex(), 0);
    QCOMPARE(w->cboLABELSHEET->count(), qsizetype(LabelSheets().size()));
    QVERIFY(!w->cboLABELSHEET->isEnabled());
    w->option("optLABEL3")->click();
    QVERIFY(w->cboLABELSHEET->isEnabled());
    QVERIFY(!w->txtSTARTAT->isEnabled());
    QVERIFY(!w->txtOFFSETX->isEnabled());
    w->print(1);
    // The first combo entry keeps the program's own label placement.
    QCOMPARE(m_jobs->text("Adams, Ann").x, 500); // as it always printed

    w->cboLABELSHEET->setCurrentIndex(5); // A4, 21 a sheet
    QCOMPARE(w->labelSheet().key, "A4_21");
    QVERIFY(w->txtSTARTAT->isEnabled() && w->txtOFFSETY->isEnabled());
    QCOMPARE(w->lblOFFSETUNIT->text(), QString("mm"));
    typeAndLeave(w->txtSTARTAT, "99");
    // The start position is clamped to the 21 labels on the sheet, and non-digits are dropped, so
    // x2 becomes 2.
    QCOMPARE(w->txtSTARTAT->text(), QString("21"));
    typeAndLeave(w->txtSTARTAT, "x2");
    QCOMPARE(w->txtSTARTAT->text(), QString("2"));
    typeAndLeave(w->txtOFFSETX, "1,5");
    // A comma is read as the decimal point, and an offset of -90 mm is clamped to -25.
    QCOMPARE(w->txtOFFSETX->text(), QString("1.5"));
    typeAndLeave(w->txtOFFSETY, "-90");
    QCOMPARE(w->txtOFFSETY->text(), QString("-25"));
    w->print(1);
    // The second label of the sheet, moved as typed.
    const PrintItem name = m_jobs->text("Adams, Ann");
    QCOMPARE(name.x, 3969 + 85 + kLabelInsetLeft - 360);
    // The offset is kept for the sheet, after the keys that were there.
    QCOMPARE(ReadSetting(kSettingsFile, kConfigSection, "LABELOFFSET_A4_21"), QString("1.5,-25"));
    // The file keeps the CONFIG section with CRLF line ends, with SCREENRES still ahead of the new
    // offset key.
    QVERIFY(QString::fromUtf8(readAllBytes(kSettingsFile))
                .startsWith("[CONFIG]\r\nSCREENRES=800x600\r\nLABELOFFSET_A4_21="));
    // Another sheet has an offset of its own; back again, the kept one.
    w->cboLABELSHEET->setCurrentIndex(1);
    QCOMPARE(w->lblOFFSETUNIT->text(), QString("in"));
    QCOMPARE(w->txtOFFSETX->text(), QString("0"));
    QCOMPARE(w->txtSTARTAT->text(), QString("2"));
    w->cboLABELSHEET->setCurrentIndex(5);
    QCOMPARE(w->txtOFFSETX->text(), QString("1.5"));
    QCOMPARE(w->labelOffset(), QPointF(1.5, -25));
    // A look by eye at the dialog with a sheet chosen.
    if (const QString build = qEnvironmentVariable("ORBPRO_BUILD_DIR"); !build.isEmpty()) {
        QVERIFY(QDir(build).mkpath("screenshots"));
        QVERIFY(w->grab().save(build + "/screenshots/frmREPORT-label-sheet.png"));
    }
    // Another kind of report: nothing of the labels applies.
    w->option("optPERSONAL")->click();
    QVERIFY(!w->cboLABELSHEET->isEnabled());
    QVERIFY(!w->txtSTARTAT->isEnabled());
}

void TestReportDialog::labelSheetFromTheKeyboard() {
    frmREPORT* w = open();
    QVERIFY(w);
    w->option("optLABEL1")->click();
    w->cboLABELSHEET->setCurrentIndex(1);
    const auto focused = [] { return QApplication::focusWidget(); };
    // Access keys reach the sheet, the first label and the offset.
    QTest::keyClick(w, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(focused(), w->cboLABELSHEET);
    QCOMPARE(statusText(), QString("Select the sheet of labels to print on"));
    QTest::keyClick(w, Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(focused(), w->txtOFFSETX);
    QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(focused(), w->txtSTARTAT);
    // Enter moves on as Tab does: sheet, first label, offset right, offset
    // down, then Display.
    w->cboLABELSHEET->setFocus();
    const QList<QWidget*> order = {w->txtSTARTAT, w->txtOFFSETX, w->txtOFFSETY, w->cmdDISPLAY};
    for (QWidget* next : order) {
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(focused(), next);
    }
    // The sheet is chosen with the arrow keys.
    w->cboLABELSHEET->setFocus();
    // Down from the sheet at index 1 selects the next one, LETTER20.
    QTest::keyClick(w->cboLABELSHEET, Qt::Key_Down);
    QCOMPARE(w->labelSheet().key, "LETTER20");
}

QTEST_MAIN(TestReportDialog)
#include "tst_reportdialog.moc"
