#pragma once

#include <QString>

// The file is marked read-only (or this user may not write it). A file marked
// read-only stays as it is, even for a user whose rights would allow writing.
bool MarkedReadOnly(const QString& path);
