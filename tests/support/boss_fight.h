// The shipped world played in-process: its maps and scripts copied into the
// harness's game folder, a hero started on a map with chosen levels (as a
// debug start gives them), and a player who fights a boss by sight: each
// frame it looks where the boss is, walks to where a shot would meet it, and
// fires only when the shot would hit.
#pragma once

#include <functional>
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
int downHoldBit();
int decideBit();

// Where the hero fights: his x stays within left..right (-1: the map's
// east wall); landed above floorY (his y on the arena's floor; -1: any) he
// drops back through the one-way ledge; and with a recovery stand on the
// floor at recoveryX (his x there), he goes back to it when life or magic
// runs low.
struct Arena {
    int left = 32, right = -1;
    int floorY = -1;
    int recoveryX = -1;
    // the way from the floor up into the arena, after a visit to the stand
    std::function<void()> climb;
};

// Plays at most frames field frames against the live boss of the map, as a
// player who stays on the floor (and jumps to reach a high boss). Returns
// the frames played until the boss fell (it counts as fallen when its boss
// flag is set), or -1.
int fightBoss(int boss, int frames, Arena arena = {});

// The hero's lowest life during the last fight.
int lowestLifeInFight();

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

// Walks (jumping first, for a box on a dais) into the box ahead (direction
// -1 or +1), lets its fanfare play out and closes its message.
void openBoxAhead(int direction, bool jumpUp = false);

} // namespace boss_fight
