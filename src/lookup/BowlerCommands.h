#pragma once

// The main window's Delete Bowler command: choose a bowler, confirm, delete.
void DeleteBowlerCommand();

struct BowlerDeletion;
// Tells the user why a bowler was not deleted; true when it was.
bool TellBowlerDeletion(const BowlerDeletion& result);
// The main window's Select Bowler command: choose a bowler and open the card
// screen on that bowler's cards.
void SelectBowlerCommand();
