/*
 * Runs one CSV action, or the old-database conversion, with no window. A console prompter is
 * installed first, so any question raised by the data code is printed and answered without a
 * dialog. The path is then made absolute and the shop folder entered; company settings are loaded
 * and the database and data connections opened before the action is dispatched. Every note and
 * problem from the outcome goes to standard error, and all connections are closed. The one-line
 * summary reaches standard output only when the outcome is ok; the function returns 0 on success
 * and 1 otherwise.
 */
#include "app/CsvBatch.h"

#include "app/ShopFolderChoice.h"
#include "app/Startup.h"
#include "core/AppState.h"
#include "core/Prompter.h"
#include "data/DataConnections.h"
#include "data/Database.h"
#include "utilities/CsvTransfer.h"
#include "utilities/OldShopImport.h"

#include <QDir>
#include <cstdio>

namespace {
// Unlike print in CommandLine.cpp, this one adds the newline itself.
void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

// Without a window every message goes to standard error and every question
// gets the answer that changes nothing.
class ConsolePrompter : public Prompter {
public:
    // The icon is ignored. Ok is answered Ok, OkCancel and YesNoCancel are answered Cancel, and
    // YesNo is answered No.
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptIcon) override {
        print(stderr, QStringLiteral("orbpro: %1%2")
                          .arg(title.isEmpty() ? QString() : title + QStringLiteral(": "), text));
        switch (buttons) {
        case PromptButtons::Ok:
            return PromptAnswer::Ok;
        case PromptButtons::OkCancel:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Cancel;
        case PromptButtons::YesNo:
            break;
        }
        return PromptAnswer::No;
    }
    // Always answers "CANCEL".
    QString askSaveChoice(const SaveQuestion& question) override {
        print(stderr, QStringLiteral("orbpro: ") + question.message);
        return QStringLiteral("CANCEL");
    }
};
} // namespace

int runCsvCommand(const CommandLine& command) {
    ConsolePrompter prompter;
    // The Uninstall object resets the prompter on every return path. Being declared after
    // prompter, it runs before prompter is destroyed, so the installed pointer never outlives the
    // object it points to.
    Prompter::install(&prompter);
    struct Uninstall {
        ~Uninstall() { Prompter::install(nullptr); }
    } uninstall;
    // Relative paths are the caller's, not the shop folder's.
    const QString path = QDir::current().absoluteFilePath(command.csvPath);
    // The path was already made absolute above: "out" run from /home/x stays /home/x/out, whatever
    // folder is entered here.
    const ShopFolderChoice shop = enterShopFolder(command.shopFolder);
    if (!shop.error.isEmpty()) {
        print(stderr, QStringLiteral("orbpro: ") + shop.error);
        return 1;
    }
    AppState.appTitle = QStringLiteral("ORB Pro Shop for Windows");
    LoadCompanySettings();
    SetUpCompanies();
    // A failure here returns 1 without printing anything in this function.
    if (!OpenOrCreateDatabase(AppState.databasePath) ||
        !SetDataConnections(DataMode::Load, AppState.databasePath, HelpConnection::Later))
        return 1;
    CsvOutcome o;
    QString done;
    switch (command.action) {
    case CommandLine::Action::ExportCsv:
        // As the menu asks first, the command line replaces files only when told.
        if (const QStringList present = ExportFilesPresent(path);
            !command.replace && !present.isEmpty())
            o.problems << QStringLiteral("%1 already holds %2; give --replace to replace them.")
                              .arg(path, present.join(QStringLiteral(", ")));
        else
            o = ExportCsv(path);
        done = QStringLiteral("%1 rows exported to %2").arg(o.rows).arg(path);
        break;
    case CommandLine::Action::ImportBowlers: {
        const BowlerImportFile file = ReadBowlerFile(path);
        o = ImportBowlers(file);
        // Said whenever the file was read, so a wrong encoding shows.
        if (!file.headers.isEmpty())
            o.readAs << QStringLiteral("%1 was read as %2.").arg(path, file.encoding);
        // notes arrive holding the names of ignored columns and are rewritten in place into full
        // sentences.
        for (QString& header : o.notes)
            header = QStringLiteral("the column \"%1\" was ignored.").arg(header);
        done = QStringLiteral("%1 bowlers imported from %2").arg(o.rows).arg(path);
        break;
    }
    case CommandLine::Action::RestoreCsv:
        o = RestoreCsv(path);
        done = QStringLiteral("%1 rows restored from %2").arg(o.rows).arg(path);
        break;
    case CommandLine::Action::ImportOld: {
        // The conversion's outcome is copied field by field; rows is not set, and the summary uses
        // old.counts() instead.
        const OldImportOutcome old = ImportOldDatabase(path);
        o.ok = old.ok;
        o.problems = old.problems;
        o.notes = old.notes;
        if (old.cancelled)
            o.problems << QStringLiteral("the conversion was cancelled.");
        done = QStringLiteral("Converted from %1: %2.").arg(path, old.counts());
        break;
    }
    default:
        // Any action other than the four returns 1 and prints nothing.
        return 1;
    }
    // Notes on how a file was read are printed before the other notes, and all notes before the
    // problems.
    for (const QString& note : o.readAs + o.notes)
        print(stderr, QStringLiteral("orbpro: note: ") + note);
    for (const QString& problem : std::as_const(o.problems))
        print(stderr, QStringLiteral("orbpro: ") + problem);
    // Connections are closed on both the failure path and the success path.
    for (DataConnection* c : DataConnections::instance().connections())
        c->close();
    // A failed outcome prints this line instead of the summary.
    if (!o.ok) {
        print(stderr, QStringLiteral("orbpro: nothing was stored or written."));
        return 1;
    }
    print(stdout, done);
    return 0;
}
