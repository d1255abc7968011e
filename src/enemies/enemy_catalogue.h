// The catalogue of enemy kinds and the rosters of the areas.
#pragma once

#include <span>

struct EnemyHitBox {
    int left, top, right, bottom; // unscaled, relative to the frame's top-left
};

// One kind of enemy in one colour: the values loadEnemyKind writes into a
// roster slot. Damages are stored as designed: a kind that gives only one of
// its two damages gets the other from it when the roster is loaded.
struct EnemyKind {
    const char* name;
    int colour;
    const char* file; // sheet under \data\, one row of frames
    int frameCount;
    int frameWidth, frameHeight;
    int scale;
    EnemyHitBox hitBox;
    const char* animation; // frame numbers of the cycle, one digit a step
    int animTicks;         // hold time of every step
    int behaviour;
    double speed;
    double riseSpeed;
    int flying;
    int ghost;
    int life;
    int contactDamage;
    int shotDamage;
    int weakness;
    int bossNumber;
    int burstCount;
    int fireInterval;
    int aimMode;
    int spreadCount;
    int spreadDivisor;
    double shotSpeed;
    int shotColour;
    int shotSize;
    int shotOffsetX, shotOffsetY;
    int dropChance;
    int dropTable;
    // Only supplies pictures (the warp frames): writes no body or combat value.
    bool framesOnly = false;
};

// The catalogue row of name and colour, or nullptr.
const EnemyKind* findEnemyKind(const char* name, int colour);
// Every row of the catalogue.
std::span<const EnemyKind> enemyKinds();

constexpr int areaKindSlots = 9; // roster slots 0..8

struct RosterEntry {
    const char* name;
    int colour;
};
// The kinds of one area in roster slot order; unused slots have no name.
struct AreaRoster {
    const char* areaName;
    RosterEntry slots[areaKindSlots];
};
// The roster of an area by its Japanese name, or nullptr.
const AreaRoster* findAreaRoster(const char* areaName);
