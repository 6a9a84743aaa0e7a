#pragma once

#include "records/BallRecord.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

// Every stored ball of a bowler, for the bowler whose balls do not all fit in
// the Balls menu.
class frmBALLLIST : public QDialog {
    Q_OBJECT
public:
    explicit frmBALLLIST(QWidget* parent = nullptr);

    void setBalls(const QList<BallListEntry>& balls, int current);
    // The ball picked in the list; 0 when none is.
    int chosen() const;

    // Shows the list modally; the ball chosen, or 0 when cancelled.
    static int choose(QWidget* parent, const QList<BallListEntry>& balls, int current);

    QListWidget* lstBALLS = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCANCEL = nullptr;
};
