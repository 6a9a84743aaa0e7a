#pragma once

#include "print/PrintSurface.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// The print engine: every printed page is a sequence of these calls with
// absolute positions in twips. A job runs from StartReport to EndReport with
// its switches and counters in AppState (printToPreview, printUnits,
// printBlankForm, printAborted, printLineY, pageNumber, reportTitle,
// headingsDue, printerError, previewCommand, previewLastCommand).

// Begins a job on the printer or the preview page. False (with a message)
// while another job is still running, e.g. waiting in its preview; the caller
// then draws nothing and does not call EndReport.
bool StartReport();
void PrintPageHeader(const QString& title, const QString& subtitle1, const QString& subtitle2,
                     bool suppressPageNumber);
// Style letters in any order and case: B bold, U underlined, I italic, ";" stay
// on the line, S no automatic page break. x = -1 centres the text.
// `room`: twips the text may take from x before it reaches the next item on
// its line; 0 (and any room past the drawable area) means up to the drawable
// area's right edge. A text wider than its room is drawn smaller, down to
// kSmallestPrintSize points, and cut at a whole character below that; the
// line still advances by the size asked for.
void PrintText(const QString& text, int x, int y, int size, const QString& style, int room = 0);
inline constexpr int kSmallestPrintSize = 7;
// Twips kept free between a text and the next item on its line.
inline constexpr int kPrintGap = 60;

// What PrintText draws of a text in a room: the same text and font when they
// fit (trailing spaces take no room), else a smaller font, else cut.
struct FittedText {
    QString text;
    PrintFont font;
};
FittedText FitPrintText(const QString& text, const PrintFont& font, double room);

// Whether PrintField treats its value as a measurement (widths 5 and 7, in
// thousandths when printUnits is "D") or prints it as stored whatever its width.
enum class FieldValue { ByWidth, AsStored };
// Options L/R/C alignment, O fixed text (kept on blank forms), U underlined;
// width in capital X's of the current font. Draws at x + 750 (+ alignment)
// and y + 50 in 10-point bold; a null value draws nothing.
void PrintField(const QVariant& value, int x, int y, const QString& options, int width,
                FieldValue kind = FieldValue::ByWidth);
void DrawPicture(const PrintPicture& picture, int x, int y);
void DrawRule(int x1, int x2, int y, int thickness);
void StartNewPage(bool suppressPageNumber);
// A new sheet without header or footer, for stock whose every sheet must
// line up like the first (labels).
void StartPlainPage();
void WaitForNextPage();
void EndReport();

// True from StartReport to the end of EndReport.
bool PrintJobRunning();
// Shows why a second print cannot start now; true when one is running.
bool RefusePrintWhileJobRuns();

// A layout's block placed at fixed positions (a card, a ball): the automatic
// page break is for flowing text, so while one of these lives it stays off and
// the block is drawn whole.
class FixedBlock {
public:
    FixedBlock();
    ~FixedBlock();
    FixedBlock(const FixedBlock&) = delete;
    FixedBlock& operator=(const FixedBlock&) = delete;
};

// The font in force: the one the last text was drawn in.
PrintFont CurrentPrintFont();

// Where jobs draw. The default gives the preview page for preview jobs, and
// for printer jobs the default printer, or a PDF document in PRINTS under the
// working folder when no printer is installed. Tests install their own.
using SurfaceFactory = std::function<std::unique_ptr<PrintSurface>(bool preview)>;
void InstallSurfaceFactory(SurfaceFactory factory); // empty: the default
std::unique_ptr<PrintSurface> DefaultPrintSurface(bool preview);
// The PDF a printer job without a printer writes: PRINTS/<title> <time>.pdf,
// the title reduced to characters safe in a file name.
QString NoPrinterDocumentPath(const QString& title);

// Writes a text into the status lines of the main, card and ball screens.
void ShowPrintStatus(const QString& text);
