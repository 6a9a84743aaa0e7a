#pragma once

#include "utilities/CsvTransfer.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// "Import Bowlers from CSV": the first rows of a bowler file under the
// columns they fill, the separator found and the headers left aside, with OK
// to import and Cancel.
class frmCSVIMPORT : public QDialog {
    Q_OBJECT
public:
    explicit frmCSVIMPORT(const BowlerImportFile& file, QWidget* parent = nullptr);
    static constexpr int kPreviewRows = 10;

private:
    QLabel* lblFILE = nullptr;
    QLabel* lblSEPARATOR = nullptr;
    QLabel* lblIGNORED = nullptr;
    QTableWidget* grdPREVIEW = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCANCEL = nullptr;
};

// The Utilities menu's "Export to CSV..." and "Import Bowlers from CSV...":
// a folder or file chooser, the work (with a progress bar and Cancel for
// more than a few thousand rows), and what came of it as a message.
void ExportCsvCommand(QWidget* parent);
void ImportBowlersCommand(QWidget* parent);

// Rows above which the progress bar shows.
inline constexpr qint64 kCsvProgressRows = 3000;

// The file chooser of the bowler import: the file chosen, or empty text when
// the user cancelled. Tests put their own in place; an empty function
// restores the desktop's.
using CsvFilePicker = std::function<QString(QWidget* parent)>;
void setCsvFilePicker(CsvFilePicker picker);
