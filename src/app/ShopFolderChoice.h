#pragma once

#include <QString>

// The shop folder is the working folder: every file of the shop (BPDATA.MDB,
// ORBPRO.INI, ARCHIVE/, ...) is named relative to it.
struct ShopFolderChoice {
    QString folder{};   // absolute
    bool isNew = false; // a default folder that held no shop yet: the user is told where it is
    QString error{};    // why the program cannot work there
};

// --shop when given; else the start folder when it already holds a shop
// (ORBPRO.INI or BPDATA.MDB); else $ORBPRO_HOME; else ~/ORBPro. A start from
// a desktop menu lands in the home folder and so gets the default.
ShopFolderChoice chooseShopFolder(const QString& shopOption, const QString& startFolder,
                                  const QString& orbproHome, const QString& home);
// Chooses from the process's own folder and environment, makes a missing
// default folder and changes into the choice.
ShopFolderChoice enterShopFolder(const QString& shopOption);
// Told once, on the first start in a default folder.
QString shopFolderNotice(const QString& folder);
