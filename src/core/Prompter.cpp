#include "core/Prompter.h"

#include "core/AppState.h"
#include "core/frmOPTION.h"

#include <QApplication>
#include <QMessageBox>

namespace {
Prompter* g_installed = nullptr;
}

Prompter& Prompter::current() {
    static DesktopPrompter desktop;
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

QString askSaveChoice(const SaveQuestion& question) {
    AppState.saveChoice = Prompter::current().askSaveChoice(question);
    return AppState.saveChoice;
}

QString DesktopPrompter::askSaveChoice(const SaveQuestion& question) {
    // Made for each question, so captions a caller changed never carry over.
    frmOPTION dialog(QApplication::activeWindow());
    dialog.setQuestion(question);
    dialog.exec();
    return dialog.choice();
}

PromptAnswer DesktopPrompter::ask(const QString& text, const QString& title, PromptButtons buttons,
                                  PromptIcon icon) {
    QMessageBox box(QApplication::activeWindow());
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
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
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
