/*
 * Asks the user for a folder, through a replaceable picker function or else a modal Qt directory
 * dialog, and returns the answer with forward slashes and a trailing "/".
 */
#include "utilities/FolderChooser.h"

#include "core/AppState.h"

#include <QDir>
#include <QFileDialog>

namespace {
FolderPicker& picker() {
    static FolderPicker p;
    return p;
}

QString desktopPicker(QWidget* parent, const QString& start) {
    QFileDialog dialog(parent, QStringLiteral("Select Folder"), start);
    dialog.setObjectName(QStringLiteral("frmDIR"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
} // namespace

void setFolderPicker(FolderPicker p) {
    picker() = std::move(p);
}

QString ChooseFolder(QWidget* parent) {
    AppState.chosenFolder.clear();
    const QString start = QDir::currentPath();
    // A picker set through setFolderPicker takes precedence over the dialog, and both start in the
    // current working folder. For example, "/home/shop" comes back as "/home/shop/", while a
    // cancel stays empty.
    QString folder = picker() ? picker()(parent, start) : desktopPicker(parent, start);
    if (!folder.isEmpty()) {
        folder = QDir::fromNativeSeparators(folder);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
    }
    AppState.chosenFolder = folder;
    return folder;
}
