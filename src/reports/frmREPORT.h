#pragma once

#include "reports/BowlerSelection.h"
#include "reports/LabelSheets.h"

#include <QPointF>

#include <QDialog>

class EntryConventions;
class FormFields;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Reports/Labels": which report or label sheet, over which bowlers, in which
// measurement form, on screen or on paper. Not modal; kept by the class.
class frmREPORT : public QDialog {
    Q_OBJECT
public:
    frmREPORT();

    // The criteria as the fields hold them.
    BowlerCriteria criteria() const;
    // The basic listing's column codes from the checked boxes, in N A V G D T E P order.
    QString columnCodes() const;
    // Display (0) or Print (1).
    void print(int index);
    // The Individual Bowler choice.
    void chooseIndividual();
    // The label sheet chosen, the first label to use on it and the printer's
    // offset as the fields hold them.
    const LabelSheet& labelSheet() const;
    int startAt() const;
    QPointF labelOffset() const;

    EntryConventions* entry = nullptr;
    QLabel* lblBP_PIDNUM = nullptr;
    QLabel* lblNAME = nullptr;
    QPushButton* cmdDISPLAY = nullptr; // cmdPRINT(0)
    QPushButton* cmdPRINT = nullptr;   // cmdPRINT(1)
    QPushButton* cmdEXIT = nullptr;
    QComboBox* cboLABELSHEET = nullptr;
    QLineEdit* txtSTARTAT = nullptr;
    QLineEdit* txtOFFSETX = nullptr;
    QLineEdit* txtOFFSETY = nullptr;
    QLabel* lblOFFSETUNIT = nullptr;

    QLineEdit* field(const char* name) const;
    QRadioButton* option(const char* name) const;
    QCheckBox* check(const char* name) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leaveField(QWidget* control);
    void rangeChosen();
    void kindChosen();
    void sheetChosen();
    void printLabelSheet(const BowlerCriteria& criteria);
};

// The main window's Reports/Labels command.
void OpenReportRequest();

// The copies dialog of the blank forms.
class frmCOPY : public QDialog {
    Q_OBJECT
public:
    frmCOPY();
    void print();

    EntryConventions* entry = nullptr;
    QLabel* lblTYPE = nullptr;
    QLineEdit* txtCOPIES = nullptr;
    QPushButton* cmdPRINT = nullptr;
    QPushButton* cmdEXIT = nullptr;

protected:
    bool event(QEvent* event) override;
};

// The blank-form commands: kind "A", "P", "H" or "B".
void OpenBlankForms(const QString& kind);
