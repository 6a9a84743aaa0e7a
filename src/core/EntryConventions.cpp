#include "core/EntryConventions.h"

#include "core/AppState.h"
#include "core/Scaling.h"
#include "core/Shutdown.h"
#include "core/StatusLine.h"
#include "core/TextHelpers.h"
#include "core/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {
const char* kPrompt = "Tag";

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Enter on a focused button presses it, whether or not the window is a
// dialog and whatever its default button is.
class FocusedButtonEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !isEnterKey(key->key()) ||
            (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) || !button->hasFocus())
            return false;
        if (button->isEnabled() && button->isVisible())
            button->click();
        return true;
    }
};

// A key with Ctrl or Alt held is a command, never typing. The menu items and
// buttons have had their turn before a key press reaches a field, so what is
// left only passes when it is one of the field's own editing commands; any
// other (Alt+Q, a disabled button's Alt+N, Ctrl+K) does nothing.
bool isCommandForTheField(const QWidget* control, const QKeyEvent* key) {
    static const QKeySequence::StandardKey kEditing[] = {
        QKeySequence::Copy,
        QKeySequence::Cut,
        QKeySequence::Paste,
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::SelectAll,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
    };
    switch (key->key()) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
        return true; // the modifier itself types nothing
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Down and Alt+Up open and close a pick list's list.
        if (qobject_cast<const QComboBox*>(control) && key->modifiers() == Qt::AltModifier)
            return true;
        break;
    default:
        break;
    }
    for (const QKeySequence::StandardKey k : kEditing)
        if (key->matches(k))
            return true;
    return false;
}

// Focus that comes and goes with another window, a popup or the menu bar is
// not a move between fields.
bool isWindowFocusChange(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}
} // namespace

void EnterPressesFocusedButton() {
    static QPointer<FocusedButtonEnter> filter;
    if (filter || !qApp)
        return;
    filter = new FocusedButtonEnter(qApp);
    qApp->installEventFilter(filter);
}

void setPrompt(QWidget* control, const QString& prompt) {
    control->setProperty(kPrompt, prompt);
}

QString promptOf(const QWidget* control) {
    return control ? control->property(kPrompt).toString() : QString();
}

QString fieldKind(const QString& controlName) {
    return controlName.left(3);
}

void applyFieldLook(QWidget* field) {
    setTwipFont(field, QStringLiteral("MS Sans Serif"), 9.75, true);
    setColours(field, entrycolour::navy, entrycolour::yellow);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setFrame(false);
}

QLabel* addHiddenLabel(QWidget* form, const QString& name, const QString& text) {
    auto* label = new QLabel(text, form);
    label->setObjectName(name);
    label->setVisible(false);
    return label;
}

QLabel* addPromptLine(QWidget* form, double top, double height) {
    auto* line = new StatusLabel(QStringLiteral("Use ALT key to access menu bar"), form);
    line->setObjectName(QStringLiteral("lblSTATUS"));
    line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    line->setTextFormat(Qt::PlainText);
    setTwipFont(line, QStringLiteral("Arial"), 11.25, true);
    setColours(line, entrycolour::black, entrycolour::white);
    const double width = hasDesignGeometry(form) ? designGeometry(form).width() : 9720;
    placeTwips(line, 0, top, width, height);
    return line;
}

void prepareRecordScreen(QWidget* form, const QString& purpose) {
    setColours(form, entrycolour::navy, entrycolour::white);
    setFormSizeTwips(form, 9720, 6900);
    ScaleForm(form, AppState.screenMode);
    CenterForm(form);
    form->setWindowTitle(AppState.appTitle + purpose);
}

EntryConventions::Style EntryConventions::recordScreen(bool selectAllOnFocus) {
    Style s;
    s.selectAllOnFocus = selectAllOnFocus;
    s.closeBoxShutsDown = true;
    return s;
}

EntryConventions::Style EntryConventions::reduced(bool highlight, PromptTarget target) {
    Style s;
    s.highlight = highlight;
    s.arrowMoves = false;
    s.tracksChanges = false;
    s.promptTarget = target;
    return s;
}

EntryConventions::Style EntryConventions::dialog() {
    Style s = reduced(false, PromptTarget::None);
    return s;
}

EntryConventions::EntryConventions(QWidget* form, const Style& style)
    : QObject(form), m_form(form), m_style(style) {
    form->installEventFilter(this);
}

void EntryConventions::wire(QWidget* control, Roles roles) {
    m_roles.insert(control, roles);
    control->installEventFilter(this);
    // An editable pick list takes its keys through its own line edit.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
        m_roles.insert(combo->lineEdit(), roles);
        combo->lineEdit()->installEventFilter(this);
    }
    connect(control, &QObject::destroyed, this, [this, control] { m_roles.remove(control); });
    if (!(roles & ChangeRole))
        return;
    auto mark = [this] { markChanged(); };
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textChanged, this, mark);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::currentTextChanged, this, mark);
        connect(combo, &QComboBox::currentIndexChanged, this, mark);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (button->isCheckable())
            connect(button, &QAbstractButton::toggled, this, mark);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        connect(plain, &QPlainTextEdit::textChanged, this, mark);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        connect(rich, &QTextEdit::textChanged, this, mark);
    }
}

QPushButton* EntryConventions::addTabButton(const QString& caption, double left, double top) {
    auto* button = new QPushButton(caption, m_form);
    button->setObjectName(QStringLiteral("cmdNOTHING"));
    // Never part of the tab order, so Tab and the arrows never land on it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    placeTwips(button, left, top, 1215, 375);
    connect(button, &QPushButton::clicked, this, [this] { moveFocus(true); });
    defaultButton = button;
    return button;
}

void EntryConventions::markChanged() {
    if (m_style.tracksChanges)
        m_changed = true;
}

void EntryConventions::showPrompt(const QString& text) {
    switch (m_style.promptTarget) {
    case PromptTarget::PromptLine:
        if (promptLine)
            promptLine->setText(text);
        break;
    case PromptTarget::MainStatusLine:
        setStatusText(text);
        break;
    case PromptTarget::None:
        break;
    }
}

void EntryConventions::moveFocus(bool forward) {
    QWidget* from = QApplication::focusWidget();
    if (!from || from->window() != m_form->window())
        from = m_lastField ? m_lastField.data() : m_form;
    // The same as the user pressing Tab or Shift+Tab.
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(from, &tab);
}

void EntryConventions::EnterField(QWidget* control) {
    m_lastField = control;
    m_entered = control;
    m_lastName = control->objectName();
    m_lastKind = fieldKind(m_lastName);
    if (m_lastKind == QLatin1String("txt")) {
        if (m_style.selectAllOnFocus)
            SelectAllOnFocus(control);
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->deselect(); // a line edit selects itself when tabbed into
        if (m_style.highlight)
            setColours(control, m_style.focusBackground, m_style.focusText);
    }
    QString prompt = promptOf(control);
    if (rewritePrompt)
        prompt = rewritePrompt(control, prompt);
    showPrompt(prompt);
    if (onEnter)
        onEnter(control);
}

void EntryConventions::LeaveField() {
    QWidget* control = m_lastField;
    if (!control)
        return;
    if (m_lastKind == QLatin1String("txt") && m_style.highlight)
        setColours(control, m_style.fieldBackground, m_style.fieldText);
    if (onLeave)
        onLeave(control);
}

bool EntryConventions::FieldKeyDown(QWidget* control, int key) {
    if (onKeyDown && onKeyDown(control, key))
        return true;
    switch (key) {
    case Qt::Key_Escape:
        if (!exitCommand)
            return false;
        exitCommand();
        return true;
    case Qt::Key_F1:
        if (!helpCommand)
            return false;
        helpCommand();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // In a pick list the arrows keep choosing within the list.
        if (!m_style.arrowMoves || m_lastKind == QLatin1String("cbo"))
            return false;
        moveFocus(key == Qt::Key_Down);
        return true;
    default:
        return false;
    }
}

void EntryConventions::pressEnter(QWidget* focused) {
    // A focused button is pressed by Enter as usual; anywhere else Enter
    // presses the default button, so a field never triggers a visible button.
    auto* button = qobject_cast<QPushButton*>(focused);
    if (button && button != defaultButton && button->isEnabled()) {
        button->click();
        return;
    }
    if (defaultButton && defaultButton->isEnabled())
        defaultButton->click();
}

QWidget* EntryConventions::controlFor(QObject* watched) const {
    if (!m_roles.contains(watched))
        return nullptr;
    auto* w = static_cast<QWidget*>(watched);
    // The line edit of a pick list stands for the pick list.
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && combo->lineEdit() == w)
        return combo;
    return w;
}

bool EntryConventions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form) {
        if (event->type() == QEvent::Close && m_style.closeBoxShutsDown) {
            // Record screens are hidden, never closed, so this is the close
            // box: the screen keeps its window, saves or drops its edits as the
            // user answers, and the program ends.
            event->ignore();
            if (checkSave)
                checkSave();
            RequestShutdown();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isEnterKey(key->key()) && defaultButton) {
                pressEnter(QApplication::focusWidget());
                return true;
            }
        }
        return false;
    }
    QWidget* control = controlFor(watched);
    if (!control)
        return false;
    const Roles roles = m_roles.value(control);
    switch (event->type()) {
    case QEvent::FocusIn: {
        if (watched != control)
            return false; // the pick list itself reports its focus
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
            (reason == Qt::ActiveWindowFocusReason && control == m_entered))
            return false;
        // The control takes its focus first (a line edit selects its text when
        // tabbed into); the screen's rules come after and have the last word.
        static_cast<QObject*>(control)->event(event);
        if (m_entered && m_entered != control) {
            // It lost focus while its window was inactive.
            m_entered = nullptr;
            LeaveField();
        }
        if (roles & EnterRole)
            EnterField(control);
        return true;
    }
    case QEvent::FocusOut: {
        if (watched != control)
            return false;
        // A hidden or closing window's field is not left for another field.
        if (isWindowFocusChange(static_cast<QFocusEvent*>(event)->reason()) || !m_form->isVisible())
            return false;
        if (control == m_entered)
            m_entered = nullptr;
        if (roles & LeaveRole)
            LeaveField();
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            if (isCommandForTheField(control, key))
                return false;
            if (!key->text().isEmpty() && key->text().at(0).isPrint())
                QApplication::beep();
            return true;
        }
        if (!(roles & KeyRole))
            return false;
        if (isEnterKey(key->key()) && (defaultButton || qobject_cast<QPushButton*>(control))) {
            pressEnter(control);
            return true;
        }
        return FieldKeyDown(control, key->key());
    }
    default:
        return false;
    }
}
