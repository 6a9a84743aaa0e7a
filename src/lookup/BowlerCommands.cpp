#include "lookup/BowlerCommands.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "data/RecordServices.h"
#include "lookup/frmSELECT.h"

#include <QCoreApplication>

void DeleteBowlerCommand() {
    const int32_t id = SelectBowlerDialog(QStringLiteral("Select Bowler to Delete"));
    QCoreApplication::processEvents();
    if (id <= 0)
        return;
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this bowler?"),
                  QStringLiteral("Bowler: ") + AppState.currentBowlerName))
        return;
    if (!DeleteBowler(id))
        return;
    AppState.currentBowlerName.clear();
    showMessage(QStringLiteral("Bowler Successfully deleted!"),
                QStringLiteral("Bowler :") + QString::number(id));
}
