/*
 * Draws a report through one surface while keeping the running line (lineY), the page count and
 * the preview handshake. Text, field, picture and rule calls become PrintItems handed to the
 * surface. A failed draw sets printerError instead of stopping the job. Text that runs past the
 * bottom margin starts a new page with a header, unless a FixedBlock is alive. On a preview
 * surface, each page change and end() wait in a nested event loop for Next Page or Done; Done sets
 * aborted, after which text, picture, rule and header calls return at once. end() comes last: it
 * reports errors, then closes and releases the surface.
 */
#include "print/PrintJob.h"

#include "core/Clock.h"
#include "core/ValueHelpers.h"
#include "measure/Measurement.h"
#include "print/PrintEngine.h"
#include "print/frmMDIPREV.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <cmath>

namespace {
// Whole twips, halves to even.
int roundTwips(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// Style letters count in either case.
bool hasStyle(const QString& style, char letter) {
    return style.contains(QLatin1Char(letter), Qt::CaseInsensitive);
}
} // namespace

PrintJob::PrintJob(std::unique_ptr<PrintSurface> surface, const QString& jobTitle,
                   PrintUnits jobUnits, frmMDIPREV* preview)
    : title(jobTitle), units(jobUnits), m_surface(std::move(surface)), m_preview(preview) {
    // A missing surface, or one that fails to begin, is remembered here. Drawing calls then set
    // printerError without touching the surface, and end() hands back no document path.
    m_surfaceFailed = !m_surface || !m_surface->begin();
    // Wipes the preview page before the first page is drawn, as nextSheet does for later pages.
    if (isPreview())
        m_surface->clearPage();
}

PrintJob::~PrintJob() = default;

bool PrintJob::isPreview() const {
    return m_surface && m_surface->isPreview();
}

// Keeps the window events running until the preview answers. A closed preview
// or an event loop ended from outside (the program quitting) counts as Done.
void PrintJob::waitForPreviewAnswer() {
    // Held as a plain pointer for the connections; if the window is destroyed during the loop, the
    // destroyed signal quits it.
    frmMDIPREV* preview = m_preview;
    if (preview && preview->inJob() && preview->isVisible()) {
        QEventLoop loop;
        QObject::connect(preview, &frmMDIPREV::commandChosen, &loop, &QEventLoop::quit);
        QObject::connect(preview, &QObject::destroyed, &loop, &QEventLoop::quit);
        // A nested loop, so other events keep being handled while the job waits.
        loop.exec();
    }
    // Still None means the loop ended without an answer, or the preview was not showing. That is
    // taken as Done, so the job stops instead of waiting again on every page.
    if (previewCommand == PreviewCommand::None && !aborted) {
        // Checked through the QPointer, which is null if the window was destroyed while waiting.
        if (m_preview)
            m_preview->chooseDone();
        previewCommand = PreviewCommand::Done;
        aborted = true;
    }
}

void PrintJob::answer(PreviewCommand command) {
    // waitForNextPage and end copy this into previewLastCommand and reset it to None; an answer
    // given before they wait is used without waiting.
    previewCommand = command;
    if (command == PreviewCommand::Done)
        aborted = true;
}

void PrintJob::text(const QString& text, int x, int y, int size, const QString& style, int room) {
    if (aborted)
        return;
    // The style's letters, read once.
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool stay = false;
    bool noBreak = false;
    // Any other character, such as a space, is ignored, and a repeated letter changes nothing.
    for (const QChar c : style) {
        switch (c.unicode()) {
        case 'B':
        case 'b':
            bold = true;
            break;
        case 'U':
        case 'u':
            underline = true;
            break;
        case 'I':
        case 'i':
            italic = true;
            break;
        case ';':
            stay = true;
            break;
        case 'S':
        case 's':
            noBreak = true;
            break;
        default:
            break;
        }
    }
    const PrintFont font{.size = size, .bold = bold, .underline = underline, .italic = italic};
    if (!m_surface || m_surfaceFailed) {
        printerError = true;
        return;
    }
    // Set before drawing. field() measures alignment in the font this text asked for, not in the
    // fitted, possibly smaller one.
    m_font = font;
    const double drawable = m_surface->drawableSize().width();
    const double left = x == -1 ? 0 : x;
    // The room runs from x to the right edge, and a centred text may use the whole width. Example:
    // drawable 11520, x 2000, room 3000 gives min(9520, 3000) = 3000.
    double limit = drawable - left;
    if (room > 0)
        limit = std::min<double>(limit, room);
    // The max keeps the limit from going negative when x lies past the right edge.
    const FittedText fitted = FitPrintText(text, font, std::max(0.0, limit));
    if (x == -1)
        x = roundTwips(drawable / 2 - PrintTextWidth(fitted.text, fitted.font) / 2);
    if (!m_surface->draw(PrintItem::textAt(fitted.text, x, y, fitted.font))) {
        printerError = true;
        return;
    }
    // With ';' lineY stays at y, so the next text can share the line.
    lineY = stay ? y : y + PrintLineHeight(font);
    // Breaks once lineY is within 1000 twips of the drawable bottom, unless S was given or a
    // FixedBlock is alive. Example: a height of 15120 breaks when lineY passes 14120.
    if (!noBreak && m_fixedBlocks == 0 && lineY > m_surface->drawableSize().height() - 1000)
        newPage(false);
}

void PrintJob::field(const QVariant& value, int x, int y, const QString& options, int width,
                     FieldValue kind) {
    const QString o = options.toUpper();
    const QString xs = width > 0 ? QString(width, QLatin1Char('X')) : QString();
    const QString underscores = width > 0 ? QString(width, QLatin1Char('_')) : QString();
    QVariant v = value;
    // Only fields 5 or 7 wide on a thousandths job, outside blank forms, are converted; AsStored
    // skips the conversion.
    if (kind == FieldValue::ByWidth && units == PrintUnits::Thousandths &&
        (width == 5 || width == 7) && !blankForm && !v.isNull() && v.canConvert<QString>())
        v = ConvertMeasurement(v.toString(), QStringLiteral("DEC"), width);
    // On a blank form every field not marked O becomes underscores as wide as the field.
    if (blankForm && !hasStyle(o, 'O'))
        v = underscores;
    if (v.isNull() || !v.canConvert<QString>())
        return;
    const QString shown = v.toString();
    // Measured in the font the previous text left in force.
    double offset = 0;
    // R ends the value where a field of capital X's would end, and C splits the spare room.
    // Example: X's 1000 wide and a value 600 wide give an offset of 400 (R) or 200 (C). R wins
    // when both are given.
    if (hasStyle(o, 'R') || hasStyle(o, 'C')) {
        const double room = PrintTextWidth(xs, m_font) - PrintTextWidth(shown, m_font);
        offset = hasStyle(o, 'R') ? room : room / 2;
    }
    // No room is passed, so the value may reach the drawable edge before it is shrunk.
    text(shown, roundTwips(x + 750 + offset), y + 50, 10,
         hasStyle(o, 'U') ? QStringLiteral("BU") : QStringLiteral("B"));
}

void PrintJob::picture(const PrintPicture& picture, int x, int y) {
    if (aborted)
        return;
    // A null picture counts as a printer error rather than being skipped.
    if (!m_surface || m_surfaceFailed || picture.isNull() ||
        !m_surface->draw(PrintItem::pictureAt(picture, x, y)))
        printerError = true;
}

void PrintJob::rule(int x1, int x2, int y, int thickness) {
    if (aborted)
        return;
    if (!m_surface || m_surfaceFailed) {
        printerError = true;
        return;
    }
    // Builds the thickness from one-dot lines at y, y+1 and so on; a thickness of 0 or less draws
    // nothing. A failed line sets the error, but the remaining lines are still tried.
    for (int k = thickness - 1; k >= 0; --k)
        if (!m_surface->draw(PrintItem::line(x1, x2, y + k)))
            printerError = true;
}

bool PrintJob::nextSheet() {
    // Reset even when aborted or failing, so the next text starts at the top.
    lineY = 0;
    if (!m_surface)
        return false;
    // A preview shows one page at a time: it waits for Next Page or Done, then wipes the page.
    // After Done it returns false, so newPage draws no header.
    if (isPreview()) {
        waitForNextPage();
        if (aborted)
            return false;
        m_surface->clearPage();
    } else if (m_surfaceFailed || !m_surface->newPage()) {
        printerError = true;
    }
    return true;
}

void PrintJob::newPage(bool suppressPageNumber) {
    if (nextSheet())
        pageHeader(title, QString(), QString(), suppressPageNumber);
}

void PrintJob::plainPage() {
    // The result is ignored: after Done, later draws return at once because aborted is set.
    nextSheet();
}

void PrintJob::pageHeader(const QString& pageTitle, const QString& subtitle1,
                          const QString& subtitle2, bool suppressPageNumber) {
    if (aborted)
        return;
    // The footer sits 500 twips above the bottom of the preview page or 1000 above the bottom of
    // the paper. With no surface it stays at 0, and the text calls report the error.
    int footerY = 0;
    if (m_surface) {
        if (isPreview()) {
            // Wiped here too, since a header can start a page without nextSheet.
            m_surface->clearPage();
            footerY = roundTwips(m_surface->pageHeight() - 500);
        } else {
            footerY = roundTwips(m_surface->pageHeight() - 1000);
        }
    }
    // Counts up even when the number is hidden, so later page numbers stay in step.
    ++page;
    if (!suppressPageNumber)
        text(QStringLiteral("Page ") + QString::number(page), -1, footerY, 10, QStringLiteral("S"));
    const QString stamp =
        QLocale::c().toString(Clock::current().now(), QStringLiteral("MM/dd/yy  hh:mm AP"));
    text(stamp, 100, footerY, 10, QStringLiteral("S"));
    // Each text after the title starts on the lineY that the previous one left.
    text(pageTitle, -1, 100, 16, QStringLiteral("BUS"));
    if (TrimmedLength(subtitle1) > 0)
        text(subtitle1, -1, lineY, 12, QStringLiteral("IS"));
    if (TrimmedLength(subtitle2) > 0)
        text(subtitle2, -1, lineY, 12, QStringLiteral("IS"));
    // An empty 8-point text only moves lineY down one 8-point line, leaving a gap below the
    // headings.
    text(QString(), 500, lineY, 8, QStringLiteral("IS"));
    headingsDue = true;
}

void PrintJob::waitForNextPage() {
    // After Done only pending events are run, with no further wait, and the command is cleared.
    if (aborted) {
        QCoreApplication::processEvents();
        previewCommand = PreviewCommand::None;
        return;
    }
    if (m_preview)
        m_preview->showCommands(true, true);
    // An answer already given is used without waiting.
    if (previewCommand == PreviewCommand::None)
        waitForPreviewAnswer();
    previewLastCommand = previewCommand;
    previewCommand = PreviewCommand::None;
}

bool PrintJob::end(QString* error, QString* document) {
    // Captured before the flags are cleared below. Any failed draw, or a surface that never began,
    // leaves *document untouched.
    const bool failed = printerError || m_surfaceFailed;
    if (printerError) {
        ShowPrintStatus(QStringLiteral("Printer Error"));
        printerError = false;
    }
    const bool preview = isPreview();
    // After Done there is nothing to wait for, so pending events are run once.
    if (preview && aborted) {
        QCoreApplication::processEvents();
    } else if (preview) {
        if (m_preview)
            m_preview->showCommands(false, true);
        if (previewCommand == PreviewCommand::None)
            waitForPreviewAnswer();
        previewLastCommand = previewCommand;
    }
    if (preview) {
        aborted = false;
        previewCommand = PreviewCommand::None;
    }
    bool ended = true;
    if (m_surface) {
        // Once the surface is released below, any further drawing call only sets printerError.
        ended = m_surface->end(error);
        if (ended && !failed)
            *document = m_surface->documentPath();
    }
    m_surface.reset();
    m_surfaceFailed = false;
    return ended;
}

FixedBlock::FixedBlock(PrintJob& job) : m_job(job) {
    // A count rather than a flag, so blocks can nest; the automatic break in text() stays off
    // until the last one is destroyed.
    ++m_job.m_fixedBlocks;
}

FixedBlock::~FixedBlock() {
    --m_job.m_fixedBlocks;
}
