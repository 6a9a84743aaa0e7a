#include "lookup/BowlerCommands.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Screens.h"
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

void SelectBowlerCommand() {
    const int32_t id = SelectBowlerDialog(QStringLiteral("Enter Card - Select Bowler"));
    QCoreApplication::processEvents();
    if (id <= 0)
        return;
    Screens::open(QStringLiteral("frmHAND"),
                  {{QStringLiteral("lblCONTROL"), QStringLiteral("C")},
                   {QStringLiteral("lblBP_HIDNUM"), QString::number(id)}});
}
