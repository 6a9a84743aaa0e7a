#pragma once

#include <QString>

// Where the shops' data is kept: the data folder's files, or a PostgreSQL
// server named by the SERVER setting (see ServerSource).

// The server the shops are kept on (a libpq connection string without a
// password); empty: the data folder's files.
void SetServerConnection(const QString& connection);
QString ServerConnection();

// Whether the shop `shopFile` can be kept on the server `connection`: the
// connection string is usable, the server answers and the shop's tables are
// there (missing ones are made). Empty when it can; otherwise the reason.
QString CheckServerShop(const QString& connection, const QString& shopFile);

// Opens the database `path` (a file or a server source) without asking or
// showing anything, making it with its tables when missing and adding missing
// tables and indexes. A file that exists but is not a database is left as it
// is. False with the reason otherwise.
bool PrepareShopDatabase(const QString& path, QString* error);

// The file in a folder of the pro shop numbered `number` (DEFAULT_PROSHOP):
// "BPDATA" and the two digits "01" to "99" and ".MDB"; with no number, the
// single shop's BPDATA.MDB. Empty for any other text: it names no shop, and
// neither a folder nor a server may take it for another one.
QString ShopFileForNumber(const QString& number);

// The main database of the shop whose file in a folder is `shopFile`: that
// file in the data folder, or, with a server configured, the shop's schema on
// it (a ServerSource text). Empty when the name gives no schema on the server.
QString ShopDatabasePath(const QString& shopFile);

// The file that stands for the shop `database` here: the database file itself,
// or for a shop on the server the file it would be in the data folder (schema
// bpdata03: BPDATA03.MDB). Backups and archives name their entry after it and
// a restore keeps its safety copy beside it, whichever way the shop is kept.
QString ShopFilePath(const QString& database);
