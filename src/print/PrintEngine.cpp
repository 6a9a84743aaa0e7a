#include "print/PrintEngine.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "measure/Measurement.h"
#include "print/frmMDIPREV.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <cmath>

namespace {
// What the running job draws on and with.
struct Job {
    bool running = false;
    std::unique_ptr<PrintSurface> surface;
    bool surfaceFailed = false;
    PrintFont font{};
    int fixedBlocks = 0;
    QPointer<frmMDIPREV> preview;
};
Job g_job;
SurfaceFactory g_factory;

const QString kBusy = QStringLiteral(
    "Another report is still being printed or previewed.  Finish it before printing again.");

// Whole twips, halves to even.
int roundTwips(double v) {
    return static_cast<int>(std::nearbyint(v));
}

bool previewJob() {
    return g_job.surface && g_job.surface->isPreview();
}

// Style letters count in either case.
bool hasStyle(const QString& style, char letter) {
    return style.contains(QLatin1Char(letter), Qt::CaseInsensitive);
}

// Keeps the window events running until the preview answers. A closed preview
// or an event loop ended from outside (the program quitting) counts as Done.
void waitForPreviewAnswer() {
    frmMDIPREV* preview = g_job.preview;
    if (preview && preview->inJob() && preview->isVisible()) {
        QEventLoop loop;
        QObject::connect(preview, &frmMDIPREV::commandChosen, &loop, &QEventLoop::quit);
        QObject::connect(preview, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (AppState.previewCommand == QLatin1String("X") && !AppState.printAborted) {
        if (g_job.preview)
            g_job.preview->chooseDone();
        AppState.previewCommand = QStringLiteral("D");
        AppState.printAborted = true;
    }
}

QString fileSafe(const QString& title) {
    QString out;
    for (const QChar c : title) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
        else if (c == QLatin1Char(' ') && !out.endsWith(QLatin1Char(' ')))
            out += c;
    }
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
    if (folder.isEmpty())
        folder = prints;
    const QString base = fileSafe(title) + QLatin1Char(' ') +
                         Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString path = QDir(folder).filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(base + QStringLiteral(" (%1).pdf").arg(n));
    return path;
}

std::unique_ptr<PrintSurface> DefaultPrintSurface(bool preview) {
    if (preview)
        return std::make_unique<PreviewSurface>(Screens::single<frmMDIPREV>().page());
    if (PrinterInstalled())
        return std::make_unique<PrinterSurface>(AppState.reportTitle);
    return std::make_unique<DocumentSurface>(NoPrinterDocumentPath(AppState.reportTitle),
                                             AppState.reportTitle);
}

void ShowPrintStatus(const QString& text) {
    setStatusText(text);
    for (const char* name : {"frmHAND", "frmBALL"})
        if (QWidget* screen = Screens::existing(QString::fromLatin1(name)))
            if (auto* status = screen->findChild<QLabel*>(QStringLiteral("lblSTATUS")))
                status->setText(text);
}

bool PrintJobRunning() {
    return g_job.running;
}

bool RefusePrintWhileJobRuns() {
    if (!g_job.running)
        return false;
    showMessage(kBusy, QStringLiteral("Msg"));
    return true;
}

FixedBlock::FixedBlock() {
    ++g_job.fixedBlocks;
}

FixedBlock::~FixedBlock() {
    --g_job.fixedBlocks;
}

PrintFont CurrentPrintFont() {
    return g_job.font;
}

// ---- The job --------------------------------------------------------------

bool StartReport() {
    if (RefusePrintWhileJobRuns())
        return false;
    g_job.running = true;
    g_job.font = {};
    AppState.pageNumber = 0;
    const bool preview = AppState.printToPreview;
    if (preview) {
        AppState.printAborted = false;
        frmMDIPREV& window = Screens::single<frmMDIPREV>();
        g_job.preview = &window;
        window.openPreview();
    }
    g_job.surface = g_factory ? g_factory(preview) : DefaultPrintSurface(preview);
    g_job.surfaceFailed = !g_job.surface || !g_job.surface->begin();
    if (preview && g_job.surface)
        g_job.surface->clearPage();
    return true;
}

FittedText FitPrintText(const QString& text, const PrintFont& font, double room) {
    const auto width = [](const QString& t, const PrintFont& f) {
        qsizetype end = t.size();
        while (end > 0 && t[end - 1] == QLatin1Char(' '))
            --end;
        return PrintTextWidth(t.left(end), f);
    };
    FittedText fitted{text, font};
    if (width(text, font) <= room)
        return fitted;
    for (int size = font.size - 1; size >= kSmallestPrintSize; --size) {
        fitted.font.size = size;
        if (width(text, fitted.font) <= room)
            return fitted;
    }
    fitted.font.size = std::min(font.size, kSmallestPrintSize);
    // Whole characters only: a surrogate pair or an accent goes with its letter.
    while (!fitted.text.isEmpty() && width(fitted.text, fitted.font) > room) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, fitted.text);
        characters.setPosition(fitted.text.size());
        fitted.text.truncate(std::max<qsizetype>(0, characters.toPreviousBoundary()));
    }
    return fitted;
}

void PrintText(const QString& text, int x, int y, int size, const QString& style, int room) {
    if (AppState.printAborted)
        return;
    const QString& s = style;
    const PrintFont font{.size = size,
                         .bold = hasStyle(s, 'B'),
                         .underline = hasStyle(s, 'U'),
                         .italic = hasStyle(s, 'I')};
    if (!g_job.surface || g_job.surfaceFailed) {
        AppState.printerError = true;
        return;
    }
    g_job.font = font;
    const double drawable = g_job.surface->drawableSize().width();
    const double left = x == -1 ? 0 : x;
    double limit = drawable - left;
    if (room > 0)
        limit = std::min<double>(limit, room);
    const FittedText fitted = FitPrintText(text, font, std::max(0.0, limit));
    if (x == -1)
        x = roundTwips(drawable / 2 - PrintTextWidth(fitted.text, fitted.font) / 2);
    if (!g_job.surface->draw(PrintItem::textAt(fitted.text, x, y, fitted.font))) {
        AppState.printerError = true;
        return;
    }
    AppState.printLineY = hasStyle(s, ';') ? y : y + PrintLineHeight(font);
    if (!hasStyle(s, 'S') && g_job.fixedBlocks == 0 &&
        AppState.printLineY > g_job.surface->drawableSize().height() - 1000)
        StartNewPage(false);
}

void PrintField(const QVariant& value, int x, int y, const QString& options, int width,
                FieldValue kind) {
    const QString o = options.toUpper();
    const QString xs = width > 0 ? QString(width, QLatin1Char('X')) : QString();
    const QString underscores = width > 0 ? QString(width, QLatin1Char('_')) : QString();
    QVariant v = value;
    if (kind == FieldValue::ByWidth && AppState.printUnits == QLatin1String("D") &&
        (width == 5 || width == 7) && !AppState.printBlankForm && !v.isNull() &&
        v.canConvert<QString>())
        v = ConvertMeasurement(v.toString(), QStringLiteral("DEC"), width);
    if (AppState.printBlankForm && !hasStyle(o, 'O'))
        v = underscores;
    if (v.isNull() || !v.canConvert<QString>())
        return;
    const QString shown = v.toString();
    // Measured in the font the previous text left in force.
    double offset = 0;
    if (hasStyle(o, 'R') || hasStyle(o, 'C')) {
        const PrintFont f = g_job.font;
        const double room = PrintTextWidth(xs, f) - PrintTextWidth(shown, f);
        offset = hasStyle(o, 'R') ? room : room / 2;
    }
    PrintText(shown, roundTwips(x + 750 + offset), y + 50, 10,
              hasStyle(o, 'U') ? QStringLiteral("BU") : QStringLiteral("B"));
}

void DrawPicture(const PrintPicture& picture, int x, int y) {
    if (AppState.printAborted)
        return;
    if (!g_job.surface || g_job.surfaceFailed || picture.isNull() ||
        !g_job.surface->draw(PrintItem::pictureAt(picture, x, y)))
        AppState.printerError = true;
}

void DrawRule(int x1, int x2, int y, int thickness) {
    if (AppState.printAborted)
        return;
    if (!g_job.surface || g_job.surfaceFailed) {
        AppState.printerError = true;
        return;
    }
    for (int k = thickness - 1; k >= 0; --k)
        if (!g_job.surface->draw(PrintItem::line(x1, x2, y + k)))
            AppState.printerError = true;
}

void StartNewPage(bool suppressPageNumber) {
    AppState.printLineY = 0;
    if (!g_job.surface)
        return;
    if (previewJob()) {
        WaitForNextPage();
        if (AppState.printAborted)
            return;
        g_job.surface->clearPage();
    } else if (g_job.surfaceFailed || !g_job.surface->newPage()) {
        AppState.printerError = true;
    }
    PrintPageHeader(AppState.reportTitle, QString(), QString(), suppressPageNumber);
}

void StartPlainPage() {
    AppState.printLineY = 0;
    if (!g_job.surface)
        return;
    if (previewJob()) {
        WaitForNextPage();
        if (AppState.printAborted)
            return;
        g_job.surface->clearPage();
    } else if (g_job.surfaceFailed || !g_job.surface->newPage()) {
        AppState.printerError = true;
    }
}

void PrintPageHeader(const QString& title, const QString& subtitle1, const QString& subtitle2,
                     bool suppressPageNumber) {
    if (AppState.printAborted)
        return;
    int footerY = 0;
    if (g_job.surface) {
        if (previewJob()) {
            g_job.surface->clearPage();
            footerY = roundTwips(g_job.surface->pageHeight() - 500);
        } else {
            footerY = roundTwips(g_job.surface->pageHeight() - 1000);
        }
    }
    ++AppState.pageNumber;
    if (!suppressPageNumber)
        PrintText(QStringLiteral("Page ") + QString::number(AppState.pageNumber), -1, footerY, 10,
                  QStringLiteral("S"));
    const QString stamp =
        QLocale::c().toString(Clock::current().now(), QStringLiteral("MM/dd/yy  hh:mm AP"));
    PrintText(stamp, 100, footerY, 10, QStringLiteral("S"));
    PrintText(title, -1, 100, 16, QStringLiteral("BUS"));
    if (TrimmedLength(subtitle1) > 0)
        PrintText(subtitle1, -1, AppState.printLineY, 12, QStringLiteral("IS"));
    if (TrimmedLength(subtitle2) > 0)
        PrintText(subtitle2, -1, AppState.printLineY, 12, QStringLiteral("IS"));
    PrintText(QString(), 500, AppState.printLineY, 8, QStringLiteral("IS"));
    AppState.headingsDue = true;
}

void WaitForNextPage() {
    if (AppState.printAborted) {
        QCoreApplication::processEvents();
        AppState.previewCommand = QStringLiteral("X");
        return;
    }
    if (g_job.preview)
        g_job.preview->showCommands(true, true);
    if (AppState.previewCommand == QLatin1String("X"))
        waitForPreviewAnswer();
    AppState.previewLastCommand = AppState.previewCommand;
    AppState.previewCommand = QStringLiteral("X");
}

void EndReport() {
    if (!g_job.running)
        return;
    const bool failed = AppState.printerError || g_job.surfaceFailed;
    if (AppState.printerError) {
        ShowPrintStatus(QStringLiteral("Printer Error"));
        AppState.printerError = false;
    }
    const bool preview = previewJob();
    if (preview && AppState.printAborted) {
        QCoreApplication::processEvents();
    } else if (preview) {
        if (g_job.preview)
            g_job.preview->showCommands(false, true);
        if (AppState.previewCommand == QLatin1String("X"))
            waitForPreviewAnswer();
        AppState.previewLastCommand = AppState.previewCommand;
    }
    if (preview) {
        AppState.printAborted = false;
        AppState.previewCommand = QStringLiteral("X");
    }
    QString error;
    bool ended = true;
    QString document;
    if (g_job.surface) {
        ended = g_job.surface->end(&error);
        if (ended && !failed)
            document = g_job.surface->documentPath();
    }
    g_job.surface.reset();
    g_job.surfaceFailed = false;
    g_job.running = false;
    if (!document.isEmpty())
        ShowPrintStatus(QStringLiteral("No printer installed - printed to ") +
                        QDir::toNativeSeparators(document));
    if (!ended)
        showMessage(error, AppState.appTitle, PromptIcon::Critical);
}
