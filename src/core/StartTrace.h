#pragma once

// Where the time of the start goes: with ORBPRO_TRACE=1 in the environment,
// each mark prints one line to standard error with the milliseconds since the
// program was loaded and since the mark before. Without it a mark costs a
// test of one flag.
namespace StartTrace {
bool enabled();
void mark(const char* step);
} // namespace StartTrace
