#include "data/frmDAT.h"

#include "core/Shutdown.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

frmDAT& frmDAT::instance() {
    static frmDAT* dat = new frmDAT();
    return *dat;
}

frmDAT::frmDAT() {
    setObjectName(QStringLiteral("frmDAT"));
    setVisible(false);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(10);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &frmDAT::tick);
    setShutdownHandler([this] { Timer1.start(); });
    endProcess = [] {
        // Ends at once: no window is asked anything on the way out.
        std::fflush(nullptr);
        std::_Exit(0);
    };
}

QList<DataConnection*> frmDAT::connections() {
    return {&Data1, &Data2, &Data3, &DataHelp, &SelWinData};
}

void frmDAT::tick() {
    Timer1.stop();
    // From here on no window takes input and no message waits for an answer.
    StopInProgress stopping;
    if (exitArchive)
        exitArchive();
    else
        SetDataConnections(QStringLiteral("UNLOAD"), QString());
    for (DataConnection* c : connections())
        c->close();
    if (endProcess)
        endProcess();
}
