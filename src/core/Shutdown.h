#pragma once

#include <QTimer>
#include <functional>

// The one way the program stops: asking for it arms the shutdown timer; the
// event that asked finishes normally first.
void RequestShutdown();
void setShutdownHandler(std::function<void()> handler);

// The end of the run. Made once, it becomes the shutdown handler: a request
// arms Timer1 (10 ms, one shot); when it fires, input is blocked and
// `exitWork` runs (the exit archive), or `releaseWork` when there is none;
// then `closeWork` lets go of every handle and `endProcess` ends the process
// at once (tests replace it to watch the end instead).
class ShutdownSequence {
public:
    static ShutdownSequence& instance();

    QTimer Timer1;
    std::function<void()> exitWork;
    std::function<void()> releaseWork;
    std::function<void()> closeWork;
    std::function<void()> endProcess;

private:
    ShutdownSequence();
    void tick();
};

// Held while work copies or replaces the database file (backup, restore, the
// exit archive): the menu commands stay blocked, and a shutdown asked for
// meanwhile waits until the work has ended, so nothing reconnects to, packs or
// closes over a file that is being replaced.
class MaintenanceLock {
public:
    // The exit archive is itself the shutdown: a request made while it runs
    // is already being served and is dropped when it ends.
    enum class Pending { Run, Drop };
    explicit MaintenanceLock(Pending pending = Pending::Run);
    ~MaintenanceLock();
    MaintenanceLock(const MaintenanceLock&) = delete;
    MaintenanceLock& operator=(const MaintenanceLock&) = delete;

    static bool held();

private:
    Pending m_pending;
};

// Held while the program stops (the exit archive runs, then the process ends):
// every window's keys, shortcuts, clicks and close boxes are dropped, and no
// message box is shown (the prompter answers as Esc would), so nothing reaches
// the released database and no question holds up the end.
class StopInProgress {
public:
    StopInProgress();
    ~StopInProgress();
    StopInProgress(const StopInProgress&) = delete;
    StopInProgress& operator=(const StopInProgress&) = delete;

    static bool active();
};
