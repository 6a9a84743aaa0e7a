#include "app/Startup.h"
#include "app/frmMAIN.h"
#include "core/AppState.h"
#include "data/ShopLocation.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Whether the user can choose the item: it and every menu it is in are enabled.
bool usable(QAction* a) {
    if (!a->isEnabled())
        return false;
    for (QObject* o : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            if (!menu->menuAction()->isEnabled() ||
                (menu->menuAction()->associatedObjects().size() && !usable(menu->menuAction())))
                return false;
    return true;
}

// A database server that lets connections in and never answers them, as a
// server whose processes hang does: a Unix socket that listens and accepts
// nothing while the program runs.
class SilentServer {
public:
    SilentServer() {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_dir.filePath(".s.PGSQL.5432"));
        if (m_fd < 0 || path.size() >= qsizetype(sizeof(address.sun_path)))
            return;
        std::copy(path.cbegin(), path.cend(), address.sun_path);
        m_ready = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  ::listen(m_fd, 32) == 0;
    }
    ~SilentServer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ready() const { return m_ready; }
    QString folder() const { return m_dir.path(); }
    QString connection() const {
        return "host=" + m_dir.path() + " port=5432 dbname=orbpro user=counter connect_timeout=2";
    }
    // Connections made to it so far.
    int attempts() {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        for (int c; (c = ::accept(m_fd, nullptr, nullptr)) >= 0;) {
            ++m_attempts;
            ::close(c);
        }
        return m_attempts;
    }

private:
    QTemporaryDir m_dir;
    int m_fd = -1;
    bool m_ready = false;
    int m_attempts = 0;
};
} // namespace

// The start of a station whose shop is kept on a database server that does
// not answer. The start builds process-wide windows: one start per process.
class TestServerStart : public QObject {
    Q_OBJECT
private slots:
    void silentServerIsWaitedForOnceAndToldInWords();
};

// The start meets a server that does not answer: one wait, then one message
// in plain words naming the server; the window comes up with its menus off.
void TestServerStart::silentServerIsWaitedForOnceAndToldInWords() {
    TempWorkingFolder folder;
    QVERIFY(folder.copyHelpDatabase());
    SilentServer silent;
    QVERIFY(silent.ready());
    QVERIFY(writeAllBytes(folder.file("ORBPRO.INI"),
                          "[CONFIG]\r\nSERVER=" + silent.connection().toUtf8() + "\r\n"));
    ScriptedPrompter prompter;
    resetAppState();
    StartProgram();
    frmMAIN& m = mainWindow();
    QVERIFY(m.isVisible());
    QTRY_VERIFY(!usable(m.item("mnuREPORTS")));
    QTest::qWait(200); // the rest of the start, after the first paint
    QCOMPARE(silent.attempts(), 1);
    QCOMPARE(prompter.shown.size(), 1);
    const QString told = prompter.texts().first();
    QVERIFY2(told.contains("The database server " + silent.folder() +
                           " (database orbpro) did not answer within 2 seconds."),
             qPrintable(told));
    QVERIFY2(!told.contains("QPSQL") && !told.contains("Problem with the filename"),
             qPrintable(told));
    // Setup stays usable, so the server can be named again.
    QVERIFY(usable(m.item("mnuIMPORT")));
    QVERIFY(!usable(m.item("mnuENTERBOWLER")));
    SetServerConnection(QString());
}

QTEST_MAIN(TestServerStart)
#include "tst_serverstart.moc"
