/*
 * Offers to convert a shop file in the older Jet format, at start-up or when another shop is
 * switched to. The path is first checked to be a local file of that format, then the user is
 * asked. If they agree, ConvertOldShopFile runs behind an application-modal progress window. Its
 * callback scales progress to the window, pumps events, calls the optional test watch and reports
 * whether to go on. The outcome (cancelled, failed or converted) is then told in one message, and
 * only a conversion returns true.
 */
#include "app/OldFormatStart.h"

#include "core/Prompter.h"
#include "core/ValueHelpers.h"
#include "data/JetFile.h"
#include "data/ServerSource.h"
#include "utilities/OldShopImport.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace {
std::function<void(QProgressDialog&)> g_watch;
// Range of the progress window; the conversion's done/total is scaled onto it.
constexpr int kSteps = 1000;
constexpr qsizetype kProblemsShown = 12;
} // namespace

void setOldFormatProgressWatch(std::function<void(QProgressDialog&)> watch) {
    g_watch = std::move(watch);
}

QString OldFormatQuestion(const QString& fileName) {
    return QStringLiteral("%1 was written in an older database format.  Convert it now?  The "
                          "original file is kept as %2.")
        .arg(fileName, OldFormatKeptName(fileName));
}

bool OfferOldFormatConversion(const QString& databasePath) {
    // Server sources and an empty path are never offered, so the caller's ordinary opening handles
    // them.
    if (databasePath.isEmpty() || ServerSource::isServerSource(databasePath))
        return false;
    const QString file = resolvePathNoCase(databasePath);
    if (!QFileInfo(file).isFile() || jetKindOf(file) == JetKind::NotJet)
        return false;
    const QString name = QFileInfo(file).fileName();
    if (!askYesNo(OldFormatQuestion(name), QStringLiteral("Msg")))
        return false;

    QProgressDialog progress(QStringLiteral("Converting %1...").arg(name), QStringLiteral("Cancel"),
                             0, kSteps);
    progress.setObjectName(QStringLiteral("dlgCONVERT"));
    progress.setWindowTitle(QStringLiteral("Convert %1").arg(name));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the
    // window; it stays until closed once the conversion returns.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    progress.show();
    const OldImportOutcome o = ConvertOldShopFile(file, [&](qint64 done, qint64 total) {
        // Worked in qint64 before dividing, e.g. done 3 of total 8 gives 3*1000/8 = 375; a zero or
        // negative total shows 0 rather than dividing by it.
        progress.setValue(total > 0 ? int(done * kSteps / total) : 0);
        QApplication::processEvents();
        if (g_watch)
            g_watch(progress);
        // Returning false asks the conversion to stop, which comes back as o.cancelled.
        return !progress.wasCanceled();
    });
    progress.close();
    if (o.cancelled) {
        showMessage(
            QStringLiteral("The conversion of %1 was cancelled.  Nothing was changed.").arg(name),
            QStringLiteral("Msg"));
        return false;
    }
    if (!o.ok) {
        // At most twelve problems are listed, e.g. 15 problems show twelve lines plus "... and 3
        // more."
        QStringList shown = o.problems.mid(0, kProblemsShown);
        if (o.problems.size() > kProblemsShown)
            shown << QStringLiteral("... and %1 more.").arg(o.problems.size() - kProblemsShown);
        showMessage(QStringLiteral("%1 could not be converted; nothing was changed.\n\n%2")
                        .arg(name, shown.join(QLatin1Char('\n'))),
                    QStringLiteral("Error"), PromptIcon::Critical);
        return false;
    }
    QString done = QStringLiteral("%1 was converted: %2.  The original is kept as %3.")
                       .arg(name, o.counts(), OldFormatKeptName(name));
    if (!o.notes.isEmpty())
        done += QStringLiteral("\n\n") + o.notes.join(QLatin1Char('\n'));
    showMessage(done, QStringLiteral("Msg"));
    return true;
}
