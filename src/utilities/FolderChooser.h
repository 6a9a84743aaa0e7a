#pragma once

#include <QString>
#include <functional>

class QWidget;

// "Select Folder": the desktop's own folder picker, shown modally over
// `parent`. Its answer is left in AppState.chosenFolder and returned: the
// folder chosen, ending in "/", or empty text when the user cancelled.
QString ChooseFolder(QWidget* parent);

// The picker itself: given the parent and the folder to start in, the folder
// chosen or empty text. Tests put their own in place; an empty function
// restores the desktop's.
using FolderPicker = std::function<QString(QWidget* parent, const QString& start)>;
void setFolderPicker(FolderPicker picker);
