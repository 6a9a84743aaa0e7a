#pragma once

#include <QString>

class frmMAIN;
class RecordScreen;

// The start routine: fills AppState, reads the settings, opens or creates the
// database, attaches the data connections and shows the main window.
// The window is shown as soon as it can be drawn; the work its first paint
// does not need (opening a shop file an earlier start left whole, the help
// file check, the shop's name and owner) follows just after that paint.
void StartProgram();
// SCREENRES when it is exactly one of the three modes, otherwise "640x480".
QString screenModeFromSettings();
// Reads the data folder and multi-pro-shop settings into AppState.
void LoadCompanySettings();
// Makes the record screens known to the screen registry by name, each with
// its Help, Help Topics and About items.
void RegisterRecordScreens();
// Help on the screen's own topics (F1) and Help Topics.
void AttachHelp(RecordScreen& screen);
// Makes the backup/restore and setup windows known to the screen registry.
void RegisterUtilityScreens();
// Wires the main window's commands to the screens and data they open.
void attachMainWindow(frmMAIN& m);
