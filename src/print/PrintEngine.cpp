/*
 * Keeps one process-wide print job. StartReport refuses while one is running, picks a surface and
 * replaces the previous job. The surface is the installed factory's, the preview page, the
 * printer, or a PDF in PRINTS. EndReport ends the job, clears the running flag and reports the
 * document path or the error. The ended job stays in g_job for LastPrintJob until the next start.
 * The same code names the no-printer PDF, updates status lines and fits text into a given width.
 */
#include "print/PrintEngine.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "print/frmMDIPREV.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextBoundaryFinder>

namespace {
// The last job started; it runs until EndReport.
std::unique_ptr<PrintJob> g_job;
// g_job alone cannot tell a running job from an ended one that is kept; this flag does.
bool g_running = false;
SurfaceFactory g_factory;

const QString kBusy = QStringLiteral(
    "Another report is still being printed or previewed.  Finish it before printing again.");

// Keeps letters, digits, '-' and '_', lets no two spaces follow each other, and drops everything
// else: "Ball: Spec / 2" becomes "Ball Spec 2".
QString fileSafe(const QString& title) {
    QString out;
    for (const QChar c : title) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
        else if (c == QLatin1Char(' ') && !out.endsWith(QLatin1Char(' ')))
            out += c;
    }
    // Trimmed again because the 80-character cut may end on a space; nothing left gives "Report".
    out = out.trimmed().left(80).trimmed();
    return out.isEmpty() ? QStringLiteral("Report") : out;
}
} // namespace

// ---- Surfaces -------------------------------------------------------------

void InstallSurfaceFactory(SurfaceFactory factory) {
    g_factory = std::move(factory);
}

QString NoPrinterDocumentPath(const QString& title) {
    const QString prints = QStringLiteral("PRINTS");
    EnsureFolder(prints);
    QString folder = findEntryNoCase(QString(), prints);
    // When the lookup gives nothing the plain name is used.
    if (folder.isEmpty())
        folder = prints;
    const QString base = fileSafe(title) + QLatin1Char(' ') +
                         Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString path = QDir(folder).filePath(base + QStringLiteral(".pdf"));
    // A name already taken gets " (2)", then " (3)" and so on, until no file of that name exists.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral(" (%1).pdf").arg(n));
    return path;
}

std::unique_ptr<PrintSurface> DefaultPrintSurface(bool preview, const QString& title,
                                                  const QPageSize& paper) {
    if (preview)
        return std::make_unique<PreviewSurface>(Screens::single<frmMDIPREV>().page());
    if (PrinterInstalled())
        return std::make_unique<PrinterSurface>(title, paper);
    // Without a printer the job writes a PDF, on Letter paper unless a valid stock was asked for.
    return std::make_unique<DocumentSurface>(NoPrinterDocumentPath(title), title,
                                             paper.isValid() ? paper
                                                             : QPageSize(QPageSize::Letter));
}

void ShowPrintStatus(const QString& text) {
    setStatusText(text);
    // The card and ball screens get the text only if they exist and have a lblSTATUS label.
    for (const char* name : {"frmHAND", "frmBALL"})
        if (QWidget* screen = Screens::existing(QString::fromLatin1(name)))
            if (auto* status = screen->findChild<QLabel*>(QStringLiteral("lblSTATUS")))
                status->setText(text);
}

bool PrintJobRunning() {
    return g_running;
}

PrintJob* RunningPrintJob() {
    return g_running ? g_job.get() : nullptr;
}

const PrintJob* LastPrintJob() {
    return g_job.get();
}

void PreviewAnswered(PreviewCommand command) {
    // An answer that arrives with no running job is ignored.
    if (PrintJob* job = RunningPrintJob())
        job->answer(command);
}

bool RefusePrintWhileJobRuns() {
    if (!g_running)
        return false;
    showMessage(kBusy, QStringLiteral("Msg"));
    return true;
}

// ---- The job --------------------------------------------------------------

PrintJob* StartReport(const QString& title, const QPageSize& paper) {
    if (RefusePrintWhileJobRuns())
        return nullptr;
    // Set before the surface is built, so any start attempted meanwhile is refused.
    g_running = true;
    const bool preview = AppState.printToPreview;
    frmMDIPREV* window = nullptr;
    if (preview) {
        window = &Screens::single<frmMDIPREV>();
        window->openPreview(paper);
    }
    g_job.reset(); // the last job's surface goes before the next one's begins
    // An installed factory takes precedence over the default surface.
    g_job = std::make_unique<PrintJob>(g_factory ? g_factory(preview)
                                                 : DefaultPrintSurface(preview, title, paper),
                                       title, AppState.printUnits, window);
    return g_job.get();
}

PrintJob* StartReportWithHeader(const QString& title) {
    PrintJob* job = StartReport(title);
    if (job)
        job->pageHeader(title, QString(), QString(), false);
    return job;
}

void EndReport() {
    if (!g_running)
        return;
    QString error;
    QString document;
    // end fills the error and the document path. The flag is cleared only afterwards, so the job
    // counts as running while the preview waits.
    const bool ended = g_job->end(&error, &document);
    g_running = false;
    // A document path is only filled when the job went to a PDF for want of a printer.
    if (!document.isEmpty())
        ShowPrintStatus(QStringLiteral("No printer installed - printed to ") +
                        QDir::toNativeSeparators(document));
    if (!ended)
        showMessage(error, AppState.appTitle, PromptIcon::Critical);
}

FittedText FitPrintText(const QString& text, const PrintFont& font, double room) {
    // Trailing spaces are stripped before measuring, so they never force a smaller font or a cut.
    const auto width = [](const QString& t, const PrintFont& f) {
        qsizetype end = t.size();
        while (end > 0 && t[end - 1] == QLatin1Char(' '))
            --end;
        return PrintTextWidth(t.left(end), f);
    };
    FittedText fitted{text, font};
    if (width(text, font) <= room)
        return fitted;
    // One point smaller at a time down to kSmallestPrintSize; the first size that fits is kept.
    for (int size = font.size - 1; size >= kSmallestPrintSize; --size) {
        fitted.font.size = size;
        if (width(text, fitted.font) <= room)
            return fitted;
    }
    // When no size fits, the smallest size is used, or the given one if smaller still, and whole
    // characters are cut from the end.
    fitted.font.size = std::min(font.size, kSmallestPrintSize);
    // Whole characters only: a surrogate pair or an accent goes with its letter.
    while (!fitted.text.isEmpty() && width(fitted.text, fitted.font) > room) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, fitted.text);
        characters.setPosition(fitted.text.size());
        // With no earlier boundary this yields -1; clamping to 0 empties the text and ends the
        // loop.
        fitted.text.truncate(std::max<qsizetype>(0, characters.toPreviousBoundary()));
    }
    return fitted;
}
