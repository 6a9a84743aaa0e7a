#pragma once

#include <QString>

inline constexpr const char* kHelpDatabase = "BPHELP.MDB";
inline constexpr const char* kShopSource = "SELECT * FROM BPSHOP";
inline constexpr const char* kPickListSource =
    "SELECT * FROM BPBOWLER ORDER BY BP_PLNAME, BP_PFNAME";

// Opens the main database at `path`, creating it with every table when it is
// missing, and completes its schema. A file that exists but is not a database
// this program can use is left exactly as it is and the user is told.
bool OpenOrCreateDatabase(const QString& path);

// "LOAD" points the data connections at the main database `path`; any other
// mode lets go of it (the connections move to the help database).
bool SetDataConnections(const QString& mode, const QString& path);

// Creates ARCHIVE and the 20 hidden Company entries.
void PrepareCompanyMenu();
// Chooses the main database from the multi-pro-shop settings and builds the
// Company menu.
void SetUpCompanies();
// Makes Company entry `index` the current pro shop.
void SwitchShop(int index);
// Reads the shop's name and owner from the open main database into AppState.
void LoadShopIdentity();
