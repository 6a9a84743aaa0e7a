#pragma once

#include <QDialog>

class EntryConventions;
class QLabel;
class QLineEdit;
class QPushButton;

// The bowler directory: finds a bowler by name through the pick list and
// shows the home phone and e-mail address.
class frmDIRECT : public QDialog {
    Q_OBJECT
public:
    explicit frmDIRECT(QWidget* parent = nullptr);

    // The Select button and Enter.
    void search();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtNAME = nullptr;
    QLabel* lblBP_PTNUM1 = nullptr;
    QLabel* lblBP_PEMAIL = nullptr;
    QPushButton* cmdEXIT = nullptr;
    QPushButton* cmdSELECT = nullptr;
    EntryConventions* entry = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activateDirectory();
};

// Opens the directory modally; each opening starts empty.
void OpenDirectory();
