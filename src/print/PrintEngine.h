#pragma once

#include "print/PrintJob.h"
#include "print/PrintSurface.h"

#include <QString>
#include <functional>
#include <memory>

// The print engine owns the one job that runs from StartReport to EndReport.
// The layouts draw through that job (print/PrintJob.h) at absolute positions
// in twips; AppState holds only the user's choices (preview or printer, the
// units).

// Begins a job titled `title` on the printer or the preview page, as
// AppState.printToPreview says, in AppState.printUnits. Null (with a message)
// while another job is still running, e.g. waiting in its preview; the caller
// then draws nothing and does not call EndReport. The job stays readable
// after EndReport until the next StartReport. A valid `paper` is the stock
// the layout is made for (an A4 label sheet): the printer is asked for it and
// the preview and a document without a printer show it.
PrintJob* StartReport(const QString& title, const QPageSize& paper = QPageSize());
// StartReport, then the first page's header with the title and page number.
PrintJob* StartReportWithHeader(const QString& title);
// Ends the running job: waits for the preview's Done, reports failures.
void EndReport();
// The job between StartReport and the end of EndReport; null otherwise.
PrintJob* RunningPrintJob();
// The job started last, running or ended; null before the first.
const PrintJob* LastPrintJob();
// The preview window's answer, given to the running job.
void PreviewAnswered(PreviewCommand command);

// What a job draws of a text in a room: the same text and font when they
// fit (trailing spaces take no room), else a smaller font, else cut.
struct FittedText {
    QString text;
    PrintFont font;
};
FittedText FitPrintText(const QString& text, const PrintFont& font, double room);

// True from StartReport to the end of EndReport.
bool PrintJobRunning();
// Shows why a second print cannot start now; true when one is running.
bool RefusePrintWhileJobRuns();

// Where jobs draw. The default gives the preview page for preview jobs, and
// for printer jobs the default printer, or a PDF document in PRINTS under the
// working folder when no printer is installed. Tests install their own.
using SurfaceFactory = std::function<std::unique_ptr<PrintSurface>(bool preview)>;
void InstallSurfaceFactory(SurfaceFactory factory); // empty: the default
std::unique_ptr<PrintSurface> DefaultPrintSurface(bool preview, const QString& title,
                                                  const QPageSize& paper = QPageSize());
// The PDF a printer job without a printer writes: PRINTS/<title> <time>.pdf,
// the title reduced to characters safe in a file name.
QString NoPrinterDocumentPath(const QString& title);

// Writes a text into the status lines of the main, card and ball screens.
void ShowPrintStatus(const QString& text);
