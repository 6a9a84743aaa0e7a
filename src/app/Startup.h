#pragma once

// The start routine: fills AppState, reads the settings, opens or creates the
// database, attaches the data connections and shows the main window.
void StartProgram();
// Reads the data folder and multi-pro-shop settings into AppState.
void LoadCompanySettings();
