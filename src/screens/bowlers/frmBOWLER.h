#pragma once

#include "records/BowlerRecord.h"

#include <QHash>
#include <QMainWindow>
#include <cstdint>
#include <functional>

class EntryConventions;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

// The bowler screen: a bowler's personal data and bowling style, entered
// from the main window (caller code "M") or viewed and edited for the card
// screen's bowler ("H"). Created once, then only hidden and shown; each time
// another screen hands over to it, it prepares itself anew.
class frmBOWLER : public QMainWindow {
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

    // What a menu item does when this screen does not do it itself (help,
    // about, the print call); an item without one stays unavailable.
    void setCommand(const QString& itemName, std::function<void()> command);
    // The call that prints a stored bowler's personal information, attached
    // with the print layouts; without it the Print menu is unavailable.
    void setPrintCall(std::function<void(int32_t id)> print);
    // The system beep of a changed date of birth.
    std::function<void()> beep;

    QAction* item(const QString& itemName) const;
    bool isNewBowler() const;
    QString zipSetting() const { return m_zipSetting; }

    EntryConventions* entry = nullptr;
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

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void refreshMenus();
    void activateScreen();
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

    QHash<QString, QAction*> m_items;
    QHash<QString, std::function<void()>> m_commands;
    QList<QMenu*> m_topMenus;
    bool m_viewEditMode = false;
    QString m_zipSetting;
    QString m_dobAtFocus;
    QString m_lastSaveError;
    StoredRow m_asLoaded; // the bowler's row as this screen read it
    std::function<void(int32_t id)> m_printPersonalInformation;
};
