#pragma once

#include "core/Clock.h"
#include "core/Prompter.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QQueue>
#include <QTemporaryDir>
#include <QVariantList>
#include <functional>

class QWidget;

// Records every message (title, text) and answers questions from queues.
// Strict (the default): a question without a queued answer fails the test
// (and is answered No / "CANCEL"); a plain message needs no answer. Not strict:
// Yes when the queue is empty and the question has Yes; otherwise Ok.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString title;
        QString text;
        PromptButtons buttons;
    };
    // Prompters nest: a test's own one stands in for its fixture's until it ends.
    explicit ScriptedPrompter(bool strict = true) : strict(strict), m_previous(s_top) {
        s_top = this;
        Prompter::install(this);
    }
    ~ScriptedPrompter() override {
        s_top = m_previous;
        Prompter::install(m_previous);
    }
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptIcon icon) override;
    QString askSaveChoice(const SaveQuestion& question) override;

    bool strict = true;
    QList<Shown> shown;
    QList<SaveQuestion> saveQuestions;
    QQueue<PromptAnswer> answers;
    QQueue<QString> saveChoices; // "SAVE", "SAVENEW", "CANCEL"
    // What a strict prompter does with a question it has no answer for; fails
    // the running test unless a test of the prompter itself replaces it.
    std::function<void(const QString& question)> onUnexpected;
    QStringList texts() const;
    QStringList titles() const;

private:
    void unexpected(const QString& question);

    ScriptedPrompter* m_previous = nullptr;
    static inline ScriptedPrompter* s_top = nullptr;
};

// A clock that starts at a fixed moment and then runs with real time.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& start);
    ~FixedClock() override { Clock::install(nullptr); }
    QDateTime now() const override;
    void set(const QDateTime& start);

private:
    QDateTime m_start;
    qint64 m_startMs = 0;
};

// Runs a test case in a fresh temporary working folder; the previous working
// folder comes back on destruction.
class TempWorkingFolder {
public:
    TempWorkingFolder();
    ~TempWorkingFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Copies the help database the build made into the folder.
    bool copyHelpDatabase() const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

QByteArray readAllBytes(const QString& path);
bool writeAllBytes(const QString& path, const QByteArray& data);
// A small file last written `age` seconds from now (negative: in the past),
// as a run that was cut short leaves one.
bool plantFile(const QString& path, int age = -600);

// Runs `step` once the modal window `name` is the one on top; modal dialogs
// are driven from inside their own event loops this way.
void whenModal(const QString& name, std::function<void(QWidget*)> step);

// A fresh shop folder as the working folder, with the help database, a new
// main database and the data connections loaded; released again on
// destruction. Seed rows go in through Data2.
class ShopFolder {
public:
    ShopFolder();
    ~ShopFolder();
    bool ready() const { return m_ready; }
    QString file(const QString& name) const { return m_folder.file(name); }
    QString path() const { return m_folder.path(); }
    // Runs a statement with bound values on the main database.
    static bool exec(const QString& sql, const QVariantList& values = {});
    static bool addBowler(int id, const QString& last,
                          const QString& first = QStringLiteral("JOHN"), const QString& phone = {},
                          const QString& email = {});
    static bool addCard(int bowlerId, int cardNumber);
    static bool addBall(int bowlerId, int ballNumber, int cardNumber = 1);
    // COUNT(*)-style single value of a query, -1 on failure.
    static int count(const QString& sql);

private:
    TempWorkingFolder m_folder;
    bool m_ready = false;
};

// The same database file opened by "another copy of the program", which gives
// up at once when the file is locked; it can take the write lock itself.
class OtherProgram {
public:
    explicit OtherProgram(const QString& file = QStringLiteral("BPDATA.MDB"));
    ~OtherProgram();
    bool exec(const QString& sql);
    // Takes and keeps the file's write lock until release().
    bool holdWriteLock();
    void release();

private:
    QString m_name;
};

// The main window made fresh for a test, deleted again on destruction.
class frmMAIN;
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();
    frmMAIN& window() const { return *m_main; }

private:
    frmMAIN* m_main = nullptr;
};
