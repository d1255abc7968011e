// What a map switch or a beaten boss changes in its area: tiles, platforms
// and enemies.
#pragma once

// Applies switch number (0..3) of the current map.
void switchEvent(int number);
// Re-applies the map changes of boss number when it has been beaten.
void bossEvent(int number);
// Runs a map switch the hero walks into.
void touchSwitches();
