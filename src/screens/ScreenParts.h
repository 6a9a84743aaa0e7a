#pragma once

class QEvent;
class QLineEdit;
class QObject;
class QWidget;

// Small parts the record screens share.

// Typing stops at `limit` characters; text the program puts in the field (a
// stored value another program wrote longer, a normalised measurement) is
// never cut, as a maximum length would cut it.
void setTypingLimit(QLineEdit* edit, int limit);
// For a screen's event filter: true when `event` is a key that would take a
// limited field past its limit, also one the program filled beyond it.
bool typingPastLimit(QObject* watched, QEvent* event);

// Explicit colours for every role, so a window's navy does not reach the
// widget (the menu bar keeps the desktop's look).
void keepDesktopLook(QWidget* w);
