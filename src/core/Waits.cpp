/*
 * Repeats an attempt until it answers, keeping the windows alive meanwhile. WaitWhileBusy runs the
 * loop; on the windows' thread it pauses in a local event loop and, after a quiet spell, shows the
 * notice from WaitNotice::current() and polls its cancelled flag. Off that thread it sleeps
 * between tries and gives up after the limit. The notice in use is either one installed through a
 * global pointer or a static desktop dialog, which is built on show and torn down on hide or
 * close.
 */
#include "core/Waits.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Not owned; install(nullptr) makes current() return the desktop notice again.
WaitNotice* g_installed = nullptr;

// The desktop notice: made when first shown, gone when hidden.
class DesktopWaitNotice : public WaitNotice {
public:
    void show(const QString& text) override {
        // m_window is a QPointer and the dialog deletes itself when closed, so after a Cancel or a
        // hide it reads null and the next show builds a fresh window with the flag cleared.
        if (!m_window) {
            m_cancelled = false;
            // Shown without exec, so this returns at once; the wait loop's pauses deliver its
            // events, and application modality keeps input away from the other windows.
            auto* w = new QDialog(QApplication::activeWindow());
            w->setObjectName(QString::fromLatin1(kWaitNoticeName));
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setWindowTitle(QStringLiteral("Please Wait"));
            w->setWindowModality(Qt::ApplicationModal);
            auto* layout = new QVBoxLayout(w);
            m_label = new QLabel(w);
            m_label->setObjectName(QStringLiteral("lblWAIT"));
            m_label->setTextFormat(Qt::PlainText);
            m_label->setWordWrap(true);
            m_label->setMinimumWidth(320);
            layout->addWidget(m_label);
            auto* cancel = new QPushButton(QStringLiteral("&Cancel"), w);
            cancel->setObjectName(QStringLiteral("cmdCANCEL"));
            layout->addWidget(cancel, 0, Qt::AlignHCenter);
            // Cancel, Esc and the close box all end the wait.
            QObject::connect(w, &QDialog::finished, w, [this] { m_cancelled = true; });
            QObject::connect(cancel, &QPushButton::clicked, w, &QDialog::reject);
            m_window = w;
            w->show();
        }
        m_label->setText(text);
    }
    void hide() override {
        if (!m_window)
            return;
        // Closed by the program, not the user: not a cancel.
        QDialog* w = m_window;
        m_window = nullptr;
        // Disconnected before closing so the program's own close does not set m_cancelled.
        QObject::disconnect(w, &QDialog::finished, nullptr, nullptr);
        w->close();
    }
    bool cancelled() const override { return m_cancelled; }

private:
    QPointer<QDialog> m_window;
    QLabel* m_label = nullptr;
    bool m_cancelled = false;
};

// Lets the windows paint (and, with `input`, take the user's input) for `ms`.
void pauseInLoop(int ms, bool input) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Before the notice shows, user input stays queued; once it shows, input is let through so
    // Cancel can be clicked.
    loop.exec(input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
} // namespace

WaitNotice& WaitNotice::current() {
    static DesktopWaitNotice desktop;
    return g_installed ? *g_installed : desktop;
}

void WaitNotice::install(WaitNotice* notice) {
    g_installed = notice;
}

bool OnWindowsThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // A program built on QCoreApplication alone, or no application at all, counts as having no
    // windows' thread and takes the sleeping path.
    return app && app->inherits("QApplication") && QThread::currentThread() == app->thread();
}

WaitEnd WaitWhileBusy(const std::function<Attempt()>& attempt,
                      const std::function<QString()>& describe, int limitMs) {
    // Most waits end within a few tries: the notice comes only after this,
    // and until then the user's keys wait their turn.
    constexpr int kQuietMs = 400;
    constexpr int kPauseMs = 100;
    constexpr int kDescribeEveryMs = 1000;
    const bool windows = OnWindowsThread();
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer described;
    bool shown = false;
    WaitNotice& notice = WaitNotice::current();
    WaitEnd end = WaitEnd::Failed;
    for (;;) {
        const Attempt a = attempt();
        if (a != Attempt::Busy) {
            end = a == Attempt::Ready ? WaitEnd::Ready : WaitEnd::Failed;
            break;
        }
        if (!windows) {
            // limitMs applies only off the windows' thread; on it the wait has no time limit and
            // ends only on an answer or a Cancel.
            if (waited.elapsed() >= limitMs) {
                end = WaitEnd::GaveUp;
                break;
            }
            QThread::msleep(kPauseMs);
            continue;
        }
        // With 100 ms pauses the notice first appears at the first try after 400 ms, and
        // describe() is then asked again about every tenth pause.
        if (waited.elapsed() >= kQuietMs && (!shown || described.elapsed() >= kDescribeEveryMs)) {
            notice.show(describe());
            shown = true;
            described.start();
        }
        if (shown && notice.cancelled()) {
            end = WaitEnd::Cancelled;
            break;
        }
        pauseInLoop(kPauseMs, shown);
        // Checked again after the pause so a Cancel clicked during it ends the wait before another
        // attempt runs.
        if (shown && notice.cancelled()) {
            end = WaitEnd::Cancelled;
            break;
        }
    }
    if (shown)
        notice.hide();
    return end;
}
