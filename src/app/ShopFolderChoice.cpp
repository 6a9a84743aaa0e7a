/*
 * Picks the shop folder in order: the --shop option, then the start folder if it already holds
 * ORBPRO.INI or BPDATA.MDB, then ORBPRO_HOME, then ORBPro under the home folder. Relative names
 * are resolved against the start folder. enterShopFolder applies that choice to the real process:
 * it creates the folder if needed and makes it the working folder, reporting any failure in the
 * error field.
 */
#include "app/ShopFolderChoice.h"

#include "core/ValueHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool holdsShop(const QString& folder) {
    return !findEntryNoCase(folder, QStringLiteral("ORBPRO.INI")).isEmpty() ||
           !findEntryNoCase(folder, QStringLiteral("BPDATA.MDB")).isEmpty();
}
} // namespace

ShopFolderChoice chooseShopFolder(const QString& shopOption, const QString& startFolder,
                                  const QString& orbproHome, const QString& home) {
    const QDir start(startFolder);
    ShopFolderChoice choice;
    // An option folder is never created here; isNew stays false whether or not it holds a shop.
    if (!shopOption.isEmpty()) {
        // Named on purpose: a mistyped or unmounted folder is an error, not
        // a new empty shop beside the real one.
        choice.folder = QDir::cleanPath(start.absoluteFilePath(shopOption));
        if (!QFileInfo(choice.folder).isDir())
            choice.error = QStringLiteral("The shop folder %1 does not exist.").arg(choice.folder);
        return choice;
    }
    if (holdsShop(startFolder)) {
        choice.folder = QDir::cleanPath(start.absolutePath());
        return choice;
    }
    // E.g. ORBPRO_HOME "shops/a" from start /srv gives /srv/shops/a; an empty one gives
    // <home>/ORBPro.
    choice.folder =
        QDir::cleanPath(orbproHome.isEmpty() ? QDir(home).absoluteFilePath(QStringLiteral("ORBPro"))
                                             : start.absoluteFilePath(orbproHome));
    choice.isNew = !holdsShop(choice.folder);
    return choice;
}

ShopFolderChoice enterShopFolder(const QString& shopOption) {
    ShopFolderChoice choice = chooseShopFolder(
        shopOption, QDir::currentPath(), qEnvironmentVariable("ORBPRO_HOME"), QDir::homePath());
    if (!choice.error.isEmpty())
        return choice;
    // mkpath also succeeds when the folder already exists; only then is the working folder
    // changed.
    if (!QDir().mkpath(choice.folder) || !QDir::setCurrent(choice.folder))
        choice.error =
            QStringLiteral("The shop folder %1 could not be made or opened.").arg(choice.folder);
    return choice;
}

QString shopFolderNotice(const QString& folder) {
    return QStringLiteral("ORB Pro Shop keeps this pro shop's files in the folder %1.")
        .arg(QDir::toNativeSeparators(folder));
}
