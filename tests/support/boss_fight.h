// The shipped world played in-process: its maps and scripts copied into the
// harness's game folder, a hero started on a map with chosen levels (as a
// debug start gives them), and a player who fights a boss by sight: each
// frame it looks where the boss is, walks to where a shot would meet it, and
// fires only when the shot would hit.
#pragma once

#include <string>

namespace boss_fight {

// What the hero has at a point of the journey (the debug start's values).
struct HeroLevels {
    int maxLife = 128, maxMagic = 128;
    int defence = 1, speed = 1, jump = 1, shield = 0, magicRecovery = 1;
    int normalShot = 1;
    int keys = 0;
};

// Copies the built game's maps and scripts into the harness folder (once),
// resets the world, gives the hero the levels and enters the map with the
// hero standing at (column, row) of his head. False when the map is missing.
bool startOnShippedMap(const std::string& name, int column, int row, const HeroLevels& levels);

// The pad bits of the game's actions under the current configuration.
int jumpBit();
int shotBit();
int upHoldBit();
int decideBit();

// Plays at most frames field frames against the live boss of the map, as a
// player who only stands on the floor (and jumps to reach a high boss).
// Returns the frames played until the boss fell (it counts as fallen when
// its boss flag is set), or -1.
int fightBoss(int boss, int frames);

// The boss finale and the boss's speech: frames pass until the speech window
// opens, then decide is pressed until it closes.
void sitOutFinale();

// Movement helpers for the walks after a fight; each runs frames and
// returns when done (or when the frame limit is used up).
void walkTo(int x, int frames = 600);
// Holds jump (and a direction: -1, 0, +1) for the given frames, then lets go
// and waits until the hero stands again.
void jump(int direction, int holdFrames = 16);
// Holds up for a few frames (a door or an icon), then waits frames.
void pressUp(int waitFrames = 120);

// After walking into a box: its fanfare plays out and its message is closed.
void openedBox();

} // namespace boss_fight
