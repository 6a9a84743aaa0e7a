/*
 * Drives the help window through its three views, first against help tables each test writes
 * itself and then against the help database copied into a working folder. Each test starts from
 * reset application state, a fresh shop folder and a scripted prompter; the prompter's recorded
 * messages let a test prove that nothing was reported. useHelpTopics rebuilds BPHELP and reloads
 * the help connection before a window is opened, so the window reads that test's rows. lblTYPE
 * holds the view: M lists main topics, S lists the sub-topics of the program in lblHELPPROG, and D
 * shows a topic's text. The tests read lblTYPE after each Enter, double-click or Topics button
 * press.
 */
#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "core/Twips.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "support/TestSupport.h"
#include "utilities/frmHELP.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {
// One BPHELP row as useHelpTopics writes it: topicClass goes to HELPCLASS ("M" for a main topic,
// "S" for a sub-topic), order to HELPORDER, which sorts the list, and program to HELPPROG, the key
// a screen asks with.
struct Topic {
    QString title;
    QString topicClass;
    int order;
    QString program;
    // A QVariant, so that a row can store a NULL text; Empty Page uses this to check that a
    // missing text opens as an empty box.
    QVariant detail;
};

// Replaces the help database of the working folder with these rows, in this
// order, and points the help connection at it again.
bool useHelpTopics(const QList<Topic>& topics) {
    // The help connection is closed before its file is rebuilt through a second connection, and is
    // pointed at the same file again at the end.
    DataConnection& help = DataConnections::instance().DataHelp;
    help.close();
    bool ok = true;
    {
        // A named connection of its own, scoped to this block so that db and q are destroyed
        // before removeDatabase runs; Qt warns when a connection is removed while a QSqlDatabase
        // copy of it still lives.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "helpfixture");
        // A relative name, resolved against the current working folder, which is the folder the
        // help connection reads from.
        db.setDatabaseName(QStringLiteral("BPHELP.MDB"));
        ok = db.open();
        QSqlQuery q(db);
        // COLLATE NOCASE on the title, class and program columns makes comparisons on them ignore
        // letter case. If open failed, ok is already false and the && keeps the table statements
        // from running.
        ok = ok && q.exec("DROP TABLE IF EXISTS BPHELP") &&
             q.exec("CREATE TABLE BPHELP (HELPTOPIC TEXT COLLATE NOCASE, HELPDETAIL TEXT, "
                    "HELPCLASS TEXT COLLATE NOCASE, HELPORDER INTEGER, "
                    "HELPPROG TEXT COLLATE NOCASE)");
        // Rows go in in the list's order, which is not HELPORDER order, so only the window's
        // sorting can put them in sequence.
        for (const Topic& t : topics) {
            // Values are bound in the table's column order (title, detail, class, order, program),
            // not in the struct's order.
            q.prepare("INSERT INTO BPHELP VALUES (?, ?, ?, ?, ?)");
            q.addBindValue(t.title);
            q.addBindValue(t.detail);
            q.addBindValue(t.topicClass);
            q.addBindValue(t.order);
            q.addBindValue(t.program);
            // Once one statement fails, the short-circuit skips every later insert and ok stays
            // false.
            ok = ok && q.exec();
        }
        db.close();
    }
    // Safe to remove here because every handle to the connection left scope with the block above.
    QSqlDatabase::removeDatabase("helpfixture");
    help.setDatabaseName(QStringLiteral("BPHELP.MDB"));
    help.setRecordSource(QStringLiteral("BPHELP"));
    // refresh reloads the help connection from the rebuilt table; its result is joined with ok so
    // that the caller's QVERIFY fails when either the rebuild or the reload failed.
    return ok && help.refresh();
}

// Rows stored out of order, with two screens using the same sub-topic title.
const QList<Topic> kTopics = {
    {"Cards", "S", 3, "BPHAND", "Cards menu text"},
    {"Balls Drilled", "M", 4, "BPBALL", "ball main text"},
    {"Drilling Cards  ", "M", 3, "BPHAND", "card main text"},
    {"  Entering a Card", "S", 1, "BPHAND", "how to enter a card"},
    {"Keys   ", "S", 9, "BPBALL", "keys of the ball screen"},
    {"Keys", "S", 4, "BPHAND", "keys of the card screen"},
    {"Main Window", "M", 1, "BPMAIN", "main text"},
    {"Fractions and Thousandths   ", "S", 2, "BPHAND", "1-3/16 is 1187"},
    {"Getting Started", "S", 1, "BPMAIN", "start here"},
    {"Empty Page", "S", 5, "BPHAND", QVariant()},
    {"No Sub Topics Here", "M", 9, "BPNONE", "a main topic of its own"},
};

// Row texts from top to bottom, so that a whole view can be compared in one QCOMPARE.
QStringList rows(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Fails with the text in the message unless exactly one row matches exactly; a text shown twice
// would make the chosen row ambiguous.
void selectRow(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    list->setCurrentItem(found.first());
}

// A help window as ShowHelp makes it, shown without waiting.
std::unique_ptr<frmHELP> openHelp(const QString& topicClass, const QString& key) {
    // Both hidden labels are set before show, since the rows checked right after opening depend on
    // them. show does not block as a modal opening does, so the test can drive the returned window
    // directly.
    auto help = std::make_unique<frmHELP>();
    help->lblTYPE->setText(topicClass);
    help->lblHELPPROG->setText(key);
    help->show();
    return help;
}

// Enter on the list opens the current row, the same action as a double-click on it.
void pressEnter(frmHELP& help) {
    QTest::keyClick(help.lstHELP, Qt::Key_Return);
}
} // namespace

// Each private slot is one case, run between init and cleanup, with the data slots feeding the
// case of the same name.
class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cardScreenF1ListsItsSubTopicsInOrder();
    void walkThroughTheViews();
    void keyWithoutSubTopicsKeepsTheList();
    void topicTextIsFoundForTheScreenThatAsked_data();
    void topicTextIsFoundForTheScreenThatAsked();
    void longListsScroll();
    void unreadableHelpIsReported();
    void deliveredHelpCoversEveryScreen_data();
    void deliveredHelpCoversEveryScreen();
    void mainWindowHelpCommands();
    void look();

private:
    // Made fresh for every test; it holds the working folder whose help file the tests rebuild or
    // delete.
    std::unique_ptr<ShopFolder> m_folder;
    // Records message boxes instead of showing them; tests read shown to count the messages a
    // window produced.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// The state is reset before the prompter and the folder are made, and a folder that is not ready
// stops the test before any help is read.
void TestHelp::init() {
    resetAppState();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_folder = std::make_unique<ShopFolder>();
    QVERIFY(m_folder->ready());
}

void TestHelp::cleanup() {
    // Only mainWindowHelpCommands starts a main window; in the other tests find is expected to
    // give null, and deleting null does nothing.
    delete Screens::find<frmMAIN>();
    m_folder.reset();
    m_prompter.reset();
}

// The card screen's F1 calls ShowHelp with its key.
void TestHelp::cardScreenF1ListsItsSubTopicsInOrder() {
    QVERIFY(useHelpTopics(kTopics));
    bool shown = false;
    whenModal(QStringLiteral("frmHELP"), [&](QWidget* w) {
        shown = true;
        auto* help = static_cast<frmHELP*>(w);
        // The main topic's title as stored, trailing spaces included.
        QCOMPARE(help->windowTitle(), QStringLiteral("ORB Pro Shop Help Drilling Cards  "));
        // BPHAND sub-topics sorted by HELPORDER: 1 Entering a Card, 2 Fractions and Thousandths, 3
        // Cards, 4 Keys, 5 Empty Page. Stored leading and trailing spaces are trimmed, and the
        // ball screen's Keys is left out.
        QCOMPARE(rows(help->lstHELP), QStringList({"Entering a Card", "Fractions and Thousandths",
                                                   "Cards", "Keys", "Empty Page"}));
        // rowProgram gives the HELPPROG kept with a row; a later Enter uses it to find that
        // program's text.
        QCOMPARE(help->rowProgram(0), QStringLiteral("BPHAND"));
        QCOMPARE(help->lblTYPE->text(), QStringLiteral("S"));
        // In the sub-topic view the button offers the way back to the main topics.
        QCOMPARE(help->cmdTOPICS->text(), QStringLiteral("Main Topics"));
        QVERIFY(help->lstHELP->isVisible());
        QVERIFY(!help->txtHELPTEXT->isVisible());
        QTest::keyClick(help->lstHELP, Qt::Key_Escape);
    });
    ShowHelp(QStringLiteral("S"), QStringLiteral("BPHAND"));
    // shown proves that the callback ran; without it a window that never opened would pass every
    // check.
    QVERIFY(shown);
    QCOMPARE(m_prompter->shown.size(), 0);
}

// Help Topics, Enter on a main topic, Enter on a sub-topic, back to the
// sub-topics, back to the main topics.
void TestHelp::walkThroughTheViews() {
    QVERIFY(useHelpTopics(kTopics));
    auto help = openHelp("M", QString());
    // Class M with no key gives the caption for choosing a topic rather than a topic's title.
    QCOMPARE(help->windowTitle(), QStringLiteral("ORB Pro Shop Help - Select Help Topic"));
    // The M rows in HELPORDER 1, 3, 4, 9, with Drilling Cards' trailing spaces trimmed.
    const QStringList mainTopics = {"Main Window", "Drilling Cards", "Balls Drilled",
                                    "No Sub Topics Here"};
    QCOMPARE(rows(help->lstHELP), mainTopics);
    QCOMPARE(help->cmdTOPICS->text(), QStringLiteral("Sub Topics"));
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("M"));

    selectRow(help->lstHELP, "Drilling Cards");
    pressEnter(*help);
    // Enter on a main topic lists the sub-topics of that topic's program, and the caption takes
    // the main title with its stored spaces.
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("S"));
    QCOMPARE(help->windowTitle(), QStringLiteral("ORB Pro Shop Help Drilling Cards  "));
    const QStringList cardTopics = rows(help->lstHELP);
    QCOMPARE(cardTopics.first(), QStringLiteral("Entering a Card"));

    selectRow(help->lstHELP, "Fractions and Thousandths");
    pressEnter(*help);
    // D is the text view: the list is hidden and the text box takes its place.
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("D"));
    QCOMPARE(help->txtHELPTEXT->toPlainText(), QStringLiteral("1-3/16 is 1187"));
    QVERIFY(help->txtHELPTEXT->isVisible());
    QVERIFY(!help->lstHELP->isVisible());
    // From the text the button leads back to the sub-topics it came from.
    QCOMPARE(help->cmdTOPICS->text(), QStringLiteral("Sub Topics"));
    // Enter has nothing to open while the text shows.
    QTest::keyClick(help->txtHELPTEXT, Qt::Key_Return);
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("D"));

    // Back in the sub-topics, the same rows return and the row that was opened is current again.
    QTest::mouseClick(help->cmdTOPICS, Qt::LeftButton);
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("S"));
    QCOMPARE(rows(help->lstHELP), cardTopics);
    QCOMPARE(help->lstHELP->currentItem()->text(), QStringLiteral("Fractions and Thousandths"));
    QVERIFY(help->lstHELP->isVisible());
    QVERIFY(!help->txtHELPTEXT->isVisible());
    QCOMPARE(help->cmdTOPICS->text(), QStringLiteral("Main Topics"));

    // From the sub-topics the button returns to the main list, where Drilling Cards, the main
    // topic opened before, is current again.
    QTest::mouseClick(help->cmdTOPICS, Qt::LeftButton);
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("M"));
    QCOMPARE(help->windowTitle(), QStringLiteral("ORB Pro Shop Help - Select Help Topic"));
    QCOMPARE(rows(help->lstHELP), mainTopics);
    QCOMPARE(help->lstHELP->currentItem()->text(), QStringLiteral("Drilling Cards"));

    // A double-click opens a main topic as Enter does.
    QListWidgetItem* balls = help->lstHELP->findItems("Balls Drilled", Qt::MatchExactly).first();
    // The row's centre in viewport coordinates, which is where mouse events for a list item have
    // to be sent.
    const QPoint at = help->lstHELP->visualItemRect(balls).center();
    // The single click makes the row current first, as a real double-click begins with one click.
    QTest::mouseClick(help->lstHELP->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(help->lstHELP->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("S"));
    // BPBALL has one sub-topic, Keys.
    QCOMPARE(rows(help->lstHELP), QStringList{"Keys"});

    // Exit Help closes the window.
    QTest::mouseClick(help->cmdEXIT, Qt::LeftButton);
    // Hidden rather than destroyed, since the unique_ptr still owns the window.
    QVERIFY(!help->isVisible());
    QCOMPARE(m_prompter->shown.size(), 0);
}

// A key with no rows leaves an empty list under the plain Help caption, and a main topic whose
// program has no sub-topics keeps the main rows on screen.
void TestHelp::keyWithoutSubTopicsKeepsTheList() {
    QVERIFY(useHelpTopics(kTopics));
    // A fresh window: the list stays empty, the view is the sub-topics.
    auto fresh = openHelp("S", "BPNOWHERE");
    QCOMPARE(fresh->lstHELP->count(), 0);
    QCOMPARE(fresh->lblTYPE->text(), QStringLiteral("S"));
    QCOMPARE(fresh->windowTitle(), QStringLiteral("Help"));
    // Nothing to open and no question.
    pressEnter(*fresh);
    QCOMPARE(fresh->lblTYPE->text(), QStringLiteral("S"));

    auto help = openHelp("M", QString());
    const QStringList mainTopics = rows(help->lstHELP);
    // Its program BPNONE has no S rows, so Enter finds no sub-topics to list.
    selectRow(help->lstHELP, "No Sub Topics Here");
    pressEnter(*help);
    // The rows stay the main topics while the label, the button and the caption change as for a
    // sub-topic view.
    QCOMPARE(rows(help->lstHELP), mainTopics);
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("S"));
    QCOMPARE(help->cmdTOPICS->text(), QStringLiteral("Main Topics"));
    QCOMPARE(help->windowTitle(), QStringLiteral("ORB Pro Shop Help No Sub Topics Here"));
    // The rows kept are main topics; Enter now opens their own texts.
    pressEnter(*help);
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("D"));
    QCOMPARE(help->txtHELPTEXT->toPlainText(), QStringLiteral("a main topic of its own"));
    QCOMPARE(m_prompter->shown.size(), 0);
}

// Each row picks a title shown for a key and expects that program's text. The list shows trimmed
// titles, so the space rows check that a trimmed title still finds its padded stored row.
void TestHelp::topicTextIsFoundForTheScreenThatAsked_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // "Keys   " is stored first: looked up by title alone, the card screen
    // would get the ball screen's text.
    QTest::newRow("ball screen's keys") << "BPBALL"
                                        << "Keys"
                                        << "keys of the ball screen";
    QTest::newRow("card screen's keys") << "BPHAND"
                                        << "Keys"
                                        << "keys of the card screen";
    QTest::newRow("title with leading spaces") << "BPHAND"
                                               << "Entering a Card"
                                               << "how to enter a card";
    QTest::newRow("title with trailing spaces") << "BPHAND"
                                                << "Fractions and Thousandths"
                                                << "1-3/16 is 1187";
    // Empty Page's detail is a NULL QVariant; the box is expected to show empty text rather than
    // fail.
    QTest::newRow("topic without text") << "BPHAND"
                                        << "Empty Page"
                                        << "";
}

void TestHelp::topicTextIsFoundForTheScreenThatAsked() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QVERIFY(useHelpTopics(kTopics));
    auto help = openHelp("S", key);
    // The title is the trimmed text the list shows, not the stored one.
    selectRow(help->lstHELP, title);
    pressEnter(*help);
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("D"));
    QVERIFY(help->txtHELPTEXT->isVisible());
    QCOMPARE(help->txtHELPTEXT->toPlainText(), text);
}

// Forty main topics, each with one sub-topic under its own key KEY1 to KEY40; HELPORDER equals i,
// so the list keeps creation order.
void TestHelp::longListsScroll() {
    QList<Topic> many;
    for (int i = 1; i <= 40; ++i) {
        const QString key = QStringLiteral("KEY%1").arg(i);
        many << Topic{QStringLiteral("Main topic %1").arg(i), "M", i, key, "main"}
             << Topic{QStringLiteral("Topic of %1").arg(i), "S", 1, key, "sub"};
    }
    QVERIFY(useHelpTopics(many));
    auto help = openHelp("M", QString());
    QCOMPARE(help->lstHELP->count(), 40);
    // QTRY_ waits, because the scroll bar appears only once the list has been laid out.
    QTRY_VERIFY(help->lstHELP->verticalScrollBar()->isVisible());
    // The last row still knows its screen.
    help->lstHELP->setCurrentRow(39);
    help->lstHELP->scrollToItem(help->lstHELP->currentItem());
    pressEnter(*help);
    // Row 39 is Main topic 40, whose program KEY40 has the single sub-topic Topic of 40.
    QCOMPARE(rows(help->lstHELP), QStringList{"Topic of 40"});
    QCOMPARE(help->windowTitle(), QStringLiteral("ORB Pro Shop Help Main topic 40"));
}

// The help connection is closed and its file deleted, so every opening finds no help to read.
void TestHelp::unreadableHelpIsReported() {
    DataConnection& h = DataConnections::instance().DataHelp;
    h.close();
    QVERIFY(QFile::remove(m_folder->file("BPHELP.MDB")));
    auto help = openHelp("M", QString());
    QCOMPARE(help->lstHELP->count(), 0);
    QCOMPARE(help->lblTYPE->text(), QStringLiteral("M"));
    // One Error message from the main-topic opening; the view stays M with no rows.
    QCOMPARE(m_prompter->shown.size(), 1);
    QCOMPARE(m_prompter->shown[0].title, QStringLiteral("Error"));
    QVERIFY(m_prompter->shown[0].text.startsWith("The help topics could not be read."));
    // A screen's help tells it once too.
    auto screenHelp = openHelp("S", "BPHAND");
    QCOMPARE(screenHelp->lstHELP->count(), 0);
    // The screen's opening adds exactly one more message, giving two in all.
    QCOMPARE(m_prompter->shown.size(), 2);
    // Never made by reading it.
    QVERIFY(!QFile::exists(m_folder->file("BPHELP.MDB")));
}

// One row for each program key the delivered help must cover.
void TestHelp::deliveredHelpCoversEveryScreen_data() {
    QTest::addColumn<QString>("key");
    for (const char* key :
         {"BPMAIN", "BPBOWLER", "BPHAND", "BPBALL", "BPLABEL", "BPBACKUP", "BPSHOP"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

// The help database the build makes: every screen has its main topic and
// sub-topics, and each sub-topic opens its own screen's text.
void TestHelp::deliveredHelpCoversEveryScreen() {
    // Reads the help file the folder provides, not one rebuilt by useHelpTopics.
    QFETCH(QString, key);
    QSqlDatabase db = DataConnections::instance().DataHelp.database();
    QSqlQuery q(db);
    // Exactly one main topic per program: the first next must succeed and the second must not.
    q.prepare("SELECT HELPTOPIC FROM BPHELP WHERE HELPPROG = ? AND HELPCLASS = 'M'");
    q.addBindValue(key);
    QVERIFY(q.exec() && q.next());
    const QString mainTitle = q.value(0).toString();
    QVERIFY(!q.next());
    // finish releases the result set before the window queries the same connection.
    q.finish();

    auto help = openHelp("S", key);
    QCOMPARE(help->windowTitle(), QStringLiteral("ORB Pro Shop Help ") + mainTitle);
    // Every program needs at least three sub-topics.
    QVERIFY(help->lstHELP->count() >= 3);
    for (int i = 0; i < help->lstHELP->count(); ++i) {
        const QString title = help->lstHELP->item(i)->text();
        QSqlQuery detail(db);
        // The expected text comes straight from the table, by the program and the title the row
        // shows.
        detail.prepare("SELECT HELPDETAIL FROM BPHELP WHERE HELPPROG = ? AND HELPCLASS = 'S' "
                       "AND HELPTOPIC = ?");
        detail.addBindValue(key);
        detail.addBindValue(title);
        QVERIFY2(detail.exec() && detail.next(), qPrintable(title));
        // The text box shows each stored line break as one.
        const QString expected = detail.value(0).toString().replace("\r\n", "\n");
        detail.finish();
        // A blank text fails with the title in the message.
        QVERIFY2(!expected.trimmed().isEmpty(), qPrintable(title));

        help->lstHELP->setCurrentRow(i);
        pressEnter(*help);
        QCOMPARE(help->lblTYPE->text(), QStringLiteral("D"));
        QCOMPARE(help->txtHELPTEXT->toPlainText(), expected);
        // After each text the button returns to the sub-topics, and the row just opened must be
        // current again so that the next setCurrentRow starts from a known list.
        QTest::mouseClick(help->cmdTOPICS, Qt::LeftButton);
        QCOMPARE(help->lstHELP->currentRow(), i);
    }
    QCOMPARE(m_prompter->shown.size(), 0);
}

// The main window's Help (F1) and Help Topics, as the start wires them.
void TestHelp::mainWindowHelpCommands() {
    // The shop folder is released and a temporary working folder holding a copy of the delivered
    // help is used instead.
    m_folder.reset();
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    // The state is reset after the folder changes, and StartProgram then builds the main window
    // with its menus.
    resetAppState();
    StartProgram();
    frmMAIN& m = mainWindow();
    QVERIFY(m.item("mnuHELP")->isEnabled());
    QVERIFY(m.item("mnuHELPTOPIC")->isEnabled());

    QString caption;
    QString firstRow;
    // Records the caption and the first row, then rejects the window so that the triggering
    // command returns.
    auto look = [&](QWidget* w) {
        auto* help = static_cast<frmHELP*>(w);
        caption = help->windowTitle();
        firstRow = help->lstHELP->count() ? help->lstHELP->item(0)->text() : QString();
        help->reject();
    };
    whenModal(QStringLiteral("frmHELP"), look);
    m.item("mnuHELP")->trigger();
    // Help from the main window opens BPMAIN's sub-topics under the main title Main Window and
    // Menus, with Getting Started first.
    QCOMPARE(caption, QStringLiteral("ORB Pro Shop Help Main Window and Menus"));
    QCOMPARE(firstRow, QStringLiteral("Getting Started"));

    whenModal(QStringLiteral("frmHELP"), look);
    m.item("mnuHELPTOPIC")->trigger();
    QCOMPARE(caption, QStringLiteral("ORB Pro Shop Help - Select Help Topic"));
    // Help Topics opens the main list, whose first row is that same main topic.
    QCOMPARE(firstRow, QStringLiteral("Main Window and Menus"));

    // Through the screen registry, reading the hidden labels at each opening.
    for (const char* key : {"BPLABEL", "BPBACKUP"}) {
        // open sets the named labels before showing, and the window is expected to read them again
        // at each opening, so the second key's rows replace the first key's.
        QVERIFY(Screens::open(QStringLiteral("frmHELP"),
                              {{"lblTYPE", "S"}, {"lblHELPPROG", QString::fromLatin1(key)}}));
        auto* help = static_cast<frmHELP*>(Screens::existing(QStringLiteral("frmHELP")));
        QVERIFY(help->isVisible());
        // Opened this way the window is modal, yet open has returned, so Escape is sent to close
        // it.
        QVERIFY(help->isModal());
        QCOMPARE(help->rowProgram(0), QString::fromLatin1(key));
        QTest::keyClick(help->lstHELP, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
    }
    QCOMPARE(m_prompter->shown.size(), 0);
    // Unloads the connections StartProgram opened before the temporary folder goes away at the end
    // of the scope.
    SetDataConnections(DataMode::Unload, QString());
}

void TestHelp::look() {
    // A D window with no key reads no topic, so only its layout, colours and texts are checked.
    auto help = openHelp("D", QString());
    QCOMPARE(help->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(help->palette().color(QPalette::Window), QColor(0, 128, 128));
    // Size in twips: 8505 wide and 5720 high, that is 5520 plus 200.
    QCOMPARE(twipGeometry(help.get()).size(), QSizeF(8505, 5520 + 200));
    // The list and the text share one place.
    QCOMPARE(help->txtHELPTEXT->geometry(), help->lstHELP->geometry());
    QVERIFY(help->rect().contains(help->lstHELP->geometry()));
    QVERIFY(help->rect().contains(help->cmdEXIT->geometry()));
    QVERIFY(help->txtHELPTEXT->isReadOnly());
    QCOMPARE(help->lstHELP->palette().color(QPalette::Base), QColor(0, 128, 128));
    QCOMPARE(help->lstHELP->palette().color(QPalette::Text), QColor(Qt::white));
    // The text box uses a fixed-pitch font, so that text laid out in columns keeps its alignment.
    QVERIFY(QFontInfo(help->txtHELPTEXT->font()).fixedPitch());
    // These texts carry the & that marks each button's access key.
    QCOMPARE(help->cmdTOPICS->text(), QStringLiteral("&Main Topics"));
    QCOMPARE(help->cmdEXIT->text(), QStringLiteral("E&xit Help"));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
