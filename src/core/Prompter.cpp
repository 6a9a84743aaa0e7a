#include "core/Prompter.h"

#include "core/AppState.h"
#include "core/Shutdown.h"
#include "core/frmOPTION.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace {
Prompter* g_installed = nullptr;

// Unattended runs (the end-to-end tests drive the real program this way):
// ORBPRO_PROMPT_LOG names a file that gets a "title|text" line for every box
// shown, and ORBPRO_PROMPT_ANSWER_MS closes each box after that many
// milliseconds with its way out (Ok, No or Cancel).
void logForUnattendedRun(QDialog* box, const QString& title, const QString& text) {
    const QString log = qEnvironmentVariable("ORBPRO_PROMPT_LOG");
    if (log.isEmpty())
        return;
    QFile f(log);
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write((title + QLatin1Char('|') + text + QLatin1Char('\n')).toUtf8());
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORBPRO_PROMPT_ANSWER_MS", &ok);
    if (ok && ms >= 0)
        QTimer::singleShot(ms, box, &QDialog::reject);
}

// A Yes/No question is answered by Yes or No only: Esc and the close box
// beep and leave it up, so a reflex second Esc never drops what was typed.
class AnswerBox : public QMessageBox {
public:
    AnswerBox(QWidget* parent, bool answersOnly)
        : QMessageBox(parent), m_answersOnly(answersOnly) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (m_answersOnly && event->matches(QKeySequence::Cancel)) {
            QApplication::beep();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (m_answersOnly) {
            QApplication::beep();
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool m_answersOnly;
};
} // namespace

namespace {
// While the program stops no one is asked anything: every box is answered at
// once with its way out (Ok, No, Cancel), and the stop goes on to its end.
class SilentPrompter : public Prompter {
public:
    PromptAnswer ask(const QString&, const QString&, PromptButtons buttons, PromptIcon) override {
        switch (buttons) {
        case PromptButtons::Ok:
            return PromptAnswer::Ok;
        case PromptButtons::YesNo:
            return PromptAnswer::No;
        case PromptButtons::OkCancel:
        case PromptButtons::YesNoCancel:
            break;
        }
        return PromptAnswer::Cancel;
    }
    QString askSaveChoice(const SaveQuestion&) override { return QStringLiteral("CANCEL"); }
};
} // namespace

Prompter& Prompter::current() {
    static DesktopPrompter desktop;
    static SilentPrompter silent;
    if (StopInProgress::active())
        return silent;
    return g_installed ? *g_installed : desktop;
}

void Prompter::install(Prompter* prompter) {
    g_installed = prompter;
}

void showMessage(const QString& text, const QString& title, PromptIcon icon) {
    Prompter::current().ask(text, title, PromptButtons::Ok, icon);
}

bool askYesNo(const QString& text, const QString& title) {
    return Prompter::current().ask(text, title, PromptButtons::YesNo, PromptIcon::Question) ==
           PromptAnswer::Yes;
}

bool askYesNoDefaultNo(const QString& text, const QString& title, PromptIcon icon) {
    return Prompter::current().askNoPreselected(text, title, icon) == PromptAnswer::Yes;
}

QString askSaveChoice(const SaveQuestion& question) {
    AppState.saveChoice = Prompter::current().askSaveChoice(question);
    return AppState.saveChoice;
}

QString DesktopPrompter::askSaveChoice(const SaveQuestion& question) {
    // Made for each question, so captions a caller changed never carry over.
    frmOPTION dialog(QApplication::activeWindow());
    dialog.setQuestion(question);
    logForUnattendedRun(&dialog, question.title, question.message);
    dialog.exec();
    return dialog.choice();
}

PromptAnswer DesktopPrompter::ask(const QString& text, const QString& title, PromptButtons buttons,
                                  PromptIcon icon) {
    return show(text, title, buttons, icon, false);
}

PromptAnswer DesktopPrompter::askNoPreselected(const QString& text, const QString& title,
                                               PromptIcon icon) {
    return show(text, title, PromptButtons::YesNo, icon, true);
}

PromptAnswer DesktopPrompter::show(const QString& text, const QString& title, PromptButtons buttons,
                                   PromptIcon icon, bool noPreselected) {
    AnswerBox box(QApplication::activeWindow(), buttons == PromptButtons::YesNo);
    box.setObjectName(QString::fromLatin1(kPromptWindowName));
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case PromptIcon::None:
        break;
    }
    switch (buttons) {
    case PromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case PromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (noPreselected)
        box.setDefaultButton(QMessageBox::No);
    logForUnattendedRun(&box, title, text);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        return PromptAnswer::Ok;
    }
}
