#pragma once

#include <QDialog>
#include <cstdint>

class EntryConventions;
class QLabel;
class QLineEdit;
class QPushButton;

// Finds a bowler by a name typed as "LAST, FIRST" (either part may be only its
// beginning): a single exact match is taken at once, otherwise the pick list
// shows every match.
class frmSELECT : public QDialog {
    Q_OBJECT
public:
    frmSELECT();

    // The Select button and Enter.
    void search();

    QLabel* Label1 = nullptr;
    QLineEdit* txtNAME = nullptr;
    QPushButton* cmdSELECT = nullptr;
    QPushButton* cmdEXIT = nullptr;
    EntryConventions* entry = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activateDialog();
};

// Asks for a bowler under the given caption; the chosen identifier, or -1.
int32_t SelectBowlerDialog(const QString& caption);
