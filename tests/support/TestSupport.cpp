#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>

PromptAnswer ScriptedPrompter::ask(const QString& text, const QString& title, PromptButtons buttons,
                                   PromptIcon) {
    shown.append({title, text, buttons});
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Yes;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

QStringList ScriptedPrompter::titles() const {
    QStringList out;
    for (const Shown& s : shown)
        out << s.title;
    return out;
}

namespace {
qint64 monotonicMs() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}
} // namespace

FixedClock::FixedClock(const QDateTime& start) {
    set(start);
    Clock::install(this);
}

void FixedClock::set(const QDateTime& start) {
    m_start = start;
    m_startMs = monotonicMs();
}

QDateTime FixedClock::now() const {
    return m_start.addMSecs(monotonicMs() - m_startMs);
}

TempWorkingFolder::TempWorkingFolder() : m_previous(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
}

TempWorkingFolder::~TempWorkingFolder() {
    QDir::setCurrent(m_previous);
}

bool TempWorkingFolder::copyHelpDatabase() const {
    const QString source = qEnvironmentVariable("ORBPRO_HELPDB");
    return !source.isEmpty() && QFile::copy(source, file(QStringLiteral("BPHELP.MDB")));
}

QByteArray readAllBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAllBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
