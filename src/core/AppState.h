#pragma once

#include <QString>
#include <cstdint>

// Measurements print as typed (fractions) or converted to thousandths.
enum class PrintUnits { Fractions, Thousandths };

// The one record of process-wide variables. Screens read it; only the routines
// named beside each field write it.
struct AppStateRecord {
    QString appTitle;
    QString versionText;
    QString screenMode = QStringLiteral("640x480");
    QString dataFolder;   // empty = working folder; otherwise ends in a separator
    QString databasePath; // main database in use
    QString multiShopEnabled = QStringLiteral("N");
    QString shopCount;
    QString defaultShopNumber;
    int16_t currentShopIndex = 0;
    QString shopName;
    QString shopOwner;
    QString currentBowlerName;
    int32_t selectedBowlerId = 0;
    QString saveChoice;
    QString chosenFolder;

    // How the user asked to print: to the preview or the printer, and
    // measurements in fractions or thousandths. Everything else of a print
    // belongs to its job.
    bool printToPreview = false;
    PrintUnits printUnits = PrintUnits::Fractions;
};

extern AppStateRecord AppState;

// Restores every field to its start-up value (tests start each case from here).
void resetAppState();
