#pragma once

#include <QDateTime>

// "Today" and "now" for the whole program; tests install a fixed clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }

    static Clock& current();
    // Installs a clock (not owned); nullptr goes back to the system clock.
    static void install(Clock* clock);
};
