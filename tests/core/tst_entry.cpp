/*
 * Exercises EntryConventions, the shared keyboard, prompt and highlight rules, on a small record
 * screen built for the test. Each test builds TestScreen with a style from recordScreen(selectAll)
 * or reduced(...), shows it, and gives a field focus as if tabbed to. It then sends keys to
 * whichever widget has focus. Afterwards it checks where focus went, the prompt line, the palette
 * colours, the changed flag and the counters kept by the screen's callbacks. init resets the app
 * state and installs a shutdown handler that only counts, so a close box that shuts the program
 * down leaves the test process running.
 */
#include "core/AppState.h"
#include "core/EntryConventions.h"
#include "core/Shutdown.h"
#include "core/StatusLine.h"
#include "core/Twips.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// A small record screen built on the shared conventions: a text field with a
// prompt, a pick list, a text field without a prompt, a check box and a
// visible button.
class TestScreen : public QWidget {
public:
    // The fields are created top to bottom at 600, 1000, 1400, 1800 and 2200 twips. That creation
    // order is the Tab order the tests expect, from the last name through to Save.
    explicit TestScreen(const EntryConventions::Style& style) {
        setObjectName(QStringLiteral("frmTEST"));
        prepareRecordScreen(this, QStringLiteral(" - Test Record"));
        txtBP_PLNAME = add<QLineEdit>("txtBP_PLNAME", "Enter the bowler's last name", 600);
        cboBP_CSTYLE = add<QComboBox>("cboBP_CSTYLE", "Choose the bowling style", 1000);
        cboBP_CSTYLE->setEditable(true);
        cboBP_CSTYLE->addItems({"Straight", "Stroker", "Cranker", "Backup"});
        txtBP_PNOTE = add<QLineEdit>("txtBP_PNOTE", "", 1400);
        chkBP_PMAILLIST =
            add<QCheckBox>("chkBP_PMAILLIST", "Put the bowler on the mailing list", 1800);
        cmdSAVE = add<QPushButton>("cmdSAVE", "Save this bowler", 2200);
        cmdSAVE->setText(QStringLiteral("&Save"));
        // The prompt line sits at 6360 twips, below every field.
        lblSTATUS = addPromptLine(this, 6360, 300);

        // The conventions object is made only after all fields exist, and its prompt line is set
        // before any field gets focus. Otherwise the first field's prompt would have nowhere to
        // go.
        entry = new EntryConventions(this, style);
        entry->promptLine = lblSTATUS;
        // An extra button named "TAB" is placed at a negative left position, outside where the
        // fields are drawn.
        entry->addTabButton(QStringLiteral("TAB"), -2000, 0);
        for (QWidget* w :
             {static_cast<QWidget*>(txtBP_PLNAME), static_cast<QWidget*>(cboBP_CSTYLE),
              static_cast<QWidget*>(txtBP_PNOTE), static_cast<QWidget*>(chkBP_PMAILLIST)})
            entry->wire(w);
        // Save alone gets the Enter and key roles. Enter on the focused Save presses it, while
        // Enter on the check box just before it only moves focus there.
        entry->wire(cmdSAVE, EntryConventions::EnterRole | EntryConventions::KeyRole);
        // Runs when focus moves to another field: the last name is upper-cased, so "bob" becomes
        // "BOB" on Tab. Focus lost to another window does not count as leaving.
        entry->onLeave = [this](QWidget* w) {
            if (w == txtBP_PLNAME)
                txtBP_PLNAME->setText(txtBP_PLNAME->text().toUpper());
        };
        // Esc runs this: it counts one exit and then asks about unsaved edits through CHECKSAVE.
        entry->exitCommand = [this] {
            ++exits;
            CHECKSAVE();
        };
        // The close box goes through this before the shutdown handler runs.
        entry->checkSave = [this] { CHECKSAVE(); };
        entry->helpCommand = [this] { ++helps; };
        connect(cmdSAVE, &QPushButton::clicked, this, [this] { ++saveClicks; });
    }

    // Asks only while there are unsaved edits.
    void CHECKSAVE() {
        if (!entry->changed())
            return;
        if (askYesNo(QStringLiteral("Save changes to this bowler?"), QStringLiteral("Msg")))
            ++saves;
        entry->setChanged(false);
    }

    // Creates one child field, names it, gives it its prompt and places it 1000 twips from the
    // left, 3000 wide and 300 high.
    template <class W> W* add(const char* name, const char* prompt, double top) {
        auto* w = new W(this);
        w->setObjectName(QString::fromLatin1(name));
        setPrompt(w, QString::fromLatin1(prompt));
        placeTwips(w, 1000, top, 3000, 300);
        return w;
    }

    QLineEdit* txtBP_PLNAME;
    QComboBox* cboBP_CSTYLE;
    QLineEdit* txtBP_PNOTE;
    QCheckBox* chkBP_PMAILLIST;
    QPushButton* cmdSAVE;
    QLabel* lblSTATUS;
    EntryConventions* entry;
    // Counters the tests read to see which commands ran and how often.
    int exits = 0;
    int helps = 0;
    int saves = 0;
    int saveClicks = 0;
};

// Sends the key to the focused widget, so each key lands wherever the conventions last moved
// focus.
void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k), modifiers);
}

// The Base and Text palette roles are where the highlight colours are checked.
QColor base(QWidget* w) {
    return w->palette().color(QPalette::Base);
}
QColor text(QWidget* w) {
    return w->palette().color(QPalette::Text);
}
} // namespace

class TestEntry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void enterMovesToNextFieldAndPressesNoVisibleButton_data();
    void enterMovesToNextFieldAndPressesNoVisibleButton();
    void enterOnFocusedButtonPressesIt();
    void arrowKeys_data();
    void arrowKeys();
    void promptLineFollowsFocus();
    void highlightAndLeaveNormalisation();
    void selectAllOnFocusFollowsStyle_data();
    void selectAllOnFocusFollowsStyle();
    void everyEditSetsChangedFlag_data();
    void everyEditSetsChangedFlag();
    void escRunsExit();
    void messageBoxDoesNotLeaveTheField();
    void closeBoxAsksThenShutsDown_data();
    void closeBoxAsksThenShutsDown();
    void reducedForm();

private:
    void showAndFocus(TestScreen& s, QWidget* field);
    int m_shutdowns = 0;
};

void TestEntry::init() {
    resetAppState();
    m_shutdowns = 0;
    // Replaces the real shutdown with a counter, which closeBoxAsksThenShutsDown expects to reach
    // 1 and reducedForm expects to stay at 0.
    setShutdownHandler([this] { ++m_shutdowns; });
}

// The screen must be the active window for focus events to arrive. TabFocusReason makes the focus
// look like a user's Tab.
void TestEntry::showAndFocus(TestScreen& s, QWidget* field) {
    s.show();
    QApplication::setActiveWindow(&s);
    QVERIFY(QTest::qWaitForWindowActive(&s));
    field->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), field);
}

void TestEntry::enterMovesToNextFieldAndPressesNoVisibleButton_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    // Each row is one Enter press. Return and keypad Enter act the same, and the check box hands
    // on to the Save button without pressing it.
    QTest::newRow("text field") << "txtBP_PLNAME" << int(Qt::Key_Return) << "cboBP_CSTYLE";
    QTest::newRow("keypad Enter") << "txtBP_PLNAME" << int(Qt::Key_Enter) << "cboBP_CSTYLE";
    QTest::newRow("pick list") << "cboBP_CSTYLE" << int(Qt::Key_Return) << "txtBP_PNOTE";
    QTest::newRow("field without prompt")
        << "txtBP_PNOTE" << int(Qt::Key_Return) << "chkBP_PMAILLIST";
    QTest::newRow("check box before the button")
        << "chkBP_PMAILLIST" << int(Qt::Key_Return) << "cmdSAVE";
}

void TestEntry::enterMovesToNextFieldAndPressesNoVisibleButton() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    TestScreen s(EntryConventions::recordScreen(true));
    // The fetched int named key hides the helper, hence the global ::key call that follows.
    showAndFocus(s, s.findChild<QWidget*>(from));
    ::key(key);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    // Enter neither pressed Save nor ran the exit command.
    QCOMPARE(s.saveClicks, 0);
    QCOMPARE(s.exits, 0);
}

void TestEntry::enterOnFocusedButtonPressesIt() {
    TestScreen s(EntryConventions::recordScreen(true));
    showAndFocus(s, s.cmdSAVE);
    key(Qt::Key_Return);
    QCOMPARE(s.saveClicks, 1);
}

void TestEntry::arrowKeys_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("styleIndex"); // pick list's index afterwards (starts at 1)
    QTest::newRow("down in a text field")
        << "txtBP_PLNAME" << int(Qt::Key_Down) << "cboBP_CSTYLE" << 1;
    QTest::newRow("up in a text field") << "txtBP_PNOTE" << int(Qt::Key_Up) << "cboBP_CSTYLE" << 1;
    QTest::newRow("up on a check box")
        << "chkBP_PMAILLIST" << int(Qt::Key_Up) << "txtBP_PNOTE" << 1;
    // In the pick list Up and Down change the choice and keep focus. Starting from index 1, Down
    // gives 2 and Up gives 0.
    QTest::newRow("down in the pick list")
        << "cboBP_CSTYLE" << int(Qt::Key_Down) << "cboBP_CSTYLE" << 2;
    QTest::newRow("up in the pick list")
        << "cboBP_CSTYLE" << int(Qt::Key_Up) << "cboBP_CSTYLE" << 0;
}

void TestEntry::arrowKeys() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(int, styleIndex);
    TestScreen s(EntryConventions::recordScreen(true));
    // Index 1 leaves room for both Up and Down to change the choice.
    s.cboBP_CSTYLE->setCurrentIndex(1);
    showAndFocus(s, s.findChild<QWidget*>(from));
    ::key(key);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    QCOMPARE(s.cboBP_CSTYLE->currentIndex(), styleIndex);
}

void TestEntry::promptLineFollowsFocus() {
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
    TestScreen s(EntryConventions::recordScreen(true));
    // The title is the app title followed by the suffix given to prepareRecordScreen.
    QCOMPARE(s.windowTitle(), QStringLiteral("ORB Pro Shop for Windows - Test Record"));
    // Before any field has focus, the line shows the default text.
    QCOMPARE(s.lblSTATUS->text(), QStringLiteral("Use ALT key to access menu bar"));
    showAndFocus(s, s.txtBP_PLNAME);
    QCOMPARE(s.lblSTATUS->text(), QStringLiteral("Enter the bowler's last name"));
    key(Qt::Key_Tab);
    QCOMPARE(s.lblSTATUS->text(), QStringLiteral("Choose the bowling style"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), s.txtBP_PNOTE);
    QCOMPARE(s.lblSTATUS->text(), QString()); // no prompt: the line is emptied
    // Here the kind is "txt", the same letters that begin the field's name.
    QCOMPARE(s.entry->lastFieldName(), QStringLiteral("txtBP_PNOTE"));
    QCOMPARE(s.entry->lastFieldKind(), QStringLiteral("txt"));

    // The hook gets the widget and its prompt and returns the text to show. Here it appends "!".
    s.entry->rewritePrompt = [](QWidget*, const QString& p) { return p + QStringLiteral("!"); };
    key(Qt::Key_Tab);
    QCOMPARE(s.lblSTATUS->text(), QStringLiteral("Put the bowler on the mailing list!"));
}

void TestEntry::highlightAndLeaveNormalisation() {
    TestScreen s(EntryConventions::recordScreen(true));
    // Only this field is given the highlight look: red on white while entered, yellow on navy once
    // left.
    applyFieldLook(s.txtBP_PLNAME);
    showAndFocus(s, s.txtBP_PLNAME);
    QCOMPARE(base(s.txtBP_PLNAME), entrycolour::red);
    QCOMPARE(text(s.txtBP_PLNAME), entrycolour::white);
    QTest::keyClicks(s.txtBP_PLNAME, QStringLiteral("bob"));
    key(Qt::Key_Tab);
    QCOMPARE(base(s.txtBP_PLNAME), entrycolour::navy);
    QCOMPARE(text(s.txtBP_PLNAME), entrycolour::yellow);
    QCOMPARE(s.txtBP_PLNAME->text(), QStringLiteral("BOB"));
    // A pick list is never highlighted.
    QVERIFY(base(s.cboBP_CSTYLE) != entrycolour::red);
}

void TestEntry::selectAllOnFocusFollowsStyle_data() {
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("card, ball and shop screens") << true;
    QTest::newRow("bowler screen") << false;
}

void TestEntry::selectAllOnFocusFollowsStyle() {
    QFETCH(bool, selectAll);
    TestScreen s(EntryConventions::recordScreen(selectAll));
    // The text is set before focus arrives, so the selection made on entry can be seen. Two Tabs
    // reach the note by keyboard.
    s.txtBP_PNOTE->setText(QStringLiteral("LEFT HANDED"));
    showAndFocus(s, s.txtBP_PLNAME);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), s.txtBP_PNOTE);
    QCOMPARE(s.txtBP_PNOTE->selectedText(), selectAll ? QStringLiteral("LEFT HANDED") : QString());
}

void TestEntry::everyEditSetsChangedFlag_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("typing in a text field") << "txt";
    QTest::newRow("typing in a pick list") << "cbo-type";
    QTest::newRow("choosing in a pick list") << "cbo-pick";
    QTest::newRow("clicking a check box") << "chk";
}

void TestEntry::everyEditSetsChangedFlag() {
    QFETCH(QString, edit);
    TestScreen s(EntryConventions::recordScreen(true));
    showAndFocus(s, s.txtBP_PLNAME);
    QVERIFY(!s.entry->changed());
    // One edit of each kind, each through keys or focus as a user would make it.
    if (edit == "txt") {
        QTest::keyClicks(s.txtBP_PLNAME, QStringLiteral("X"));
    } else if (edit == "cbo-type") {
        s.cboBP_CSTYLE->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z"));
    } else if (edit == "cbo-pick") {
        s.cboBP_CSTYLE->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Down);
    } else {
        s.chkBP_PMAILLIST->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
    }
    QVERIFY(s.entry->changed());
    s.entry->setChanged(false); // as after load, clear, save and navigation
    QVERIFY(!s.entry->changed());
}

void TestEntry::escRunsExit() {
    TestScreen s(EntryConventions::recordScreen(true));
    ScriptedPrompter prompter;
    // The Yes is queued before Esc, so CHECKSAVE's question gets it and one save is counted.
    prompter.answers << PromptAnswer::Yes;
    showAndFocus(s, s.txtBP_PLNAME);
    QTest::keyClicks(s.txtBP_PLNAME, QStringLiteral("SMITH"));
    key(Qt::Key_Escape);
    QCOMPARE(s.exits, 1);
    QCOMPARE(prompter.texts(), QStringList{"Save changes to this bowler?"});
    QCOMPARE(s.saves, 1);
}

void TestEntry::messageBoxDoesNotLeaveTheField() {
    // Focus that leaves with the window (a message, another window) is no
    // move between fields: the field stays entered and is not normalised.
    TestScreen s(EntryConventions::recordScreen(true));
    showAndFocus(s, s.txtBP_PLNAME);
    QTest::keyClicks(s.txtBP_PLNAME, QStringLiteral("bob"));
    // Another top-level window takes activation, as a message box would.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(s.txtBP_PLNAME->text(), QStringLiteral("bob"));
    QApplication::setActiveWindow(&s);
    QVERIFY(QTest::qWaitForWindowActive(&s));
    QCOMPARE(QApplication::focusWidget(), s.txtBP_PLNAME);
    // Still red on return: the field was never left, so it is still entered.
    QCOMPARE(base(s.txtBP_PLNAME), entrycolour::red);
    key(Qt::Key_Tab);
    QCOMPARE(s.txtBP_PLNAME->text(), QStringLiteral("BOB"));
}

void TestEntry::closeBoxAsksThenShutsDown_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("saves");
    // With nothing changed no question is asked, and the queued answer goes unused.
    QTest::newRow("unsaved edits, saved") << true << int(PromptAnswer::Yes) << 1;
    QTest::newRow("unsaved edits, dropped") << true << int(PromptAnswer::No) << 0;
    QTest::newRow("nothing changed") << false << int(PromptAnswer::Yes) << 0;
}

void TestEntry::closeBoxAsksThenShutsDown() {
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(int, saves);
    TestScreen s(EntryConventions::recordScreen(true));
    ScriptedPrompter prompter;
    prompter.answers.enqueue(static_cast<PromptAnswer>(answer));
    showAndFocus(s, s.txtBP_PLNAME);
    if (edited)
        QTest::keyClicks(s.txtBP_PLNAME, QStringLiteral("SMITH"));
    // close() returns false and the screen stays visible. The save question comes first, then the
    // shutdown handler runs once.
    QVERIFY(!s.close()); // the close box
    QVERIFY(s.isVisible());
    QCOMPARE(prompter.texts(),
             edited ? QStringList{"Save changes to this bowler?"} : QStringList{});
    QCOMPARE(s.saves, saves);
    QCOMPARE(m_shutdowns, 1);
}

void TestEntry::reducedForm() {
    // The reduced style sends prompts to the main status line. The screen's own line keeps its
    // default text.
    TestScreen s(EntryConventions::reduced(false, EntryConventions::PromptTarget::MainStatusLine));
    showAndFocus(s, s.txtBP_PLNAME);
    QCOMPARE(statusText(), QStringLiteral("Enter the bowler's last name"));
    QCOMPARE(s.lblSTATUS->text(), QStringLiteral("Use ALT key to access menu bar"));
    QCOMPARE(s.txtBP_PLNAME->selectedText(), QString()); // empty field
    QTest::keyClicks(s.txtBP_PLNAME, QStringLiteral("SMITH"));
    // The reduced style keeps no change tracking, no highlight and no arrow moves. Enter, F1 and
    // Esc still work, and the close box closes without a shutdown.
    QVERIFY(!s.entry->changed()); // no change tracking
    QVERIFY(base(s.txtBP_PLNAME) != entrycolour::red);
    key(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), s.txtBP_PLNAME); // no arrow moves
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), s.cboBP_CSTYLE); // Enter still moves on
    key(Qt::Key_F1);
    QCOMPARE(s.helps, 1);
    key(Qt::Key_Escape);
    QCOMPARE(s.exits, 1);
    QVERIFY(s.close()); // closes like any window
    QCOMPARE(m_shutdowns, 0);
}

QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
