#pragma once

// The main window's Delete Bowler command: choose a bowler, confirm, delete.
void DeleteBowlerCommand();
