#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QPrinter;
class QPdfWriter;
class DocumentFile;

// Everything a print job draws is in twips (1440 per inch) from the top-left
// corner of the drawable area. Each surface turns twips into its own device
// units, so a layout lands in the same place on paper, in a PDF document and
// on the preview page.

// Size and style of printed text. Text is measured in twips with one face
// everywhere, so widths and line heights do not depend on the surface.
struct PrintFont {
    int size = 10; // points
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool operator==(const PrintFont&) const = default;
};

// The face printed text uses, sized so that one font unit is one twip.
QFont PrintQFont(const PrintFont& font);
double PrintTextWidth(const QString& text, const PrintFont& font);
// Height of one line of the font, whole twips.
int PrintLineHeight(const PrintFont& font);
double PrintAscent(const PrintFont& font);

// A picture drawn at 15 twips per pixel. `paint` draws it in pixel units (the
// painter already scaled), so paper and PDF get sharp lines rather than an
// enlarged bitmap; `image` is the same drawing at its stored pixel size.
struct PrintPicture {
    QString name;
    QImage image;
    void (*paint)(QPainter&) = nullptr;
    bool isNull() const { return image.isNull(); }
};
inline constexpr double kTwipsPerPicturePixel = 15;

// One drawing primitive as a surface receives it.
struct PrintItem {
    enum class Kind { Text, Picture, Line, NewPage, ClearPage };
    Kind kind = Kind::Text;
    QString text; // the text, or the picture's name
    int x = 0;
    int y = 0;
    int x2 = 0; // a line's right end
    PrintFont font{};
    PrintPicture picture{};

    static PrintItem textAt(const QString& text, int x, int y, const PrintFont& font);
    static PrintItem pictureAt(const PrintPicture& picture, int x, int y);
    static PrintItem line(int x1, int x2, int y);
    static PrintItem marker(Kind kind);
};

// Draws one primitive with a painter set up by ScalePainterToTwips.
void PaintPrintItem(QPainter& painter, const PrintItem& item);
// Sets a painter on `device` to draw in twips from the device's origin, in
// black.
void ScalePainterToTwips(QPainter& painter, const QPaintDevice& device);

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // Starts the job; false when the surface cannot be drawn on.
    virtual bool begin() = 0;
    // Ends the job (sends the document); false with a reason on failure.
    virtual bool end(QString* error) = 0;
    // Each primitive: false when drawing failed.
    virtual bool draw(const PrintItem& item) = 0;
    virtual bool newPage() = 0;
    // Preview only: wipes the page before the next is drawn.
    virtual void clearPage() {}

    virtual bool isPreview() const { return false; }
    // Drawable width and height, twips.
    virtual QSizeF drawableSize() const = 0;
    // Height the footer counts from: the paper (printer) or the preview page.
    virtual double pageHeight() const = 0;
    // Where the drawable area's top-left corner lies on the paper, twips:
    // stock measured from the paper's edge (label sheets) is placed by it.
    virtual QPointF paperOrigin() const { return {}; }
    // Where a printed document was written, for a job without a printer; empty
    // when the job went to a printer or the preview.
    virtual QString documentPath() const { return {}; }
};

// Shared by the surfaces that draw through a QPainter.
class PainterSurface : public PrintSurface {
public:
    bool draw(const PrintItem& item) override;

protected:
    // Begins the painter on `device`, in twips.
    bool beginPainter(QPaintDevice* device);
    bool endPainter();
    QPainter* painter() const { return m_painter.get(); }

private:
    std::unique_ptr<QPainter> m_painter;
};

// A PDF document at 1440 dpi, so a device unit is a twip: a page of the given
// paper (letter unless told) with margins all round, quarter-inch like a
// printer's printable area unless told. The file's page size is that paper's.
// The file is written whole or not at all (print/DocumentFile.h).
class DocumentSurface : public PainterSurface {
public:
    DocumentSurface(const QString& path, const QString& title,
                    const QPageSize& paper = QPageSize(QPageSize::Letter), double margin = 360);
    ~DocumentSurface() override;
    bool begin() override;
    bool end(QString* error) override;
    bool newPage() override;
    QSizeF drawableSize() const override;
    double pageHeight() const override;
    QPointF paperOrigin() const override { return {m_margin, m_margin}; }
    QString documentPath() const override { return m_path; }
    // Why the document could not be begun or written, as the user reads it.
    QString failureReason() const { return m_reason; }

private:
    QString m_path;
    QString m_title;
    QPageSize m_paper;
    double m_margin;
    QString m_reason;
    std::unique_ptr<DocumentFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    bool m_began = false;
};

// The system's default printer, its paper and printable area as it reports them.
class PrinterSurface : public PainterSurface {
public:
    // The title names the job in the printer's queue; a valid `paper` is
    // asked of the printer in place of its own.
    explicit PrinterSurface(const QString& title, const QPageSize& paper = QPageSize());
    ~PrinterSurface() override;
    bool begin() override;
    bool end(QString* error) override;
    bool newPage() override;
    QSizeF drawableSize() const override;
    double pageHeight() const override;
    QPointF paperOrigin() const override;

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_began = false;
};

// Keeps every primitive for tests and passes it on to another surface when
// given one (taking that surface's page geometry).
class RecordingSurface : public PrintSurface {
public:
    // Geometry of a letter page on a printer with quarter-inch margins.
    explicit RecordingSurface(QSizeF drawable = {11520, 15120}, double pageHeight = 15840,
                              bool preview = false);
    explicit RecordingSurface(std::unique_ptr<PrintSurface> inner);

    bool begin() override;
    bool end(QString* error) override;
    bool draw(const PrintItem& item) override;
    bool newPage() override;
    void clearPage() override;
    bool isPreview() const override;
    QSizeF drawableSize() const override;
    double pageHeight() const override;
    // The inner surface's; without one, margins as wide as they are high
    // (quarter-inch ones for the letter page).
    QPointF paperOrigin() const override;
    void setPaperOrigin(const QPointF& origin) { m_origin = origin; }
    QString documentPath() const override;

    // What was drawn, shared so a test keeps it after the job has ended.
    struct Log {
        QList<PrintItem> items;
        bool began = false;
        bool ended = false;
        // A test can make drawing fail, as a printer off line does, or the
        // ending of the document, with this reason.
        bool failDrawing = false;
        QString endError;
    };
    std::shared_ptr<Log> log() const { return m_log; }

private:
    std::unique_ptr<PrintSurface> m_inner;
    std::shared_ptr<Log> m_log = std::make_shared<Log>();
    QSizeF m_drawable;
    double m_pageHeight;
    bool m_preview;
    QPointF m_origin;
};

// Whether the system has a default printer. Tests replace the check.
bool PrinterInstalled();
void SetPrinterCheck(std::function<bool()> check); // empty: ask the system

// The default printer's paper; invalid when there is no printer or it cannot
// be asked. Tests replace the printer's answer.
QPageSize DefaultPaper();
void SetPrinterPaper(std::function<QPageSize()> paper); // empty: ask the system
// Paper size of the default printer in twips; empty when it cannot be asked.
QSizeF DefaultPaperSize();
// A paper's size in twips, in the whole points a PDF page gives it.
QSizeF PaperTwips(const QPageSize& paper);
