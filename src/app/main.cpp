#include "app/CommandLine.h"
#include "app/CsvBatch.h"
#include "app/KeyScript.h"
#include "app/ShopFolderChoice.h"
#include "app/Startup.h"
#include "core/EntryConventions.h"
#include "core/Prompter.h"
#include "core/Shutdown.h"
#include "core/StartTrace.h"

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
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
        RequestShutdown();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &sa, nullptr);
}
// True when the windows have a screen to open on: a display server to speak
// to, or a platform named in QT_QPA_PLATFORM that needs none (offscreen, vnc).
// Without one the toolkit would abort instead of saying why.
bool displayAvailable() {
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM").trimmed();
    if (platforms.isEmpty())
        return x11 || wayland;
    for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name.startsWith(QLatin1String("xcb"))       ? x11
            : name.startsWith(QLatin1String("wayland")) ? wayland
                                                        : true)
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    StartTrace::mark("main");
    // --version, --help and mistakes are answered before any display is needed.
    const CommandLine command = parseCommandLine(argumentsOf(argc, argv));
    if (isCsvAction(command.action)) {
        // No window is shown, so no display is needed either.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runCsvCommand(command);
    }
    if (command.action != CommandLine::Action::Run)
        return answerCommandLine(command);
    if (!displayAvailable()) {
        std::fputs("orbpro: No display: start ORB Pro Shop in a desktop session.\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    StartTrace::mark("application made");
    app.setApplicationName(QStringLiteral("orbpro"));
    app.setDesktopFileName(QStringLiteral(ORBPRO_APP_ID));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("orbpro")));
    app.setQuitOnLastWindowClosed(false);
    EnterPressesFocusedButton();
    const ShopFolderChoice shop = enterShopFolder(command.shopFolder);
    if (!shop.error.isEmpty()) {
        std::fprintf(stderr, "orbpro: %s\n", qPrintable(shop.error));
        showMessage(shop.error, QStringLiteral("Error"), PromptIcon::Critical);
        return 1;
    }
    routeTerminationSignals(app);
    // Read before the start, which may already ask something (a shop file to convert).
    if (qEnvironmentVariableIsSet("ORBPRO_KEYS"))
        StartKeyScriptFromInput();
    StartProgram();
    if (shop.isNew)
        QTimer::singleShot(0, &app, [folder = shop.folder] {
            showMessage(shopFolderNotice(folder), QStringLiteral("Msg"));
        });
    return app.exec();
}
