#pragma once

#include <QList>
#include <QString>
#include <utility>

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

// Keys and values, stored in this order.
using SettingValues = QList<std::pair<QString, QString>>;

// Stores several keys of one section with a single replacement of the file,
// so they reach it together or not at all; the file then reads as if each
// key had been written with WriteSetting in turn. Tells nobody: on failure
// the reason is left in `error` and the file is untouched.
bool WriteSettings(const QString& file, const QString& section, const SettingValues& values,
                   QString* error = nullptr);
