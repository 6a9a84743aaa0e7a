#pragma once

#include <QDialog>
#include <functional>

class EntryConventions;
class QLabel;
class QLineEdit;
class QPushButton;
struct CompanyMenu;

// The pro shop's own name, owner, address, phone and fax: the single row of
// BPSHOP. Opened afresh for each use; it fills itself once, when first shown.
class frmSHOP : public QDialog {
    Q_OBJECT
public:
    explicit frmSHOP(QWidget* parent = nullptr);

    // The Save button: checks and stores the row, then refreshes the shop in use.
    void save();

    // Draws the refreshed Company menu and shop identity in the main window
    // after a save; the main window belongs to a later layer, which sets it.
    std::function<void(const CompanyMenu&)> afterSave;

    QLabel* txtBP_SDATE = nullptr;
    QLineEdit* txtBP_SNAME = nullptr;
    QLineEdit* txtBP_SOWNER = nullptr;
    QLineEdit* txtBP_SADDR1 = nullptr;
    QLineEdit* txtBP_SADDR2 = nullptr;
    QLineEdit* txtBP_SCITY = nullptr;
    QLineEdit* txtBP_SSTATE = nullptr;
    QLineEdit* txtBP_SZCODE = nullptr;
    QLineEdit* txtBP_STNUM = nullptr;
    QLineEdit* txtBP_SFAXN = nullptr;
    QPushButton* cmdSAVE = nullptr;
    QPushButton* cmdEXIT = nullptr;
    QPushButton* cmdNOTHING = nullptr;
    EntryConventions* entry = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Fills the screen from the stored row, or today's date without one;
    // false when the database cannot be read.
    bool fill();
    bool m_filled = false;
};

// Opens the pro shop information modally; `afterSave` redraws the main window
// after each save.
void OpenShopInformation(std::function<void(const CompanyMenu&)> afterSave);
