#pragma once

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

// Every stored card of a bowler, for the bowler whose cards do not all fit in
// the Cards menu.
class frmCARDLIST : public QDialog {
    Q_OBJECT
public:
    explicit frmCARDLIST(QWidget* parent = nullptr);

    void setCards(const QList<int>& cards, int current);
    // The card picked in the list; 0 when none is.
    int chosen() const;

    // Shows the list modally; the card chosen, or 0 when cancelled.
    static int choose(QWidget* parent, const QList<int>& cards, int current);

    QListWidget* lstCARDS = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCANCEL = nullptr;
};
