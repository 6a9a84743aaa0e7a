/*
 * Provides the base window each record screen derives from: a menu bar over a navy canvas, the
 * entry conventions, and helpers to read, check and write records. A subclass calls buildMenus,
 * then buildDrawing, which assigns m_fields, then buildRecordFields and buildStyleHeader, which
 * add to it, and last finishWindow; run in another order, the drawing would replace the fields.
 * Each time another screen shows the window, setVisible refreshes the menus and calls the
 * subclass's activate. Saves go through writeRecord, which keeps m_asLoaded as the row last
 * written and clears the entry's changed flag.
 */
#include "screens/RecordScreen.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EntryConventions.h"
#include "core/Prompter.h"
#include "core/Twips.h"
#include "core/ValueHelpers.h"
#include "screens/RecordForm.h"
#include "screens/ScreenParts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The Cards and Balls menus list this many records; a bowler with more
// reaches the rest through the list of all of them.
constexpr int kMenuRecords = 50;
} // namespace

// The match is exact and case-sensitive, so "save" is a cancel; No and NotSaved are never returned
// here.
SaveAnswer saveAnswerOf(const QString& choice) {
    if (choice == QLatin1String("SAVE"))
        return SaveAnswer::Save;
    if (choice == QLatin1String("SAVENEW"))
        return SaveAnswer::SaveNew;
    return SaveAnswer::Cancel;
}

RecordScreen::RecordScreen(const QString& name, const QString& helpKey) : m_helpKey(helpKey) {
    setObjectName(name);
    // CustomizeWindowHint drops the default decorations, so only the listed buttons appear and
    // there is no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Zero margins and spacing put the canvas directly under the menu bar, so design twips count
    // from the canvas corner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mnuBAR"));
    layout->setMenuBar(m_menuBar);
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(name + QStringLiteral("Canvas"));
    layout->addWidget(m_canvas);
    // Typing replaces what a field shows when the keyboard enters it.
    entry = new EntryConventions(this, EntryConventions::recordScreen(true));
}

// ---- Menus --------------------------------------------------------------

void RecordScreen::buildMenus(std::span<const MenuSpec> table) {
    // Every record screen ends its menu bar alike.
    static const MenuSpec exitAndHelp[] = {
        menuRow("mnuMEXIT", "&Exit         "),
        itemRow("mnuMEXIT", "mnuEXIT", "&Exit", QKeySequence(Qt::CTRL | Qt::Key_X)),
        menuRow("mnuMHELP", "&Help         "),
        itemRow("mnuMHELP", "mnuHELP", "&Help", QKeySequence(Qt::Key_F1)),
        itemRow("mnuMHELP", "mnuHELPTOPIC", "Help &Topics"),
        itemRow("mnuMHELP", "mnuABOUT", "&About ORB Pro Shop", QKeySequence(Qt::CTRL | Qt::Key_A)),
    };
    // The screen's own rows come first and Exit and Help are appended, so those two menus always
    // end the bar; buildMenuBar records every item in m_menu, where attach and item later find
    // them by name.
    QList<MenuSpec> rows(table.begin(), table.end());
    rows.append(QList<MenuSpec>(std::begin(exitAndHelp), std::end(exitAndHelp)));
    buildMenuBar(m_menuBar, rows, m_menu);
}

void RecordScreen::buildStyleHeader(double top, const char* weightCaption) {
    using namespace recordform;
    // Ten specs on one row at `top`, each 255 twips high, alternating caption and value from left
    // to right; only the weight caption's name comes from the caller.
    const FieldSpec header[] = {
        caption("lblcapAVERG", {120, top, 900, 255}, "Average:"),
        value("lblBP_CAVERG", {1050, top, 600, 255}),
        caption("lblcapSPEED", {1770, top, 750, 255}, "Speed:"),
        value("lblBP_CSPEED", {2550, top, 1200, 255}),
        caption(weightCaption, {3870, top, 840, 255}, "Weight:"),
        value("lblBP_CWEIGHT", {4740, top, 450, 255}),
        caption("lblcapROLL", {5310, top, 570, 255}, "Roll:"),
        value("lblBP_CROLL", {5910, top, 1350, 255}),
        caption("lblcapSTYLE", {7380, top, 660, 255}, "Style:"),
        value("lblBP_CSTYLE", {8070, top, 1350, 255}),
    };
    // Built without the entry conventions, so these labels take no entry roles; they are inserted
    // into m_fields rather than assigned, which keeps the drawing and fields already there.
    const FormFields made = buildFields(m_canvas, header);
    for (auto it = made.all().constBegin(); it != made.all().constEnd(); ++it)
        m_fields.insert(it.key(), it.value());
}

void RecordScreen::own(
    std::initializer_list<std::pair<const char*, std::function<void()>>> commands) {
    for (const auto& [name, command] : commands)
        m_menu.attach(QString::fromLatin1(name), command);
    // One refresh after all commands are attached enables the items they belong to.
    refreshMenus();
}

void RecordScreen::setCommand(const QString& itemName, std::function<void()> command) {
    m_menu.attach(itemName, std::move(command));
    refreshMenus();
}

QAction* RecordScreen::item(const QString& itemName) const {
    return m_menu.item(itemName);
}

// The base screen allows every item; subclasses override this for items whose availability depends
// on the record.
bool RecordScreen::itemAvailable(const QString&) const {
    return true;
}

void RecordScreen::refreshMenus() {
    // The lambda routes each test through the virtual itemAvailable, so a subclass override
    // decides.
    m_menu.refresh([this](const QString& name) { return itemAvailable(name); });
}

// ---- The window ---------------------------------------------------------

void RecordScreen::buildDrawing(std::span<const FieldSpec> drawing, ShapeWidget::Form form) {
    // Assignment replaces whatever m_fields held, so this must run before buildRecordFields and
    // buildStyleHeader.
    m_fields = buildFields(m_canvas, drawing);
    for (QWidget* w : m_fields.all()) {
        if (auto* shape = qobject_cast<ShapeWidget*>(w)) {
            shape->form = form;
            // An invalid QColor leaves shapes unfilled, and transparency for mouse events lets
            // clicks reach the fields drawn over them.
            shape->fillColour = QColor();
            shape->borderColour = entrycolour::white;
            shape->borderWidth = 2;
            shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (auto* l = qobject_cast<LineWidget*>(w)) {
            l->colour = entrycolour::white;
            l->borderWidth = 2;
        }
    }
}

void RecordScreen::buildRecordFields(std::span<const FieldSpec> fields) {
    // Passing the entry conventions gives these widgets their entry roles, unlike the header and
    // drawing.
    const FormFields made = buildFields(m_canvas, fields, entry);
    for (auto it = made.all().constBegin(); it != made.all().constEnd(); ++it)
        m_fields.insert(it.key(), it.value());
    // A second pass over the specs, now that each named widget exists, to set box colours and
    // typing limits.
    for (const FieldSpec& f : fields) {
        if (f.kind == FieldKind::Check || f.kind == FieldKind::Option) {
            // A white box with a black mark, as on the desktop.
            QWidget* b = m_fields.widget(f.name);
            QPalette p = b->palette();
            p.setColor(QPalette::Base, entrycolour::white);
            p.setColor(QPalette::Text, entrycolour::black);
            b->setPalette(p);
        }
        // Only text fields with a positive maxLength get a limit; 0 means the field is unlimited.
        if (f.kind == FieldKind::Text && f.maxLength > 0)
            setTypingLimit(text(f.name), f.maxLength);
    }
    // Every line edit on the canvas, not just those in `fields`, goes through eventFilter for
    // typing limits and menu keys.
    for (QLineEdit* edit : m_canvas->findChildren<QLineEdit*>())
        edit->installEventFilter(this);

    entry->promptLine = addPromptLine(m_canvas, 5940, 600);
    // Narrow enough to lie wholly outside the window, in every screen mode.
    QPushButton* tab = entry->addTabButton(QStringLiteral("TAB"), -630, 4050);
    setDesignGeometry(tab, QRectF(-630, 4050, 600, 375));
}

void RecordScreen::finishWindow(const QString& purpose) {
    // The design size is 9720 by 6900 twips; fixing the widget to it keeps the twip layout of the
    // canvas unchanged.
    setFormSizeTwips(this, 9720, 6900);
    setFixedSize(size());
    prepareRecordScreen(this, purpose);
    setColours(m_canvas, entrycolour::navy, entrycolour::white);
    // The menu bar takes the application's palette and font instead of the screen's own colours.
    keepDesktopLook(m_menuBar);
    m_menuBar->setFont(QApplication::font(m_menuBar));
}

void RecordScreen::setVisible(bool visible) {
    // Read before QWidget::setVisible, because afterwards isVisible would already be true and
    // every show would look like a return from a dialog.
    const bool handedOver = visible && !isVisible();
    QWidget::setVisible(visible);
    // Shown by another screen: prepare anew. The screen's own message boxes
    // and dialogs never hide it, so coming back from them keeps every edit.
    if (handedOver) {
        refreshMenus();
        activate();
    }
}

bool RecordScreen::eventFilter(QObject* watched, QEvent* event) {
    // Typing stops at the field's limit, also in a field the program filled
    // beyond it (the validator only keeps a field within it).
    if (typingPastLimit(watched, event))
        return true;
    // The menu's keys (Ctrl+X, Ctrl+A, Ctrl+D, ...) win over the editing keys
    // of a text field.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched) &&
        m_menu.claimsKey(static_cast<QKeyEvent*>(event))) {
        // Ignoring the override tells the line edit not to claim the key, so the shortcut map runs
        // the menu item; returning true keeps the edit from accepting it again.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool RecordScreen::event(QEvent* event) {
    // A button's access key runs the button, also where a menu title shares
    // the letter (N&ew and &Exit, &Select and &Save): left to the shortcut
    // map, the shared key would only move the focus onto the button, and
    // what is typed next would be lost. The menus stay on F10 and Alt.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // QKeySequence::mnemonic gives Alt plus the letter after '&', so a button captioned
        // "&Save" matches Alt+S.
        const QKeySequence pressed(key->keyCombination());
        // Only enabled buttons visible within this window count, and the first match in
        // findChildren order wins.
        for (QPushButton* b : m_canvas->findChildren<QPushButton*>()) {
            if (b->isEnabled() && b->isVisibleTo(this) &&
                QKeySequence::mnemonic(b->text()) == pressed) {
                // Accepting the override keeps the key from the shortcut map; animateClick shows
                // the press and then emits clicked.
                event->accept();
                b->animateClick();
                return true;
            }
        }
    }
    return QWidget::event(event);
}

QLineEdit* RecordScreen::text(const QString& name) const {
    return m_fields.get<QLineEdit>(name);
}

QCheckBox* RecordScreen::check(const QString& name) const {
    return m_fields.get<QCheckBox>(name);
}

QLabel* RecordScreen::label(const QString& name) const {
    return m_fields.get<QLabel>(name);
}

// ---- Leaving a field and a record ---------------------------------------

void RecordScreen::leaveFocusedField() {
    // A field that no longer has the focus, or is not a "txt" field, is skipped.
    QWidget* last = entry->lastField();
    if (last && focusWidget() == last && entry->lastFieldKind() == QLatin1String("txt"))
        leaveRules(last);
}

bool RecordScreen::editsToAsk() {
    // isModified is set by typing and not by setText, so only a user edit runs its leave rule and
    // a value as loaded stays as it is.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && edit->isModified())
        leaveFocusedField();
    // Cleared on every ask, so the flag only reports a load that happens during the save that
    // follows.
    m_theirsLoaded = false;
    return entry->changed();
}

void RecordScreen::ensureDate(const QString& control, bool normalise) {
    QLineEdit* date = text(control);
    // A readable date with normalise false is left as typed; an empty or unreadable one becomes
    // today's date in CardDateText form.
    const QDate typed = ReadCardDate(date->text());
    if (typed.isValid() && !normalise)
        return;
    const QString normal = CardDateText(typed.isValid() ? typed : Clock::current().today());
    // The text is replaced only when it differs, so a date already in normal form is not
    // rewritten.
    if (normal != date->text())
        date->setText(normal);
}

void RecordScreen::focusFirst(QWidget* field) {
    // The previous text field is repainted yellow on navy before the focus moves to `field`.
    if (QWidget* last = entry->lastField(); last && entry->lastFieldKind() == QLatin1String("txt"))
        setColours(last, entrycolour::navy, entrycolour::yellow);
    field->setFocus(Qt::OtherFocusReason);
}

bool RecordScreen::reportMisfits(const QStringList& misfits, const QString& table,
                                 const QString& record,
                                 const std::function<QString(const QString&)>& controlFor,
                                 const std::function<QString(const QString&)>& valueFor) {
    // Wraps the free function, supplying this screen's fields and its captionOf override for the
    // captions in the message.
    return ::reportMisfits(
        this, m_fields, misfits,
        {.table = table,
         .record = record,
         .controlFor = controlFor,
         .valueFor = valueFor,
         .captionFor = [this](const QString& control) { return captionOf(control); }});
}

int RecordScreen::writeRecord(const QString& record,
                              const std::function<int(QString*, SaveGuard*)>& write,
                              const std::function<void()>& loadTheirs) {
    QString error;
    SaveGuard guard;
    // The guard starts with the row as last read or written, which `write` receives to compare
    // against the stored row.
    guard.asLoaded = m_asLoaded;
    const int number = saveMindingOtherStations(
        record, guard, [&] { return write(&error, &guard); }, loadTheirs);
    // A guard still marked as changed elsewhere returns 0 with no error box, because the
    // stored-change question has already been put to the user.
    if (guard.changedElsewhere)
        return 0;
    if (number == 0) {
        showMessage(QStringLiteral("The ") + record + QStringLiteral(" could not be saved.  ") +
                        error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return 0;
    }
    // On success the written row becomes the new baseline and the entries are marked unchanged.
    m_asLoaded = guard.written;
    entry->setChanged(false);
    return number;
}

bool RecordScreen::readBowler(int32_t id, CardBowler& bowler, const QString& title) {
    QString error;
    const RecordLookup found = ReadCardBowler(id, bowler, &error);
    // Three outcomes: Failed shows the error text, NotFound shows "Bowler Not Found" under
    // `title`, Found returns true.
    if (found == RecordLookup::Failed) {
        showMessage(QStringLiteral("The bowler could not be read.  ") + error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
    if (found == RecordLookup::NotFound) {
        showMessage(QStringLiteral("Bowler Not Found"), title);
        return false;
    }
    return true;
}

bool RecordScreen::readBowlerAndRecord(int32_t id, CardBowler& bowler,
                                       const std::function<RecordLookup(QString*)>& read,
                                       const QString& record, const QString& notFound,
                                       const QString& title) {
    QString error;
    // Both rows are read before anything is shown, so a record that is not
    // there leaves the screen (its header included) as it was.
    RecordLookup found = ReadCardBowler(id, bowler, &error);
    const bool bowlerFound = found == RecordLookup::Found;
    // The record is read only when the bowler was found, so a missing bowler leaves `found` as
    // NotFound and shows "Bowler Not Found" instead of `notFound`.
    if (bowlerFound)
        found = read(&error);
    // A failed read of either row is reported under `record`'s name with its error text.
    if (found == RecordLookup::Failed) {
        showMessage(QStringLiteral("The ") + record + QStringLiteral(" could not be read.  ") +
                        error,
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
    if (found == RecordLookup::NotFound) {
        showMessage(bowlerFound ? notFound : QStringLiteral("Bowler Not Found"), title);
        return false;
    }
    return true;
}

void RecordScreen::clearStyleHeader() {
    // Empties the five style values and both names, so nothing of the previous bowler is left.
    for (const char* name :
         {"lblBP_CAVERG", "lblBP_CROLL", "lblBP_CSPEED", "lblBP_CWEIGHT", "lblBP_CSTYLE"})
        label(QString::fromLatin1(name))->clear();
    m_firstName.clear();
    m_lastName.clear();
}

// ---- The menu of numbered records ---------------------------------------

void RecordScreen::useRecordMenu(const QString& menu, const QString& newItem,
                                 const QString& allItem, const QString& itemPrefix) {
    m_recordMenu = m_menu.menu(menu);
    m_newItem = item(newItem);
    m_allItem = item(allItem);
    m_itemPrefix = itemPrefix;
    // Data 0 on the new item matches chooseRecord(0), which stands for the new record.
    m_newItem->setData(0);
    m_menu.attach(newItem, [this] { chooseRecord(0); });
    m_menu.attach(allItem, [this] {
        // A positive number from the list is chosen; otherwise markCurrent runs.
        if (const int number = chooseFromList(); number > 0)
            chooseRecord(number);
        else
            markCurrent();
    });
}

void RecordScreen::fillRecordMenu(const QList<std::pair<int, QString>>& records) {
    // Items from the previous fill are removed first, so refilling never duplicates them.
    for (QAction* a : std::as_const(m_recordItems))
        m_menu.remove(a);
    m_recordItems.clear();
    for (int i = 0; i < records.size() && i < kMenuRecords; ++i) {
        const int number = records[i].first;
        // Items are named by position, so the third record gets the prefix followed by "(3)", and
        // each is inserted before the all item, which stays last.
        const QString name = m_itemPrefix + QStringLiteral("(%1)").arg(i + 1);
        QAction* a = m_menu.add(m_recordMenu,
                                {.name = name,
                                 .caption = records[i].second,
                                 .rule = MenuRule::Always,
                                 .checkable = true},
                                m_allItem);
        // The item's data is the record number, which markRecordMenu compares with the current
        // record.
        a->setData(number);
        m_menu.attach(name, [this, number] { chooseRecord(number); });
        m_recordItems << a;
    }
    // With exactly 50 records the all item is hidden; with 51 the menu shows the first 50 and the
    // all item.
    m_allItem->setVisible(records.size() > kMenuRecords);
}

void RecordScreen::markRecordMenu(int current, bool stored) {
    m_newItem->setChecked(!stored);
    bool listed = false;
    for (QAction* a : std::as_const(m_recordItems)) {
        // An item is checked only for a stored record whose number matches; e.g. stored record 60
        // of 70 matches no item, so the visible all item is checked.
        const bool on = stored && a->data().toInt() == current;
        a->setChecked(on);
        listed = listed || on;
    }
    // A record beyond the menu is marked on the list of all of them.
    m_allItem->setChecked(stored && !listed && m_allItem->isVisible());
}
