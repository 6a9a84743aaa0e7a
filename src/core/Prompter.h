#pragma once

#include <QString>

class QWidget;

// Object name of the desktop prompter's message boxes.
inline constexpr const char* kPromptWindowName = "orbPrompt";

enum class PromptButtons { Ok, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptAnswer { Ok, Yes, No, Cancel };

// Every message box and question of the program goes through here, so tests can
// answer them with a scripted prompter.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                             PromptIcon icon) = 0;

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

class DesktopPrompter : public Prompter {
public:
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptIcon icon) override;
};
