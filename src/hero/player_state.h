// The hero's global record.
#pragma once

constexpr int shotKindCount = 5;
constexpr int ownedItemCount = 11;
constexpr int playerAnimSteps = 16;
constexpr int noPassRow = 99; // passRow when no one-way floor is being passed

// Positions are held within this distance of the map, so that every sum of
// a position and an offset stays inside int even for a hero that falls
// forever below a map without a lower neighbour.
constexpr double positionLimit = 1e9;

// Truncation toward zero, held within +-positionLimit (NaN gives 0).
inline int truncateToInt(double v) {
    if (v != v) return 0;
    if (v <= -positionLimit) return -static_cast<int>(positionLimit);
    if (v >= positionLimit) return static_cast<int>(positionLimit);
    return static_cast<int>(v);
}

struct PlayerState {
    int x, y;            // truncated copies of fineX, fineY: what everyone reads
    double fineX, fineY; // exact position
    double vy;           // pixels per frame, positive downwards
    double vx;
    int facing; // +1 right, -1 left
    int crouching;
    int passRow;
    int aimPose; // 0 none, 1 level, 2 up, 3 down
    int aimPoseTimer;
    int airborne;
    int shieldTimer;
    int shieldFrame;
    int invulnerableTimer;
    int fireCooldown;
    int firePending;
    int gameOver;
    int actionState; // 0 stand, 1 walk, 2 rise, 3 fall, 4 crouch
    int animCounter;
    int animStep;
    int animFrame[playerAnimSteps];
    int animDuration[playerAnimSteps]; // the first 0 ends the list
    int animLoopStart;
    int life;
    int maxLife;
    int shownLife;
    int lifeFlashTimer;
    double magic;
    int maxMagic;
    int shotKind; // 0 normal, 1 wide, 2 laser, 3 break, 4 magical
    int speedLevel, jumpLevel, magicRecoveryLevel, defenceLevel, shieldLevel;
    int shotLevel[shotKindCount]; // 0 = kind not owned
    int coins;
    int keys;
    int ownedItem[ownedItemCount];
    int noJumpCut;
    int shieldLatch;
};
extern PlayerState player;

// Buttons that must be released before they act again.
struct PlayerLatches {
    int jumpLatch;
    int shotChangeLatch;
    int fireLatch;
};
extern PlayerLatches playerLatches;

// The icon shown above the hero on a field icon tile.
struct FieldIcon {
    int fieldIconKind; // 0 or a tile attribute 1..6
    int fieldIconGrow; // 0..8
};
extern FieldIcon fieldIcon;

// The index in the platform pool of the platform under the hero.
constexpr int noPlatform = -1;
extern int ridingPlatform; // or noPlatform

// Sets the hero's four button latches, so a button still held after a
// window or a scene does not act in the field.
void latchHeroButtons();
