/*
 * Shows a report one page at a time and can write all of its drawn pages to a PDF file. frmPREVIEW
 * keeps the PrintItems of the current page and of each cleared page, and paints the current one in
 * twips; PreviewSurface passes items and page breaks to it. frmMDIPREV puts that page in a scroll
 * area under a menu bar: openPreview starts a job, and Next Page and Done pass their answer to
 * PreviewAnswered, then emit commandChosen. Once Save as PDF has stored a path, showCommands
 * answers Next Page for each later page without waiting, and when Next Page is no longer offered
 * finishPdf writes every kept page through a DocumentSurface.
 */
#include "print/frmMDIPREV.h"

#include "core/Prompter.h"
#include "core/Scaling.h"
#include "core/Twips.h"
#include "print/PrintEngine.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace {
// Size of the preview window in twips, handed to setFormSizeTwips in the constructor.
const double kFormWidth = 7080;
const double kFormHeight = 6825;
// Twips taken off the paper's width and height to get the preview page; half of it is the offset
// on each side, both in paperOrigin and on the PDF sheet.
const double kPageMargin = 500;
const QString kSavePdfTitle = QStringLiteral("Save as PDF");

// One picker is shared by every preview window; while it holds no function, the desktop dialog is
// used.
frmMDIPREV::PdfFilePicker& pdfPicker() {
    static frmMDIPREV::PdfFilePicker picker;
    return picker;
}

QString desktopPdfPicker(QWidget* parent, const QString& start) {
    // The dialog would ask about the name as typed, before ".pdf" is added:
    // the question is asked here about the name that is written.
    return QFileDialog::getSaveFileName(parent, kSavePdfTitle, start,
                                        QStringLiteral("PDF files (*.pdf)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}
} // namespace

frmPREVIEW::frmPREVIEW(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPREVIEW"));
    setWindowTitle(QStringLiteral("Preview 8-1/2 BY 11"));
    // paintEvent fills the whole rect with white itself, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Letter paper until a report sizes it.
    const QSizeF letter = PaperTwips(QPageSize(QPageSize::Letter));
    // Example: if PaperTwips gives 12240 by 15840 for letter, the page is 11740 by 15340 twips.
    setPageSize({letter.width() - kPageMargin, letter.height() - kPageMargin});
}

// The fixed pixel size is what lets the scroll area show scroll bars when the page is larger than
// its viewport.
void frmPREVIEW::setPageSize(const QSizeF& twipSize) {
    m_pageSize = twipSize;
    setFixedSize(twips::toPixelsX(twipSize.width()), twips::toPixelsY(twipSize.height()));
}

// The shown items join the kept pages before they are dropped; an empty page is not kept, so
// clearing twice in a row adds no blank page.
void frmPREVIEW::clearPage() {
    if (!m_items.isEmpty())
        m_earlier.append(m_items);
    m_items.clear();
    update();
}

// Unlike clearPage, this drops the kept pages too, so pages() afterwards holds only what the new
// report draws.
void frmPREVIEW::startReport() {
    m_items.clear();
    m_earlier.clear();
    update();
}

// Kept pages in the order they were cleared, then the current page if it has items; empty when
// nothing was drawn.
QList<QList<PrintItem>> frmPREVIEW::pages() const {
    QList<QList<PrintItem>> out = m_earlier;
    if (!m_items.isEmpty())
        out.append(m_items);
    return out;
}

void frmPREVIEW::add(const PrintItem& item) {
    m_items.append(item);
    update();
}

// Only the current page is painted; kept pages are reached only through pages().
void frmPREVIEW::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // After scaling, item coordinates are in twips, the same unit as the page size.
    ScalePainterToTwips(p, *this);
    for (const PrintItem& item : std::as_const(m_items))
        PaintPrintItem(p, item);
}

frmMDIPREV::frmMDIPREV() {
    setObjectName(QStringLiteral("frmMDIPREV"));
    setWindowTitle(QStringLiteral("Preview Report"));
    setWindowFlag(Qt::Window);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    // The menu bar stays inside the window instead of moving to a platform's global menu, so the
    // commands sit with the page.
    m_menuBar->setNativeMenuBar(false);
    layout->setMenuBar(m_menuBar);
    m_next = m_menuBar->addAction(QStringLiteral("&Next Page     "));
    m_next->setObjectName(QStringLiteral("mnuNEXTPAGE"));
    m_done = m_menuBar->addAction(QStringLiteral("&Done    "));
    m_done->setObjectName(QStringLiteral("mnuDONE"));
    m_savePdf = m_menuBar->addAction(QStringLiteral("Save as &PDF..."));
    m_savePdf->setObjectName(QStringLiteral("mnuSAVEPDF"));
    connect(m_next, &QAction::triggered, this, &frmMDIPREV::chooseNextPage);
    connect(m_done, &QAction::triggered, this, &frmMDIPREV::chooseDone);
    connect(m_savePdf, &QAction::triggered, this, &frmMDIPREV::chooseSavePdf);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPREVIEW"));
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area around the page takes the Dark colour, so the white page stands out when it is
    // smaller than the viewport.
    QPalette dark = m_scroll->palette();
    dark.setColor(QPalette::Window, palette().color(QPalette::Dark));
    m_scroll->setPalette(dark);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setPalette(dark);
    m_scroll->viewport()->setAutoFillBackground(true);
    // Created without a parent; setWidget reparents it to the scroll area, which then owns it.
    m_page = new frmPREVIEW;
    m_scroll->setWidget(m_page);
    layout->addWidget(m_scroll);

    setFormSizeTwips(this, kFormWidth, kFormHeight);
    // Opened whole on the screen, in its middle, wherever the desktop would
    // have put it.
    CenterForm(this);
}

// When DefaultPaper gives an invalid size, letter is used.
QPageSize frmMDIPREV::previewPaper() {
    const QPageSize paper = DefaultPaper();
    return paper.isValid() ? paper : QPageSize(QPageSize::Letter);
}

QSizeF frmMDIPREV::previewPageSize() {
    const QSizeF paper = PaperTwips(previewPaper());
    return {paper.width() - kPageMargin, paper.height() - kPageMargin};
}

// The page is sized and emptied and any pending PDF path is dropped before showCommands, since a
// non-empty path would make showCommands answer Next Page at once.
void frmMDIPREV::openPreview(const QPageSize& sheet) {
    m_paper = sheet.isValid() ? sheet : previewPaper();
    const QSizeF paper = PaperTwips(m_paper);
    m_page->setPageSize({paper.width() - kPageMargin, paper.height() - kPageMargin});
    m_page->startReport();
    m_pdfPath.clear();
    showCommands(true, true);
    // Reset so the activation changes while the window comes up cannot close it before it has been
    // active.
    m_wasActive = false;
    m_inJob = true;
    show();
    raise();
    activateWindow();
}

void frmMDIPREV::showCommands(bool nextPage, bool done) {
    m_next->setVisible(nextPage);
    m_done->setVisible(done);
    // Without a pending PDF, only the visibility of the actions changes and the job waits for a
    // click.
    if (m_pdfPath.isEmpty())
        return;
    // Saving: every further page is drawn without waiting; the last one
    // (Next Page no longer offered) completes the file.
    if (nextPage)
        PreviewAnswered(PreviewCommand::NextPage);
    else
        finishPdf();
}

// Looks an action up by its object name, for example "mnuDONE" gives the Done action; any other
// name gives null.
QAction* frmMDIPREV::item(const QString& name) const {
    if (name == m_next->objectName())
        return m_next;
    if (name == m_done->objectName())
        return m_done;
    if (name == m_savePdf->objectName())
        return m_savePdf;
    return nullptr;
}

// Outside a job the command does nothing; inside one the answer is passed on before commandChosen
// is emitted.
void frmMDIPREV::chooseNextPage() {
    if (!m_inJob)
        return;
    PreviewAnswered(PreviewCommand::NextPage);
    emit commandChosen();
}

void frmMDIPREV::chooseDone() {
    // Outside a job, Done (and a close, which calls this) only hides the window.
    if (!m_inJob) {
        hide();
        return;
    }
    // Cleared before the answer is passed on, so any later Done, close or Save as PDF finds no job
    // and does not answer again.
    m_inJob = false;
    PreviewAnswered(PreviewCommand::Done);
    m_wasActive = false;
    hide();
    emit commandChosen();
}

void frmMDIPREV::setPdfFilePicker(PdfFilePicker picker) {
    pdfPicker() = std::move(picker);
}

// Case-insensitive: "report.PDF" is kept as it is, "report" becomes "report.pdf", and
// "report.pdf.txt" becomes "report.pdf.txt.pdf".
QString frmMDIPREV::pdfFileName(const QString& chosen) {
    if (chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".pdf");
}

void frmMDIPREV::chooseSavePdf() {
    // Ignored outside a job, or while a save already waits for the last page.
    if (!m_inJob || !m_pdfPath.isEmpty())
        return;
    // Stops changeEvent from closing the preview while the chooser or the question takes
    // activation.
    m_keepOpen = true;
    QString path;
    QString start;
    // Repeats until a name is accepted or the chooser returns empty text; answering No reopens the
    // chooser at the refused name.
    for (;;) {
        const QString chosen =
            pdfPicker() ? pdfPicker()(this, start) : desktopPdfPicker(this, start);
        if (chosen.isEmpty())
            break;
        // The question is about the file that would be replaced: the name
        // with its extension.
        const QString name = pdfFileName(chosen);
        // A broken symbolic link does not count as existing, yet writing would replace it, so it
        // is asked about as well.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) {
            path = name;
            break;
        }
        if (askYesNoDefaultNo(QStringLiteral("%1 already exists.  Do you want to replace it?")
                                  .arg(QDir::toNativeSeparators(name)),
                              kSavePdfTitle, PromptIcon::Warning)) {
            path = name;
            break;
        }
        start = name; // No: choose another name
    }
    m_keepOpen = false;
    // The job may have ended while the dialog was up; then nothing is saved.
    if (path.isEmpty() || !m_inJob)
        return;
    m_pdfPath = path;
    // With more pages to come, Next Page is answered so the report keeps drawing; with the last
    // page already shown, the file is written at once.
    if (m_next->isVisible())
        chooseNextPage();
    else
        finishPdf();
}

void frmMDIPREV::finishPdf() {
    // The path is taken and cleared before writing, so later showCommands calls wait for clicks
    // again whatever the outcome.
    const QString path = std::exchange(m_pdfPath, QString());
    QString error;
    // The running job's title, if there is one, becomes the document title; with no job it is
    // empty.
    const PrintJob* job = RunningPrintJob();
    if (writePdf(m_page->pages(), path, job ? job->title : QString(), m_paper, &error))
        return;
    // Keeps the error message from closing the preview when it takes activation.
    m_keepOpen = true;
    showMessage(QStringLiteral("The report could not be saved as %1.  %2")
                    .arg(QDir::toNativeSeparators(path), error),
                QStringLiteral("Error"), PromptIcon::Critical);
    m_keepOpen = false;
}

bool frmMDIPREV::writePdf(const QList<QList<PrintItem>>& pages, const QString& path,
                          const QString& title, const QPageSize& paper, QString* error) {
    // The preview page is the paper less 500 twips each way: centred, the
    // sheet shows what the preview showed.
    DocumentSurface pdf(path, title, paper, kPageMargin / 2);
    if (!pdf.begin()) {
        *error = pdf.failureReason();
        return false;
    }
    // Drawing goes on after a failure so every page is visited; because "&& drawn" is evaluated
    // after the call, drawn stays false once any newPage or draw has failed.
    bool drawn = true;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The first page needs no newPage; each later page starts a fresh sheet.
        if (i > 0)
            drawn = pdf.newPage() && drawn;
        for (const PrintItem& item : pages[i])
            drawn = pdf.draw(item) && drawn;
    }
    if (!drawn) {
        // Nothing of it is kept: the document file goes with the surface.
        *error = QStringLiteral("Not every page could be drawn.");
        return false;
    }
    // end may write into error, but failureReason then replaces that text.
    if (!pdf.end(error)) {
        *error = pdf.failureReason();
        return false;
    }
    return true;
}

void frmMDIPREV::closeEvent(QCloseEvent* event) {
    // Closed any other way, the report ends as with Done.
    event->accept();
    chooseDone();
}

void frmMDIPREV::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // The window closes only after it has been active, so activation changes while it is first
    // shown leave it open.
    if (isActiveWindow()) {
        m_wasActive = true;
    } else if (m_wasActive && isVisible() && !m_keepOpen) {
        // Another window of the program was clicked: the preview gives way.
        m_wasActive = false;
        // Queued, so the close runs after this event has been handled rather than during delivery
        // of the activation change.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// Without a page, a 10500 by 15000 twip size is used so drawableSize still has a size; begin then
// fails.
PreviewSurface::PreviewSurface(frmPREVIEW* page)
    : m_page(page), m_size(page ? page->pageSize() : QSizeF(10500, 15000)) {}

bool PreviewSurface::begin() {
    return !m_page.isNull();
}

// Nothing is buffered on the preview, so ending always succeeds.
bool PreviewSurface::end(QString*) {
    return true;
}

// The QPointer becomes null once the page widget is destroyed, so drawing after that returns false
// instead of reaching a deleted object.
bool PreviewSurface::draw(const PrintItem& item) {
    if (!m_page)
        return false;
    m_page->add(item);
    return true;
}

// The page keeps its items as an earlier page before it is emptied; false when the page widget is
// gone.
bool PreviewSurface::newPage() {
    clearPage();
    return !m_page.isNull();
}

void PreviewSurface::clearPage() {
    if (m_page)
        m_page->clearPage();
}

// Example: with the 500 twip margin this is (250, 250).
QPointF PreviewSurface::paperOrigin() const {
    // The page shows the paper less a margin, half of it on each side.
    return {kPageMargin / 2, kPageMargin / 2};
}

QSizeF PreviewSurface::drawableSize() const {
    return m_size;
}

double PreviewSurface::pageHeight() const {
    return m_size.height();
}
