/*
 * Dialog that backs up the shop database to a folder or removable medium, or restores it from one.
 * The hidden lblTYPE field picks the mode: "R" restores and anything else backs up. A backup packs
 * the database into a zip in the working folder and then places a checked copy in the chosen
 * folder. A restore copies the chosen zip into the working folder first and restores from that
 * copy. Both unload the data connections before the work and load them again afterwards. While
 * work runs, m_working disables the buttons and blocks closing. The folder text is saved in
 * settings under RESTOREPATH or BACKUPPATH, depending on the mode.
 */
#include "utilities/frmBACKUP.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/EntryConventions.h"
#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "core/Shutdown.h"
#include "core/StatusLine.h"
#include "core/ValueHelpers.h"
#include "data/Database.h"
#include "utilities/Archive.h"
#include "utilities/BackgroundWork.h"
#include "utilities/FolderChooser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace {
const QColor kStatusBlue(0, 0, 64);
const QString kDisketteFailure =
    QStringLiteral("Could Not Copy File to Diskette, please make sure floppy disk with "
                   "sufficient space is in the floppy drive!");

// Each control is built by name from this table. The member pointers in the constructor are looked
// up by these names.
const FieldSpec kFields[] = {
    {.name = "lblMSG",
     .rect = {120, 60, 8400, 255},
     .style = fieldstyle::caption(entrycolour::purple)},
    {.name = "lblMSG2",
     .rect = {120, 420, 2400, 255},
     .text = "Backup To:",
     .style = fieldstyle::caption(entrycolour::purple)},
    {.name = "txtBACKUPPATH",
     .kind = FieldKind::Text,
     .rect = {120, 690, 7920, 315},
     .tab = 0,
     .roles = EntryConventions::EnterRole | EntryConventions::LeaveRole,
     .style = fieldstyle::font(8.25, true)},
    {.name = "cmdSELECT",
     .kind = FieldKind::Button,
     .rect = {8100, 690, 435, 315},
     .text = "...",
     .tab = 1},
    {.name = "cmdBACKUPTOFLOPPY",
     .kind = FieldKind::Button,
     .rect = {480, 1140, 2415, 420},
     .text = "Backup to A: Drive",
     .tab = 2},
    {.name = "cmdBACKUPFOLDER",
     .kind = FieldKind::Button,
     .rect = {3060, 1140, 2415, 420},
     .text = "Backup to Folder",
     .tab = 3},
    {.name = "cmdCANCEL",
     .kind = FieldKind::Button,
     .rect = {5640, 1140, 2415, 420},
     .text = "&Cancel",
     .tab = 4,
     .roles = EntryConventions::KeyRole},
    {.name = "lblSTATUS",
     .rect = {0, 1700, 8670, 280},
     .align = Qt::AlignCenter,
     .style = {.face = "MS Sans Serif",
               .pointSize = 8.25,
               .bold = true,
               .background = kStatusBlue,
               .text = entrycolour::white}},
    {.name = "lblTYPE", .kind = FieldKind::Hidden, .text = "B"},
};

// Holds the hook that setFolderOpener installs. It is empty until set.
std::function<void(const QString&)>& folderOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}

// Uses the installed hook when there is one. Otherwise it asks the desktop to open the folder as a
// local file URL.
void openFolder(const QString& folder) {
    if (folderOpener())
        folderOpener()(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

// Reads one key from the program's settings file and section.
QString config(const QString& key) {
    return ReadSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection),
                       key);
}

// Compares canonical paths, so two spellings of one file or a link to it count as the same. A path
// that does not exist never matches.
bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// The folder to work with, or empty text after telling the user why not.
QString existingFolder(const QString& typed, const QString& title) {
    const QString folder = FolderPath(typed);
    if (folder.isEmpty()) {
        showMessage(QStringLiteral("Please enter a folder or press '...' to choose one."), title,
                    PromptIcon::Warning);
        return {};
    }
    if (!QFileInfo(folder).isDir()) {
        showMessage(QStringLiteral("The folder %1 does not exist.  Please choose an existing "
                                   "folder.")
                        .arg(folder),
                    title, PromptIcon::Critical);
        return {};
    }
    return folder;
}
// A failure as the user knows the files: the program's working copies
// ("BPDATA.ZIP.1a2b3c4d.orbtmp") are named by the file they stand for.
QString userNames(QString description) {
    // Matches only lower-case hex digits. Example: "E:\X.ZIP.00ff12ab.orbtmp could not be written"
    // becomes "E:\X.ZIP could not be written".
    static const QRegularExpression temporary(QStringLiteral("\\.[0-9a-f]{8}\\.orbtmp\\b"));
    return description.remove(temporary);
}

// What a backup or restore cut short left where this one works: beside the
// database and in the working folder, and in `target` when it is given.
void removeLeftovers(const QString& database, const QString& databaseName, const QString& zipName,
                     const QString& target, const QDateTime& started) {
    // Beside the database and in the working folder, leftovers of both the database copy and the
    // zip are removed.
    const QStringList names{databaseName, zipName};
    archive::RemoveLeftovers(QString(), names, started);
    archive::RemoveLeftovers(archive::DatabaseFolder(database), names, started);
    // In the target folder only zip copies are looked for.
    if (!target.isEmpty())
        archive::RemoveLeftovers(target, {zipName}, started);
}
} // namespace

// Replaces the default of opening a folder through the desktop after a backup to a folder.
void setFolderOpener(std::function<void(const QString& folder)> opener) {
    folderOpener() = std::move(opener);
}

frmBACKUP::frmBACKUP() {
    entry = new EntryConventions(
        this, EntryConventions::reduced(false, EntryConventions::PromptTarget::None));
    const FormFields f = buildWindow(this,
                                     {.name = "frmBACKUP",
                                      .title = "Backup Database",
                                      .width = 8760,
                                      .height = 2355,
                                      .background = entrycolour::purple},
                                     kFields, entry);
    lblMSG = f.get<QLabel>("lblMSG");
    lblMSG2 = f.get<QLabel>("lblMSG2");
    txtBACKUPPATH = f.get<QLineEdit>("txtBACKUPPATH");
    cmdSELECT = f.get<QPushButton>("cmdSELECT");
    cmdBACKUPTOFLOPPY = f.get<QPushButton>("cmdBACKUPTOFLOPPY");
    cmdBACKUPFOLDER = f.get<QPushButton>("cmdBACKUPFOLDER");
    cmdCANCEL = f.get<QPushButton>("cmdCANCEL");
    lblSTATUS = f.get<QLabel>("lblSTATUS");
    lblTYPE = f.get<QLabel>("lblTYPE");
    // lblMSG2 takes lblMSG's palette with the text turned white.
    QPalette white = lblMSG->palette();
    white.setColor(QPalette::WindowText, entrycolour::white);
    lblMSG2->setPalette(white);

    // The typed path is saved whenever focus leaves the text box.
    entry->onLeave = [this](QWidget* control) {
        if (control == txtBACKUPPATH)
            storePath();
    };
    // F1 while Cancel has focus opens this window's help topics.
    entry->helpCommand = [] {
        Screens::open(QStringLiteral("frmHELP"),
                      {{QStringLiteral("lblTYPE"), QStringLiteral("S")},
                       {QStringLiteral("lblHELPPROG"), QStringLiteral("BPBACKUP")}});
    };
    connect(cmdSELECT, &QPushButton::clicked, this, &frmBACKUP::chooseFolder);
    connect(cmdBACKUPFOLDER, &QPushButton::clicked, this, &frmBACKUP::folderButton);
    connect(cmdBACKUPTOFLOPPY, &QPushButton::clicked, this, &frmBACKUP::driveButton);
    // Cancel goes through close(), so closeEvent can refuse it while work runs.
    connect(cmdCANCEL, &QPushButton::clicked, this, &QWidget::close);
}

bool frmBACKUP::restoreMode() const {
    return lblTYPE->text() == QLatin1String("R");
}

QString frmBACKUP::pathKey() const {
    return restoreMode() ? QStringLiteral("RESTOREPATH") : QStringLiteral("BACKUPPATH");
}

void frmBACKUP::storePath() {
    WriteSetting(QString::fromLatin1(kSettingsFile), QString::fromLatin1(kConfigSection), pathKey(),
                 txtBACKUPPATH->text());
}

void frmBACKUP::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events, such as one raised by the window system, leave the fields as they
    // are.
    if (event->spontaneous())
        return;
    lblSTATUS->clear();
    // Each show starts idle with an empty status line, and the path and labels are reloaded for
    // the current mode.
    setWorking(false);
    if (restoreMode()) {
        setWindowTitle(QStringLiteral("Restore Data for ") + AppState.shopName);
        txtBACKUPPATH->setText(config(QStringLiteral("RESTOREPATH")));
        lblMSG->setText(QStringLiteral("Please insert a disk into Drive A or press '...' to "
                                       "manually choose the restore file."));
        lblMSG2->setText(QStringLiteral("Restore From:"));
        cmdBACKUPTOFLOPPY->setText(QStringLiteral("Restore from A: Drive"));
        cmdBACKUPFOLDER->setText(QStringLiteral("Restore from folder"));
    } else {
        setWindowTitle(QStringLiteral("Backup Data for ") + AppState.shopName);
        txtBACKUPPATH->setText(config(QStringLiteral("BACKUPPATH")));
        lblMSG->setText(QStringLiteral("Please select where to make a backup file to .........."));
        lblMSG2->setText(QStringLiteral("Backup To:"));
        cmdBACKUPTOFLOPPY->setText(QStringLiteral("Backup to A: Drive"));
        cmdBACKUPFOLDER->setText(QStringLiteral("Backup to Folder"));
    }
}

void frmBACKUP::closeEvent(QCloseEvent* event) {
    // The window stays while its work runs: the work closes it when done.
    if (m_working) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Covers Escape, which bypasses closeEvent.
void frmBACKUP::reject() {
    if (!m_working)
        QDialog::reject();
}

void frmBACKUP::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // The path is saved whenever the window is hidden by the program itself, not by the window
    // system.
    if (!event->spontaneous())
        storePath();
}

void frmBACKUP::chooseFolder() {
    // The chosen folder is taken from AppState.chosenFolder; the return value only tells whether a
    // folder was chosen.
    if (!ChooseFolder(this).isEmpty()) {
        txtBACKUPPATH->setText(AppState.chosenFolder);
        storePath();
    }
}

void frmBACKUP::folderButton() {
    if (m_working)
        return;
    if (!restoreMode()) {
        BackupDatabase(txtBACKUPPATH->text());
        return;
    }
    // The restore runs only after an explicit Yes; the default answer is No.
    if (askYesNoDefaultNo(QStringLiteral("All current data will be over-written, proceed anyway?"),
                          QStringLiteral("Warning"), PromptIcon::Critical))
        RestoreDatabase(txtBACKUPPATH->text(), archive::DatabaseFileName(AppState.databasePath));
}

void frmBACKUP::driveButton() {
    if (m_working)
        return;
    if (!restoreMode()) {
        // "A" stands for the removable medium, not for a folder.
        BackupDatabase(QStringLiteral("A"));
        return;
    }
    if (askYesNoDefaultNo(QStringLiteral("All current data will be over-written, proceed anyway?"),
                          QStringLiteral("Warning"), PromptIcon::Critical))
        RestoreDatabase(QStringLiteral("A"), archive::DatabaseFileName(AppState.databasePath));
}

// Cancel is disabled too, and closeEvent and reject check m_working, so the window cannot be
// closed mid-work.
void frmBACKUP::setWorking(bool working) {
    m_working = working;
    // Only the window's own work may run: no other folder, no closing.
    for (QPushButton* b : {cmdBACKUPTOFLOPPY, cmdBACKUPFOLDER, cmdSELECT, cmdCANCEL})
        b->setEnabled(!working);
    txtBACKUPPATH->setReadOnly(working);
}

void frmBACKUP::loadData() {
    SetDataConnections(DataMode::Load, AppState.databasePath);
}

// Order: find the target, unload the data connections, clean up leftovers, pack in the working
// folder, place a copy in the target, and reload. Every failure after the unload ends in finish(),
// which loads the data again.
void frmBACKUP::BackupDatabase(const QString& target) {
    if (m_working)
        return;
    // Held until this function returns, across all the work below.
    MaintenanceLock lock;
    // Taken before the cleanup, so only files last written before this run began count as
    // leftovers.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const bool toMedium = target == QLatin1String("A");
    const QString title = QStringLiteral("Backup Database");
    QString folder;
    if (toMedium) {
        folder = archive::RemovableMediumRoot();
        if (folder.isEmpty()) {
            showMessage(kDisketteFailure, QStringLiteral("Error..."), PromptIcon::Critical);
            return;
        }
    } else {
        folder = existingFolder(target, title);
        if (folder.isEmpty())
            return;
    }
    const QString database = archive::ResolvedDatabase(AppState.databasePath);
    const QString databaseName = archive::DatabaseFileName(AppState.databasePath);
    const QString zipName = archive::BackupZipName(databaseName);
    // An empty zip name means no backup name can be made for this database, so nothing is touched.
    if (zipName.isEmpty()) {
        showMessage(QStringLiteral("The database %1 cannot be backed up: its backup file would "
                                   "have its own name.")
                        .arg(databaseName),
                    title, PromptIcon::Critical);
        return;
    }

    // When the connections cannot be unloaded, the window is still idle and nothing has changed.
    if (!SetDataConnections(DataMode::Unload, AppState.databasePath))
        return;
    setWorking(true);
    // Runs after the unload and before packing, so the pack never meets an old temporary copy.
    removeLeftovers(database, databaseName, zipName, folder, started);
    auto finish = [this] {
        setWorking(false);
        loadData();
    };

    // Packed in the working folder first; that zip stays there afterwards.
    ProgressDots status(QStringLiteral("Compressing Data File"));
    lblSTATUS->setText(status.text());
    Failure failure;
    const bool packed = RunAndWait(
        [&](WorkProgress& progress) {
            return archive::PackDatabase(database, databaseName, zipName, &progress, &failure);
        },
        [&](bool advanced) {
            if (advanced)
                status.advance();
            lblSTATUS->setText(status.text());
        });
    if (!packed) {
        finish();
        showMessage(userNames(failure.description),
                    QStringLiteral("Number: ") + QString::number(failure.number),
                    PromptIcon::Critical);
        return;
    }

    lblSTATUS->setText(toMedium ? QStringLiteral("Copying File to Floppy .....")
                                : QStringLiteral("Copying File to Folder ....."));
    // The zip is placed straight into `folder` under the working folder's zip name.
    const QString copy = folder + zipName;
    const bool placed =
        sameFile(copy, zipName) || RunAndWait([&](WorkProgress& progress) {
            return archive::PlaceZip(zipName, databaseName, copy, &progress, &failure);
        });
    if (!placed) {
        finish();
        // A medium failure always shows the fixed diskette message; a folder failure shows the
        // cleaned-up description and its number.
        if (toMedium)
            showMessage(kDisketteFailure, QStringLiteral("Error..."), PromptIcon::Critical);
        else
            showMessage(userNames(failure.description),
                        QStringLiteral("Message #") + QString::number(failure.number),
                        PromptIcon::Critical);
        return;
    }
    QApplication::beep();
    if (toMedium) {
        showMessage(QStringLiteral("Please remove floppy disk!"),
                    QStringLiteral("Database Backup Complete"), PromptIcon::Warning);
    } else {
        showMessage(QStringLiteral("Database backed up to folder: ") + folder,
                    QStringLiteral("Database Backup Complete"), PromptIcon::Warning);
        openFolder(folder);
    }
    lblSTATUS->setText(QStringLiteral("Database Backup Complete..."));
    // Must come before close(): closeEvent ignores the close while m_working is set.
    setWorking(false);
    close();
    loadData();
}

// Order: check the names, find the backup file, unload the data connections, clean up leftovers,
// copy the zip into the working folder, restore from that copy, and reload. Every failure before
// the unload leaves the data loaded and the window idle.
void frmBACKUP::RestoreDatabase(const QString& source, const QString& databaseName) {
    if (m_working)
        return;
    MaintenanceLock lock;
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const bool fromMedium = source == QLatin1String("A");
    const QString title = QStringLiteral("Restore Database");
    const QString zipName = archive::BackupZipName(databaseName);
    // Checked first, before any medium or folder is looked at.
    if (zipName.isEmpty()) {
        showMessage(QStringLiteral("The database %1 cannot be restored: its backup file would "
                                   "have its own name.")
                        .arg(databaseName),
                    title, PromptIcon::Critical);
        return;
    }
    QString folder;
    if (fromMedium) {
        folder = archive::RemovableMediumRoot();
        if (folder.isEmpty()) {
            showMessage(QStringLiteral("No removable disk was found.  Please insert the disk "
                                       "with the backup file %1 and try again.")
                            .arg(zipName),
                        title, PromptIcon::Critical);
            return;
        }
    } else {
        folder = existingFolder(source, title);
        if (folder.isEmpty())
            return;
    }
    // The backup is found in the folder whatever its letter case. When no match is found, the
    // expected name is used, so the not-found message names it.
    const QString found = findEntryNoCase(folder, zipName);
    const QString sourcePath = folder + (found.isEmpty() ? zipName : found);
    if (!QFileInfo(sourcePath).isFile()) {
        const QString kind = archive::NotAFile(sourcePath);
        showMessage(kind.isEmpty()
                        ? QStringLiteral("The backup file %1 was not found.  Nothing was restored.")
                              .arg(sourcePath)
                        : QStringLiteral("The backup file %1 is %2, not a zip file.  Nothing was "
                                         "restored.")
                              .arg(sourcePath, kind),
                    title, PromptIcon::Critical);
        return;
    }
    const QString database = archive::ResolvedDatabase(AppState.databasePath);

    if (!SetDataConnections(DataMode::Unload, AppState.databasePath))
        return;
    setWorking(true);
    // No target folder here: the source folder is only read, never cleaned.
    removeLeftovers(database, databaseName, zipName, QString(), started);
    // Lets the window repaint with its buttons disabled before the work begins.
    QCoreApplication::processEvents();

    lblSTATUS->setText(QStringLiteral("Copying File from Disk ....."));
    QCoreApplication::processEvents();
    // The backup is read from a copy in the working folder, so a medium
    // pulled out meanwhile cannot leave half a database behind; the copy
    // takes the working folder's zip's name only once the restore succeeded.
    const bool local = sameFile(sourcePath, zipName);
    // Example: with zip name "X.ZIP", a backup on the medium is copied to a free temporary name
    // for "X.ZIP" in the working folder.
    const QString copy = local ? sourcePath : archive::TemporaryPath(QString(), zipName);
    Failure failure;
    QString safetyCopy;
    bool ok = local || RunAndWait([&](WorkProgress& progress) {
                  return archive::CopyToNewFile(sourcePath, copy, &progress, &failure);
              });
    if (ok) {
        ProgressDots status(QStringLiteral("Extracting Data File ") + zipName);
        lblSTATUS->setText(status.text());
        // The restore is given the clock's time at this moment.
        const QDateTime now = Clock::current().now();
        ok = RunAndWait(
            [&](WorkProgress& progress) {
                return archive::RestoreFromZip(copy, database, now, &safetyCopy, &progress,
                                               &failure);
            },
            [&](bool advanced) {
                if (advanced)
                    status.advance();
                lblSTATUS->setText(status.text());
            });
    }
    if (!local) {
        Failure ignored;
        // Only a successful restore turns the copy into the working folder's zip. A failed move is
        // ignored, and the remove below then deletes the copy.
        if (ok)
            archive::MoveOver(copy, zipName, &ignored);
        QFile::remove(copy);
    }
    if (!ok) {
        lblSTATUS->clear();
        setWorking(false);
        loadData();
        // The user knows the backup by its own name, not by the working copy's.
        if (!local)
            failure.description.replace(copy, sourcePath);
        showMessage(QStringLiteral("The database was not restored.  %1  The current data has not "
                                   "been changed.")
                        .arg(userNames(failure.description)),
                    title, PromptIcon::Critical);
        return;
    }

    lblSTATUS->setText(QStringLiteral("Database Restore Complete..."));
    QApplication::beep();
    if (fromMedium)
        showMessage(QStringLiteral("Please remove floppy disk!"),
                    QStringLiteral("Database Restore Complete"), PromptIcon::Warning);
    else
        showMessage(QStringLiteral("Restore Complete!"), QString(), PromptIcon::Warning);
    // Must come before close(), for the same reason as in BackupDatabase.
    setWorking(false);
    close();
    // The shop's identity is reloaded only when the data loads again.
    if (SetDataConnections(DataMode::Load, AppState.databasePath))
        LoadShopIdentity();
    if (restored)
        restored();
    // Empty when the restore kept no copy of the previous database.
    if (!safetyCopy.isEmpty()) {
        // Shown now and again when the main window comes back to the front.
        const QString kept =
            QStringLiteral("Database restored.  The previous database was kept as ") +
            QDir::toNativeSeparators(safetyCopy);
        setStatusText(kept);
        leaveStatusNotice(kept);
    }
}
