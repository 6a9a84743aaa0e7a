#pragma once

#include "core/FormBuilder.h"
#include "records/BallRecord.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

class EntryConventions;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QRadioButton;

// The ball screen: the balls drilled for one bowler, one at a time. It is
// opened only from the card screen, which hands it the bowler in
// `lblBP_BIDNUM`, the card on screen in `lblBP_HCARDNO`, the card's hand in
// `lblBP_BHAND` and "C" in `lblCONTROL`; Exit always goes back there. It is
// created once and then only hidden and shown.
class frmBALL : public QWidget {
    Q_OBJECT
public:
    frmBALL();

    // Attaches what a menu item (by object name) does, for the items whose
    // windows live above this one (the about box); enables it. Until then the
    // item stays disabled.
    void setCommand(const QString& itemName, std::function<void()> command);
    QAction* item(const QString& itemName) const;
    QMenuBar* menuBar() const { return m_menuBar; }
    // The drawing area below the menu bar; design twips count from its corner.
    QWidget* canvas() const { return m_canvas; }

    // Record rules of the screen.
    void ClearBall();
    bool StartNewBall();
    bool LoadBall(int32_t bowlerId, int ballNumber);
    // Writes the ball on screen ("SAVE" or "SAVENEW"); false when nothing was
    // written (the user has been told why and the edits stay on screen).
    bool SaveBall(const QString& mode);
    // "NO" (nothing to ask), "SAVE", "SAVENEW", "CANCEL", or "NOTSAVED" when
    // a save was asked for and the ball could not be stored (no name, a value
    // that does not fit, a failed write): the caller then stays on the ball.
    QString CHECKSAVE();
    // Deletes the stored ball of that number ("NEW" is refused).
    BallDeletion DeleteBallRecord(int32_t bowlerId, const QString& ballNumber);
    void BuildBallMenu();
    void MarkCurrentBall();
    // Chooses a ball as the Balls menu does; 0 is "&New Ball".
    void chooseBall(int ballNumber);

    // Commands.
    void saveCommand(const QString& mode);
    void deleteCommand();
    void exitCommand();
    void directoryCommand();
    // Prints the stored ball on screen, or every ball of the bowler, to the
    // printer.
    void printCommand();
    void printAllCommand();

    EntryConventions* entry = nullptr;
    // The bowler's stored balls by number (the Balls menu shows the first 50).
    const QList<BallListEntry>& ballList() const { return m_balls; }
    bool isNewBall() const;
    int ballNumber() const;
    int32_t bowlerId() const;
    QString hand() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void wireRules();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut = {});
    void refreshEnabled();
    void activate();

    void clearHeader();
    void showHeader(const CardBowler& bowler);
    void showTitle();
    void showBall(const DrilledBall& ball);
    DrilledBall ballFromScreen() const;
    void showPlugs();
    void leaveRules(QWidget* control);
    void leaveFocusedField();
    void ensureDate();
    bool reportMisfits(const DrilledBall& ball);
    QString captionOf(const QString& control) const;
    void chooseFromList();
    void focusFirstField();
    bool checkSaveBeforePrinting();

    QLineEdit* text(const QString& name) const;
    QCheckBox* check(const QString& name) const;
    QLabel* label(const QString& name) const;
    QRadioButton* option(int index) const;

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_canvas = nullptr;
    FormFields m_fields;
    QMenu* m_ballsMenu = nullptr;
    QAction* m_newBallItem = nullptr;
    QAction* m_allBallsItem = nullptr;
    QList<QAction*> m_ballItems;
    QHash<QString, QAction*> m_items;
    QHash<QString, std::function<void()>> m_commands;
    QList<BallListEntry> m_balls;
    QString m_firstName;
    QString m_lastName;
    // The ball's row as this screen read or wrote it last.
    StoredRow m_asLoaded;
    // A save stopped and the stored ball was loaded over the edits.
    bool m_theirsLoaded = false;
};
