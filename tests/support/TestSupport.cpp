/*
 * Holds the fixtures the tests share: a prompter that answers from queues, a watcher that acts on
 * a named modal, a shop database in a temporary working folder, a second SQLite connection that
 * can hold the write lock, the main window, a clock that starts at a chosen time, and small file
 * helpers. ShopFolder's database depends on its working folder being current first, and FixedClock
 * installs itself as soon as it is built.
 */
#include "support/TestSupport.h"

#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "core/Screens.h"
#include "data/DataConnections.h"
#include "data/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// Every prompt is recorded first. A queued answer wins and an Ok-only box gets Ok; otherwise a
// strict prompter reports the question and answers No, while a lenient one answers Yes.
PromptAnswer ScriptedPrompter::ask(const QString& text, const QString& title, PromptButtons buttons,
                                   PromptIcon) {
    shown.append({title, text, buttons});
    if (!answers.isEmpty())
        return answers.dequeue();
    if (buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    if (strict) {
        unexpected(title + QStringLiteral(": ") + text);
        return PromptAnswer::No;
    }
    return PromptAnswer::Yes;
}

QString ScriptedPrompter::askSaveChoice(const SaveQuestion& question) {
    saveQuestions.append(question);
    shown.append({question.title, question.message, PromptButtons::YesNoCancel});
    if (!saveChoices.isEmpty())
        return saveChoices.dequeue();
    // Without a queued choice the answer is CANCEL, and mode "O" is never reported, even when
    // strict.
    if (question.mode != QLatin1String("O") && strict)
        unexpected(question.title + QStringLiteral(": ") + question.message);
    return QStringLiteral("CANCEL");
}

// A set onUnexpected callback takes the place of the test failure.
void ScriptedPrompter::unexpected(const QString& question) {
    if (onUnexpected) {
        onUnexpected(question);
        return;
    }
    QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + question), __FILE__,
                 __LINE__);
}

// Checks every 5 ms for an active, visible modal with that object name. The timer is stopped and
// scheduled for deletion before step runs, so a step that spins its own event loop cannot set it
// off again.
void whenModal(const QString& name, std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, step] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(w);
    });
    timer->start();
}

ShopFolder::ShopFolder() {
    // Copies the help database into the working folder, which must already be the temporary one;
    // the relative database path below resolves there too.
    m_folder.copyHelpDatabase();
    AppState.databasePath = QStringLiteral("BPDATA.MDB");
    // ready is false if either opening the database or loading the connections fails.
    m_ready = OpenOrCreateDatabase(AppState.databasePath) &&
              SetDataConnections(DataMode::Load, AppState.databasePath);
}

ShopFolder::~ShopFolder() {
    SetDataConnections(DataMode::Unload, QString());
}

// Runs the statement through Data2 and logs it with its error on failure, so a failed insert shows
// why.
bool ShopFolder::exec(const QString& sql, const QVariantList& values) {
    DataConnection& d = DataConnections::instance().Data2;
    const bool ok = d.exec(sql, values);
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(d.lastError()));
    return ok;
}

bool ShopFolder::addBowler(int id, const QString& last, const QString& first, const QString& phone,
                           const QString& email) {
    return exec(QStringLiteral("INSERT INTO BPBOWLER (BP_PIDNUM, BP_PLNAME, BP_PFNAME, BP_PTNUM1, "
                               "BP_PEMAILNO) VALUES (?, ?, ?, ?, ?)"),
                {id, last, first, phone, email});
}

bool ShopFolder::addCard(int bowlerId, int cardNumber) {
    return exec(QStringLiteral("INSERT INTO BPHAND (BP_HIDNUM, BP_HCARD) VALUES (?, ?)"),
                {bowlerId, cardNumber});
}

bool ShopFolder::addBall(int bowlerId, int ballNumber, int cardNumber) {
    return exec(
        QStringLiteral("INSERT INTO BPBALL (BP_BIDNUM, BP_BBALL, BP_BCARDNO) VALUES (?, ?, ?)"),
        {bowlerId, ballNumber, cardNumber});
}

// Expects a query that gives one number; returns -1 when it fails or gives no row.
int ShopFolder::count(const QString& sql) {
    QSqlQuery q(DataConnections::instance().Data3.database());
    if (!q.exec(sql) || !q.next())
        return -1;
    const int n = q.value(0).toInt();
    q.finish();
    return n;
}

// The object's address makes the connection name unique while the object lives, so several can
// exist at once.
OtherProgram::OtherProgram(const QString& file)
    : m_name(QStringLiteral("other_program_%1").arg(reinterpret_cast<quintptr>(this))) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    // A busy timeout of 0 makes this connection fail at once instead of waiting when the database
    // is locked.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    db.open();
}

OtherProgram::~OtherProgram() {
    release();
    {
        // The handle is taken and closed in its own scope, so no QSqlDatabase copy is left when
        // the connection is removed.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool OtherProgram::exec(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(m_name));
    return q.exec(sql);
}

// BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until release rolls back, so
// other connections cannot write in the meantime.
bool OtherProgram::holdWriteLock() {
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void OtherProgram::release() {
    exec(QStringLiteral("ROLLBACK"));
}

MainWindowFixture::MainWindowFixture() {
    // Any main window left from before is deleted, so mainWindow() builds a fresh one.
    delete Screens::find<frmMAIN>();
    m_main = &mainWindow();
}

MainWindowFixture::~MainWindowFixture() {
    delete Screens::find<frmMAIN>();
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
// Milliseconds since the first call, from one static timer shared by every clock.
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

// Starts at the chosen time and then runs with real elapsed time: set to 10:00 and read 1500 ms
// later, it gives 10:00:01.5.
QDateTime FixedClock::now() const {
    return m_start.addMSecs(monotonicMs() - m_startMs);
}

// Makes the temporary folder the process's current folder until destruction, which restores the
// previous one.
TempWorkingFolder::TempWorkingFolder() : m_previous(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
}

TempWorkingFolder::~TempWorkingFolder() {
    QDir::setCurrent(m_previous);
}

bool TempWorkingFolder::copyHelpDatabase() const {
    const QString source = qEnvironmentVariable("ORBPRO_HELPDB");
    // False when the variable is unset or empty, or when the copy fails, for instance because the
    // target already exists.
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

// age is in seconds from now, so a negative age backdates the file's modification time.
bool plantFile(const QString& path, int age) {
    QFile f(path);
    // Written out first: a write at closing would make the file new again.
    return f.open(QIODevice::WriteOnly) && f.write("left behind") > 0 && f.flush() &&
           f.setFileTime(QDateTime::currentDateTime().addSecs(age),
                         QFileDevice::FileModificationTime);
}
