#pragma once

#include "print/PrintJob.h"

#include <cstdint>

// One bowler's personal block from `top`, inside a running job. On blank
// forms the identifier is not read and every value is an underscore line.
void PrintPersonalLayout(PrintJob& job, int32_t bowlerId, int top);
