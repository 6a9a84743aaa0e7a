/*
 * Defines the single process-wide AppState record and its reset.
 */
#include "core/AppState.h"

AppStateRecord AppState;

void resetAppState() {
    AppState = AppStateRecord{};
}
