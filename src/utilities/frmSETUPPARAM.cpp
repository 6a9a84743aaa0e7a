/*
 * Builds and runs the "Setup System Parameters" dialog: kFields lays out the controls, the
 * constructor wires them, and load() fills them from the config section of the settings file on
 * each non-spontaneous showing. save() checks a chosen server or new data folder first, writes
 * every setting in one WriteSettings call, and only after that succeeds updates AppState, the
 * server connection and the data connections through reconnect(). copyShop() moves the shop in use
 * between the data folder's file and the server under a MaintenanceLock, unloading and reopening
 * the connections when the target is the database in use. The flags m_saving and m_choosingFolder
 * keep the dialog's own messages and the folder chooser from closing it when it is deactivated.
 */
#include "utilities/frmSETUPPARAM.h"

#include "core/AppState.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "core/ValueHelpers.h"
#include "data/Database.h"
#include "data/ServerSource.h"
#include "data/ShopCopy.h"
#include "data/ShopLocation.h"
#include "utilities/BackgroundWork.h"
#include "utilities/FolderChooser.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {
// Text colour of lblDATABASENAME only; every other field uses captionFont.
const QColor kDarkRed(192, 0, 0);

// The bold 8.25-point caption style shared by most fields; `underline` is set only for the two
// section headings Label1 and Label2.
FieldStyle captionFont(bool underline = false) {
    return fieldstyle::font(8.25, true, underline);
}

// The layout handed to buildWindow; fields marked visible = false start hidden and are shown only
// by multiShopClicked (pro shop lists) or sharedClicked (data path). The three archive fields
// reuse tab 3 so Tab reaches them right after the screen modes.
const FieldSpec kFields[] = {
    {.name = "chkCANADA",
     .kind = FieldKind::Check,
     .rect = {240, 120, 3240, 285},
     .text = "Allow Multiple Zip Code Formats",
     .tab = 0,
     .style = captionFont()},
    {.name = "Label1",
     .rect = {240, 510, 3240, 255},
     .text = "Select Best Fit Screen Resolution",
     .style = captionFont(true)},
    {.name = "opt640x480",
     .kind = FieldKind::Option,
     .rect = {480, 810, 2400, 285},
     .text = "640x480 Mode",
     .tab = 1,
     .style = captionFont()},
    {.name = "opt800x600",
     .kind = FieldKind::Option,
     .rect = {480, 1110, 2400, 285},
     .text = "800x600 Mode",
     .tab = 2,
     .style = captionFont()},
    {.name = "opt1024x768",
     .kind = FieldKind::Option,
     .rect = {480, 1410, 2400, 285},
     .text = "1024x768 Mode",
     .tab = 3,
     .style = captionFont()},
    {.name = "chkSHARED",
     .kind = FieldKind::Check,
     .rect = {3720, 120, 3240, 285},
     .text = "Database is shared",
     .tab = 4,
     .style = captionFont()},
    {.name = "Label2",
     .rect = {3720, 510, 3240, 255},
     .text = "Select Database Location",
     .style = captionFont(true),
     .visible = false},
    {.name = "txtDATAPATH",
     .kind = FieldKind::Text,
     .rect = {3720, 780, 2760, 315},
     .tab = 5,
     .style = captionFont(),
     .visible = false},
    {.name = "cmdSELDIR",
     .kind = FieldKind::Button,
     .rect = {6540, 780, 420, 315},
     .text = "...",
     .tab = 6,
     .visible = false},
    {.name = "chkENABLE_MULTICOMP",
     .kind = FieldKind::Check,
     .rect = {3720, 1230, 3240, 285},
     .text = "Enable Multi-Pro Shop feature",
     .tab = 7,
     .style = captionFont()},
    {.name = "lblTOTALPS",
     .rect = {3720, 1620, 2100, 255},
     .text = "Total # of Pro Shops:",
     .style = captionFont(),
     .visible = false},
    {.name = "cboTOTAL_PROSHOP",
     .kind = FieldKind::List,
     .rect = {5880, 1575, 1080, 315},
     .tab = 8,
     .style = captionFont(),
     .visible = false},
    {.name = "lblDEFPS",
     .rect = {3720, 2010, 2100, 255},
     .text = "My Default Pro Shop #:",
     .style = captionFont(),
     .visible = false},
    {.name = "cboDEFAULT_PROSHOP",
     .kind = FieldKind::List,
     .rect = {5880, 1965, 1080, 315},
     .tab = 9,
     .style = captionFont(),
     .visible = false},
    {.name = "lblDATABASENAME",
     .rect = {240, 2400, 6720, 435},
     .style = {.face = "MS Sans Serif", .pointSize = 8.25, .bold = true, .text = kDarkRed}},
    // Where the shop's data is kept: the data folder's file, or a database
    // server several stations share (a libpq connection string, never a
    // password).
    {.name = "fraSOURCE",
     .kind = FieldKind::Frame,
     .rect = {240, 2880, 6720, 1575},
     .text = "Data source",
     .style = captionFont()},
    {.name = "optFOLDER",
     .kind = FieldKind::Option,
     .rect = {120, 315, 1500, 285},
     .text = "This folder",
     .tab = 12,
     .style = captionFont(),
     .parent = "fraSOURCE"},
    {.name = "optSERVER",
     .kind = FieldKind::Option,
     .rect = {1680, 315, 1020, 285},
     .text = "Server:",
     .tab = 13,
     .style = captionFont(),
     .parent = "fraSOURCE"},
    {.name = "txtSERVER",
     .kind = FieldKind::Text,
     .rect = {2760, 300, 3840, 315},
     .tab = 14,
     .style = captionFont(),
     .parent = "fraSOURCE"},
    // Moving the shop in use between this folder's file and that server.
    {.name = "cmdTOSERVER",
     .kind = FieldKind::Button,
     .rect = {120, 735, 6480, 345},
     .text = "Copy this shop's data &to the server",
     .tab = 15,
     .parent = "fraSOURCE"},
    {.name = "cmdFROMSERVER",
     .kind = FieldKind::Button,
     .rect = {120, 1140, 6480, 345},
     .text = "Copy this shop's data &from the server",
     .tab = 16,
     .parent = "fraSOURCE"},
    {.name = "cmdOK",
     .kind = FieldKind::Button,
     .rect = {1920, 4560, 1335, 375},
     .text = "&Ok",
     .tab = 10},
    {.name = "cmdCANCEL",
     .kind = FieldKind::Button,
     .rect = {3840, 4560, 1335, 375},
     .text = "&Close",
     .tab = 11},
    // A second folder for the exit archives (a stick, a share); right after
    // the screen modes in the tab order.
    {.name = "lblARCHIVE2",
     .rect = {240, 1800, 3240, 255},
     .text = "Second &archive folder",
     .style = captionFont()},
    {.name = "txtARCHIVE2",
     .kind = FieldKind::Text,
     .rect = {240, 2040, 2760, 315},
     .tab = 3,
     .style = captionFont()},
    {.name = "cmdARCHIVE2",
     .kind = FieldKind::Button,
     .rect = {3060, 2040, 420, 315},
     .text = "...",
     .tab = 3},
};

// One key of kConfigSection in kSettingsFile; load() reads each key through this, so a showing
// sees what is in the file at that moment.
QString config(const char* key) {
    return ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                       QString::fromLatin1(key));
}

// Both separators count, so a path typed with either style is recognised as already ending in a
// folder separator.
bool endsInSeparator(const QString& text) {
    return text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'));
}

// The folder a data folder text stands for, to compare two of them.
QString absoluteFolder(const QString& folder) {
    // An empty text stands for the current directory, and cleanPath drops "./" and trailing
    // slashes, so "data/" and "./data" both give "<cwd>/data" and compare equal.
    return QDir::cleanPath(QDir(folder.isEmpty() ? QStringLiteral(".") : folder).absolutePath());
}

// The settings file stores flags as "Y" or "N", and load() treats anything but "Y" as off.
QString yesNo(bool flag) {
    return flag ? QStringLiteral("Y") : QStringLiteral("N");
}

// Whether `database` (a file or a server source) is the one the data
// connections are on.
bool inUse(const QString& database) {
    // A server source matches only the identical text in use; a file matches only when the program
    // is on a file too, by absolute path, so "BPDATA.MDB" and "./BPDATA.MDB" count as the same
    // file.
    if (ServerSource::isServerSource(database))
        return database == AppState.databasePath;
    return !ServerSource::isServerSource(AppState.databasePath) &&
           QFileInfo(database).absoluteFilePath() ==
               QFileInfo(AppState.databasePath).absoluteFilePath();
}

// "3 bowlers, 5 cards and 4 balls": what a copy moved.
QString copiedCounts(const ShopCopyResult& copied) {
    // Reads the row counts of BPBOWLER, BPHAND and BPBALL, in that order, for the message after a
    // successful copy.
    return QStringLiteral("%1 bowlers, %2 cards and %3 balls")
        .arg(copied.rows.value(QStringLiteral("BPBOWLER")))
        .arg(copied.rows.value(QStringLiteral("BPHAND")))
        .arg(copied.rows.value(QStringLiteral("BPBALL")));
}
} // namespace

// Builds the window from kFields, takes typed pointers to every named field and connects the
// handlers; no setting is read until load().
frmSETUPPARAM::frmSETUPPARAM() {
    const FormFields f = buildWindow(this,
                                     {.name = "frmSETUPPARAM",
                                      .title = "Setup System Parameters",
                                      .width = 7185,
                                      .height = 5385,
                                      .modal = false},
                                     kFields);
    chkCANADA = f.get<QCheckBox>("chkCANADA");
    Label1 = f.get<QLabel>("Label1");
    opt640x480 = f.get<QRadioButton>("opt640x480");
    opt800x600 = f.get<QRadioButton>("opt800x600");
    opt1024x768 = f.get<QRadioButton>("opt1024x768");
    chkSHARED = f.get<QCheckBox>("chkSHARED");
    lblDATABASENAME = f.get<QLabel>("lblDATABASENAME");
    lblDATABASENAME->setWordWrap(true);
    Label2 = f.get<QLabel>("Label2");
    txtDATAPATH = f.get<QLineEdit>("txtDATAPATH");
    cmdSELDIR = f.get<QPushButton>("cmdSELDIR");
    chkENABLE_MULTICOMP = f.get<QCheckBox>("chkENABLE_MULTICOMP");
    lblTOTALPS = f.get<QLabel>("lblTOTALPS");
    cboTOTAL_PROSHOP = f.get<QComboBox>("cboTOTAL_PROSHOP");
    lblDEFPS = f.get<QLabel>("lblDEFPS");
    cboDEFAULT_PROSHOP = f.get<QComboBox>("cboDEFAULT_PROSHOP");
    optFOLDER = f.get<QRadioButton>("optFOLDER");
    optSERVER = f.get<QRadioButton>("optSERVER");
    txtSERVER = f.get<QLineEdit>("txtSERVER");
    cmdTOSERVER = f.get<QPushButton>("cmdTOSERVER");
    cmdFROMSERVER = f.get<QPushButton>("cmdFROMSERVER");
    cmdOK = f.get<QPushButton>("cmdOK");
    cmdCANCEL = f.get<QPushButton>("cmdCANCEL");
    txtARCHIVE2 = f.get<QLineEdit>("txtARCHIVE2");
    cmdARCHIVE2 = f.get<QPushButton>("cmdARCHIVE2");
    // The buddy makes the "&a" mnemonic of lblARCHIVE2 move the focus into txtARCHIVE2.
    f.get<QLabel>("lblARCHIVE2")->setBuddy(txtARCHIVE2);
    cmdARCHIVE2->setAccessibleName(QStringLiteral("Choose the second archive folder"));
    connect(cmdARCHIVE2, &QPushButton::clicked, this, &frmSETUPPARAM::chooseArchiveFolder);
    // Only a starting state; load() picks the stored mode on every showing.
    opt640x480->setChecked(true);
    // A group of their own: otherwise the screen-mode options, taking the
    // focus, take the data source out of the Tab order as if it were one of them.
    auto* source = new QButtonGroup(this);
    source->addButton(optFOLDER);
    source->addButton(optSERVER);

    connect(chkENABLE_MULTICOMP, &QCheckBox::clicked, this, &frmSETUPPARAM::multiShopClicked);
    connect(chkSHARED, &QCheckBox::clicked, this, &frmSETUPPARAM::sharedClicked);
    connect(cboTOTAL_PROSHOP, &QComboBox::currentIndexChanged, this, &frmSETUPPARAM::totalChosen);
    connect(cboDEFAULT_PROSHOP, &QComboBox::currentIndexChanged, this,
            &frmSETUPPARAM::defaultChosen);
    connect(cmdSELDIR, &QPushButton::clicked, this, &frmSETUPPARAM::chooseFolder);
    // Each server control follows optSERVER's toggled state, so picking "This folder" disables the
    // connection text and both copy buttons.
    for (QWidget* w : serverControls())
        connect(optSERVER, &QRadioButton::toggled, w, &QWidget::setEnabled);
    connect(cmdTOSERVER, &QPushButton::clicked, this, [this] { copyShop(CopyWay::ToServer); });
    connect(cmdFROMSERVER, &QPushButton::clicked, this, [this] { copyShop(CopyWay::FromServer); });
    connect(cmdOK, &QPushButton::clicked, this, &frmSETUPPARAM::save);
    connect(cmdCANCEL, &QPushButton::clicked, this, &QWidget::close);
    // Lets eventFilter append a separator when the data path box is clicked.
    txtDATAPATH->installEventFilter(this);
}

void frmSETUPPARAM::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system (such as a restore), so unsaved edits survive
    // them; only a show() call reloads the file.
    if (!event->spontaneous())
        load();
}

void frmSETUPPARAM::load() {
    lblDATABASENAME->setText(QStringLiteral("Database Location: ") + AppState.databasePath);
    // Both lists are refilled with signals blocked so totalChosen and defaultChosen do not run
    // against a half-filled partner list.
    for (QComboBox* list : {cboTOTAL_PROSHOP, cboDEFAULT_PROSHOP}) {
        const QSignalBlocker quiet(list);
        list->clear();
        // Items are zero-padded to two digits: i = 3 gives "03", i = 10 gives "10"; stored values
        // must match this text exactly.
        for (int i = 1; i <= 10; ++i)
            list->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        list->setCurrentIndex(0);
    }
    // setChecked does not emit clicked, so multiShopClicked is called directly to show or hide the
    // pro shop fields.
    chkENABLE_MULTICOMP->setChecked(config("MULTI_PROSHOP") == QLatin1String("Y"));
    multiShopClicked();
    chkCANADA->setChecked(config("MULTIPLE_ZIPCODES") == QLatin1String("Y"));
    // A stored "800x600" matches the text "800x600 Mode"; any other value, empty included, leaves
    // 640x480 chosen.
    const QString mode = config("SCREENRES");
    QRadioButton* option = opt640x480;
    for (QRadioButton* o : {opt800x600, opt1024x768})
        if (o->text() == mode + QStringLiteral(" Mode"))
            option = o;
    option->setChecked(true);
    // Kept so save() can fall back to the stored path when the user declines a new folder.
    m_storedDataPath = config("DATAPATH");
    txtDATAPATH->setText(m_storedDataPath);
    // The data location is shown as stored but cannot be edited here: the
    // box is set from the file, then disabled and cleared. Its click rule runs
    // only when its state changes.
    chkSHARED->setEnabled(true);
    // With a stored "Y", the first sharedClicked shows the path fields and the second hides them
    // again and empties txtDATAPATH.
    const bool shared = config("SHAREDATA") == QLatin1String("Y");
    chkSHARED->setChecked(shared);
    if (shared)
        sharedClicked();
    chkSHARED->setEnabled(false);
    chkSHARED->setChecked(false);
    if (shared)
        sharedClicked();
    // A stored "4" would match no item ("04"), leaving that list at index 0.
    const QString total = config("TOTAL_PROSHOP");
    const QString fallback = config("DEFAULT_PROSHOP");
    {
        // Both lists are set silently so totalChosen cannot clamp the default before its own
        // stored value is applied.
        const QSignalBlocker quietTotal(cboTOTAL_PROSHOP);
        const QSignalBlocker quietDefault(cboDEFAULT_PROSHOP);
        for (int i = 0; i < 10; ++i) {
            if (cboDEFAULT_PROSHOP->itemText(i) == fallback)
                cboDEFAULT_PROSHOP->setCurrentIndex(i);
            if (cboTOTAL_PROSHOP->itemText(i) == total)
                cboTOTAL_PROSHOP->setCurrentIndex(i);
        }
    }
    // A stored default above the stored total is lowered to it, as a choice would be.
    defaultChosen();
    // m_storedServer picks the starting option here and, in save(), whether the SERVER key is
    // written at all.
    m_storedServer = config("SERVER").trimmed();
    txtSERVER->setText(m_storedServer);
    (m_storedServer.isEmpty() ? optFOLDER : optSERVER)->setChecked(true);
    // Set directly because setChecked on an option that is already checked emits no toggled, so
    // the connections from the constructor might not run.
    for (QWidget* w : serverControls())
        w->setEnabled(optSERVER->isChecked());
    // m_storedArchive2 decides in save() whether ARCHIVE2 is written when the box is left empty.
    m_storedArchive2 = config("ARCHIVE2").trimmed();
    txtARCHIVE2->setText(m_storedArchive2);
    // Tab reaches the data source at its chosen option, as it reaches the
    // screen mode.
    for (QRadioButton* b : {optFOLDER, optSERVER})
        b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

// The two pro shop lists and their labels are shown only while the multi-shop box is ticked; their
// selections are kept while hidden.
void frmSETUPPARAM::multiShopClicked() {
    const bool on = chkENABLE_MULTICOMP->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblTOTALPS, cboTOTAL_PROSHOP, lblDEFPS,
                                                      cboDEFAULT_PROSHOP})
        w->setVisible(on);
}

// Hiding the path fields also empties txtDATAPATH, so save() then writes an empty DATAPATH.
void frmSETUPPARAM::sharedClicked() {
    const bool on = chkSHARED->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, txtDATAPATH, cmdSELDIR})
        w->setVisible(on);
    if (!on)
        txtDATAPATH->clear();
}

// The default pro shop never exceeds the total, whichever list moved.
void frmSETUPPARAM::totalChosen() {
    // Total moved to "02" (index 1) with default "05" (index 4) pulls the default to index 1; that
    // change runs defaultChosen, which then finds nothing to do.
    if (cboTOTAL_PROSHOP->currentIndex() < cboDEFAULT_PROSHOP->currentIndex())
        cboDEFAULT_PROSHOP->setCurrentIndex(cboTOTAL_PROSHOP->currentIndex());
}

void frmSETUPPARAM::defaultChosen() {
    // Choosing a default above the total snaps it back to the total's index, e.g. default "07"
    // with total "03" becomes "03".
    if (cboDEFAULT_PROSHOP->currentIndex() > cboTOTAL_PROSHOP->currentIndex())
        cboDEFAULT_PROSHOP->setCurrentIndex(cboTOTAL_PROSHOP->currentIndex());
}

bool frmSETUPPARAM::eventFilter(QObject* watched, QEvent* event) {
    // Each click on the data path box ends its text in a separator: "C:\SHOP" becomes "C:\SHOP/";
    // text already ending in '/' or '\' is left alone.
    if (watched == txtDATAPATH && event->type() == QEvent::MouseButtonPress) {
        const QString text = txtDATAPATH->text();
        if (!endsInSeparator(trimSpaces(text)))
            txtDATAPATH->setText(text + QLatin1Char('/'));
    }
    // The event is passed on, not swallowed, so the click still places the cursor.
    return QDialog::eventFilter(watched, event);
}

void frmSETUPPARAM::chooseArchiveFolder() {
    {
        // While the chooser is open its window deactivates this dialog; the flag, restored on
        // leaving the block, stops event() from closing it.
        QScopedValueRollback choosing(m_choosingFolder, true);
        ChooseFolder(this);
    }
    // An empty chosenFolder leaves the archive path as it was.
    if (!AppState.chosenFolder.isEmpty())
        txtARCHIVE2->setText(AppState.chosenFolder);
}

// Same scheme as chooseArchiveFolder, for the data path box.
void frmSETUPPARAM::chooseFolder() {
    {
        QScopedValueRollback choosing(m_choosingFolder, true);
        ChooseFolder(this);
    }
    if (!AppState.chosenFolder.isEmpty())
        txtDATAPATH->setText(AppState.chosenFolder);
}

bool frmSETUPPARAM::event(QEvent* event) {
    // The base class handles the event first, so the closing below never stops normal processing.
    const bool handled = QDialog::event(event);
    // Leaving the dialog for another window closes it; the folder chooser and
    // the dialog's own messages are part of it.
    if (event->type() == QEvent::WindowDeactivate && !m_choosingFolder && !m_saving && isVisible())
        close();
    return handled;
}

// Returns at once while it is already running or while a MaintenanceLock is held, as copyShop
// holds one during a copy.
void frmSETUPPARAM::save() {
    if (m_saving || MaintenanceLock::held())
        return;
    // Keeps the dialog open through the messages below; the rollback clears the flag on every
    // return path.
    QScopedValueRollback saving(m_saving, true);
    QString dataPath = txtDATAPATH->text();
    QString folder = FolderPath(dataPath);
    const QString databaseName = FileNamePart(AppState.databasePath);
    const bool onServer = optSERVER->isChecked();
    const QString server = onServer ? txtSERVER->text().trimmed() : QString();
    // The shop file checked on the server is "BPDATA03.MDB" with multi-shop on and default "03",
    // else "BPDATA.MDB".
    if (onServer) {
        // The server and the shop's tables are checked before any setting
        // is written: a failure leaves every setting as it was.
        const QString shopFile =
            chkENABLE_MULTICOMP->isChecked()
                ? QStringLiteral("BPDATA%1.MDB").arg(cboDEFAULT_PROSHOP->currentText())
                : QStringLiteral("BPDATA.MDB");
        const QString problem =
            server.isEmpty() ? QStringLiteral("Enter the connection string of the database server.")
                             : CheckServerShop(server, shopFile);
        if (!problem.isEmpty()) {
            showMessage(QStringLiteral("The database server cannot be used.  %1  Nothing has been "
                                       "changed.")
                            .arg(problem),
                        QStringLiteral("Error"), PromptIcon::Critical);
            return;
        }
    }
    // Asked only on a file source, for a folder other than the current data folder that has no
    // file of the database's name (matched case-insensitively); No keeps the stored path and
    // current folder while the other settings are still saved.
    if (!onServer && absoluteFolder(folder) != absoluteFolder(AppState.dataFolder) &&
        findEntryNoCase(folder, databaseName).isEmpty()) {
        const QString shown = folder.isEmpty() ? QDir::currentPath() : folder;
        if (!askYesNo(QStringLiteral("There is no database %1 in %2.  Use that folder for the "
                                     "data and start an empty database there?")
                          .arg(databaseName, shown),
                      QStringLiteral("Database Location"))) {
            dataPath = m_storedDataPath;
            folder = AppState.dataFolder;
        }
    }
    // The checked option is turned back into the text load() looks for, with 640x480 when neither
    // larger mode is checked.
    const QString mode = opt1024x768->isChecked()  ? QStringLiteral("1024x768")
                         : opt800x600->isChecked() ? QStringLiteral("800x600")
                                                   : QStringLiteral("640x480");
    // All keys go out in one WriteSettings call, in this order, so the file is changed as a whole
    // or not at all.
    SettingValues values = {
        {QStringLiteral("MULTI_PROSHOP"), yesNo(chkENABLE_MULTICOMP->isChecked())},
        {QStringLiteral("TOTAL_PROSHOP"), cboTOTAL_PROSHOP->currentText()},
        {QStringLiteral("DEFAULT_PROSHOP"), cboDEFAULT_PROSHOP->currentText()},
        {QStringLiteral("MULTIPLE_ZIPCODES"), yesNo(chkCANADA->isChecked())},
        {QStringLiteral("DATAPATH"), dataPath},
        {QStringLiteral("SHAREDATA"), yesNo(chkSHARED->isChecked())},
        {QStringLiteral("SCREENRES"), mode},
    };
    // After the others, and only once a server was chosen: older files and
    // older copies of the program never see it otherwise.
    if (onServer || !m_storedServer.isEmpty())
        values.append({QStringLiteral("SERVER"), server});
    // An empty ARCHIVE2 is written only to clear one already stored; otherwise the key is left out
    // of the file.
    const QString archive2 = txtARCHIVE2->text().trimmed();
    if (!archive2.isEmpty() || !m_storedArchive2.isEmpty())
        values.append({QStringLiteral("ARCHIVE2"), archive2});
    QString error;
    // On failure nothing in AppState or the connections has been touched yet.
    if (!WriteSettings(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                       values, &error)) {
        showMessage(error + QStringLiteral("  Nothing has been changed."), QStringLiteral("Error"),
                    PromptIcon::Critical);
        return;
    }
    // AppState and the server connection change only after the file was written; server is empty
    // when "This folder" is chosen.
    AppState.dataFolder = folder;
    SetServerConnection(server);
    showMessage(QStringLiteral("Settings Saved!  Please exit ORB Pro Shop and restart for "
                               "settings to fully take affect!"),
                QStringLiteral("Message"));
    // The data connections are reopened after the message and before the dialog closes.
    reconnect();
    close();
}

void frmSETUPPARAM::reconnect() {
    // The shop in use stays in use: the default pro shop is only where the
    // program starts.
    const int shop = AppState.currentShopIndex;
    const CompanyMenu& menu = SetUpCompanies();
    // Reopens through SwitchShop only for a multi-shop shop with an index above 0, within the
    // menu, visible and with a file; every other case reopens the database in use as it is.
    if (AppState.multiShopEnabled == QLatin1String("Y") && shop > 0 && shop < menu.entries.size() &&
        menu.entries[shop].visible && !menu.entries[shop].file.isEmpty()) {
        SwitchShop(shop);
    } else {
        reopenShopInUse();
    }
    // reconnected is optional; the dialog works without it.
    if (reconnected)
        reconnected();
}

QList<QWidget*> frmSETUPPARAM::serverControls() const {
    return {txtSERVER, cmdTOSERVER, cmdFROMSERVER};
}

void frmSETUPPARAM::reopenShopInUse() {
    // The shop's identity is loaded only when the data connections were loaded on the database.
    OpenOrCreateDatabase(AppState.databasePath);
    if (SetDataConnections(DataMode::Load, AppState.databasePath))
        LoadShopIdentity();
}

// Returns at once while save() or another copy runs, or while a MaintenanceLock is held.
void frmSETUPPARAM::copyShop(CopyWay way) {
    if (m_saving || MaintenanceLock::held())
        return;
    // Its own messages and the wait do not close the dialog; menu commands
    // and a shutdown wait for the copy.
    QScopedValueRollback saving(m_saving, true);
    // Held until copyShop returns, on every path.
    MaintenanceLock maintenance;
    const QString server = txtSERVER->text().trimmed();
    // Checked before any connection is unloaded, so an empty field changes nothing.
    if (server.isEmpty()) {
        showMessage(QStringLiteral("Enter the connection string of the database server.  Nothing "
                                   "was copied."),
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    }
    // BPDATA.MDB or BPDATAnn.MDB, whichever way the shop in use is kept.
    const QString shopFile = FileNamePart(ShopFilePath(AppState.databasePath));
    // The name as found on disk, whatever its case, is used; when none is found the expected name
    // is used as is.
    const QString found = findEntryNoCase(AppState.dataFolder, shopFile);
    const QString file = AppState.dataFolder + (found.isEmpty() ? shopFile : found);
    const QString onServer = ServerSource::sourceFor(server, shopFile);
    const bool toServer = way == CopyWay::ToServer;
    // ToServer copies from the folder's file to the server source of the same shop file;
    // FromServer swaps the two, and `source`/`target` hold the words for the messages.
    const QString from = toServer ? file : onServer;
    const QString to = toServer ? onServer : file;
    const QString source = toServer ? file : QStringLiteral("the server");
    const QString target = toServer ? QStringLiteral("the server") : file;

    // The data connections let go of a target they are on, and see its new
    // rows afterwards.
    const bool reload = inUse(to);
    if (reload)
        SetDataConnections(DataMode::Unload, AppState.databasePath);
    // The windows keep painting meanwhile; the dialog takes no click.
    auto copy = [&](bool replace) {
        ShopCopyResult result;
        setEnabled(false);
        RunAndWait([&](WorkProgress&) {
            result = CopyShopData(from, to, replace);
            return result.ok;
        });
        setEnabled(true);
        return result;
    };
    ShopCopyResult copied = copy(false);
    bool declined = false;
    // A first attempt that fails with `held` set means the target already has data; only then is
    // the user asked, and Yes repeats the copy with replace.
    if (!copied.ok && !copied.held.isEmpty()) {
        declined = !askYesNo(QStringLiteral("%1 already holds %2.  Replace everything "
                                            "there with the %3 bowlers of %4 and their cards and "
                                            "balls?")
                                 .arg(toServer ? QStringLiteral("The server") : file, copied.held,
                                      QString::number(copied.sourceBowlers), source),
                             QStringLiteral("Copy Data"));
        if (!declined)
            copied = copy(true);
    }
    if (reload) {
        // Runs before any return below, so the connections are never left unloaded.
        reopenShopInUse();
        if (reconnected)
            reconnected();
    }
    // A declined replace ends silently: the user already chose to copy nothing.
    if (declined)
        return;
    if (!copied.ok) {
        showMessage(QStringLiteral("The shop's data could not be copied to %1.  %2")
                        .arg(target, copied.message),
                    QStringLiteral("Error"), PromptIcon::Critical);
        return;
    }
    showMessage(QStringLiteral("Copied %1 from %2 to %3, every column checked.  The data source "
                               "setting has not been changed.")
                    .arg(copiedCounts(copied), source, target),
                QStringLiteral("Message"));
}
