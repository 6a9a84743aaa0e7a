#pragma once

#include "core/FormBuilder.h"
#include "core/MenuTable.h"
#include "core/Twips.h"
#include "records/CardRecord.h"
#include "records/StoredRow.h"

#include <QList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

class EntryConventions;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
struct SaveGuard;

// How a record is written: over the stored one, or as a new one.
enum class SaveMode { Save, SaveNew };

// What the question about unsaved edits came to: nothing to ask, saved,
// saved as a new record, cancelled, or a save that was asked for and did not
// happen (the caller then stays on the record).
enum class SaveAnswer { No, Save, SaveNew, Cancel, NotSaved };

// The answer of the three-way save question ("SAVE", "SAVENEW", anything
// else is a cancel).
SaveAnswer saveAnswerOf(const QString& choice);

// The frame every record screen (bowler, card, ball) stands in: a menu bar
// built from a table over the navy drawing area, the entry conventions, the
// leave commands, activation each time an opener shows it, and the Help and
// About items the program attaches from outside.
class RecordScreen : public QWidget {
    Q_OBJECT
public:
    // Attaches what a menu item (by object name) does, for the items whose
    // windows live above this one (help, about, printing); enables it. Until
    // then the item stays disabled.
    void setCommand(const QString& itemName, std::function<void()> command);
    QAction* item(const QString& itemName) const;
    QMenuBar* menuBar() const { return m_menuBar; }
    // The drawing area below the menu bar; design twips count from its corner.
    QWidget* canvas() const { return m_canvas; }
    // The screen's own help topics ("BPBOWLER", "BPHAND", "BPBALL").
    QString helpKey() const { return m_helpKey; }

    EntryConventions* entry = nullptr;

    void setVisible(bool visible) override;

protected:
    RecordScreen(const QString& name, const QString& helpKey);

    // The menus of `table`, then Exit and Help; items of rule Screen ask
    // itemAvailable.
    void buildMenus(std::span<const MenuSpec> table);
    // The screen's own commands.
    void own(std::initializer_list<std::pair<const char*, std::function<void()>>> commands);
    virtual bool itemAvailable(const QString& itemName) const;
    void refreshMenus();
    // Runs each time an opener shows the screen (never when the screen's own
    // dialogs close, which leave it up).
    virtual void activate() = 0;

    // The frames and rules, drawn white under the fields.
    void buildDrawing(std::span<const FieldSpec> drawing, ShapeWidget::Form form);
    // The fields over the drawing: white boxes with black marks, typing
    // limits, the menu keys over text fields, the prompt line and the TAB
    // button the entry conventions move with.
    void buildRecordFields(std::span<const FieldSpec> fields);
    // Size, title and colours of the finished window.
    void finishWindow(const QString& purpose);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

    QLineEdit* text(const QString& name) const;
    QCheckBox* check(const QString& name) const;
    QLabel* label(const QString& name) const;

    // The field being typed in obeys its leave rule before it is stored.
    virtual void leaveRules(QWidget*) {}
    void leaveFocusedField();
    // Before a save question: an edit still in the focused field obeys its
    // leave rule first; a value as loaded is left as it is. False when
    // nothing was changed.
    bool editsToAsk();
    // A date field left empty or unreadable gets today; `normalise` puts a
    // readable one in the form "M/D/YYYY" too.
    void ensureDate(const QString& control, bool normalise);
    // Puts the focus on a field as the first one of a new record.
    void focusFirst(QWidget* field);

    // Before a save: tells the user which fields hold more than the record's
    // columns can store; true when there were any.
    virtual QString captionOf(const QString& control) const { return control; }
    bool reportMisfits(const QStringList& misfits, const QString& table, const QString& record,
                       const std::function<QString(const QString&)>& controlFor,
                       const std::function<QString(const QString&)>& valueFor);
    // The write of a record that minds other stations: `write` writes with
    // the guard and the error text, `loadTheirs` shows the other station's
    // version. The number written, or 0 (the user has been told why).
    int writeRecord(const QString& record,
                    const std::function<int(QString* error, SaveGuard* guard)>& write,
                    const std::function<void()>& loadTheirs);
    // Reads the bowler whose card or ball this is; false (the user has been
    // told) when there is none or it cannot be read.
    bool readBowler(int32_t id, CardBowler& bowler, const QString& title);
    // Reads the bowler and then the record with `read`; nothing is shown
    // unless both are there.
    bool readBowlerAndRecord(int32_t id, CardBowler& bowler,
                             const std::function<RecordLookup(QString* error)>& read,
                             const QString& record, const QString& notFound, const QString& title);
    // The bowler's bowling style along the bottom, at `top`; emptied for
    // another bowler.
    void buildStyleHeader(double top, const char* weightCaption);
    void clearStyleHeader();

    // The menu of a bowler's numbered records: `newItem` first, the first 50
    // records, then `allItem` for all of them.
    void useRecordMenu(const QString& menu, const QString& newItem, const QString& allItem,
                       const QString& itemPrefix);
    void fillRecordMenu(const QList<std::pair<int, QString>>& records);
    void markRecordMenu(int current, bool stored);
    // Chooses a record as its menu item does; 0 is the new record.
    virtual void chooseRecord(int) {}
    // The list of all records; 0 when the user chose none.
    virtual int chooseFromList() { return 0; }
    virtual void markCurrent() {}

    FormFields m_fields;
    // The record's row as this screen read or wrote it last.
    StoredRow m_asLoaded;
    // A save stopped and the stored record was loaded over the edits.
    bool m_theirsLoaded = false;
    QString m_firstName;
    QString m_lastName;

private:
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_canvas = nullptr;
    QString m_helpKey;
    MenuItems m_menu;
    QMenu* m_recordMenu = nullptr;
    QAction* m_newItem = nullptr;
    QAction* m_allItem = nullptr;
    QString m_itemPrefix;
    QList<QAction*> m_recordItems;
};
