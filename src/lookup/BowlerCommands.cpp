/*
 * Main-window bowler commands. Both start from SelectBowlerDialog, which returns a positive id, or
 * -1 when nothing was chosen. One then deletes that bowler and reports the outcome through
 * TellBowlerDeletion; the other opens the frmHAND screen for the bowler.
 */
#include "lookup/BowlerCommands.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "lookup/frmSELECT.h"
#include "records/BowlerRecord.h"

#include <QCoreApplication>

// Each refusal shows its own message. Only Deleted returns true, so a caller goes on only after a
// real deletion.
bool TellBowlerDeletion(const BowlerDeletion& result) {
    const QString cannot = QStringLiteral("Cannot Delete Bowler");
    switch (result.outcome) {
    case BowlerDeletionOutcome::Deleted:
        return true;
    case BowlerDeletionOutcome::CardsExist:
        showMessage(QStringLiteral("Cards exist under this bowler which must be deleted first!"),
                    cannot);
        break;
    case BowlerDeletionOutcome::BallsExist:
        showMessage(QStringLiteral("Balls exist under this bowler which must be deleted first!"),
                    cannot);
        break;
    case BowlerDeletionOutcome::NotFound:
        showMessage(QStringLiteral("Bowler Not Found!"), QStringLiteral("Msg"));
        break;
    case BowlerDeletionOutcome::Failed:
        showMessage(QStringLiteral("The bowler could not be deleted.  ") + result.error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        break;
    }
    return false;
}

void DeleteBowlerCommand() {
    const int32_t id = SelectBowlerDialog(QStringLiteral("Select Bowler to Delete"));
    // Handles pending events before the confirmation prompt opens.
    QCoreApplication::processEvents();
    if (id <= 0)
        return;
    // The name shown is whatever the selection left in AppState.currentBowlerName.
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this bowler?"),
                  QStringLiteral("Bowler: ") + AppState.currentBowlerName))
        return;
    if (!TellBowlerDeletion(DeleteBowler(id)))
        return;
    // Cleared so the select dialog, which fills its name box from this value, does not offer the
    // deleted bowler again.
    AppState.currentBowlerName.clear();
    showMessage(QStringLiteral("Bowler Successfully deleted!"),
                QStringLiteral("Bowler :") + QString::number(id));
}

void SelectBowlerCommand() {
    const int32_t id = SelectBowlerDialog(QStringLiteral("Enter Card - Select Bowler"));
    QCoreApplication::processEvents();
    if (id <= 0)
        return;
    // The card screen receives the control value "C" and the bowler id in its hidden number label.
    Screens::open(QStringLiteral("frmHAND"),
                  {{QStringLiteral("lblCONTROL"), QStringLiteral("C")},
                   {QStringLiteral("lblBP_HIDNUM"), QString::number(id)}});
}
