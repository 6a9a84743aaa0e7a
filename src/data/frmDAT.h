#pragma once

#include "data/DataConnection.h"

#include <QTimer>
#include <QWidget>
#include <functional>

// The hidden data window: holds the shared data connections and the one-shot
// shutdown timer for the whole run.
class frmDAT : public QWidget {
    Q_OBJECT
public:
    static frmDAT& instance();

    DataConnection Data1{"Data1"};
    DataConnection Data2{"Data2"};
    DataConnection Data3{"Data3"};
    DataConnection DataHelp{"DataHelp"};
    // The bowler pick list's own connection.
    DataConnection SelWinData{"frmSELWIN.Data1"};
    QTimer Timer1;

    // Runs when the timer fires, before the process ends: the exit archive.
    // Without one, the connections are released.
    std::function<void()> exitArchive;
    // Ends the process; tests replace it to watch the end instead.
    std::function<void()> endProcess;

    QList<DataConnection*> connections();

private:
    frmDAT();
    void tick();
};
