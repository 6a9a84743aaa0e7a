#pragma once

#include <QString>
#include <cstdint>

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

    // Print engine switches and counters.
    bool printToPreview = false;
    QString printUnits;
    bool printBlankForm = false;
    bool printAborted = false;
    int printLineY = 0;
    bool printerError = false;
    QString reportTitle;
    bool headingsDue = false;
    int pageNumber = 0;
    QString previewCommand;
    QString previewLastCommand;
};

extern AppStateRecord AppState;

// Restores every field to its start-up value (tests start each case from here).
void resetAppState();
