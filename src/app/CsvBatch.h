#pragma once

#include "app/CommandLine.h"

// Runs --export-csv, --import-bowlers, --import-csv or --import-old in the shop folder
// without a window (an application object must exist). Failures go to
// standard error, one line each; the result to standard output. Returns the
// exit code: 0 done, 1 when anything failed.
int runCsvCommand(const CommandLine& command);
