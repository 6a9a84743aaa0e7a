#pragma once

#include <QColor>
#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;
#include <QWidget>

// Colours shared by the entry screens and dialogs.
namespace entrycolour {
inline const QColor navy{0, 0, 128};
inline const QColor yellow{255, 255, 0};
inline const QColor red{255, 0, 0};
inline const QColor white{255, 255, 255};
inline const QColor black{0, 0, 0};
inline const QColor purple{128, 0, 128};
inline const QColor teal{0, 128, 128};
} // namespace entrycolour

// Enter presses the button that has focus, in every window, as Space does
// (a field's Enter keeps its own meaning). Installed once on the application.
void EnterPressesFocusedButton();

// A control's prompt: the text the prompt line shows while it has focus.
void setPrompt(QWidget* control, const QString& prompt);
QString promptOf(const QWidget* control);
// The kind of a control, from the first three letters of its name ("txt", "cbo", ...).
QString fieldKind(const QString& controlName);

// The look of a text field of a record screen: yellow on navy, no border.
void applyFieldLook(QWidget* field);
// A hidden label that carries state between screens (identifier, caller code).
QLabel* addHiddenLabel(QWidget* form, const QString& name, const QString& text = {});
// The prompt line across the bottom of a record screen (`lblSTATUS`).
QLabel* addPromptLine(QWidget* form, double top, double height);
// First load of a record screen: navy, 9720 by 6900 twips, scaled, centred,
// caption made of the program title and the screen's purpose.
void prepareRecordScreen(QWidget* form, const QString& purpose);

// The keyboard and editing conventions one entry screen or dialog shares with
// every other: field highlight, prompt line, Enter and arrow moves, Esc, the
// changed flag and the close box. A screen creates one, wires its controls,
// and adds its own parts through the hooks.
class EntryConventions : public QObject {
    Q_OBJECT
public:
    enum class PromptTarget { PromptLine, MainStatusLine, None };
    struct Style {
        bool highlight = true;        // "txt" fields turn red while focused
        bool selectAllOnFocus = true; // "txt" fields select their text on focus
        bool arrowMoves = true;       // Up/Down move between fields (not in "cbo")
        bool tracksChanges = true;    // edits set the changed flag
        bool closeBoxShutsDown = false;
        PromptTarget promptTarget = PromptTarget::PromptLine;
        QColor fieldBackground = entrycolour::navy;
        QColor fieldText = entrycolour::yellow;
        QColor focusBackground = entrycolour::red;
        QColor focusText = entrycolour::white;
    };
    // Bowler, card and ball screens.
    static Style recordScreen(bool selectAllOnFocus);
    // Pro shop screen and report request dialog: Esc and F1, no arrow moves,
    // no change tracking.
    static Style reduced(bool highlight, PromptTarget target);
    // Select-bowler, directory and pick-list dialogs.
    static Style dialog();

    enum Role {
        EnterRole = 1,  // gaining focus runs EnterField
        LeaveRole = 2,  // losing focus runs LeaveField
        KeyRole = 4,    // key presses run FieldKeyDown
        ChangeRole = 8, // edits set the changed flag
        AllRoles = 15
    };
    Q_DECLARE_FLAGS(Roles, Role)

    EntryConventions(QWidget* form, const Style& style);

    const Style& style() const { return m_style; }
    QWidget* form() const { return m_form; }

    // Takes part in the conventions in the given roles.
    void wire(QWidget* control, Roles roles = AllRoles);
    // The hidden default button `cmdNOTHING`, outside the visible area: Enter
    // in any field presses it and it moves on as Tab does.
    QPushButton* addTabButton(const QString& caption, double left, double top);

    // Where prompts go with PromptTarget::PromptLine.
    QLabel* promptLine = nullptr;
    // Pressed by Enter in any field (the hidden Tab button, or a dialog's
    // visible Select button).
    QPushButton* defaultButton = nullptr;

    // The screen's own parts.
    std::function<void(QWidget*)> onEnter; // after the common steps
    std::function<void(QWidget*)> onLeave; // normalisation, after the colours
    // Keys the screen handles itself before the common ones; true = handled.
    std::function<bool(QWidget*, int key)> onKeyDown;
    std::function<QString(QWidget*, const QString&)> rewritePrompt;
    std::function<void()> exitCommand; // Esc
    std::function<void()> helpCommand; // F1 (reduced form)
    std::function<void()> checkSave;   // CHECKSAVE, run before the close box shuts down

    void EnterField(QWidget* control);
    // Acts on the remembered field.
    void LeaveField();
    // True when the key was handled.
    bool FieldKeyDown(QWidget* control, int key);

    QWidget* lastField() const { return m_lastField; }
    QString lastFieldName() const { return m_lastName; }
    QString lastFieldKind() const { return m_lastKind; }

    bool changed() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    void markChanged();

    void showPrompt(const QString& text);
    // Moves focus as Tab (forward) or Shift+Tab does.
    void moveFocus(bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* controlFor(QObject* watched) const;
    void pressEnter(QWidget* focused);
    void leaveMissed(QWidget* now);

    QWidget* m_form;
    Style m_style;
    QPointer<QWidget> m_lastField;
    QPointer<QWidget> m_entered; // entered and not yet left
    QString m_lastName;
    QString m_lastKind;
    QHash<const QObject*, Roles> m_roles;
    bool m_changed = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EntryConventions::Roles)
