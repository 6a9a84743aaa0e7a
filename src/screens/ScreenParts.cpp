/*
 * Shares helpers among the record screens: typing limits on line edits, the desktop look of the
 * menu bar, the report of fields too long for their columns, and the stored-change question. A
 * typing limit lives both in a validator and in the "orbTypingLimit" property, which
 * typingPastLimit reads from event filters and keepFieldsToColumns reads to tighten the limit to a
 * column's size. saveMindingOtherStations writes once and, when the guard reports a change at
 * another station, asks the user, then writes again to overwrite or loads the other version.
 */
#include "screens/ScreenParts.h"

#include "core/FormBuilder.h"
#include "core/Prompter.h"
#include "data/Schema.h"
#include "records/StoredRow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QValidator>

namespace {
const char* kTypingLimit = "orbTypingLimit";

class TypingLimit : public QValidator {
public:
    TypingLimit(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int&) const override {
        // Never Intermediate: any edit that makes the text longer than the limit is rejected
        // outright.
        return input.size() <= m_limit ? Acceptable : Invalid;
    }

private:
    int m_limit;
};
} // namespace

void setTypingLimit(QLineEdit* edit, int limit) {
    // Raising maxLength keeps QLineEdit's own cap from cutting text the program sets; setText
    // bypasses the validator, so only typing and pasting are held to the limit.
    edit->setMaxLength(32767);
    edit->setValidator(new TypingLimit(limit, edit));
    edit->setProperty(kTypingLimit, limit);
}

void keepFieldsToColumns(QWidget* form, const QString& table) {
    const auto columnSize = [&table](const QString& column) {
        return textColumnSize(table, column);
    };
    limitFieldsToColumns(form, columnSize);
    // Fields the program may fill beyond their limit keep that; only typing
    // and pasting stop at the column.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // A field with no limit reads 0 and is skipped; the column is the object name after its
        // three-letter prefix, so limit 40 with a 30-character column becomes 30, while a
        // 50-character column leaves 40.
        const int limit = edit->property(kTypingLimit).toInt();
        const int size = fieldKind(edit->objectName()) == QLatin1String("txt")
                             ? columnSize(edit->objectName().mid(3))
                             : 0;
        if (limit > 0 && size > 0 && size < limit)
            setTypingLimit(edit, size);
    }
}

bool typingPastLimit(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const int limit = edit ? edit->property(kTypingLimit).toInt() : 0;
    const QString typed = static_cast<const QKeyEvent*>(event)->text();
    // Only printable keys count; selected text will be replaced, so with limit 10, ten characters
    // and three selected, one more key gives 8 and passes, but with nothing selected it gives 11
    // and is stopped.
    return limit > 0 && !typed.isEmpty() && typed.at(0).isPrint() &&
           edit->text().size() - edit->selectedText().size() + typed.size() > limit;
}

void keepDesktopLook(QWidget* w) {
    const QPalette desktop = QApplication::palette(w);
    QPalette p;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = static_cast<QPalette::ColorGroup>(g);
            const auto role = static_cast<QPalette::ColorRole>(r);
            // Setting every group and role explicitly stops the widget from inheriting the navy
            // colours of its parent.
            p.setColor(group, role, desktop.color(group, role));
        }
    w->setPalette(p);
    w->setAutoFillBackground(false);
}

bool reportMisfits(QWidget* screen, const FormFields& fields, const QStringList& misfits,
                   const MisfitReport& report) {
    // No misfits means no message and false.
    if (misfits.isEmpty())
        return false;
    const TableDescriptor* table = tableDescriptor(report.table);
    QStringList lines;
    QWidget* first = nullptr;
    for (const QString& column : misfits) {
        const QString control = report.controlFor(column);
        if (control.isEmpty())
            continue;
        const ColumnDescriptor* d = table ? table->column(column) : nullptr;
        QString line = report.captionFor(control) + QStringLiteral(": ") + report.valueFor(column);
        if (d && d->type == ColumnType::Text)
            line += QStringLiteral(" (at most %1 characters)").arg(d->size);
        lines << line;
        QWidget* w = fields.widget(control);
        // After the message the focus moves to the first listed field that is visible and can take
        // focus.
        if (!first && w && w->isVisibleTo(screen) && w->focusPolicy() != Qt::NoFocus)
            first = w;
    }
    showMessage(
        QStringLiteral("These fields hold more than the %1 can store:\n\n").arg(report.record) +
            lines.join(QLatin1Char('\n')) +
            QStringLiteral("\n\nThe %1 was not saved; please shorten them.").arg(report.record),
        QStringLiteral("Msg"), PromptIcon::Warning);
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    return true;
}

StoredChangeAnswer askAboutStoredChange(const QString& record) {
    SaveQuestion q;
    q.message = QStringLiteral("This ") + record +
                QStringLiteral(" was changed at another station after you opened it.");
    q.mode = QStringLiteral("S");
    q.saveCaption = kOverwriteCaption;
    q.saveNewCaption = kLoadTheirsCaption;
    q.cancelCaption = kKeepEditingCaption;
    // A reflex Enter keeps both stations' work.
    q.cancelByDefault = true;
    // Asked directly: the answer is no answer to a save question of the screen.
    const QString answer = Prompter::current().askSaveChoice(q);
    if (answer == QLatin1String("SAVE"))
        return StoredChangeAnswer::Overwrite;
    if (answer == QLatin1String("SAVENEW"))
        return StoredChangeAnswer::LoadTheirs;
    return StoredChangeAnswer::Cancel;
}

int saveMindingOtherStations(const QString& record, SaveGuard& guard,
                             const std::function<int()>& write,
                             const std::function<void()>& loadTheirs) {
    // Without a change elsewhere the first write's result is returned as it stands; Overwrite
    // returns the second write's result, while LoadTheirs and Cancel return the first.
    const int written = write();
    if (!guard.changedElsewhere)
        return written;
    switch (askAboutStoredChange(record)) {
    case StoredChangeAnswer::Overwrite:
        guard.overwrite = true;
        return write();
    case StoredChangeAnswer::LoadTheirs:
        loadTheirs();
        break;
    case StoredChangeAnswer::Cancel:
        break;
    }
    return written;
}
