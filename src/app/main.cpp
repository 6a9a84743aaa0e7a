#include "app/CommandLine.h"
#include "app/ShopFolderChoice.h"
#include "app/Startup.h"
#include "core/Prompter.h"
#include "core/Shutdown.h"
#include "core/StartTrace.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

// Qt's own route from a key press to the shortcut map (the one its test
// library takes), so a scripted key reaches menus as a typed one does.
extern Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                                      Qt::KeyboardModifiers mods,
                                                      const QString& text, bool autorep,
                                                      ushort count);

namespace {
int g_signalPipe[2] = {-1, -1};
constexpr char kStopByte = 1;
constexpr char kTypeByte = 2;

void onTerminate(int) {
    const char c = kStopByte;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

void onTypeRequest(int) {
    const char c = kTypeByte;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text, false, 1))
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Unattended runs (the end-to-end tests drive the real program this way):
// ORBPRO_KEY_SCRIPT names a file of lines; each SIGUSR1 types the next line
// into the window that has the focus. "key:Ctrl+E" presses that combination,
// any other line is typed as text.
void typeNextScriptLine() {
    static int next = 0;
    QFile script(qEnvironmentVariable("ORBPRO_KEY_SCRIPT"));
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList lines = QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'));
    if (next >= lines.size())
        return;
    const QString line = lines.at(next++);
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    if (line.startsWith(QLatin1String("key:"))) {
        const QKeySequence sequence = QKeySequence::fromString(line.mid(4));
        if (!sequence.isEmpty())
            pressKey(target, sequence[0].key(), sequence[0].keyboardModifiers(), QString());
        return;
    }
    for (const QChar c : line)
        pressKey(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// SIGTERM, SIGHUP and SIGINT (logout, shutdown, Ctrl+C in a terminal) take the
// same orderly way out as Quit.
void routeTerminationSignals(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
        if (c == kTypeByte)
            typeNextScriptLine();
        else
            RequestShutdown();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &sa, nullptr);
    if (!qEnvironmentVariableIsEmpty("ORBPRO_KEY_SCRIPT")) {
        sa.sa_handler = onTypeRequest;
        sigaction(SIGUSR1, &sa, nullptr);
    }
}
} // namespace

int main(int argc, char** argv) {
    StartTrace::mark("main");
    // --version, --help and mistakes are answered before any display is needed.
    const CommandLine command = parseCommandLine(argumentsOf(argc, argv));
    if (command.action != CommandLine::Action::Run)
        return answerCommandLine(command);
    QApplication app(argc, argv);
    StartTrace::mark("application made");
    app.setApplicationName(QStringLiteral("orbpro"));
    app.setDesktopFileName(QStringLiteral(ORBPRO_APP_ID));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("orbpro")));
    app.setQuitOnLastWindowClosed(false);
    const ShopFolderChoice shop = enterShopFolder(command.shopFolder);
    if (!shop.error.isEmpty()) {
        std::fprintf(stderr, "orbpro: %s\n", qPrintable(shop.error));
        showMessage(shop.error, QStringLiteral("Error"), PromptIcon::Critical);
        return 1;
    }
    routeTerminationSignals(app);
    StartProgram();
    if (shop.isNew)
        QTimer::singleShot(0, &app, [folder = shop.folder] {
            showMessage(shopFolderNotice(folder), QStringLiteral("Msg"));
        });
    return app.exec();
}
