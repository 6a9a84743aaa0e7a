/*
 * Runs the Utilities menu's CSV commands. Export writes the three CSV files to a chosen folder,
 * asking first before it replaces any that are already there. Bowler import picks a file, reads it
 * on a worker thread, previews it in frmCSVIMPORT and imports only after OK. Both commands wrap
 * their work in ProgressBar, whose callback raises a window only once a run's total passes
 * kCsvProgressRows, and they close that window before reporting. Every outcome ends in one
 * message: cancelled, failed with up to kListedProblems rows listed, or the counts done.
 */
#include "utilities/frmCSVIMPORT.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "utilities/FolderChooser.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

namespace {
// Empty until setCsvFilePicker stores a replacement; ImportBowlersCommand falls back to
// desktopPicker while it is empty.
CsvFilePicker g_picker;

// Returns empty text when the user cancels the dialog, which ImportBowlersCommand treats as
// nothing to do.
QString desktopPicker(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Import Bowlers from CSV"),
                                        QString(),
                                        QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
}

// Longest list of failing rows a message shows; the rest are counted.
constexpr qsizetype kListedProblems = 20;

// Joins at most kListedProblems lines and counts the rest: 25 problems give the first 20 lines
// followed by "... and 5 more.", while 20 or fewer are shown whole with no count.
QString listed(const QStringList& lines) {
    QString text = lines.mid(0, kListedProblems).join(QLatin1Char('\n'));
    if (lines.size() > kListedProblems)
        text += QStringLiteral("\n... and %1 more.").arg(lines.size() - kListedProblems);
    return text;
}

// A progress bar with Cancel that appears once a run passes the row limit.
class ProgressBar {
public:
    ProgressBar(QWidget* parent, const QString& label) : m_parent(parent), m_label(label) {}
    // The returned callback captures this, so the ProgressBar must outlive every call of it; both
    // commands keep it on the stack around the one export or import call. A false answer asks the
    // work to stop.
    CsvProgress callback() {
        return [this](qint64 done, qint64 total) {
            // Small runs never build a window and never report a cancel.
            if (total <= kCsvProgressRows)
                return true;
            // Built on the first call past the limit, so a run that stays small never creates a
            // dialog.
            if (!m_dialog) {
                m_dialog = std::make_unique<QProgressDialog>(m_label, QStringLiteral("Cancel"), 0,
                                                             100, m_parent);
                m_dialog->setObjectName(QStringLiteral("dlgCSVPROGRESS"));
                m_dialog->setWindowTitle(AppState.appTitle);
                m_dialog->setWindowModality(Qt::ApplicationModal);
                m_dialog->setMinimumDuration(0);
                m_dialog->setAutoClose(false);
                m_dialog->setAutoReset(false);
            }
            // Multiplies before dividing so integer division still gives a percentage: 1500 of
            // 6000 rows sets 25.
            m_dialog->setValue(static_cast<int>(done * 100 / total));
            // After Cancel, this and every later call answer false.
            return !m_dialog->wasCanceled();
        };
    }
    // Gone before the result is told, so no finished bar stands behind it.
    void close() { m_dialog.reset(); }

private:
    QWidget* m_parent;
    QString m_label;
    // Null until the first callback past kCsvProgressRows, and null again after close.
    std::unique_ptr<QProgressDialog> m_dialog;
};

// A read shows its progress bar at once for a file larger than this, and
// for any file once it takes longer than a moment.
constexpr qint64 kReadShownAtOnceBytes = qint64(4) << 20;
constexpr int kReadShownAfterMs = 300;

// Reads and splits the bowler file on a thread of its own, so the windows
// keep painting however large or slow the file is. Until the progress bar
// shows, typing and clicks wait (nothing may start meanwhile); then the bar
// takes them, and its Cancel stops the read.
BowlerImportFile readAside(QWidget* parent, const QString& path) {
    // Shared with the worker: done and total are its latest progress, stop carries Cancel to it,
    // and finished tells the loop that the read is over. All of them live on this stack, so the
    // function must not return before thread->wait.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    BowlerImportFile file;
    // file is written only by the worker and read here only after wait, so it needs no lock.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        file = ReadBowlerFile(path, [&](qint64 d, qint64 t) {
            done = d;
            total = t;
            // A false answer asks ReadBowlerFile to give up; file.cancelled is set afterwards from
            // stop, not by the worker.
            return !stop;
        });
        finished = true;
    }));
    QProgressDialog bar(QStringLiteral("Reading..."), QStringLiteral("Cancel"), 0, 100, parent);
    bar.setObjectName(QStringLiteral("dlgCSVPROGRESS"));
    bar.setWindowTitle(AppState.appTitle);
    bar.setWindowModality(Qt::ApplicationModal);
    bar.setAutoClose(false);
    bar.setAutoReset(false);
    // Besides the size rule in the tick, this delay lets a slow read of a smaller file bring the
    // bar up too.
    bar.setMinimumDuration(kReadShownAfterMs);
    QEventLoop loop;
    // Queued, so the quit is delivered through the loop's own thread and not run on the worker.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    // Only raises stop; the worker sees it on its next progress call, and the loop keeps running
    // until the worker ends.
    QObject::connect(&bar, &QProgressDialog::canceled, &loop, [&stop] { stop = true; });
    // The mode the current loop.exec was entered with; the tick compares the bar's visibility
    // against it.
    bool takingInput = false;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // One read of the atomic, so every check below uses the same total.
        const qint64 t = total;
        // A file over 4 << 20 = 4194304 bytes shows its bar on the first tick; once stop is set,
        // the bar is neither reshown nor moved.
        if (t > kReadShownAtOnceBytes && !stop && !bar.isVisible())
            bar.show();
        // Scaled to at most 99, so the bar stays short of full while the read runs: 2 of 4 MiB
        // sets 49.
        if (t > 0 && !stop)
            bar.setValue(static_cast<int>(done * 99 / t));
        // Done, or the bar came or went: the loop starts again as it must.
        if (finished || bar.isVisible() != takingInput)
            loop.quit();
    });
    thread->start();
    tick.start();
    // Each pass runs the loop with user input held back while the bar is hidden and let through
    // once it shows, so clicks reach the bar's Cancel but nothing else can start meanwhile.
    while (!finished) {
        takingInput = bar.isVisible();
        loop.exec(takingInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    // The worker may still be returning after it sets finished; waiting for it makes file and the
    // stack atomics safe to use and drop.
    thread->wait();
    // Set whenever Cancel was pressed, even if the read had already completed by then.
    if (stop)
        file.cancelled = true;
    return file;
}

// Longest text a preview cell shows: a huge field would take the grid ages to
// measure and draw.
constexpr qsizetype kPreviewCellChars = 200;

// Text over 200 characters becomes its first 200 plus an ellipsis, so a 250-character field shows
// 201 characters; shorter text is unchanged.
QString previewText(const QString& text) {
    if (text.size() <= kPreviewCellChars)
        return text;
    return text.left(kPreviewCellChars) + QChar(0x2026);
}
} // namespace

// An empty function puts the desktop dialog back, since ImportBowlersCommand tests g_picker before
// calling it.
void setCsvFilePicker(CsvFilePicker picker) {
    g_picker = std::move(picker);
}

frmCSVIMPORT::frmCSVIMPORT(const BowlerImportFile& file, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCSVIMPORT"));
    setWindowTitle(QStringLiteral("Import Bowlers from CSV"));
    // Resizable for wide files, but like every other dialog: a title and a
    // close button, no context help, minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    // Each label wraps its words, so a long path or column list grows downward instead of widening
    // the window.
    auto label = [this, layout](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        layout->addWidget(l);
        return l;
    };
    // Shows the native path, the file's total row count (not just the previewed rows) and the
    // encoding found.
    lblFILE = label("lblFILE", QStringLiteral("%1: %2 rows (%3)")
                                   .arg(QDir::toNativeSeparators(file.path))
                                   .arg(file.rows.size())
                                   .arg(file.encoding));
    lblSEPARATOR =
        label("lblSEPARATOR", QStringLiteral("Separator: ") + csv::separatorName(file.separator));
    lblIGNORED =
        label("lblIGNORED", file.ignored.isEmpty() ? QStringLiteral("Every column is imported.")
                                                   : QStringLiteral("Ignored columns: ") +
                                                         file.ignored.join(QStringLiteral(", ")));

    grdPREVIEW = new QTableWidget(this);
    grdPREVIEW->setObjectName(QStringLiteral("grdPREVIEW"));
    grdPREVIEW->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // At most kPreviewRows rows: a 3-row file shows 3, and a 5000-row file shows 10.
    const qsizetype shown = std::min<qsizetype>(file.rows.size(), kPreviewRows);
    grdPREVIEW->setColumnCount(static_cast<int>(file.headers.size()));
    grdPREVIEW->setRowCount(static_cast<int>(shown));
    QStringList captions;
    // Each caption is the file's header above what it fills, taken from the same index in
    // file.columns; an empty entry there marks an ignored column.
    for (qsizetype i = 0; i < file.headers.size(); ++i)
        captions << file.headers[i] + QLatin1Char('\n') +
                        (file.columns[i].isEmpty() ? QStringLiteral("(ignored)")
                                                   : CsvColumnCaption(file.columns[i]));
    grdPREVIEW->setHorizontalHeaderLabels(captions);
    QStringList lines;
    for (qsizetype r = 0; r < shown; ++r) {
        const csv::Record& row = file.rows[r];
        // Row headers are the records' line numbers in the file, not their positions in the grid.
        lines << QString::number(row.line);
        // Fields beyond the header count are not shown, and a short record leaves its last cells
        // empty.
        for (qsizetype c = 0; c < row.fields.size() && c < file.headers.size(); ++c)
            grdPREVIEW->setItem(
                static_cast<int>(r), static_cast<int>(c),
                new QTableWidgetItem(previewText(csv::unguardFormula(row.fields[c].text))));
    }
    grdPREVIEW->setVerticalHeaderLabels(lines);
    // Columns fit their widest text, which previewText keeps bounded.
    grdPREVIEW->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(grdPREVIEW);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCANCEL = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCANCEL->setObjectName(QStringLiteral("cmdCANCEL"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCANCEL);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 420);
}

void ExportCsvCommand(QWidget* parent) {
    // Empty means no folder was chosen, so nothing is asked or written.
    const QString folder = ChooseFolder(parent);
    if (folder.isEmpty())
        return;
    // Asks only when export files already exist there; answering no leaves the folder untouched.
    const QStringList present = ExportFilesPresent(folder);
    if (!present.isEmpty() &&
        !askYesNo(QStringLiteral("The folder already holds %1.  Replace them?")
                      .arg(present.join(QStringLiteral(", "))),
                  QStringLiteral("Export to CSV")))
        return;
    ProgressBar bar(parent, QStringLiteral("Exporting..."));
    const CsvOutcome o = ExportCsv(folder, bar.callback());
    bar.close();
    // Cancellation is checked before ok, so a cancelled run reports only that it was cancelled.
    if (o.cancelled)
        showMessage(QStringLiteral("Export cancelled.  No file was written."),
                    QStringLiteral("Msg"));
    else if (!o.ok)
        showMessage(QStringLiteral("The CSV files could not be written.\n") + listed(o.problems),
                    QStringLiteral("Error"), PromptIcon::Critical);
    else
        showMessage(QStringLiteral("%1 rows exported to %2, %3 and %4 in %5")
                        .arg(o.rows)
                        .arg(QLatin1String(kBowlersCsv), QLatin1String(kCardsCsv),
                             QLatin1String(kBallsCsv), QDir::toNativeSeparators(folder)),
                    QStringLiteral("Msg"));
}

void ImportBowlersCommand(QWidget* parent) {
    const QString path = g_picker ? g_picker(parent) : desktopPicker(parent);
    if (path.isEmpty())
        return;
    // Problems found while reading or splitting come back in file.error and are reported below.
    const BowlerImportFile file = readAside(parent, path);
    if (file.cancelled) {
        showMessage(QStringLiteral("Import cancelled.  Nothing was stored."),
                    QStringLiteral("Msg"));
        return;
    }
    if (!file.error.isEmpty()) {
        showMessage(QStringLiteral("The file cannot be imported.\n") + file.error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    }
    {
        // Scoped so the preview window is destroyed before the import's progress bar and message
        // appear; only OK goes on.
        frmCSVIMPORT preview(file, parent);
        if (preview.exec() != QDialog::Accepted)
            return;
    }
    ProgressBar bar(parent, QStringLiteral("Importing..."));
    // Imports the rows already read for the preview, so the file is not read a second time.
    const CsvOutcome o = ImportBowlers(file, bar.callback());
    bar.close();
    if (o.cancelled)
        showMessage(QStringLiteral("Import cancelled.  Nothing was stored."),
                    QStringLiteral("Msg"));
    else if (!o.ok)
        showMessage(QStringLiteral("Nothing was imported.  These rows cannot be stored:\n") +
                        listed(o.problems),
                    QStringLiteral("Error"), PromptIcon::Critical);
    else
        showMessage(QStringLiteral("%1 bowlers imported.").arg(o.rows), QStringLiteral("Msg"));
}
