#pragma once

#include <QString>

// The settings file of the working folder (sections of "key = value" lines,
// CR LF line ends). Hand-written because the exact matching and rewrite rules
// are part of the file format that other copies of the program read.
//
// Text encoding: a line is read as UTF-8 when its bytes are valid UTF-8 and as
// Windows-1252 otherwise. The key line written is always UTF-8; every other
// line is copied byte for byte.

inline constexpr const char* kSettingsFile = "ORBPRO.INI";
inline constexpr const char* kConfigSection = "CONFIG";

// Value of `key` in `section`, or empty text when the file, section or key is
// missing. A file that cannot be read counts as missing.
QString ReadSetting(const QString& file, const QString& section, const QString& key);

// Stores the value by rewriting the whole file. Returns false (after telling the
// user why) when the file could not be written; the old file is then untouched.
// The new contents go through a temporary file beside it, which replaces it in
// one step; temporary files an interrupted earlier write left are removed.
bool WriteSetting(const QString& file, const QString& section, const QString& key,
                  const QString& value);
