/*
 * Holds the run's one set of named connections, made on first use, and gives the shutdown sequence
 * its steps for releasing the shop database and closing every connection.
 */
#include "data/DataConnections.h"

#include "core/Shutdown.h"
#include "data/Database.h"

DataConnections& DataConnections::instance() {
    static DataConnections* connections = new DataConnections();
    return *connections;
}

DataConnections::DataConnections() {
    ShutdownSequence& end = ShutdownSequence::instance();
    // Unloading moves every connection except DataHelp to the help database and clears the in-use
    // mark, so the shop file is no longer held open.
    end.releaseWork = [] { SetDataConnections(DataMode::Unload, QString()); };
    end.closeWork = [this] { closeAll(); };
}

QList<DataConnection*> DataConnections::connections() {
    return {&Data1, &Data2, &Data3, &DataHelp, &SelWinData};
}

void DataConnections::closeAll() {
    for (DataConnection* c : connections())
        c->close();
}
