// Enemy shots and the effect pool.
#pragma once

constexpr int enemyShotCapacity = 1000;
constexpr int effectCapacity = 256;

struct EnemyShot {
    double shotX, shotY; // top-left of the 24x24 picture, map pixels
    double shotDX, shotDY;
    double shotAX, shotAY;
    int shotLife;
    int shotPower;
    int sizeColumn; // size class x 3
    int shotRow;    // colour row 0..3
    double shotAngle;
    int shotFrame;
    int shotFrameTimer;
    int shotActive;
};
extern EnemyShot enemyShots[enemyShotCapacity];
extern int enemyShotCount;

struct Effect {
    double fxX, fxY;
    int fxKind; // 0..10
    int fxFrame;
    int fxLength;
    int fxFacing; // below 1 = mirrored
    double fxAngle;
    double fxSize;
    int fxActive;
};
extern Effect effects[effectCapacity];

// Lowest free slot of each pool, or -1 when it is full.
int freeEnemyShotSlot();
int freeEffectSlot();
extern int effectCount;

// Moves, tests and draws every enemy shot; once per field frame.
void updateEnemyShots();
// 1 when the shot in slot must vanish: off the map, stopped by the shield,
// hitting the hero or bursting on a wall.
int enemyShotHits(int slot);
// A volley (or a dropped enemy) of the enemy in slot when its timer is due.
void enemyFire(int slot);
// Removes every enemy shot.
void clearEnemyShots();
