/*
 * Shows the help window, which browses the BPHELP table through the shared DataHelp connection in
 * three views: main topics, a screen's sub-topics, and one topic's text. The hidden lblTYPE holds
 * the view ("M", "S" or "D") and lblHELPPROG holds the screen's program key. ShowHelp writes both
 * before the window opens, showEvent reads them to pick the first view, and every change of view
 * rewrites lblTYPE. Each query fills m_rows through readTopics, fillList turns those rows into
 * list items that carry their program and class, and the text view hides the list without clearing
 * it, so going back can keep the selected row.
 */
#include "utilities/frmHELP.h"

#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/ValueHelpers.h"
#include "data/DataConnections.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Window titles are this prefix plus a fixed phrase for main topics, or the screen's main topic
// title for its sub-topics.
const QString kCaption = QStringLiteral("ORB Pro Shop Help ");
// Item data roles hold each list row's HELPPROG and HELPCLASS, so later queries can find the row's
// screen and class.
const int kProgramRole = Qt::UserRole;
const int kClassRole = Qt::UserRole + 1;

const FieldStyle kOnTeal{.face = "MS Sans Serif",
                         .pointSize = 9.75,
                         .bold = true,
                         .background = entrycolour::teal,
                         .text = entrycolour::white};
const FieldStyle kTextStyle{.face = "Courier",
                            .pointSize = 9.75,
                            .bold = true,
                            .background = entrycolour::teal,
                            .text = entrycolour::white};

// Built in tab order; lblTYPE starts as "M", so a window opened without setting it shows the main
// topics.
const FieldSpec kFields[] = {
    {.name = "lstHELP",
     .kind = FieldKind::ListBox,
     .rect = {120, 120, 8175, 4380},
     .tab = 0,
     .style = kOnTeal},
    // In the same place as the list; only one of the two shows at a time.
    {.name = "txtHELPTEXT",
     .kind = FieldKind::Memo,
     .rect = {120, 120, 8175, 4380},
     .tab = 1,
     .style = kTextStyle,
     .visible = false},
    {.name = "cmdTOPICS",
     .kind = FieldKind::Button,
     .rect = {1680, 4620, 2055, 420},
     .text = "&Main Topics",
     .tab = 2},
    {.name = "cmdEXIT",
     .kind = FieldKind::Button,
     .rect = {4680, 4620, 2055, 420},
     .text = "E&xit Help",
     .tab = 3},
    {.name = "lblTYPE", .kind = FieldKind::Hidden, .text = "M"},
    {.name = "lblHELPPROG", .kind = FieldKind::Hidden},
};

// Both the main Return key and the keypad's Enter count.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

frmHELP::frmHELP(QWidget* parent) : QDialog(parent) {
    const FormFields f = buildWindow(this,
                                     {.name = "frmHELP",
                                      .title = "Help",
                                      .width = 8505,
                                      .height = 5520,
                                      .background = entrycolour::teal},
                                     kFields);
    lstHELP = f.get<QListWidget>("lstHELP");
    txtHELPTEXT = f.get<QPlainTextEdit>("txtHELPTEXT");
    cmdTOPICS = f.get<QPushButton>("cmdTOPICS");
    cmdEXIT = f.get<QPushButton>("cmdEXIT");
    lblTYPE = f.get<QLabel>("lblTYPE");
    lblHELPPROG = f.get<QLabel>("lblHELPPROG");

    lstHELP->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtHELPTEXT->setReadOnly(true);
    txtHELPTEXT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Enter pressed on any of these three goes to eventFilter instead of the dialog.
    for (QWidget* w : {static_cast<QWidget*>(lstHELP), static_cast<QWidget*>(cmdTOPICS),
                       static_cast<QWidget*>(cmdEXIT)})
        w->installEventFilter(this);
    // A double-click acts like Enter on the list.
    connect(lstHELP, &QListWidget::itemDoubleClicked, this, [this] { listCommand(); });
    connect(cmdTOPICS, &QPushButton::clicked, this, &frmHELP::topicsCommand);
    connect(cmdEXIT, &QPushButton::clicked, this, &QDialog::reject);
    // Esc anywhere in the window closes it (QDialog's own rule).
}

void frmHELP::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each opening, not each activation: coming back from a message box
    // must not read the topics again.
    if (lblTYPE->text() == QLatin1String("M"))
        ShowMainTopics();
    else if (lblTYPE->text() == QLatin1String("S"))
        ShowSubTopics(lblHELPPROG->text());
}

bool frmHELP::eventFilter(QObject* watched, QEvent* event) {
    // Anything but Enter goes on to QDialog's own handling.
    if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event)->key()))
        return QDialog::eventFilter(watched, event);
    if (watched == lstHELP)
        listCommand();
    else if (auto* button = qobject_cast<QPushButton*>(watched))
        button->click(); // a focused button takes Enter as a press
    // Enter is always consumed, so it never reaches the dialog as a default-button press.
    return true;
}

bool frmHELP::readTopics(const QString& sql, const QVariantList& binds) {
    // Cleared first, so a failed read leaves no rows from an earlier query.
    m_rows.clear();
    // The connection is shared and each call replaces its record source, so the rows are copied
    // out before the next query.
    DataConnection& d = DataConnections::instance().DataHelp;
    d.setRecordSource(sql, binds);
    if (!d.refresh()) {
        showMessage(QStringLiteral("The help topics could not be read.  ") + d.lastError(),
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
    // NULL columns become empty text in each copied row.
    for (; !d.isEOF(); d.moveNext())
        m_rows.append({NullToEmpty(d.value("HELPTOPIC")).toString(),
                       NullToEmpty(d.value("HELPPROG")).toString(),
                       NullToEmpty(d.value("HELPCLASS")).toString(),
                       NullToEmpty(d.value("HELPDETAIL")).toString()});
    return true;
}

void frmHELP::fillList(const QString& selectProgram, int selectRow) {
    QListWidget* list = lstHELP;
    list->clear();
    int select = -1;
    for (const HelpRow& r : m_rows) {
        auto* item = new QListWidgetItem(trimSpaces(r.title), list);
        item->setData(kProgramRole, r.program);
        item->setData(kClassRole, r.topicClass);
        // The first item whose program matches, ignoring case, is chosen; later matches are
        // skipped.
        if (select < 0 && !selectProgram.isEmpty() &&
            r.program.compare(selectProgram, Qt::CaseInsensitive) == 0)
            select = list->count() - 1;
    }
    // Without a match, selectRow is used when it lies inside the list and row 0 otherwise:
    // selectRow 5 with 3 items selects 0.
    if (select < 0)
        select = selectRow >= 0 && selectRow < list->count() ? selectRow : 0;
    // An empty list gets no current row.
    if (list->count() > 0)
        list->setCurrentRow(select);
}

void frmHELP::ShowMainTopics() {
    setWindowTitle(kCaption + QStringLiteral("- Select Help Topic"));
    // Back from a screen's sub-topics, that screen's main topic stays selected.
    const QString from = rowProgram(lstHELP->currentRow());
    // Main topics are the class "M" rows in HELPORDER; when the read fails or finds none, the list
    // keeps what it showed, yet the view still becomes main topics.
    if (readTopics(QStringLiteral("SELECT * FROM BPHELP WHERE HELPCLASS = ? ORDER BY HELPORDER"),
                   {QStringLiteral("M")}) &&
        !m_rows.isEmpty())
        fillList(from, 0);
    cmdTOPICS->setText(QStringLiteral("Sub Topics"));
    lblTYPE->setText(QStringLiteral("M"));
    showList();
}

void frmHELP::ShowSubTopics(const QString& programKey) {
    // An unreadable help database is reported once.
    const bool readable =
        readTopics(QStringLiteral("SELECT * FROM BPHELP WHERE HELPPROG = ? AND HELPCLASS = ?"),
                   {programKey, QStringLiteral("M")});
    // The window title comes from the screen's own main-class row.
    if (readable && !m_rows.isEmpty())
        setWindowTitle(kCaption + m_rows.first().title);
    // Back from a topic's text, the topic it came from stays selected.
    const bool sameList = lblTYPE->text() == QLatin1String("D");
    // In the text view the list still holds these sub-topics, only hidden, so its current row is
    // kept; coming from main topics, the first row is used.
    const int keepRow = sameList ? lstHELP->currentRow() : 0;
    // Sub-topics are the screen's class "S" rows in HELPORDER, listed with no program to match, so
    // only keepRow decides the selection.
    if (readable &&
        readTopics(QStringLiteral("SELECT * FROM BPHELP WHERE HELPPROG = ? AND HELPCLASS = ? "
                                  "ORDER BY HELPORDER"),
                   {programKey, QStringLiteral("S")}) &&
        !m_rows.isEmpty())
        fillList(QString(), keepRow);
    // Without sub-topics the list keeps what it showed.
    cmdTOPICS->setText(QStringLiteral("Main Topics"));
    lblTYPE->setText(QStringLiteral("S"));
    showList();
}

void frmHELP::ShowTopicText() {
    QListWidgetItem* item = lstHELP->currentItem();
    if (!item)
        return;
    // The item text was trimmed by fillList, so it is compared against the trimmed column.
    const QString title = item->text();
    // The topic of the screen that listed it first: two screens may use the
    // same title for texts of their own. Titles are matched without their
    // surrounding spaces.
    bool readable =
        readTopics(QStringLiteral("SELECT * FROM BPHELP WHERE TRIM(HELPTOPIC) = ? "
                                  "AND HELPPROG = ? AND HELPCLASS = ? ORDER BY "
                                  "HELPORDER"),
                   {title, item->data(kProgramRole).toString(), item->data(kClassRole).toString()});
    // Falls back to any row with that title when the list row's own program and class find none.
    if (readable && m_rows.isEmpty())
        readable = readTopics(
            QStringLiteral("SELECT * FROM BPHELP WHERE TRIM(HELPTOPIC) = ? ORDER BY HELPORDER"),
            {title});
    // Only a found text switches to the text view; otherwise the list stays shown and lblTYPE
    // keeps its value.
    if (readable && !m_rows.isEmpty()) {
        // The first row in HELPORDER supplies the text.
        txtHELPTEXT->setPlainText(m_rows.first().detail);
        lstHELP->hide();
        txtHELPTEXT->show();
        txtHELPTEXT->setFocus();
        lblTYPE->setText(QStringLiteral("D"));
    }
    cmdTOPICS->setText(QStringLiteral("Sub Topics"));
}

void frmHELP::showList() {
    txtHELPTEXT->hide();
    lstHELP->show();
    lstHELP->setFocus();
}

// Returns empty text for a row outside the list, such as -1 when nothing is selected.
QString frmHELP::rowProgram(int row) const {
    const QListWidgetItem* item = lstHELP->item(row);
    return item ? item->data(kProgramRole).toString() : QString();
}

void frmHELP::topicsCommand() {
    const QString view = lblTYPE->text();
    if (view == QLatin1String("S")) {
        ShowMainTopics();
        return;
    }
    // Main topics: the chosen screen's sub-topics; a topic's text: back to
    // the sub-topics it was opened from.
    if (lstHELP->currentRow() < 0)
        return;
    // In the text view the current row is the sub-topic that was opened, whose program is the
    // screen's key, so the same sub-topics come back.
    ShowSubTopics(rowProgram(lstHELP->currentRow()));
}

void frmHELP::listCommand() {
    const QString view = lblTYPE->text();
    // On main topics, Enter or a double-click opens the chosen screen's sub-topics; on sub-topics
    // it opens the text; in the text view it does nothing.
    if (view == QLatin1String("M"))
        topicsCommand();
    else if (view == QLatin1String("S"))
        ShowTopicText();
}

void ShowHelp(const QString& topicClass, const QString& programKey) {
    // Modal over the active window; both hidden labels are set before exec, so showEvent opens the
    // view that was asked for.
    frmHELP help(QApplication::activeWindow());
    help.lblTYPE->setText(topicClass);
    help.lblHELPPROG->setText(programKey);
    help.exec();
}
