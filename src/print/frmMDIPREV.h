#pragma once

#include "print/PrintSurface.h"

#include <QList>
#include <QPageSize>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QMenuBar;
class QScrollArea;

// The preview page: white paper that keeps what was drawn on it until it is
// cleared, repainted from the kept primitives whenever it is uncovered.
class frmPREVIEW : public QWidget {
    Q_OBJECT
public:
    explicit frmPREVIEW(QWidget* parent = nullptr);

    // Size of the page in twips.
    void setPageSize(const QSizeF& twipSize);
    QSizeF pageSize() const { return m_pageSize; }
    void clearPage();
    void add(const PrintItem& item);
    const QList<PrintItem>& items() const { return m_items; }
    // A new report: the pages kept from the last one go.
    void startReport();
    // Every page of the report drawn so far, the one shown last; a cleared
    // page is kept here although it is no longer shown.
    QList<QList<PrintItem>> pages() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF m_pageSize;
    QList<PrintItem> m_items;
    QList<QList<PrintItem>> m_earlier;
};

// "Preview Report": the window that shows one page of a report at a time, with
// Next Page and Done in its menu bar. Done, closing it, or clicking another
// window of the program ends the report.
class frmMDIPREV : public QWidget {
    Q_OBJECT
public:
    frmMDIPREV();

    // Shows the window for a new job with the preview page sized for the
    // default printer's paper, or letter paper when there is none.
    // Shows the paper given, or the printer's own when it is not valid.
    void openPreview(const QPageSize& sheet = QPageSize());
    void showCommands(bool nextPage, bool done);
    frmPREVIEW* page() const { return m_page; }
    QAction* item(const QString& name) const;

    // The paper a preview is laid out for: the default printer's, or letter
    // when the printer cannot be asked (what a document without a printer is
    // printed on, too).
    static QPageSize previewPaper();
    // Twips of the preview page: that paper less 500 each way.
    static QSizeF previewPageSize();
    // The paper of the report now shown.
    QPageSize paper() const { return m_paper; }

    void chooseNextPage();
    void chooseDone();
    // Save as PDF: asks for a file, lets the report draw its remaining pages
    // without waiting, and writes every page into the file once the last is
    // drawn (at once when it already is). The preview then shows the last page.
    void chooseSavePdf();
    bool inJob() const { return m_inJob; }

    // The file chooser of Save as PDF: the name chosen, or empty text when
    // the user cancelled; `start` is the name to offer first. It neither adds
    // the extension nor asks about an existing file: Save as PDF does both,
    // on the name it will write. Tests put their own in place; an empty
    // function restores the desktop's.
    using PdfFilePicker = std::function<QString(QWidget* parent, const QString& start)>;
    static void setPdfFilePicker(PdfFilePicker picker);
    // The name a chosen name is saved under: with ".pdf" added unless it
    // already ends so (in any case).
    static QString pdfFileName(const QString& chosen);
    // Writes the pages through the PDF document surface on `paper`, each
    // preview page centred on its sheet; false with the reason.
    static bool writePdf(const QList<QList<PrintItem>>& pages, const QString& path,
                         const QString& title, const QPageSize& paper, QString* error);

signals:
    // Next Page or Done was chosen (or the window closed, which counts as Done).
    void commandChosen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QMenuBar* m_menuBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    frmPREVIEW* m_page = nullptr;
    QAction* m_next = nullptr;
    QAction* m_done = nullptr;
    QAction* m_savePdf = nullptr;
    bool m_wasActive = false;
    // A file chooser or message of Save as PDF is up: losing activation to it
    // does not close the preview.
    bool m_keepOpen = false;
    // Save as PDF waits for the report's last page, to be written here.
    QString m_pdfPath;
    QPageSize m_paper{QPageSize::Letter};
    void finishPdf();
    // From opening until Done: the job's Next Page / Done answers come from here.
    bool m_inJob = false;
};

// Draws on the preview page of frmMDIPREV.
class PreviewSurface : public PrintSurface {
public:
    explicit PreviewSurface(frmPREVIEW* page);
    bool begin() override;
    bool end(QString* error) override;
    bool draw(const PrintItem& item) override;
    bool newPage() override;
    void clearPage() override;
    bool isPreview() const override { return true; }
    QSizeF drawableSize() const override;
    double pageHeight() const override;
    QPointF paperOrigin() const override;

private:
    QPointer<frmPREVIEW> m_page;
    QSizeF m_size;
};
