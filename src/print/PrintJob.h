#pragma once

#include "core/AppState.h"
#include "print/PrintSurface.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

class frmMDIPREV;

// What the preview window last answered: nothing yet, Next Page or Done.
enum class PreviewCommand { None, NextPage, Done };

// How a card or ball block is headed: first and last name, last name first,
// or without the bowler's name (the card then names the drilling hand, the
// ball has no heading).
enum class HeadingMode { Names, LastNameFirst, WithoutName };

// Style letters in any order and case: B bold, U underlined, I italic, ";" stay
// on the line, S no automatic page break. x = -1 centres the text.
inline constexpr int kSmallestPrintSize = 7;
// Twips kept free between a text and the next item on its line.
inline constexpr int kPrintGap = 60;

// Whether a field treats its value as a measurement (widths 5 and 7, in
// thousandths when the job's units are thousandths) or prints it as stored
// whatever its width.
enum class FieldValue { ByWidth, AsStored };

// One print job: the surface it draws on, its cursor (the running line), page
// number and switches. Layouts draw through the job they are given, so two
// jobs never share a cursor or a page count.
class PrintJob {
public:
    // `preview`: the preview window a preview job waits on between pages.
    PrintJob(std::unique_ptr<PrintSurface> surface, const QString& title, PrintUnits units,
             frmMDIPREV* preview = nullptr);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    QString title;             // also the title of every page after the first
    PrintUnits units;          // how measurements print
    int lineY = 0;             // the running line: where the next line goes
    int page = 0;              // the page last started
    bool headingsDue = false;  // a page started; a listing repeats its headings
    bool aborted = false;      // Done was chosen in the preview: draw nothing more
    bool printerError = false; // a primitive could not be drawn
    bool blankForm = false;    // values print as lines to fill in by hand
    PreviewCommand previewCommand = PreviewCommand::None;
    PreviewCommand previewLastCommand = PreviewCommand::None;

    bool isPreview() const;
    PrintSurface* surface() const { return m_surface.get(); }
    // The surface could not begin its document.
    bool surfaceFailed() const { return m_surfaceFailed; }

    // `room`: twips the text may take from x before it reaches the next item
    // on its line; 0 (and any room past the drawable area) means up to the
    // drawable area's right edge. A text wider than its room is drawn
    // smaller, down to kSmallestPrintSize points, and cut at a whole
    // character below that; the line still advances by the size asked for.
    void text(const QString& text, int x, int y, int size, const QString& style, int room = 0);
    // Options L/R/C alignment, O fixed text (kept on blank forms), U
    // underlined; width in capital X's of the current font. Draws at x + 750
    // (+ alignment) and y + 50 in 10-point bold; a null value draws nothing.
    void field(const QVariant& value, int x, int y, const QString& options, int width,
               FieldValue kind = FieldValue::ByWidth);
    void picture(const PrintPicture& picture, int x, int y);
    void rule(int x1, int x2, int y, int thickness);
    void pageHeader(const QString& title, const QString& subtitle1, const QString& subtitle2,
                    bool suppressPageNumber);
    void newPage(bool suppressPageNumber);
    // A new sheet without header or footer, for stock whose every sheet must
    // line up like the first (labels).
    void plainPage();
    void waitForNextPage();
    // The preview's answer (Done also aborts the job).
    void answer(PreviewCommand command);
    // Ends the document: waits for the preview's Done, reports a printer
    // error. False with the reason when the document could not be finished.
    bool end(QString* error, QString* document);

    // The font in force: the one the last text was drawn in.
    PrintFont font() const { return m_font; }

private:
    friend class FixedBlock;
    void waitForPreviewAnswer();
    // Clears the preview page or starts a printer page; false when aborted.
    bool nextSheet();

    std::unique_ptr<PrintSurface> m_surface;
    bool m_surfaceFailed = false;
    PrintFont m_font{};
    int m_fixedBlocks = 0;
    QPointer<frmMDIPREV> m_preview;
};

// A layout's block placed at fixed positions (a card, a ball): the automatic
// page break is for flowing text, so while one of these lives it stays off
// and the block is drawn whole.
class FixedBlock {
public:
    explicit FixedBlock(PrintJob& job);
    ~FixedBlock();
    FixedBlock(const FixedBlock&) = delete;
    FixedBlock& operator=(const FixedBlock&) = delete;

private:
    PrintJob& m_job;
};
