#include "print/frmMDIPREV.h"

#include "core/Twips.h"
#include "print/PrintEngine.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const double kFormWidth = 7080;
const double kFormHeight = 6825;
const QSizeF kUnknownPaperPage(10500, 15000);
const double kPageMargin = 500;
} // namespace

frmPREVIEW::frmPREVIEW(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPREVIEW"));
    setWindowTitle(QStringLiteral("Preview 8-1/2 BY 11"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPageSize(kUnknownPaperPage);
}

void frmPREVIEW::setPageSize(const QSizeF& twipSize) {
    m_pageSize = twipSize;
    setFixedSize(twips::toPixelsX(twipSize.width()), twips::toPixelsY(twipSize.height()));
}

void frmPREVIEW::clearPage() {
    m_items.clear();
    update();
}

void frmPREVIEW::add(const PrintItem& item) {
    m_items.append(item);
    update();
}

void frmPREVIEW::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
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
    m_menuBar->setNativeMenuBar(false);
    layout->setMenuBar(m_menuBar);
    m_next = m_menuBar->addAction(QStringLiteral("&Next Page     "));
    m_next->setObjectName(QStringLiteral("mnuNEXTPAGE"));
    m_done = m_menuBar->addAction(QStringLiteral("&Done    "));
    m_done->setObjectName(QStringLiteral("mnuDONE"));
    connect(m_next, &QAction::triggered, this, &frmMDIPREV::chooseNextPage);
    connect(m_done, &QAction::triggered, this, &frmMDIPREV::chooseDone);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPREVIEW"));
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette dark = m_scroll->palette();
    dark.setColor(QPalette::Window, palette().color(QPalette::Dark));
    m_scroll->setPalette(dark);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setPalette(dark);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_page = new frmPREVIEW;
    m_scroll->setWidget(m_page);
    layout->addWidget(m_scroll);

    setFormSizeTwips(this, kFormWidth, kFormHeight);
}

QSizeF frmMDIPREV::previewPageSize() {
    const QSizeF paper = DefaultPaperSize();
    if (paper.isEmpty())
        return kUnknownPaperPage;
    return {paper.width() - kPageMargin, paper.height() - kPageMargin};
}

void frmMDIPREV::openPreview() {
    m_page->setPageSize(previewPageSize());
    m_page->clearPage();
    showCommands(true, true);
    m_wasActive = false;
    m_inJob = true;
    show();
    raise();
    activateWindow();
}

void frmMDIPREV::showCommands(bool nextPage, bool done) {
    m_next->setVisible(nextPage);
    m_done->setVisible(done);
}

QAction* frmMDIPREV::item(const QString& name) const {
    if (name == m_next->objectName())
        return m_next;
    if (name == m_done->objectName())
        return m_done;
    return nullptr;
}

void frmMDIPREV::chooseNextPage() {
    if (!m_inJob)
        return;
    PreviewAnswered(PreviewCommand::NextPage);
    emit commandChosen();
}

void frmMDIPREV::chooseDone() {
    if (!m_inJob) {
        hide();
        return;
    }
    m_inJob = false;
    PreviewAnswered(PreviewCommand::Done);
    m_wasActive = false;
    hide();
    emit commandChosen();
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
    if (isActiveWindow()) {
        m_wasActive = true;
    } else if (m_wasActive && isVisible()) {
        // Another window of the program was clicked: the preview gives way.
        m_wasActive = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

PreviewSurface::PreviewSurface(frmPREVIEW* page)
    : m_page(page), m_size(page ? page->pageSize() : QSizeF(10500, 15000)) {}

bool PreviewSurface::begin() {
    return !m_page.isNull();
}

bool PreviewSurface::end(QString*) {
    return true;
}

bool PreviewSurface::draw(const PrintItem& item) {
    if (!m_page)
        return false;
    m_page->add(item);
    return true;
}

bool PreviewSurface::newPage() {
    clearPage();
    return !m_page.isNull();
}

void PreviewSurface::clearPage() {
    if (m_page)
        m_page->clearPage();
}

QSizeF PreviewSurface::drawableSize() const {
    return m_size;
}

double PreviewSurface::pageHeight() const {
    return m_size.height();
}
