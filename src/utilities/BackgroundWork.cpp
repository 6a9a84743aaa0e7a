/*
 * Runs one piece of work on a thread of its own while a local event loop keeps the windows alive,
 * and reads the shared progress counter every 100 ms to report whether it moved.
 */
#include "utilities/BackgroundWork.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

bool RunAndWait(const std::function<bool(WorkProgress& progress)>& work,
                const std::function<void(bool advanced)>& check) {
    WorkProgress progress{0};
    bool result = false;
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(progress); }));
    QEventLoop loop;
    // The connection is queued, so a worker that finishes before exec() starts still quits the
    // loop once the loop runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer timer;
    timer.setInterval(100);
    qint64 seen = 0;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 now = progress.load(std::memory_order_relaxed);
        if (check)
            check(now != seen);
        seen = now;
    });
    thread->start();
    timer.start();
    loop.exec();
    thread->wait();
    return result;
}
