#pragma once

#include "records/BallRecord.h"
#include "screens/RecordScreen.h"

#include <QList>

class QRadioButton;

// The ball screen: the balls drilled for one bowler, one at a time. It is
// opened only from the card screen, which hands it the bowler in
// `lblBP_BIDNUM`, the card on screen in `lblBP_HCARDNO`, the card's hand in
// `lblBP_BHAND` and "C" in `lblCONTROL`; Exit always goes back there. It is
// created once and then only hidden and shown.
class frmBALL : public RecordScreen {
    Q_OBJECT
public:
    frmBALL();

    // Record rules of the screen.
    void ClearBall();
    bool StartNewBall();
    bool LoadBall(int32_t bowlerId, int ballNumber);
    // Writes the ball on screen; false when nothing was written (the user
    // has been told why and the edits stay on screen).
    bool SaveBall(SaveMode mode);
    // NotSaved when a save was asked for and the ball could not be stored
    // (no name, a value that does not fit, a failed write): the caller then
    // stays on the ball.
    SaveAnswer CHECKSAVE();
    // Deletes the stored ball of that number ("NEW" is refused).
    BallDeletion DeleteBallRecord(int32_t bowlerId, const QString& ballNumber);
    void BuildBallMenu();
    void MarkCurrentBall();
    // Chooses a ball as the Balls menu does; 0 is "&New Ball".
    void chooseBall(int ballNumber);

    // Commands.
    void saveCommand(SaveMode mode);
    void deleteCommand();
    void exitCommand();
    void directoryCommand();
    // Prints the stored ball on screen, or every ball of the bowler, to the
    // printer.
    void printCommand();
    void printAllCommand();

    // The bowler's stored balls by number (the Balls menu shows the first 50).
    const QList<BallListEntry>& ballList() const { return m_balls; }
    bool isNewBall() const;
    int ballNumber() const;
    int32_t bowlerId() const;
    QString hand() const;

protected:
    void activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveRules(QWidget* control) override;
    QString captionOf(const QString& control) const override;
    void chooseRecord(int number) override { chooseBall(number); }
    int chooseFromList() override;
    void markCurrent() override { MarkCurrentBall(); }

private:
    void buildWindow();
    void wireRules();

    void clearHeader();
    void showHeader(const CardBowler& bowler);
    void showTitle();
    void showBall(const DrilledBall& ball);
    DrilledBall ballFromScreen() const;
    void showPlugs();
    bool checkSaveBeforePrinting();

    QRadioButton* option(int index) const;

    QList<BallListEntry> m_balls;
};
