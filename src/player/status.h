// The status display drawn over the field.
#pragma once

// Draws the shot icon, life and magic bars, the enemy gauge and the key and
// coin counters; advances the life drain and the gauge timer once per call.
void drawStatus();

// Five level pips from (x, y) to the right, lit up to level.
void drawLevelPips(int x, int y, int level);

// Which numbers drawStatusNumber can draw.
enum StatusNumber {
    statusKeys = 0,
    statusCoins = 1,
    statusLife = 2,
    statusMaxLife = 3,
    statusMagic = 4,
    statusMaxMagic = 5,
};
// Draws one of the status numbers in digit pictures at its fixed place.
void drawStatusNumber(int which);
