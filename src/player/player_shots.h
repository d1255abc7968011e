// The hero's shots.
#pragma once

constexpr int playerShotCapacity = 1000;

struct PlayerShot {
    double x, y; // top-left of the 24x24 picture, map pixels
    double vx, vy;
    double ax, ay;
    int life; // frames left
    int damage;
    int kindBase; // shot kind x 6
    int variant;  // 0 small, 3 large picture
    double angle;
    int animFrame;
    int animTick;
    int active;
};
extern PlayerShot playerShots[playerShotCapacity];
extern int playerShotCount;
// Lowest free slot of the shot pool, or -1 when it is full.
int freePlayerShotSlot();

enum ShotKind { shotNormal = 0, shotWide = 1, shotLaser = 2, shotBreak = 3, shotMagical = 4 };

// What one shot of a kind costs and does at the hero's current level and
// items.
struct ShotValues {
    double cost;
    int damage;
    int life;
    int interval; // frames before the next shot may leave
    double speed;
};
ShotValues shotValues(int kind);

// Fires the given kind (0..4), or remembers the request while the cooldown
// runs.
void firePlayerShot(int kind);

// Moves, tests and draws every live shot, then the enemy shots and the boss
// finale.
void updatePlayerShots();

// Returns 1 when the shot in slot index must vanish (map border, wall, hit).
int hitTestPlayerShot(int index);

// Empties the pool.
void clearPlayerShots();
