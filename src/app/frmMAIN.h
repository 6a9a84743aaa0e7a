#pragma once

#include "core/MenuTable.h"
#include "core/StatusLine.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
struct CompanyMenu;

// The hub window: title, background, shop identity, status line and the menu
// from which every screen is reached. Commands are attached by the layers that
// own their windows; a menu item without a command stays disabled.
// It is the program's status line and the hub the record screens return to.
class frmMAIN : public QMainWindow, public StatusLine {
    Q_OBJECT
public:
    frmMAIN();
    ~frmMAIN() override;

    // Attaches what a menu item (by object name) does; enables it.
    void setCommand(const QString& itemName, std::function<void()> command);
    bool hasCommand(const QString& itemName) const;
    void runCommand(const QString& itemName);
    QAction* item(const QString& itemName) const;

    void MenusEnabled(bool flag);
    void setStatus(const QString& text) override;
    QString status() const override;
    // Draws the Company menu (and the separator above Setup) as the data
    // layer left it.
    void showCompanyMenu(const CompanyMenu& menu);
    // Shows the shop's name and owner (an "&" shows as itself).
    void ShowShopIdentity();

    // Step 20 of the activation: runs the first query; false on failure, with
    // the failure's description in `failure`.
    std::function<bool(QString& failure)> activationQuery;
    // Called by a failing activationQuery that told the user itself, in words
    // of its own: the activation then shows no message of its own.
    void failureTold() { m_failureTold = true; }
    // Runs the activation steps (also called on every window activation).
    void activate();
    // Runs before every menu command: the start's work left until after the
    // first paint is done before anything the user asks for.
    std::function<void()> beforeCommand;
    // A text the status line shows in place of its idle one on activation
    // (the age of the last backup); empty keeps the idle text.
    std::function<QString()> idleStatus;

    QMenu* mnuMCOMPANY = nullptr;
    QList<QAction*> mnuCOMP; // 0 .. 20
    QAction* mnuBAR = nullptr;
    QLabel* lblSTATUS = nullptr;
    QLabel* lblBP_SNAME = nullptr;
    QLabel* lblBP_SOWNER = nullptr;
    QLabel* lblLASTFORM = nullptr;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildLook();
    void refreshEnabled();

    QWidget* m_canvas = nullptr;
    MenuItems m_menu;
    bool m_menusEnabled = true;
    bool m_activating = false;
    bool m_failureTold = false;
    bool m_lastActivationFailed = false;
    QString m_lastOtherWindow; // object name of the window active before this one
};

// The main window of the run, made on first use.
frmMAIN& mainWindow();
