#pragma once

#include <QString>

class QWidget;

// Object name of the desktop prompter's message boxes.
inline constexpr const char* kPromptWindowName = "orbPrompt";

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptAnswer { Ok, Yes, No, Cancel };

// The three-way save question (the question dialog): the caller's message, the
// mode and, for the ball screen, its own button captions. Mode "S" offers Save,
// Save as New and Cancel; "N" only Save and Cancel; "O" is a notice with Ok.
struct SaveQuestion {
    QString message{};
    QString mode = QStringLiteral("S");
    QString title = QStringLiteral("Question");
    QString saveCaption = QStringLiteral("&Save");
    QString saveNewCaption = QStringLiteral("Save as New Card");
    QString cancelCaption = QStringLiteral("&Cancel");
    // Enter presses Cancel rather than Save, where Save would overwrite data.
    bool cancelByDefault = false;
};

// Every message box and question of the program goes through here, so tests can
// answer them with a scripted prompter.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                             PromptIcon icon) = 0;
    // "SAVE", "SAVENEW" or "CANCEL" (also for Ok, Esc and the close box).
    virtual QString askSaveChoice(const SaveQuestion& question) = 0;
    // A Yes/No question with No preselected, for a Yes that overwrites data.
    virtual PromptAnswer askNoPreselected(const QString& text, const QString& title,
                                          PromptIcon icon) {
        return ask(text, title, PromptButtons::YesNo, icon);
    }

    // The prompter in use; a desktop one unless a test installed another.
    static Prompter& current();
    // Installs a prompter (not owned); nullptr goes back to the desktop one.
    static void install(Prompter* prompter);
};

// A message with an OK button.
void showMessage(const QString& text, const QString& title,
                 PromptIcon icon = PromptIcon::Information);
// A Yes/No question; true for Yes.
bool askYesNo(const QString& text, const QString& title);
// A Yes/No question with No preselected; true for Yes.
bool askYesNoDefaultNo(const QString& text, const QString& title, PromptIcon icon);
// The three-way save question; the answer is also left in AppState.saveChoice.
QString askSaveChoice(const SaveQuestion& question);

class DesktopPrompter : public Prompter {
public:
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptIcon icon) override;
    QString askSaveChoice(const SaveQuestion& question) override;
    PromptAnswer askNoPreselected(const QString& text, const QString& title,
                                  PromptIcon icon) override;

private:
    PromptAnswer show(const QString& text, const QString& title, PromptButtons buttons,
                      PromptIcon icon, bool noPreselected);
};
