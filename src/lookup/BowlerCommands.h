#pragma once

// The main window's Delete Bowler command: choose a bowler, confirm, delete.
void DeleteBowlerCommand();
// The main window's Select Bowler command: choose a bowler and open the card
// screen on that bowler's cards.
void SelectBowlerCommand();
