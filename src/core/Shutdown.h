#pragma once

#include <functional>

// The one way the program stops: asking for it arms the data window's shutdown
// timer; the event that asked finishes normally first.
void RequestShutdown();
void setShutdownHandler(std::function<void()> handler);
