/*
 * Measures and draws print primitives in twips, and implements the surfaces a print job draws on.
 * Text metrics come from one per-font cache, so the widths and line heights a layout measures
 * match the font the painter later draws with. PainterSurface sets a QPainter to twips and paints
 * each PrintItem; the PDF and printer surfaces differ in device, page geometry and how ending is
 * reported. RecordingSurface logs every item and may forward it to another surface. File-scope
 * hooks let tests replace the default printer check and its paper.
 */
#include "print/PrintSurface.h"

#include "core/Twips.h"
#include "print/DocumentFile.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <unordered_map>

namespace {
// A font point is 20 twips.
constexpr int kTwipsPerPoint = 20;

int fontKey(const PrintFont& f) {
    // Packs the three flags into the low three bits, with the size above them. Example: 12-point
    // bold underlined is 96 + 4 + 1 = 101.
    return f.size * 8 + (f.bold ? 4 : 0) + (f.italic ? 2 : 0) + (f.underline ? 1 : 0);
}

const QString& printFace() {
    // Metric-compatible with the face the layouts were designed for.
    static const QString face = mapFontFace(QStringLiteral("Arial"));
    return face;
}

// A font's measured texts kept at most; then the count starts again.
constexpr qsizetype kKeptWidths = 4096;

// Fonts and their metrics are asked for on every field; keep them. Reports
// measure the same texts again and again (headings, a town on many labels, a
// fitted text measured again to centre it), so each width is kept too.
struct FontCache {
    QFont font;
    QFontMetricsF metrics;
    // Whole twips, rounded from the metrics' height.
    int lineHeight;
    // Baseline offset: text items give their top, while the painter draws at the baseline.
    double ascent;
    QHash<QString, double> widths{};
};

FontCache& cached(const PrintFont& f) {
    // Entries are never removed. An unordered_map keeps each element at its address, so the
    // pointer in `last` stays valid as more fonts are added.
    static std::unordered_map<int, FontCache> cache;
    // Most texts are in the font of the text before.
    static int lastKey = -1;
    static FontCache* last = nullptr;
    const int key = fontKey(f);
    // Same font as the last call: skips the hash lookup.
    if (key == lastKey)
        return *last;
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont font(printFace());
        // The pixel size is set in twips at 20 per point, so every metric comes out in twips.
        // Example: 10 points gives a 200-pixel font. It is kept at least 1 for a size of 0.
        font.setPixelSize(std::max(1, f.size * kTwipsPerPoint));
        font.setBold(f.bold);
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        // Outline metrics: the same at any size the surface renders at.
        font.setHintingPreference(QFont::PreferNoHinting);
        QFontMetricsF m(font);
        // Whole twips, so successive line advances add up exactly.
        const int lineHeight = static_cast<int>(std::lround(m.height()));
        it = cache.emplace(key, FontCache{font, m, lineHeight, m.ascent()}).first;
    }
    lastKey = key;
    last = &it->second;
    return it->second;
}

std::function<bool()> g_printerCheck;
std::function<QPageSize()> g_printerPaper;
} // namespace

QFont PrintQFont(const PrintFont& font) {
    return cached(font).font;
}

double PrintTextWidth(const QString& text, const PrintFont& font) {
    FontCache& f = cached(font);
    if (const auto it = f.widths.constFind(text); it != f.widths.constEnd())
        return *it;
    const double width = f.metrics.horizontalAdvance(text);
    // Emptied whole, not trimmed, so each font's kept widths stay bounded.
    if (f.widths.size() >= kKeptWidths)
        f.widths.clear();
    f.widths.insert(text, width);
    return width;
}

int PrintLineHeight(const PrintFont& font) {
    return cached(font).lineHeight;
}

double PrintAscent(const PrintFont& font) {
    return cached(font).ascent;
}

PrintItem PrintItem::textAt(const QString& text, int x, int y, const PrintFont& font) {
    PrintItem item = marker(Kind::Text);
    item.text = text;
    item.x = x;
    item.y = y;
    item.font = font;
    return item;
}

PrintItem PrintItem::pictureAt(const PrintPicture& picture, int x, int y) {
    PrintItem item = marker(Kind::Picture);
    item.text = picture.name;
    item.x = x;
    item.y = y;
    item.picture = picture;
    return item;
}

PrintItem PrintItem::line(int x1, int x2, int y) {
    PrintItem item = marker(Kind::Line);
    item.x = x1;
    item.x2 = x2;
    item.y = y;
    return item;
}

PrintItem PrintItem::marker(Kind kind) {
    PrintItem item;
    item.kind = kind;
    return item;
}

void ScalePainterToTwips(QPainter& painter, const QPaintDevice& device) {
    // Converts twips to device units at 1440 per inch. Example: a 600-dpi printer scales by
    // 600/1440, about 0.417, while the 1440-dpi PDF scales by 1.
    painter.scale(device.logicalDpiX() / 1440.0, device.logicalDpiY() / 1440.0);
    // Text and rules alike: black, rules one device dot wide (as thin as the
    // surface draws).
    painter.setPen(QPen(Qt::black, 0));
}

void PaintPrintItem(QPainter& painter, const PrintItem& item) {
    switch (item.kind) {
    case PrintItem::Kind::Text: {
        const FontCache& f = cached(item.font);
        // Sets the font only when it changes, rather than for every text.
        if (painter.font() != f.font)
            painter.setFont(f.font);
        // Adds the ascent to the item's top, giving the baseline drawText expects.
        painter.drawText(QPointF(item.x, item.y + f.ascent), item.text);
        break;
    }
    case PrintItem::Kind::Picture:
        painter.save();
        // The picture is drawn in its own pixel units after scaling by kTwipsPerPicturePixel; save
        // and restore keep that transform off later items.
        painter.translate(item.x, item.y);
        painter.scale(kTwipsPerPicturePixel, kTwipsPerPicturePixel);
        // A paint function takes priority over the stored image.
        if (item.picture.paint)
            item.picture.paint(painter);
        else
            painter.drawImage(QPointF(0, 0), item.picture.image);
        painter.restore();
        break;
    case PrintItem::Kind::Line:
        painter.drawLine(QPointF(item.x, item.y), QPointF(item.x2, item.y));
        break;
    case PrintItem::Kind::NewPage:
    // Page markers are handled by the surfaces themselves, not painted.
    case PrintItem::Kind::ClearPage:
        break;
    }
}

// ---- Painter surfaces -----------------------------------------------------

bool PainterSurface::beginPainter(QPaintDevice* device) {
    // A fresh painter on each begin; on failure it is dropped, so draw() returns false.
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(device)) {
        m_painter.reset();
        return false;
    }
    ScalePainterToTwips(*m_painter, *device);
    return true;
}

bool PainterSurface::endPainter() {
    // Ending with no painter counts as success, so destructors and repeated ends can call it.
    if (!m_painter)
        return true;
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok;
}

bool PainterSurface::draw(const PrintItem& item) {
    // Returns false rather than painting before begin, after end or after a failed begin.
    if (!m_painter || !m_painter->isActive())
        return false;
    PaintPrintItem(*m_painter, item);
    return true;
}

DocumentSurface::DocumentSurface(const QString& path, const QString& title, const QPageSize& paper,
                                 double margin)
    : m_path(path), m_title(title), m_paper(paper.isValid() ? paper : QPageSize(QPageSize::Letter)),
      m_margin(margin) {}

DocumentSurface::~DocumentSurface() {
    endPainter();
    m_writer.reset();
}

bool DocumentSurface::begin() {
    m_reason.clear();
    // Started before the writer, so a file that cannot start leaves a reason and no writer.
    m_file = std::make_unique<DocumentFile>(m_path);
    if (!m_file->start(&m_reason)) {
        m_file.reset();
        return false;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    // At 1440 dpi one device unit is one twip, so ScalePainterToTwips scales by 1.
    m_writer->setResolution(1440);
    // The margin is held in twips at 20 per point. Example: 360 twips is 18 points, a quarter
    // inch.
    const double margin = m_margin / 20; // points
    m_writer->setPageLayout(QPageLayout(m_paper, QPageLayout::Portrait,
                                        QMarginsF(margin, margin, margin, margin),
                                        QPageLayout::Point));
    m_writer->setTitle(m_title);
    m_writer->setCreator(QStringLiteral("ORB Pro Shop"));
    m_began = beginPainter(m_writer.get());
    // On failure the writer and file are both dropped, and nothing is committed.
    if (!m_began) {
        m_writer.reset();
        m_file.reset();
        m_reason = QStringLiteral("The document could not be started.");
    }
    return m_began;
}

bool DocumentSurface::end(QString* error) {
    if (!m_began)
        return true; // nothing was drawn; the drawing failures were reported
    m_began = false;
    const bool ended = endPainter();
    m_writer.reset();
    bool written = false;
    // Commits only when the painter ended cleanly; otherwise the file is discarded.
    if (ended) {
        written = m_file->commit(&m_reason);
    } else {
        m_reason = QStringLiteral("The document could not be finished.");
        m_file->discard();
    }
    m_file.reset();
    if (!written) {
        if (error)
            *error = QStringLiteral("The document %1 could not be written.  %2")
                         .arg(QDir::toNativeSeparators(m_path), m_reason);
        return false;
    }
    return true;
}

bool DocumentSurface::newPage() {
    // m_began guards the writer, which exists only after a successful begin.
    return m_began && m_writer->newPage();
}

QSizeF DocumentSurface::drawableSize() const {
    const QSizeF paper = PaperTwips(m_paper);
    // The margin comes off each side. Example: letter is 12240 by 15840 twips, so 360-twip margins
    // leave 11520 by 15120.
    return {paper.width() - 2 * m_margin, paper.height() - 2 * m_margin};
}

double DocumentSurface::pageHeight() const {
    // Full paper height, margins included: the footer counts from the paper's bottom edge.
    return PaperTwips(m_paper).height();
}

PrinterSurface::PrinterSurface(const QString& title, const QPageSize& paper)
    : m_printer(
          std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution)) {
    m_printer->setDocName(title);
    // An invalid paper keeps the printer's own.
    if (paper.isValid())
        m_printer->setPageSize(paper);
}

PrinterSurface::~PrinterSurface() {
    endPainter();
}

bool PrinterSurface::begin() {
    m_began = beginPainter(m_printer.get());
    return m_began;
}

bool PrinterSurface::end(QString* error) {
    if (!m_began)
        return true;
    m_began = false;
    const bool ended = endPainter();
    // A painter that ended while the printer reports its Error state also counts as a refusal.
    if (!ended || m_printer->printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("The printer %1 did not accept the document.")
                         .arg(m_printer->printerName());
        return false;
    }
    return true;
}

bool PrinterSurface::newPage() {
    return m_began && m_printer->newPage();
}

QSizeF PrinterSurface::drawableSize() const {
    // The printable area the printer reports, converted from points to twips at 20 per point.
    return m_printer->pageLayout().paintRect(QPageLayout::Point).size() * 20;
}

double PrinterSurface::pageHeight() const {
    return m_printer->pageLayout().fullRect(QPageLayout::Point).height() * 20;
}

QPointF PrinterSurface::paperOrigin() const {
    // The printable area's corner on the paper, in twips.
    return m_printer->pageLayout().paintRect(QPageLayout::Point).topLeft() * 20;
}

// ---- Recording ------------------------------------------------------------

RecordingSurface::RecordingSurface(QSizeF drawable, double pageHeight, bool preview)
    : m_drawable(drawable), m_pageHeight(pageHeight), m_preview(preview),
      m_origin((pageHeight - drawable.height()) / 2, (pageHeight - drawable.height()) / 2) {}

// Geometry and preview mode are read from the inner surface once, here. m_origin stays at its
// default, since paperOrigin asks the inner surface.
RecordingSurface::RecordingSurface(std::unique_ptr<PrintSurface> inner)
    : m_inner(std::move(inner)), m_drawable(m_inner->drawableSize()),
      m_pageHeight(m_inner->pageHeight()), m_preview(m_inner->isPreview()) {}

bool RecordingSurface::begin() {
    // Logged whatever the inner surface answers.
    m_log->began = true;
    return m_inner ? m_inner->begin() : true;
}

bool RecordingSurface::end(QString* error) {
    m_log->ended = true;
    // A test's endError fails the end before the inner surface is ended.
    if (!m_log->endError.isEmpty()) {
        if (error)
            *error = m_log->endError;
        return false;
    }
    return m_inner ? m_inner->end(error) : true;
}

bool RecordingSurface::draw(const PrintItem& item) {
    // failDrawing makes draw and newPage fail without logging the item, while clearPage still
    // logs.
    if (m_log->failDrawing)
        return false;
    m_log->items.append(item);
    return m_inner ? m_inner->draw(item) : true;
}

bool RecordingSurface::newPage() {
    if (m_log->failDrawing)
        return false;
    // Page breaks are logged as marker items, so a test can count pages from the item list.
    m_log->items.append(PrintItem::marker(PrintItem::Kind::NewPage));
    return m_inner ? m_inner->newPage() : true;
}

void RecordingSurface::clearPage() {
    m_log->items.append(PrintItem::marker(PrintItem::Kind::ClearPage));
    if (m_inner)
        m_inner->clearPage();
}

bool RecordingSurface::isPreview() const {
    return m_preview;
}

QSizeF RecordingSurface::drawableSize() const {
    return m_drawable;
}

double RecordingSurface::pageHeight() const {
    return m_pageHeight;
}

QPointF RecordingSurface::paperOrigin() const {
    return m_inner ? m_inner->paperOrigin() : m_origin;
}

QString RecordingSurface::documentPath() const {
    return m_inner ? m_inner->documentPath() : QString();
}

// ---- The system's printer -------------------------------------------------

bool PrinterInstalled() {
    // A test's check, when set, replaces the system query.
    if (g_printerCheck)
        return g_printerCheck();
    return !QPrinterInfo::defaultPrinter().isNull();
}

void SetPrinterCheck(std::function<bool()> check) {
    g_printerCheck = std::move(check);
}

QPageSize DefaultPaper() {
    // With no printer, as the check decides, the paper is invalid even when a paper hook is set.
    if (!PrinterInstalled())
        return {};
    if (g_printerPaper)
        return g_printerPaper();
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Checked again, since with a check hook set PrinterInstalled may not have asked the system.
    if (printer.isNull())
        return {};
    return printer.defaultPageSize();
}

void SetPrinterPaper(std::function<QPageSize()> paper) {
    g_printerPaper = std::move(paper);
}

QSizeF DefaultPaperSize() {
    const QPageSize paper = DefaultPaper();
    // An invalid paper gives an empty size.
    if (!paper.isValid())
        return {};
    return PaperTwips(paper);
}

QSizeF PaperTwips(const QPageSize& paper) {
    // sizePoints gives whole points, so the twips come in multiples of 20.
    return QSizeF(paper.sizePoints()) * 20;
}
