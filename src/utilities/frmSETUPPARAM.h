#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Setup System Parameters": the machine settings of the settings file (screen
// mode, zip code formats, multi-pro-shop switch with the number of pro shops
// and the default one, data location). Every showing reads the file again; Ok
// stores everything at once and reconnects the data. Not modal: it closes
// itself when another window becomes the active one.
class frmSETUPPARAM : public QDialog {
    Q_OBJECT
public:
    frmSETUPPARAM();

    // Reads the settings into the controls (done on every showing).
    void load();
    // The Ok button.
    void save();
    // Copies the shop in use from this folder's file to the server in the
    // connection field, or back. No setting changes; the source is only read.
    enum class CopyWay { ToServer, FromServer };
    void copyShop(CopyWay way);

    QCheckBox* chkCANADA = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* opt640x480 = nullptr;
    QRadioButton* opt800x600 = nullptr;
    QRadioButton* opt1024x768 = nullptr;
    QCheckBox* chkSHARED = nullptr;
    QLabel* lblDATABASENAME = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtDATAPATH = nullptr;
    QPushButton* cmdSELDIR = nullptr;
    QCheckBox* chkENABLE_MULTICOMP = nullptr;
    QLabel* lblTOTALPS = nullptr;
    QComboBox* cboTOTAL_PROSHOP = nullptr;
    QLabel* lblDEFPS = nullptr;
    QComboBox* cboDEFAULT_PROSHOP = nullptr;
    QRadioButton* optFOLDER = nullptr;
    QRadioButton* optSERVER = nullptr;
    QLineEdit* txtSERVER = nullptr;
    QPushButton* cmdTOSERVER = nullptr;
    QPushButton* cmdFROMSERVER = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCANCEL = nullptr;
    QLineEdit* txtARCHIVE2 = nullptr; // ARCHIVE2: where exit archives are copied too
    QPushButton* cmdARCHIVE2 = nullptr;

    // Runs after Ok has reconnected the data: the main window draws the
    // Company menu and the shop's identity.
    std::function<void()> reconnected;

    bool choosingFolder() const { return m_choosingFolder; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void multiShopClicked();
    void sharedClicked();
    void totalChosen();
    void defaultChosen();
    void chooseFolder();
    void chooseArchiveFolder();
    void reconnect();
    // Opens the shop in use again and loads the data connections on it.
    static void reopenShopInUse();
    // What is only of use with "Server:" chosen.
    QList<QWidget*> serverControls() const;

    bool m_choosingFolder = false;
    bool m_saving = false; // Ok is running: its own messages do not close the dialog
    QString m_storedDataPath;
    QString m_storedServer;
    QString m_storedArchive2;
};
