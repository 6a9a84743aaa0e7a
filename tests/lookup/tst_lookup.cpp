/*
 * Tests the bowler lookup: splitting a typed "last, first" name into parts and a LIKE prefix
 * pattern, the select dialog that returns a bowler id either directly or through a pick list, the
 * directory screen, the delete command, and the paged pick-list model. Before each test, init sets
 * up a fresh working folder and database seeded with the fourteen bowlers in kBowlers, plus a
 * scripted prompter that records message boxes and supplies queued answers. Modal windows are
 * driven by whenModal handlers registered before the call that opens them. A handler for a later
 * window is registered inside the handler for the window before it. Results are checked through
 * returned ids, pick-list rows, status-line texts and prompt titles and texts.
 */
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "lookup/BowlerCommands.h"
#include "lookup/BowlerSearch.h"
#include "lookup/frmDIRECT.h"
#include "lookup/frmSELECT.h"
#include "lookup/frmSELWIN.h"
#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// Types a name into the select dialog (replacing what is selected) and presses Enter.
void typeAndEnter(QLineEdit* box, const QString& text) {
    // Each character is sent as its own key event, so the line edit's key handling sees the text
    // as typed. Characters below 0x80 go through keyClick. Other characters use the upper-cased
    // code point as the key and carry the character itself as the text, so "é" is sent as key
    // U+00C9 with text "é".
    for (const QChar ch : text) {
        // keyClicks takes ASCII only; other letters go as key events with their text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(box, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
    }
    // Return submits the name, and the handlers queued beforehand then act on whatever window that
    // opens.
    QTest::keyClick(box, Qt::Key_Return);
}

// Reads only the rows the shared pick list's model has loaded so far. With a paged model, rows not
// yet fetched are left out.
QStringList listRows() {
    const BowlerListModel* m = Screens::single<frmSELWIN>().model();
    QStringList rows;
    for (int i = 0; i < m->rowCount(); ++i)
        rows << m->row(i).display();
    return rows;
}

// One seed row for BPBOWLER; addBowler stores an empty phone or email as NULL.
struct Bowler {
    int id;
    const char* last;
    const char* first;
    const char* phone;
    const char* email;
};

// The SM group mixes SM_ITH and SMXITH so an unescaped underscore would match both. "100%" and
// "1000" likewise catch an unescaped percent. The accented rows exercise upper-casing and the
// sharp s.
const QList<Bowler> kBowlers = {
    {1, "SMITH", "JOHN", "(555) 123-4567", "john@example.com"},
    {2, "SMITH", "JOHNNY", "(555) 765-4321", ""},
    {3, "SMALL", "ANN", "", ""},
    {4, "SMYTHE", "BOB", "", ""},
    {5, "JONES", "MARY", "", ""},
    {6, "O'BRIEN", "PAT", "", ""},
    {7, "100%", "CLUB", "", ""},
    {8, "1000", "CLUB", "", ""},
    {9, "SM_ITH", "ZED", "", ""},
    {10, "SMXITH", "ZED", "", ""},
    // As typed into the bowler screen; stored through the same upper-casing rule.
    {11, "\u00e9cole", "Marie", "", ""},
    {12, "M\u00fcller", "hans", "", ""},
    {13, "\u00d8stergaard", "Line", "", ""},
    {14, "Stra\u00dfe", "Anna", "", ""},
};
} // namespace

// Each slot runs against the fresh database that init builds, and cleanup tears it down.
class TestLookup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void splitAndPattern_data();
    void splitAndPattern();
    void search_data();
    void search();
    void exactSingleMatchIsTakenDirectly();
    void pickListChoiceAndStatusLines();
    void escInListThenEscInDialog();
    void nameNotFound();
    void nextOpeningShowsLastNameSelected();
    void directoryShowsPhoneAndEmail();
    void directoryFindsAccentedNames();
    void deleteBowlerCommand_data();
    void deleteBowlerCommand();
    void pickListReadsPagesAndHoldsNoLock();
    void pickListPagesOnAServerShop();

private:
    void addBowler(int id, const QString& last, const QString& first, const QString& phone = {},
                   const QString& email = {});
    std::unique_ptr<TempWorkingFolder> m_folder;
    // Stands in for message boxes: answers are consumed by prompts in order, and shown, texts()
    // and titles() report what was displayed.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TestLookup::initTestCase() {
    StatusLine::install(nullptr); // status-line texts are kept for the checks
}

void TestLookup::init() {
    // Order matters. The state is reset and the folder is created and filled before the database
    // is opened. The path BPDATA.MDB is relative, so it is created in that working folder.
    resetAppState();
    m_folder = std::make_unique<TempWorkingFolder>();
    m_folder->copyHelpDatabase();
    m_prompter = std::make_unique<ScriptedPrompter>();
    AppState.databasePath = QStringLiteral("BPDATA.MDB");
    QVERIFY(OpenOrCreateDatabase(AppState.databasePath));
    QVERIFY(SetDataConnections(DataMode::Load, AppState.databasePath));
    // Both names go through NameKey before insert, so stored keys follow the same rule the lookup
    // applies. For example, "Müller" is listed as MÜLLER.
    for (const Bowler& b : kBowlers)
        addBowler(b.id, NameKey(QString::fromUtf8(b.last)), NameKey(QString::fromUtf8(b.first)),
                  b.phone, b.email);
    // Drops any prompts raised during setup, so each test counts only its own.
    m_prompter->shown.clear();
    // Nothing may stay open if a step never ran.
    QTimer::singleShot(20000, [] {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
}

void TestLookup::cleanup() {
    // A window still open here means some handler did not finish its step. The connections are
    // unloaded before the folder holding the file is removed.
    QVERIFY(!QApplication::activeModalWidget());
    SetDataConnections(DataMode::Unload, QString());
    m_prompter.reset();
    m_folder.reset();
}

void TestLookup::addBowler(int id, const QString& last, const QString& first, const QString& phone,
                           const QString& email) {
    // Values bind positionally. An empty phone or email becomes a null QVariant, so the column is
    // NULL rather than an empty string.
    QVERIFY(DataConnections::instance().Data2.exec(
        QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PTNUM1, "
                       "BP_PEMAILNO) VALUES (?, ?, ?, ?, ?)"),
        {id, last, first, phone.isEmpty() ? QVariant() : phone,
         email.isEmpty() ? QVariant() : email}));
}

// Each row gives the typed text, the expected last and first parts, and the LIKE pattern built
// from the last part.
void TestLookup::splitAndPattern_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("lastPattern");
    // Surrounding spaces are trimmed and letter case is kept. A trailing % turns the name into a
    // prefix match.
    QTest::newRow("last name only") << "  smith "
                                    << "smith"
                                    << ""
                                    << "smith%";
    // Only the first comma splits. Spaces around it are dropped, and later commas stay in the
    // first name.
    QTest::newRow("first comma splits") << "SMITH , JOHN, JR"
                                        << "SMITH"
                                        << "JOHN, JR"
                                        << "SMITH%";
    QTest::newRow("comma with nothing after") << "SMITH,"
                                              << "SMITH"
                                              << ""
                                              << "SMITH%";
    // * becomes % and ? becomes _, then the prefix % is appended: "SM*H?" gives "SM%H_%".
    QTest::newRow("typed wildcards") << "SM*H?"
                                     << "SM*H?"
                                     << ""
                                     << "SM%H_%";
    // A typed % or _ is escaped with a backslash so it matches only itself: "100%_" gives
    // 100\%\_%.
    QTest::newRow("percent and underscore are literal") << "100%_"
                                                        << "100%_"
                                                        << ""
                                                        << "100\\%\\_%";
    // The escape character is itself doubled: A\B gives A\\B%.
    QTest::newRow("backslash is literal") << "A\\B"
                                          << "A\\B"
                                          << ""
                                          << "A\\\\B%";
}

void TestLookup::splitAndPattern() {
    QFETCH(QString, typed);
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, lastPattern);
    const TypedName n = SplitTypedName(typed);
    QCOMPARE(n.last, last);
    QCOMPARE(n.first, first);
    QCOMPARE(PrefixPattern(n.last), lastPattern);
}

// rows is the expected pick list in order; when it is empty, the id must come back without the
// list being shown. The list handler presses Enter on the first row, which gives result.
void TestLookup::search_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows"); // the pick list; empty = taken directly
    QTest::addColumn<int>("result");
    // All six SM names appear, in this exact order. Enter takes the first row, SM_ITH, which is id
    // 9.
    QTest::newRow("sm: every SM bowler in name order")
        << "sm" << QStringList{"SM_ITH,   ZED",   "SMALL,   ANN",  "SMITH,   JOHN",
                               "SMITH,   JOHNNY", "SMXITH,   ZED", "SMYTHE,   BOB"}
        << 9;
    // JOHN also prefixes JOHNNY, so two rows match and the list is shown even though one is exact.
    QTest::newRow("SMITH, JOHN while JOHNNY exists")
        << "SMITH, JOHN" << QStringList{"SMITH,   JOHN", "SMITH,   JOHNNY"} << 1;
    // An empty first name matches every first name, so both SMITHs are listed.
    QTest::newRow("SMITH alone always shows the list")
        << "SMITH" << QStringList{"SMITH,   JOHN", "SMITH,   JOHNNY"} << 1;
    QTest::newRow("SMITH, matches every first name")
        << "smith," << QStringList{"SMITH,   JOHN", "SMITH,   JOHNNY"} << 1;
    // Only JOHNNY matches, yet the list is still shown. With wildcards, the typed names never
    // equal the stored ones.
    QTest::newRow("typed wildcards keep their meaning")
        << "?MITH, J*NY" << QStringList{"SMITH,   JOHNNY"} << 2;
    // Escaping lets these punctuated names match one row exactly, so the id returns with no list.
    // The % does not also reach 1000, and the _ does not reach SMXITH.
    QTest::newRow("quote found exactly") << "o'brien, pat" << QStringList{} << 6;
    QTest::newRow("percent found exactly") << "100%, CLUB" << QStringList{} << 7;
    QTest::newRow("underscore found exactly") << "SM_ITH, ZED" << QStringList{} << 9;
    // Small accented letters are upper-cased before comparing. The typed ß upper-cases to the same
    // SS form stored for row 14, so both spellings find it.
    QTest::newRow("accented capital from small letter")
        << QStringLiteral("\u00e9cole, marie") << QStringList{} << 11;
    QTest::newRow("umlaut, either case")
        << QStringLiteral("m\u00fcller, HANS") << QStringList{} << 12;
    QTest::newRow("slashed o") << QStringLiteral("\u00f8stergaard, line") << QStringList{} << 13;
    QTest::newRow("sharp s typed") << QStringLiteral("stra\u00dfe, anna") << QStringList{} << 14;
    QTest::newRow("sharp s stored as SS") << "STRASSE, anna" << QStringList{} << 14;
    // ? stands for one character even when it is Ü. The single match is still listed because of
    // the wildcard.
    QTest::newRow("wildcard stands for an accented letter")
        << "m?ller" << QStringList{QStringLiteral("M\u00dcLLER,   HANS")} << 12;
    QTest::newRow("accented prefix with wildcard")
        << QStringLiteral("\u00e9c*, m") << QStringList{QStringLiteral("\u00c9COLE,   MARIE")}
        << 11;
}

// SelectBowlerDialog blocks while modal, so the handlers must be queued first. The list handler is
// queued only if a list is expected, and only once the dialog is up. Afterwards, no prompt may
// have appeared and both windows must be hidden.
void TestLookup::search() {
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QFETCH(int, result);
    QStringList shown;
    bool listShown = false;
    whenModal(QStringLiteral("frmSELECT"), [&](QWidget* w) {
        if (!rows.isEmpty()) {
            whenModal(QStringLiteral("frmSELWIN"), [&](QWidget* list) {
                listShown = true;
                shown = listRows();
                // The first row starts selected; Enter takes it.
                QTest::keyClick(static_cast<frmSELWIN*>(list)->DBList1, Qt::Key_Return);
            });
        }
        typeAndEnter(static_cast<frmSELECT*>(w)->txtNAME, typed);
    });
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Select Bowler")), result);
    QCOMPARE(listShown, !rows.isEmpty());
    QCOMPARE(shown, rows);
    QCOMPARE(m_prompter->shown.size(), 0);
    QVERIFY(!Screens::single<frmSELECT>().isVisible());
    QVERIFY(!Screens::single<frmSELWIN>().isVisible());
}

// With JOHNNY deleted, "smith, john" has one exact match and returns 1 directly. The list handler
// is registered first as a guard and stays pending through that call. It fires in the second call,
// where "SMITH" does open the list; it then rejects the list and the reopened dialog, giving -1.
void TestLookup::exactSingleMatchIsTakenDirectly() {
    QVERIFY(DataConnections::instance().Data2.exec(
        QStringLiteral("DELETE FROM BPBOWLER WHERE BP_PIDNUM = 2")));
    bool listShown = false;
    whenModal(QStringLiteral("frmSELWIN"), [&](QWidget* list) {
        listShown = true;
        whenModal(QStringLiteral("frmSELECT"),
                  [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        static_cast<QDialog*>(list)->reject();
    });
    whenModal(QStringLiteral("frmSELECT"), [](QWidget* w) {
        typeAndEnter(static_cast<frmSELECT*>(w)->txtNAME, QStringLiteral("smith, john"));
    });
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Enter Card - Select Bowler")), 1);
    QVERIFY(!listShown);
    // A directly taken name is stored with two spaces after the comma. The dialog title is the
    // caption passed in.
    QCOMPARE(AppState.currentBowlerName, QStringLiteral("SMITH,  JOHN"));
    QCOMPARE(Screens::single<frmSELECT>().windowTitle(),
             QStringLiteral("Enter Card - Select Bowler"));
    // Only SMITH alone cannot pick directly: the empty first name never equals JOHN.
    whenModal(QStringLiteral("frmSELECT"), [](QWidget* w) {
        typeAndEnter(static_cast<frmSELECT*>(w)->txtNAME, QStringLiteral("SMITH"));
    });
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Select Bowler")), -1);
    QVERIFY(listShown);
    // Polls until the rejected windows have gone, because cleanup fails if any modal window
    // remains.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// The status line is read at each window: the dialog asks for a name, and the list asks for a
// pick. While the list is up, currentBowlerName holds the typed text. Down moves to row 1, JOHNNY,
// so id 2 is returned and the list form of the name, with three spaces, is stored.
void TestLookup::pickListChoiceAndStatusLines() {
    QStringList statuses;
    whenModal(QStringLiteral("frmSELECT"), [&](QWidget* w) {
        statuses << statusText();
        whenModal(QStringLiteral("frmSELWIN"), [&](QWidget* w) {
            auto* list = static_cast<frmSELWIN*>(w);
            statuses << statusText();
            QCOMPARE(AppState.currentBowlerName, QStringLiteral("SMITH")); // the typed text
            QCOMPARE(list->DBList1->currentIndex().row(), 0);
            QTest::keyClick(list->DBList1, Qt::Key_Down); // arrows move within the list
            QTest::keyClick(list->DBList1, Qt::Key_Return);
        });
        typeAndEnter(static_cast<frmSELECT*>(w)->txtNAME, QStringLiteral("SMITH"));
    });
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Select Bowler")), 2);
    QCOMPARE(statuses,
             (QStringList{"Enter Last Name, First Name", "Select a bowler from the list"}));
    QCOMPARE(AppState.currentBowlerName, QStringLiteral("SMITH,   JOHNNY"));
}

// Esc in the list goes back to the dialog. The dialog's status is restored and "SM" is selected so
// the next typing replaces it. A second Esc ends the call with -1 and no bowler selected. The
// inner frmSELECT handler is queued from the list handler, so it fires only when the dialog
// becomes modal again.
void TestLookup::escInListThenEscInDialog() {
    QString statusBack;
    QString nameBack;
    whenModal(QStringLiteral("frmSELECT"), [&](QWidget* w) {
        auto* dialog = static_cast<frmSELECT*>(w);
        whenModal(QStringLiteral("frmSELWIN"), [&, dialog](QWidget* w) {
            whenModal(QStringLiteral("frmSELECT"), [&, dialog](QWidget* w) {
                // Back in the dialog, ready for another try.
                statusBack = statusText();
                nameBack = dialog->txtNAME->selectedText();
                QTest::keyClick(static_cast<frmSELECT*>(w)->txtNAME, Qt::Key_Escape);
            });
            QTest::keyClick(static_cast<frmSELWIN*>(w)->DBList1, Qt::Key_Escape);
        });
        typeAndEnter(dialog->txtNAME, QStringLiteral("SM"));
    });
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Select Bowler")), -1);
    QCOMPARE(statusBack, QStringLiteral("Enter Last Name, First Name"));
    QCOMPARE(nameBack, QStringLiteral("SM"));
    QCOMPARE(AppState.selectedBowlerId, -1);
}

// An unmatched name raises one "Msg" prompt and leaves the dialog open for another try; only the
// Exit button ends it.
void TestLookup::nameNotFound() {
    bool stillOpen = false;
    whenModal(QStringLiteral("frmSELECT"), [&](QWidget* w) {
        auto* dialog = static_cast<frmSELECT*>(w);
        typeAndEnter(dialog->txtNAME, QStringLiteral("ZZTOP"));
        stillOpen = dialog->isVisible();
        QTest::mouseClick(dialog->cmdEXIT, Qt::LeftButton);
    });
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Select Bowler")), -1);
    QVERIFY(stillOpen);
    QCOMPARE(m_prompter->texts(), QStringList{"Name not found.  Please Re-enter."});
    QCOMPARE(m_prompter->titles(), QStringList{"Msg"});
}

// After JONES, MARY is picked, the next opening fills the box with her stored name, fully
// selected.
void TestLookup::nextOpeningShowsLastNameSelected() {
    whenModal(QStringLiteral("frmSELECT"), [](QWidget* w) {
        typeAndEnter(static_cast<frmSELECT*>(w)->txtNAME, QStringLiteral("JONES, MARY"));
    });
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Select Bowler")), 5);
    QString shown;
    QString selected;
    whenModal(QStringLiteral("frmSELECT"), [&](QWidget* w) {
        auto* dialog = static_cast<frmSELECT*>(w);
        shown = dialog->txtNAME->text();
        selected = dialog->txtNAME->selectedText();
        QTest::keyClick(dialog->cmdEXIT, Qt::Key_Escape);
    });
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Select Bowler")), -1);
    QCOMPARE(shown, QStringLiteral("JONES,  MARY"));
    QCOMPARE(selected, shown);
}

void TestLookup::directoryShowsPhoneAndEmail() {
    QStringList seen;
    // pick builds a handler that queues a list step choosing the given row and clicking Select. It
    // then replaces the box text, types, and records the name box, phone and email joined by |.
    // Finally it passes the same window to then, so several searches run in one directory session.
    auto pick = [&seen](const QString& typed, int row, std::function<void(QWidget*)> then) {
        return [&seen, typed, row, then](QWidget* w) {
            auto* directory = static_cast<frmDIRECT*>(w);
            whenModal(QStringLiteral("frmSELWIN"), [row](QWidget* w) {
                auto* list = static_cast<frmSELWIN*>(w);
                list->DBList1->setCurrentIndex(list->model()->index(row, 0));
                QTest::mouseClick(list->cmdSELECT, Qt::LeftButton);
            });
            directory->txtNAME->selectAll();
            typeAndEnter(directory->txtNAME, typed);
            seen << directory->txtNAME->text() + QLatin1Char('|') +
                        directory->lblBP_PTNUM1->text() + QLatin1Char('|') +
                        directory->lblBP_PEMAIL->text();
            then(w);
        };
    };
    // The second search runs from the first one's continuation while the directory stays open, and
    // Esc closes it. JOHNNY has no email, so his record ends with an empty field.
    whenModal(QStringLiteral("frmDIRECT"), pick(QStringLiteral("smith, john"), 0, [&](QWidget* w) {
                  // Even a single exact match goes through the list here.
                  pick(QStringLiteral("smith, johnny"), 0, [](QWidget* w) {
                      QTest::keyClick(static_cast<frmDIRECT*>(w)->txtNAME, Qt::Key_Escape);
                  })(w);
              }));
    OpenDirectory();
    QCOMPARE(seen, (QStringList{"SMITH, JOHN|(555) 123-4567|john@example.com",
                                "SMITH, JOHNNY|(555) 765-4321|"}));
    QCOMPARE(statusText(), QStringLiteral("Enter Last Name, First Name"));
}

// "øster, l" upper-cases to match ØSTERGAARD, LINE as the only row. The directory box is then
// filled with the stored name, and no prompt appears.
void TestLookup::directoryFindsAccentedNames() {
    QStringList rows;
    QString shown;
    whenModal(QStringLiteral("frmDIRECT"), [&](QWidget* w) {
        auto* directory = static_cast<frmDIRECT*>(w);
        whenModal(QStringLiteral("frmSELWIN"), [&](QWidget* list) {
            rows = listRows();
            QTest::keyClick(static_cast<frmSELWIN*>(list)->DBList1, Qt::Key_Return);
        });
        typeAndEnter(directory->txtNAME, QStringLiteral("\u00f8ster, l"));
        shown = directory->txtNAME->text();
        QTest::keyClick(directory->txtNAME, Qt::Key_Escape);
    });
    OpenDirectory();
    QCOMPARE(rows, QStringList{QStringLiteral("\u00d8STERGAARD,   LINE")});
    QCOMPARE(shown, QStringLiteral("\u00d8STERGAARD, LINE"));
    QVERIFY(m_prompter->shown.isEmpty());
}

// answer is queued for the confirmation prompt. On Yes, a second prompt titled with the bowler id
// reports the deletion; on No, only the confirmation appears.
void TestLookup::deleteBowlerCommand_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("confirmed") << int(PromptAnswer::Yes)
                               << QStringList{"Bowler: O'BRIEN,  PAT", "Bowler :6"} << true;
    QTest::newRow("declined") << int(PromptAnswer::No) << QStringList{"Bowler: O'BRIEN,  PAT"}
                              << false;
}

// The answer is queued before the command so the confirmation consumes it. After a deletion, the
// current name is cleared. The count is read through Data3 to see what the command left in the
// table.
void TestLookup::deleteBowlerCommand() {
    QFETCH(int, answer);
    QFETCH(QStringList, titles);
    QFETCH(bool, deleted);
    m_prompter->answers.enqueue(static_cast<PromptAnswer>(answer));
    whenModal(QStringLiteral("frmSELECT"), [](QWidget* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Select Bowler to Delete"));
        typeAndEnter(static_cast<frmSELECT*>(w)->txtNAME, QStringLiteral("O'BRIEN, PAT"));
    });
    DeleteBowlerCommand();
    QCOMPARE(m_prompter->titles(), titles);
    QCOMPARE(m_prompter->texts().value(0),
             QStringLiteral("Are you sure you want to delete this bowler?"));
    if (deleted)
        QCOMPARE(m_prompter->texts().value(1), QStringLiteral("Bowler Successfully deleted!"));
    QCOMPARE(AppState.currentBowlerName, deleted ? QString() : QStringLiteral("O'BRIEN,  PAT"));
    QSqlQuery q(DataConnections::instance().Data3.database());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM BPBOWLER WHERE BP_PIDNUM = 6")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), deleted ? 0 : 1);
}

// Fills BULK with total rows; the last `same` of them share the first name SAME, so that tie run
// is longer than a page. With a page of 100, total would be 317, and the last 150 would be SAME.
void TestLookup::pickListReadsPagesAndHoldsNoLock() {
    // Many bowlers, a run of them under one name across page boundaries.
    DataConnection& d = DataConnections::instance().Data2;
    // One transaction wraps the bulk insert, which is committed before the list opens.
    QVERIFY(d.beginWrite());
    const int same = BowlerListModel::kPageSize + 50;
    const int total = 3 * BowlerListModel::kPageSize + 17;
    for (int i = 0; i < total; ++i) {
        // Zero-padded A0000, A0001… keep text order equal to insert order, and SAME sorts after
        // every A name.
        const QString first = i < total - same ? QStringLiteral("A%1").arg(i, 4, 10, QChar('0'))
                                               : QStringLiteral("SAME");
        QVERIFY(d.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                                      "VALUES (?, ?, ?)"),
                       {1000 + i, QStringLiteral("BULK"), first}));
    }
    QVERIFY(d.commit());

    QString otherWrote;
    whenModal(QStringLiteral("frmSELECT"), [&](QWidget* w) {
        whenModal(QStringLiteral("frmSELWIN"), [&](QWidget* w) {
            auto* list = static_cast<frmSELWIN*>(w);
            BowlerListModel* m = list->model();
            // The list opened with only some rows loaded, and more remain to fetch.
            QVERIFY(m->rowCount() < total); // opened without reading every row
            QVERIFY(m->canFetchMore({}));
            // Another program writes to the file while the list is up.
            {
                // A second connection to the same file uses a zero busy timeout, so its insert
                // fails at once if the list holds a lock. The error text is kept for the check.
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(QStringLiteral("BPDATA.MDB"));
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QVERIFY(other.open());
                QSqlQuery q(other);
                if (!q.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME) VALUES "
                                           "(5000, 'OTHER')")))
                    otherWrote = q.lastError().text();
                else
                    otherWrote = QStringLiteral("ok");
            }
            // Called after the block, so the connection and query using "other" are already
            // destroyed.
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            // Fetches the remaining pages and selects the last row, the final SAME bowler.
            while (m->canFetchMore({}))
                m->fetchMore({});
            list->DBList1->setCurrentIndex(m->index(m->rowCount() - 1, 0));
            QTest::keyClick(list->DBList1, Qt::Key_Return);
        });
        typeAndEnter(static_cast<frmSELECT*>(w)->txtNAME, QStringLiteral("BULK"));
    });
    // Ties keep insert order, so the last row is id 1000 + total - 1. The OTHER row is not listed
    // because it does not start with BULK.
    QCOMPARE(SelectBowlerDialog(QStringLiteral("Select Bowler")), 1000 + total - 1);
    QCOMPARE(otherWrote, QStringLiteral("ok"));
    // Every row once, in name order, ties in storing order.
    const BowlerListModel* m = Screens::single<frmSELWIN>().model();
    QCOMPARE(m->rowCount(), total);
    // Row i must be id 1000 + i: A names in padded order, then the SAME run in insert order, with
    // none repeated or skipped across page boundaries.
    for (int i = 0; i < total; ++i)
        QCOMPARE(m->row(i).id, 1000 + i);
}

QTEST_MAIN(TestLookup)
// The list's pages on the server: its own row locator breaks the ties of a
// name shared past a page, and every matching row comes once, in name order.
void TestLookup::pickListPagesOnAServerShop() {
    // Skipped without a configured test server. The file connection is unloaded before a new
    // server shop is opened.
    if (testServerConnection().isEmpty())
        QSKIP("ORBPRO_TEST_PG is not set: no test server");
    SetDataConnections(DataMode::Unload, QString());
    const QString shop = freshTestShop(TestEngine::Server);
    QVERIFY(OpenOrCreateDatabase(shop));
    QVERIFY(SetDataConnections(DataMode::Load, shop));
    DataConnection& d = DataConnections::instance().Data2;
    QVERIFY(d.beginWrite());
    const int same = BowlerListModel::kPageSize + 30;
    // More than two pages of SMITH or SMITHE rows alternate, with a SAME run longer than a page at
    // the end. SNOW is added so "sm" has a row it must leave out.
    const int total = 2 * BowlerListModel::kPageSize + 11;
    for (int i = 0; i < total; ++i) {
        const QString first = i < total - same ? QStringLiteral("A%1").arg(i, 4, 10, QChar('0'))
                                               : QStringLiteral("SAME");
        QVERIFY(
            d.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                                  "VALUES (?, ?, ?)"),
                   {1000 + i, i % 2 ? QStringLiteral("SMITH") : QStringLiteral("SMITHE"), first}));
    }
    QVERIFY(d.exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME) "
                                  "VALUES (9000, 'SNOW', 'AL')")));
    QVERIFY(d.commit());

    // The model is used directly, without the dialog. setSearch reports failure through the error
    // string shown by QVERIFY2.
    BowlerListModel m;
    QString error;
    QVERIFY2(m.setSearch(d.database(), SplitTypedName(QStringLiteral("sm")), &error),
             qPrintable(error));
    while (m.canFetchMore({}))
        m.fetchMore({});
    QCOMPARE(m.rowCount(), total);
    // Since total exceeds two pages, reading every row needs at least three page reads.
    QVERIFY(m.pagesRead() >= 3);
    QSet<int> ids;
    for (int i = 0; i < m.rowCount(); ++i) {
        ids.insert(m.row(i).id);
        if (i > 0) {
            const BowlerRow& a = m.row(i - 1);
            const BowlerRow& b = m.row(i);
            // Pairs compare last name first, then first name. <= allows the equal names of a tie
            // run.
            QVERIFY2(std::pair(a.last, a.first) <= std::pair(b.last, b.first),
                     qPrintable(QStringLiteral("row %1").arg(i)));
        }
    }
    // rowCount equals total and the id set is also total, so each bowler appears exactly once.
    QCOMPARE(ids.size(), total);
    // Connections are unloaded before the shop is dropped, so nothing still holds it open.
    SetDataConnections(DataMode::Unload, QString());
    dropTestShop(shop);
}

#include "tst_lookup.moc"
