#pragma once

#include <QString>

// The start routine: fills AppState, reads the settings, opens or creates the
// database, attaches the data connections and shows the main window.
void StartProgram();
// SCREENRES when it is exactly one of the three modes, otherwise "640x480".
QString screenModeFromSettings();
// Reads the data folder and multi-pro-shop settings into AppState.
void LoadCompanySettings();
// Registers the record screens the main window opens by name.
void RegisterRecordScreens();
