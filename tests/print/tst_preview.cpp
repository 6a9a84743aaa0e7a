/*
 * Tests the report preview window by playing its user from a timer. report() draws a numbered
 * report synchronously into the preview, and a PreviewUser created beforehand polls every 5 ms,
 * running each queued step once the running job stands on that step's page. init() wraps the real
 * preview surface in a RecordingSurface, so drawn texts can be read after the job ends, and
 * cleanup() removes every hook a case installed. Save-as-PDF cases swap in a scripted file picker
 * and prompter, and inject write faults or a real tmpfs, to check which files end up in the
 * folder.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/Twips.h"
#include "print/DocumentFile.h"
#include "print/PrintTestSupport.h"
#include "print/frmMDIPREV.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {
using Step = std::function<void(frmMDIPREV*)>;

// Answers the preview the way a user does: each step runs once the preview
// waits on the page it names (the report draws synchronously, so the timer
// only fires while the preview waits).
class PreviewUser {
public:
    // The timer and the 20-second deadline both start here, so the user must be built before
    // report() is called; once report() is running, only timer ticks during the preview's wait get
    // a turn.
    PreviewUser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
        m_clock.start();
    }
    // Steps run strictly in the order added, and only the first is ever checked, so a step queued
    // for a later page blocks every step behind it until that page comes up.
    void on(int page, Step step) { m_steps.append({page, std::move(step)}); }
    bool finished() const { return m_steps.isEmpty(); }

private:
    // Does nothing unless a preview is visible, steps remain, a job is running and the job's page
    // equals the first step's page.
    void tick() {
        auto* w = Screens::find<frmMDIPREV>();
        // A preview that never gives way fails the test instead of hanging it.
        if (m_clock.elapsed() > 20000 && w && w->isVisible()) {
            // Clearing the queue first keeps later ticks from running steps after the failure, and
            // chooseDone lets the report loop finish instead of waiting on.
            m_steps.clear();
            QTest::qFail("the preview still waits", __FILE__, __LINE__);
            w->chooseDone();
            return;
        }
        // The page comes from the running job, not the window, so a step fires only after the job
        // has moved on to that page.
        const PrintJob* job = RunningPrintJob();
        if (!w || !w->isVisible() || m_steps.isEmpty() || !job ||
            job->page != m_steps.first().first)
            return;
        // The step comes off the queue before it runs, so a tick that fires while it is still
        // running cannot pick the same step again.
        const Step step = m_steps.takeFirst().second;
        step(w);
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    // Pairs of page number and the step to run on it.
    QList<std::pair<int, Step>> m_steps;
};

// The last report's job, readable after it ended.
const PrintJob* g_job = nullptr;

// A report of `pages` pages, one line each; like the report loops it stops
// when the preview is done with, unless told to draw on regardless.
void report(int pages, bool stopWhenDone = true) {
    // Every report goes to the preview, in the units the expected coordinates below are written
    // in.
    AppState.printToPreview = true;
    AppState.printUnits = PrintUnits::Fractions;
    // StartReport gives null while another job still runs, as secondRequestWhileThePreviewWaits
    // relies on; QVERIFY then returns from this helper.
    PrintJob* job = StartReport("Numbered Pages");
    g_job = job;
    QVERIFY(job);
    job->pageHeader(job->title, "", "", false);
    for (int page = 1; page <= pages; ++page) {
        job->text(QString("Line of page %1").arg(page), 1000, 2000, 10, "B");
        // With stopWhenDone false the loop draws all pages even after Done, which shows whether
        // the preview itself drops what is drawn after it.
        if (stopWhenDone && job->aborted)
            break;
        // New pages only go between pages, so a report of 3 pages calls newPage twice and its last
        // page stays open for EndReport.
        if (page < pages)
            job->newPage(false);
    }
    EndReport();
}

// Pages of a PDF document, counted from its page objects.
int pdfPages(const QString& path) {
    // An unreadable or missing file gives -1, matching the "no file" value of the data rows.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead keeps the /Pages tree node out of the count, so only leaf page objects are
    // counted; Latin-1 turns every byte into one character, so binary streams cannot break the
    // match.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

void trigger(frmMDIPREV* w, const char* item) {
    // A missing or hidden item fails the test and returns from this helper only, without
    // triggering anything.
    QAction* a = w->item(item);
    QVERIFY(a && a->isVisible());
    a->trigger();
}

// The page size a PDF document gives its pages, in points.
QSizeF pdfPageSize(const QString& path) {
    // Only a MediaBox starting at 0 0 is matched, and only the first one; no match gives an empty
    // size, which equals no expected size.
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(readAllBytes(path)));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Saves a two-page report from its first page through Save as PDF, the file
// chooser giving the names of `chosen` in turn (then cancelling); `saved`:
// whether the save goes ahead, so the preview then waits on the last page.
// The names the chooser was started with come back.
QStringList saveFromPreview(QStringList chosen, bool saved) {
    // Each time the chooser opens, the name it starts with is recorded here.
    QStringList offered;
    frmMDIPREV::setPdfFilePicker([&](QWidget*, const QString& start) {
        offered << start;
        // Once the names run out the picker answers empty, which the preview takes as cancelling.
        return chosen.isEmpty() ? QString() : chosen.takeFirst();
    });
    PreviewUser user;
    user.on(1, [](frmMDIPREV* w) { trigger(w, "mnuSAVEPDF"); });
    // A save that goes ahead draws the rest of the report, so Done is answered on page 2;
    // otherwise the preview is back on page 1.
    user.on(saved ? 2 : 1, [](frmMDIPREV* w) { trigger(w, "mnuDONE"); });
    report(2);
    // Removes the picker so the next save gets the default chooser again.
    frmMDIPREV::setPdfFilePicker({});
    if (!user.finished())
        QTest::qFail("the preview was not answered", __FILE__, __LINE__);
    return offered;
}

// Files of a folder, with their contents.
QMap<QString, QByteArray> folderFiles(const QString& folder) {
    // Hidden files are listed as well, so a hidden leftover beside the target also breaks a
    // comparison.
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        out.insert(name, readAllBytes(dir.filePath(name)));
    return out;
}

// A small file system of its own, for a disk that really fills up; unmounted
// when destroyed. Needs the right to mount.
class SmallDisk {
public:
    // A 1 MiB tmpfs; it counts as mounted only if mount ends normally with exit code 0 within 10
    // seconds, otherwise the test using it skips.
    explicit SmallDisk(const QString& folder) : m_folder(folder) {
        QDir().mkpath(folder);
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", folder});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                    mount.exitCode() == 0;
    }
    // Unmounts only what this object mounted.
    ~SmallDisk() {
        if (m_mounted)
            QProcess::execute("umount", {m_folder});
    }
    bool mounted() const { return m_mounted; }
    // Fills the disk up to `free` bytes: a file as large as it can be, cut back.
    bool fillLeaving(qint64 free) {
        // Unbuffered, so each short write shows up at once rather than on close.
        QFile filler(QDir(m_folder).filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray chunk(4096, 'x');
        // Writes 4096-byte chunks until one falls short, which happens when the disk is full.
        while (filler.write(chunk) == chunk.size()) {
        }
        filler.close();
        // Cutting the filler back frees `free` bytes: a filler that stopped at 1040384 bytes is
        // cut to 1032192, leaving 8192; the max keeps the size from going negative.
        return filler.resize(std::max<qint64>(0, filler.size() - free));
    }

private:
    QString m_folder;
    bool m_mounted = false;
};
} // namespace

// Each private slot is one test case, and each _data slot supplies the rows of the slot with the
// same name.
class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void previewWindow();
    void doneOnTheFirstOfTenPages();
    void nextPageThenDone();
    void closingOrClickingElsewhereIsDone_data();
    void closingOrClickingElsewhereIsDone();
    void secondRequestWhileThePreviewWaits();
    void saveAsPdfWritesEveryPage_data();
    void saveAsPdfWritesEveryPage();
    void saveAsPdfAsksAboutTheNameItWrites_data();
    void saveAsPdfAsksAboutTheNameItWrites();
    void saveAsPdfThatFailsKeepsTheEarlierFile_data();
    void saveAsPdfThatFailsKeepsTheEarlierFile();
    void saveAsPdfOnAFullDisk();
    void saveAsPdfTakesTheReportsPaper_data();
    void saveAsPdfTakesTheReportsPaper();

private:
    QStringList drawnTexts() const;
    // Set by every surface the factory makes, so it holds the log of the latest report.
    std::shared_ptr<RecordingSurface::Log> m_log;
    // A fixed clock makes the date and time texts in the page header predictable.
    std::unique_ptr<FixedClock> m_clock;
};

void TestPreview::init() {
    resetAppState();
    // No printer to ask, so the page falls back to letter paper.
    SetPrinterCheck([] { return false; });
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 3, 15), QTime(15, 3)));
    // The real preview page, recorded on the way.
    InstallSurfaceFactory([this](bool preview) -> std::unique_ptr<PrintSurface> {
        auto surface = std::make_unique<RecordingSurface>(DefaultPrintSurface(preview, QString()));
        // A second StartReport that is refused creates no surface, so m_log stays the same, as
        // secondRequestWhileThePreviewWaits checks.
        m_log = surface->log();
        return surface;
    });
}

// Undoes every hook that init or a case installs, so a picker, fault, paper or window from one
// case cannot reach the next.
void TestPreview::cleanup() {
    InstallSurfaceFactory({});
    SetPrinterCheck({});
    SetPrinterPaper({});
    DocumentFile::setFault({});
    Screens::reset();
    m_clock.reset();
    m_log.reset();
}

QStringList TestPreview::drawnTexts() const {
    QStringList out;
    // Only text items, in the order drawn; a report must have run first or m_log is null.
    for (const PrintItem& i : m_log->items)
        if (i.kind == PrintItem::Kind::Text)
            out << i.text;
    return out;
}

void TestPreview::previewWindow() {
    ScriptedPrompter prompter;
    PreviewUser user;
    user.on(1, [](frmMDIPREV* w) {
        QCOMPARE(w->windowTitle(), QString("Preview Report"));
        // The window's design size, in twips.
        QCOMPARE(designGeometry(w).size(), QSizeF(7080, 6825));
        QStringList captions;
        for (QAction* a : w->findChild<QMenuBar*>()->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"&Next Page     ", "&Done    ", "Save as &PDF..."}));
        QCOMPARE(w->item("mnuNEXTPAGE")->objectName(), QString("mnuNEXTPAGE"));
        // Without a printer to ask, the page is letter paper less 500 twips
        // each way, as a letter printer's would be.
        frmPREVIEW* page = w->page();
        // Letter is 8.5 by 11 inches, which the page title names.
        QCOMPARE(page->windowTitle(), QString("Preview 8-1/2 BY 11"));
        // 1440 twips to the inch: 12240 - 500 = 11740 wide and 15840 - 500 = 15340 high.
        QCOMPARE(page->pageSize(), QSizeF(11740, 15340));
        // The page widget is the twip page size turned into screen pixels.
        QCOMPARE(page->size(), QSize(twips::toPixelsX(11740), twips::toPixelsY(15340)));
        QCOMPARE(page->mapTo(w, QPoint(0, 0)).x(), 0);
        auto* scroll = w->findChild<QScrollArea*>();
        // The page is taller than the window, so the scroll area shows a vertical bar.
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(scroll->viewport()->palette().color(QPalette::Window),
                 w->palette().color(QPalette::Dark));
        // The page shows what was drawn: footer 500 twips above its bottom,
        // centred on its width.
        QStringList shown;
        // Items in drawn order: the footer comes first, then the header texts, then the line of
        // the page.
        for (const PrintItem& i : page->items())
            shown << i.text;
        QCOMPARE(shown, (QStringList{"Page 1", "03/15/24  03:03 PM", "Numbered Pages", "",
                                     "Line of page 1"}));
        const PrintItem footer = page->items().first();
        // 15340 - 500 = 14840 twips from the top.
        QCOMPARE(footer.y, 14840);
        // The centre is 11740 / 2 = 5870; the footer starts half its text width left of it,
        // rounded to the nearest twip.
        QCOMPARE(footer.x, int(std::nearbyint(5870 - PrintTextWidth("Page 1", {.size = 10}) / 2)));
        QVERIFY(!page->grab().isNull());
        trigger(w, "mnuDONE");
    });
    report(1);
    QVERIFY(user.finished());
    // Nothing was prompted during the whole preview.
    QVERIFY(prompter.shown.isEmpty());
}

void TestPreview::doneOnTheFirstOfTenPages() {
    PreviewUser user;
    user.on(1, [](frmMDIPREV* w) {
        QVERIFY(w->item("mnuNEXTPAGE")->isVisible());
        trigger(w, "mnuDONE");
    });
    // The loop goes on through ten pages, yet only page 1's texts reach the surface.
    report(10, false);
    QVERIFY(user.finished());
    QCOMPARE(drawnTexts(),
             (QStringList{"Page 1", "03/15/24  03:03 PM", "Numbered Pages", "", "Line of page 1"}));
    QCOMPARE(g_job->page, 1);
    QCOMPARE(g_job->previewLastCommand, PreviewCommand::Done);
    // The last command stays readable after the job ends, while the pending one is cleared.
    QCOMPARE(g_job->previewCommand, PreviewCommand::None);
    QVERIFY(!g_job->aborted);
    QVERIFY(!Screens::find<frmMDIPREV>()->isVisible());
    QVERIFY(!PrintJobRunning());
    QVERIFY(m_log->ended);
}

void TestPreview::nextPageThenDone() {
    PreviewUser user;
    // Steps for pages 1, 2 and 3 are queued in order, each moving the preview on.
    user.on(1, [](frmMDIPREV* w) { trigger(w, "mnuNEXTPAGE"); });
    user.on(2, [](frmMDIPREV* w) {
        // One page at a time: page 1 is gone.
        QStringList shown;
        for (const PrintItem& i : w->page()->items())
            shown << i.text;
        QVERIFY(shown.contains("Line of page 2"));
        QVERIFY(!shown.contains("Line of page 1"));
        QCOMPARE(RunningPrintJob()->previewLastCommand, PreviewCommand::NextPage);
        trigger(w, "mnuNEXTPAGE");
    });
    user.on(3, [](frmMDIPREV* w) {
        // The end of the report: only Done is left.
        QVERIFY(!w->item("mnuNEXTPAGE")->isVisible());
        QVERIFY(w->item("mnuDONE")->isVisible());
        QVERIFY(PrintJobRunning());
        trigger(w, "mnuDONE");
    });
    report(3);
    QVERIFY(user.finished());
    QVERIFY(drawnTexts().contains("Line of page 3"));
    QCOMPARE(g_job->page, 3);
    QCOMPARE(g_job->previewLastCommand, PreviewCommand::Done);
    QVERIFY(!g_job->aborted);
    QVERIFY(!Screens::find<frmMDIPREV>()->isVisible());
}

void TestPreview::closingOrClickingElsewhereIsDone_data() {
    QTest::addColumn<bool>("clickElsewhere");
    QTest::addColumn<int>("page");
    // Closing the window on page 2, and activating another window while on page 1, must each act
    // like Done.
    QTest::newRow("closed on page 2") << false << 2;
    QTest::newRow("another window clicked on page 1") << true << 1;
}

void TestPreview::closingOrClickingElsewhereIsDone() {
    QFETCH(bool, clickElsewhere);
    QFETCH(int, page);
    QWidget other;
    other.setObjectName("otherWindow");
    PreviewUser user;
    user.on(1, [&](frmMDIPREV* w) {
        // The row for page 1 moves focus away; the row for page 2 steps on and closes on page 2.
        if (page == 1) {
            // Offscreen, nothing activates windows: do as the window manager does.
            w->activateWindow();
            // The preview must be active first, or moving focus to the other window would not
            // count as leaving it.
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            other.show();
            other.activateWindow();
            QApplication::setActiveWindow(&other);
        } else {
            trigger(w, "mnuNEXTPAGE");
        }
    });
    if (!clickElsewhere)
        user.on(2, [](frmMDIPREV* w) { w->close(); });
    report(10);
    QVERIFY(user.finished());
    // Drawing stops on the page where the preview ended, with nothing of the next page.
    QVERIFY(drawnTexts().contains(QString("Line of page %1").arg(page)));
    QVERIFY(!drawnTexts().contains(QString("Line of page %1").arg(page + 1)));
    QCOMPARE(g_job->previewLastCommand, PreviewCommand::Done);
    QVERIFY(!g_job->aborted);
    QVERIFY(!Screens::find<frmMDIPREV>()->isVisible());
    QVERIFY(!PrintJobRunning());
}

void TestPreview::secondRequestWhileThePreviewWaits() {
    ScriptedPrompter prompter;
    PreviewUser user;
    user.on(1, [&](frmMDIPREV* w) {
        const auto first = m_log;
        // A second report while the preview waits is refused with one message titled Msg, and the
        // first preview stays up.
        QVERIFY(!StartReport(QString()));
        QCOMPARE(prompter.texts().size(), 1);
        QCOMPARE(prompter.titles()[0], QString("Msg"));
        QVERIFY(m_log == first);
        QVERIFY(w->isVisible());
        trigger(w, "mnuNEXTPAGE");
    });
    user.on(2, [](frmMDIPREV* w) { trigger(w, "mnuDONE"); });
    report(2);
    QVERIFY(user.finished());
    QVERIFY(drawnTexts().contains("Line of page 2"));
    // Once the first job has ended, printing works again.
    PreviewUser again;
    again.on(1, [](frmMDIPREV* w) { trigger(w, "mnuDONE"); });
    report(1);
    QVERIFY(again.finished());
    // Still one message: the second report was started without a new refusal.
    QCOMPARE(prompter.texts().size(), 1);
}

void TestPreview::saveAsPdfWritesEveryPage_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("savedOn");
    QTest::addColumn<QString>("chosen"); // file name in a scratch folder; empty: cancelled
    QTest::addColumn<int>("written");    // pages in the file; -1: no file
    // A name without .pdf gets the extension added; one ending in .PDF is kept as typed.
    QTest::newRow("from the first of four pages") << 4 << 1 << "report" << 4;
    QTest::newRow("on the last page") << 3 << 3 << "report.PDF" << 3;
    QTest::newRow("one page") << 1 << 1 << "one.pdf" << 1;
    QTest::newRow("chooser cancelled") << 2 << 1 << "" << -1;
    // The folder does not exist, so the save fails with an error message and no file.
    QTest::newRow("folder missing") << 2 << 1 << "gone/report.pdf" << -1;
}

void TestPreview::saveAsPdfWritesEveryPage() {
    QFETCH(int, pages);
    QFETCH(int, savedOn);
    QFETCH(QString, chosen);
    QFETCH(int, written);
    ScriptedPrompter prompter;
    QTemporaryDir scratch;
    // An empty path makes the picker answer as if cancelled.
    const QString path = chosen.isEmpty() ? QString() : scratch.filePath(chosen);
    frmMDIPREV::setPdfFilePicker([&path](QWidget*, const QString&) { return path; });
    PreviewUser user;
    for (int p = 1; p < savedOn; ++p)
        user.on(p, [](frmMDIPREV* w) { trigger(w, "mnuNEXTPAGE"); });
    user.on(savedOn, [](frmMDIPREV* w) { trigger(w, "mnuSAVEPDF"); });
    // A file chosen, saving draws the rest of the report; the preview then
    // waits on its last page for Done.
    const int last = chosen.isEmpty() ? savedOn : pages;
    user.on(last, [last, pages](frmMDIPREV* w) {
        QCOMPARE(RunningPrintJob()->page, last);
        // Next Page stays visible only if the preview waits before the report's end.
        QCOMPARE(w->item("mnuNEXTPAGE")->isVisible(), last < pages);
        QVERIFY(w->isVisible());
        trigger(w, "mnuDONE");
    });
    report(pages);
    frmMDIPREV::setPdfFilePicker({});
    QVERIFY(user.finished());
    // No file: the folder must be empty, with one error message only if a name was chosen.
    if (written < 0) {
        QCOMPARE(QDir(scratch.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(prompter.shown.size(), chosen.isEmpty() ? 0 : 1);
        if (!chosen.isEmpty())
            QVERIFY(prompter.texts()[0].startsWith("The report could not be saved as "));
        return;
    }
    // The same naming rule as the preview: .pdf is added unless the name already ends in it, in
    // any case.
    const QString file = path.endsWith(".pdf", Qt::CaseInsensitive) ? path : path + ".pdf";
    QCOMPARE(pdfPages(file), written);
    // The whole report was drawn, whatever page the save started on.
    QCOMPARE(LastPrintJob()->page, pages);
    QVERIFY(prompter.shown.isEmpty());
}

void TestPreview::saveAsPdfAsksAboutTheNameItWrites_data() {
    QTest::addColumn<QStringList>("present"); // files in the folder beforehand
    QTest::addColumn<QStringList>("chosen");  // names typed in the chooser, in turn
    QTest::addColumn<QList<PromptAnswer>>("answers");
    QTest::addColumn<QString>("asked");   // the file asked about; empty: no question
    QTest::addColumn<QString>("written"); // the file the report went to; empty: none
    using Answers = QList<PromptAnswer>;
    // The typed name gains .pdf and then collides with report.pdf, so that is the file asked
    // about.
    QTest::newRow("typed without .pdf, report.pdf there: No, then cancelled")
        << QStringList{"report.pdf"} << QStringList{"report"} << Answers{PromptAnswer::No}
        << "report.pdf"
        << "";
    QTest::newRow("typed without .pdf, report.pdf there: Yes")
        << QStringList{"report.pdf"} << QStringList{"report"} << Answers{PromptAnswer::Yes}
        << "report.pdf"
        << "report.pdf";
    QTest::newRow("No, then another name")
        << QStringList{"report.pdf"} << QStringList{"report", "other"} << Answers{PromptAnswer::No}
        << "report.pdf"
        << "other.pdf";
    QTest::newRow("typed with .PDF: that very file")
        << QStringList{"report.PDF"} << QStringList{"report.PDF"} << Answers{PromptAnswer::Yes}
        << "report.PDF"
        << "report.PDF";
    // Only report.pdf is written, and it does not exist yet, so nothing is asked.
    QTest::newRow("only a file without the extension there: no question")
        << QStringList{"report"} << QStringList{"report"} << Answers{} << ""
        << "report.pdf";
}

void TestPreview::saveAsPdfAsksAboutTheNameItWrites() {
    QFETCH(QStringList, present);
    QFETCH(QStringList, chosen);
    QFETCH(QList<PromptAnswer>, answers);
    QFETCH(QString, asked);
    QFETCH(QString, written);
    QTemporaryDir scratch;
    // Contents that must survive every row where the file is not replaced.
    const QByteArray earlier = "an earlier file, not to be lost unasked";
    for (const QString& name : present)
        QVERIFY(writeAllBytes(scratch.filePath(name), earlier));
    QStringList typed;
    for (const QString& name : chosen)
        typed << scratch.filePath(name);
    ScriptedPrompter prompter;
    for (PromptAnswer a : answers)
        prompter.answers.enqueue(a);
    // The preview moves on to page 2 only in rows that write a file.
    const QStringList offered = saveFromPreview(typed, !written.isEmpty());
    if (asked.isEmpty()) {
        QVERIFY(prompter.shown.isEmpty());
    } else {
        // The replace question names the full native path of the file it would write.
        QCOMPARE(prompter.texts(), QStringList{QDir::toNativeSeparators(scratch.filePath(asked)) +
                                               " already exists.  Do you want to replace it?"});
        QCOMPARE(prompter.titles(), QStringList{"Save as PDF"});
        // Every scripted answer was used, so exactly one question came.
        QVERIFY(prompter.answers.isEmpty());
    }
    // After No the chooser comes back with the name asked about.
    if (answers.contains(PromptAnswer::No))
        QCOMPARE(offered, (QStringList{QString(), scratch.filePath(asked)}));
    // Files that were not the target keep their earlier contents.
    for (const QString& name : present)
        if (name != written)
            QCOMPARE(readAllBytes(scratch.filePath(name)), earlier);
    // The target holds the two-page report.
    if (!written.isEmpty())
        QCOMPARE(pdfPages(scratch.filePath(written)), 2);
    // Nothing else is left in the folder.
    QStringList expected = present;
    // Expected listing: the files present, plus the written one if it is new, sorted like the
    // listing.
    if (!written.isEmpty() && !expected.contains(written))
        expected << written;
    expected.sort();
    // Names sorted by QDir::Name, so the comparison does not depend on creation order.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void TestPreview::saveAsPdfThatFailsKeepsTheEarlierFile_data() {
    using Step = DocumentFile::Step;
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("after"); // bytes written before a write fails
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full from the start")
        << int(Step::Write) << qint64(0) << ENOSPC << "The disk is full.";
    QTest::newRow("disk fills while writing")
        << int(Step::Write) << qint64(4000) << ENOSPC << "The disk is full.";
    QTest::newRow("flush to the disk fails")
        << int(Step::Sync) << qint64(0) << EIO << QString::fromLocal8Bit(strerror(EIO)) + ".";
    QTest::newRow("close fails") << int(Step::Close) << qint64(0) << EDQUOT << "The disk is full.";
    QTest::newRow("folder read-only")
        << int(Step::Create) << qint64(0) << EACCES << "Permission denied.";
    QTest::newRow("rename refused")
        << int(Step::Rename) << qint64(0) << EROFS << "The disk is read-only.";
}

void TestPreview::saveAsPdfThatFailsKeepsTheEarlierFile() {
    QFETCH(int, step);
    QFETCH(qint64, after);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    const QString target = scratch.filePath("report.pdf");
    QVERIFY(writeAllBytes(target, "%PDF- the earlier report"));
    const auto before = folderFiles(scratch.path());
    bool faulted = false;
    // The hook answers 0 for no fault, or the row's error number once the row's step is reached
    // with at least `after` bytes written.
    DocumentFile::setFault([&](DocumentFile::Step at, qint64 written) {
        if (int(at) != step || written < after)
            return 0;
        faulted = true;
        return error;
    });
    ScriptedPrompter prompter;
    // Yes to replacing report.pdf, so texts[0] is that question and texts[1] the error.
    prompter.answers.enqueue(PromptAnswer::Yes); // replace the earlier report
    // Even when the save fails, the preview is expected to move on to page 2, where Done is
    // answered.
    saveFromPreview({target}, true);
    DocumentFile::setFault({});
    QVERIFY(faulted);
    QCOMPARE(prompter.texts().size(), 2);
    QCOMPARE(prompter.texts()[1], "The report could not be saved as " +
                                      QDir::toNativeSeparators(target) + ".  " + reason);
    QCOMPARE(prompter.titles()[1], QString("Error"));
    // The earlier file as it was, and nothing written beside it.
    QCOMPARE(folderFiles(scratch.path()), before);
}

void TestPreview::saveAsPdfOnAFullDisk() {
    QTemporaryDir scratch;
    const QString folder = scratch.filePath("disk");
    SmallDisk disk(folder);
    if (!disk.mounted())
        QSKIP("No file system can be mounted here; the failing writes are tested without.");
    const QString target = QDir(folder).filePath("report.pdf");
    QVERIFY(writeAllBytes(target, "%PDF- the earlier report"));
    // 8192 free bytes let the save start writing and then run out of room.
    QVERIFY(disk.fillLeaving(8192));
    const auto before = folderFiles(folder);
    ScriptedPrompter prompter;
    prompter.answers.enqueue(PromptAnswer::Yes);
    saveFromPreview({target}, true);
    // The replace question and then the disk-full error.
    QCOMPARE(prompter.texts().size(), 2);
    QCOMPARE(prompter.texts()[1], "The report could not be saved as " +
                                      QDir::toNativeSeparators(target) + ".  The disk is full.");
    QCOMPARE(folderFiles(folder), before);
    // With room again, the same save writes the whole report.
    QVERIFY(QFile::remove(QDir(folder).filePath("filler")));
    prompter.answers.enqueue(PromptAnswer::Yes);
    saveFromPreview({target}, true);
    // One more replace question and no error this time.
    QCOMPARE(prompter.texts().size(), 3);
    QCOMPARE(pdfPages(target), 2);
    // A complete PDF ends with its %%EOF trailer.
    QVERIFY(readAllBytes(target).trimmed().endsWith("%%EOF"));
}

void TestPreview::saveAsPdfTakesTheReportsPaper_data() {
    QTest::addColumn<QString>("paper"); // the default printer's; empty: no printer
    QTest::addColumn<QSizeF>("points"); // the saved document's page
    // Page sizes in points, 72 to the inch: letter 8.5 by 11 inches is 612 by 792.
    QTest::newRow("no printer: letter") << "" << QSizeF(612, 792);
    QTest::newRow("A4 printer") << "A4" << QSizeF(595, 842);
    QTest::newRow("legal printer") << "Legal" << QSizeF(612, 1008);
}

void TestPreview::saveAsPdfTakesTheReportsPaper() {
    QFETCH(QString, paper);
    QFETCH(QSizeF, points);
    const QPageSize size(paper == "A4"      ? QPageSize::A4
                         : paper == "Legal" ? QPageSize::Legal
                                            : QPageSize::Letter);
    // A printer exists only in rows that name a paper, and it reports that paper.
    SetPrinterCheck([paper] { return !paper.isEmpty(); });
    SetPrinterPaper([size] { return size; });
    QTemporaryDir scratch;
    const QString target = scratch.filePath("report.pdf");
    ScriptedPrompter prompter;
    saveFromPreview({target}, true);
    QVERIFY(prompter.shown.isEmpty());
    // The preview was laid out on that paper, and the document says so.
    const QSizeF page = Screens::find<frmMDIPREV>()->page()->pageSize();
    // Twenty twips to the point, less 500 each way: A4 gives 595 * 20 - 500 = 11400 by 842 * 20 -
    // 500 = 16340.
    QCOMPARE(page, QSizeF(points.width() * 20 - 500, points.height() * 20 - 500));
    // The saved document's pages have the same paper as the preview.
    QCOMPARE(pdfPageSize(target), points);
    QCOMPARE(pdfPages(target), 2);
}

// Creates the application the preview windows need and runs every slot of TestPreview.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
