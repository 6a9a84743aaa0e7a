#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class FormFields;
struct SaveGuard;
class QEvent;
class QLineEdit;
class QObject;
class QWidget;

// Small parts the record screens share.

// Typing stops at `limit` characters; text the program puts in the field (a
// stored value another program wrote longer, a normalised measurement) is
// never cut, as a maximum length would cut it.
void setTypingLimit(QLineEdit* edit, int limit);
// Every text field and pick list of `form` named after a column of `table`
// takes, typed or pasted, at most what that column stores: a design length
// beyond the column's is cut to it.
void keepFieldsToColumns(QWidget* form, const QString& table);
// For a screen's event filter: true when `event` is a key that would take a
// limited field past its limit, also one the program filled beyond it.
bool typingPastLimit(QObject* watched, QEvent* event);

// Explicit colours for every role, so a window's navy does not reach the
// widget (the menu bar keeps the desktop's look).
void keepDesktopLook(QWidget* w);

// Before a save: tells the user which fields hold more than the record's
// columns can store (caption, value, the column's width), puts the focus on
// the first one that can take it, and returns true; false when every value
// fits. `controlFor` names the screen's control of a column (empty: none).
struct MisfitReport {
    QString table;  // "BPHAND", "BPBALL"
    QString record; // "card", "ball"
    std::function<QString(const QString& column)> controlFor;
    std::function<QString(const QString& column)> valueFor;
    std::function<QString(const QString& control)> captionFor;
};
bool reportMisfits(QWidget* screen, const FormFields& fields, const QStringList& misfits,
                   const MisfitReport& report);

// The question when a save finds that another station changed the stored
// record after this screen read it ("bowler", "card", "ball"). Esc and the
// close box cancel.
enum class StoredChangeAnswer { Overwrite, LoadTheirs, Cancel };
StoredChangeAnswer askAboutStoredChange(const QString& record);
// The save of a record that minds other stations: `write` writes with
// `guard`; when another station changed the stored record since this screen
// read it, the user is asked, and the record is written over their change,
// or `loadTheirs` shows their version (the one way the edits are dropped),
// or nothing happens. Returns what `write` returned last; `guard` tells
// whether the save stopped (changedElsewhere).
int saveMindingOtherStations(const QString& record, SaveGuard& guard,
                             const std::function<int()>& write,
                             const std::function<void()>& loadTheirs);
// Captions of the question's three choices.
inline const QString kOverwriteCaption = QStringLiteral("&Overwrite");
inline const QString kLoadTheirsCaption = QStringLiteral("&Load Theirs");
inline const QString kKeepEditingCaption = QStringLiteral("&Cancel");
