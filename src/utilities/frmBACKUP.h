#pragma once

#include <QDialog>
#include <functional>

class EntryConventions;
class QLabel;
class QLineEdit;
class QPushButton;

// The backup window: packs the database into its backup zip and copies it to a
// folder or to the removable medium that stands for drive A: (mode "B"), or
// puts a database back from such a zip (mode "R"). The mode is the hidden
// label lblTYPE, written by whoever opens the window.
class frmBACKUP : public QDialog {
    Q_OBJECT
public:
    frmBACKUP();

    // `target`: "A" for the removable medium, otherwise a folder.
    void BackupDatabase(const QString& target);
    // `source`: "A" or a folder; `databaseName`: the database's file name.
    void RestoreDatabase(const QString& source, const QString& databaseName);

    bool working() const { return m_working; }

    QLabel* lblMSG = nullptr;
    QLabel* lblMSG2 = nullptr;
    QLineEdit* txtBACKUPPATH = nullptr;
    QPushButton* cmdSELECT = nullptr;
    QPushButton* cmdBACKUPTOFLOPPY = nullptr;
    QPushButton* cmdBACKUPFOLDER = nullptr;
    QPushButton* cmdCANCEL = nullptr;
    QLabel* lblSTATUS = nullptr;
    QLabel* lblTYPE = nullptr;
    EntryConventions* entry = nullptr;

    // Runs after a restore has loaded the data connections again (the main
    // window shows the restored shop's name).
    std::function<void()> restored;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool restoreMode() const;
    QString pathKey() const;
    void storePath();
    void chooseFolder();
    void folderButton();
    void driveButton();
    void setWorking(bool working);
    void loadData();

    bool m_working = false;
};

// Opens a folder in the desktop's file browser; tests put their own in place,
// an empty function restores the desktop's.
void setFolderOpener(std::function<void(const QString& folder)> opener);
