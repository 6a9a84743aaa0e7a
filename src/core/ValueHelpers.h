#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>

// Null database value -> empty text; every other value unchanged.
QVariant NullToEmpty(const QVariant& value);
// Characters left after removing leading and trailing spaces (only ' ' is blank).
int32_t TrimmedLength(const QString& text);
// Lower case, with the first character and every character after a space upper-cased.
QString ToTitleCase(const QString& text);
// Creates the folder in the working folder unless an entry of that name (any
// letter case, folder or file) is already there.
void EnsureFolder(const QString& name);
// Lets window events run for n seconds of the clock; ends at once in the first
// ten seconds after midnight, so a pause never hangs across midnight.
void PauseSeconds(int16_t seconds);
// Text after the last path separator ("\" or "/").
QString FileNamePart(const QString& path);
// A folder as typed or stored, ready to go in front of a file name: empty
// stays empty (the working folder), anything else ends in "/". A folder that
// ends in "\" was written on the old platform, so its "\" are separators.
QString FolderPath(const QString& text);
// Whole years from the date to today; a birthday today counts.
int16_t AgeInYears(const QDate& date);

// A bowler name as it is stored and searched for: upper-cased by Unicode rules
// ("école" -> "ÉCOLE", "straße" -> "STRASSE"), so that names with accented
// letters match whatever their case when typed. The database's own case-blind
// matching knows only A to Z.
QString NameKey(const QString& text);
// Text as a reader compares it: upper case with the accents taken off the
// letters ("Émile" -> "EMILE"), so range bounds and stored names meet on
// the letters alone.
QString FoldedText(const QString& text);

// Strips only the space character from both ends (tabs stay).
QString trimSpaces(const QString& text);
// The name of an entry of `folder` that equals `name` without regard to letter
// case (an exact match wins); empty when there is none.
QString findEntryNoCase(const QString& folder, const QString& name);
// A path to use for `path`: the entry actually present when one matches its
// file name without regard to letter case, otherwise `path` itself.
QString resolvePathNoCase(const QString& path);
