#pragma once

#include "records/BowlerRecord.h"
#include "screens/RecordScreen.h"

#include <cstdint>
#include <functional>

class QComboBox;
class QPushButton;
class QRadioButton;

// The bowler screen: a bowler's personal data and bowling style, entered
// from the main window (caller code "M") or viewed and edited for the card
// screen's bowler ("H"). Created once, then only hidden and shown; each time
// another screen hands over to it, it prepares itself anew.
class frmBOWLER : public RecordScreen {
    Q_OBJECT
public:
    frmBOWLER();

    // Fills the screen from the stored bowler; leaves it as it is when there
    // is no such bowler. Failed when the database could not be read.
    BowlerLoad LoadBowler(int32_t id, QString* error = nullptr);
    // Checks and writes the bowler on screen; one of the result codes in
    // bowlersave. Fields the columns could not take are named to the user.
    QString SAVE_BOWLER();
    // True when there are unsaved edits and the user wants them saved now.
    bool CHECKSAVE();
    // Empties the five pick lists, fills them and sets their default texts.
    void FillPickLists();

    // Commands.
    void saveCommand();
    void printCommand();
    void nextCommand();
    void previousCommand();
    void newCommand();
    void selectCommand();
    void deleteCommand();
    void exitCommand();
    void directoryCommand();

    // The call that prints a stored bowler's personal information, attached
    // with the print layouts; without it the Print menu is unavailable.
    void setPrintCall(std::function<void(int32_t id)> print);
    // The system beep of a changed date of birth.
    std::function<void()> beep;

    bool isNewBowler() const;
    QString zipSetting() const { return m_zipSetting; }

protected:
    void activate() override;
    bool itemAvailable(const QString& itemName) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* lblBP_PIDNUM = nullptr;
    QLabel* lblBP_PAGE = nullptr;
    QLabel* lblLASTFORM = nullptr;
    QLabel* lblSTATUS = nullptr;
    QLineEdit* txtBP_PDATE = nullptr;
    QLineEdit* txtBP_PLNAME = nullptr;
    QLineEdit* txtBP_PFNAME = nullptr;
    QLineEdit* txtBP_PDOB = nullptr;
    QLineEdit* txtBP_PADDR1 = nullptr;
    QLineEdit* txtBP_PADDR2 = nullptr;
    QLineEdit* txtBP_PCITY = nullptr;
    QLineEdit* txtBP_PSTATE = nullptr;
    QLineEdit* txtBP_PZCODE = nullptr;
    QLineEdit* txtBP_PTNUM1 = nullptr;
    QLineEdit* txtBP_PTNUM2 = nullptr;
    QLineEdit* txtBP_PEMAILNO = nullptr;
    QLineEdit* txtBP_CAVERG = nullptr;
    QLineEdit* txtBP_PNOTE = nullptr;
    QRadioButton* optRight = nullptr; // optBP_CHAND(0)
    QRadioButton* optLeft = nullptr;  // optBP_CHAND(1)
    QCheckBox* chkBP_PMAILLIST = nullptr;
    QComboBox* cboBP_CGRIPTY = nullptr;
    QComboBox* cboBP_CSTYLE = nullptr;
    QComboBox* cboBP_CROLL = nullptr;
    QComboBox* cboBP_CSPEED = nullptr;
    QComboBox* cboBP_CWEIGHT = nullptr;
    QPushButton* cmdNEXT = nullptr;
    QPushButton* cmdPREVIOUS = nullptr;
    QPushButton* cmdNEW = nullptr;
    QPushButton* cmdSELECT = nullptr;
    QPushButton* cmdDELETE = nullptr;

    void refreshCommands();
    void clearFields();
    void showBowler(const Bowler& b);
    Bowler bowlerOnScreen() const;
    void normaliseField(QWidget* field);
    // CHECKSAVE and, when wanted, SAVE_BOWLER; false when a save was asked
    // for and refused (the user has been told and the edits stay).
    bool saveBeforeLeaving();
    void reportSave(const QString& code);
    void navigate(bool forward);
    QString callerScreen() const;

    bool m_viewEditMode = false;
    QString m_zipSetting;
    QString m_dobAtFocus;
    QString m_lastSaveError;
    std::function<void(int32_t id)> m_printPersonalInformation;
};
