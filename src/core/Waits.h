#pragma once

#include <QString>
#include <functional>

// Waiting for something another program holds (another station's lock on the
// shop's data) without freezing the windows.

// A notice that a wait is under way, with a way to end it. The desktop one is
// a small window over the active one with the text and a Cancel button; while
// it shows, the user's input goes to it alone, so nothing else starts
// meanwhile. Tests install their own.
class WaitNotice {
public:
    virtual ~WaitNotice() = default;
    // Shows `text`, or changes the text shown.
    virtual void show(const QString& text) = 0;
    virtual void hide() = 0;
    // Whether the user asked to stop waiting since the notice was shown.
    virtual bool cancelled() const = 0;

    // The notice in use; the desktop one unless a test installed another.
    static WaitNotice& current();
    // Installs a notice (not owned); nullptr goes back to the desktop one.
    static void install(WaitNotice* notice);
};

// Object name of the desktop notice's window (it counts as one of the
// prompter's boxes for the windows it covers).
inline constexpr const char* kWaitNoticeName = "orbPromptWait";

enum class Attempt { Ready, Busy, Failed };
enum class WaitEnd { Ready, Failed, Cancelled, GaveUp };

// Calls `attempt` until it gives Ready or Failed, pausing a little between
// tries. On the windows' thread the pauses run a local event loop, so the
// windows keep painting; after a first short pause the notice shows
// `describe()` (asked again every second or so), and its Cancel ends the
// wait with Cancelled. Elsewhere (a worker thread, a program without
// windows) the thread sleeps, and after `limitMs` the wait ends with GaveUp.
WaitEnd WaitWhileBusy(const std::function<Attempt()>& attempt,
                      const std::function<QString()>& describe, int limitMs);

// Whether the calling thread is the one the windows live on.
bool OnWindowsThread();
