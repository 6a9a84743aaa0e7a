#pragma once

#include "core/Clock.h"
#include "core/Prompter.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QQueue>
#include <QTemporaryDir>

// Records every message (title, text) and answers questions from a queue
// (Yes when the queue is empty and the question has Yes; otherwise Ok).
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString title;
        QString text;
        PromptButtons buttons;
    };
    ScriptedPrompter() { Prompter::install(this); }
    ~ScriptedPrompter() override { Prompter::install(nullptr); }
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptIcon icon) override;

    QList<Shown> shown;
    QQueue<PromptAnswer> answers;
    QStringList texts() const;
    QStringList titles() const;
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
