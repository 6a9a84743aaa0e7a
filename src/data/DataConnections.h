#pragma once

#include "data/DataConnection.h"

#include <QList>

// The program's named data connections, one set for the whole run. Made
// first, it also tells the shutdown sequence how to let go of them.
class DataConnections {
public:
    static DataConnections& instance();

    DataConnection Data1{"Data1"};
    DataConnection Data2{"Data2"};
    DataConnection Data3{"Data3"};
    DataConnection DataHelp{"DataHelp"};
    // The bowler pick list's own connection.
    DataConnection SelWinData{"frmSELWIN.Data1"};

    QList<DataConnection*> connections();
    // Closes every connection (the files can then be copied or replaced).
    void closeAll();

private:
    DataConnections();
};
