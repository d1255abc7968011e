// Enemy records: the live pool, the area roster and the enemy gauge.
#pragma once

constexpr int enemyCapacity = 256;
constexpr int rosterSlotCount = 14; // 0..8 the area's kinds, 9..13 needle traps
constexpr int enemyFrameRows = 10;  // rows 0..8 by roster slot, row 9 the needle trap
constexpr int enemyFramesPerRow = 16;
constexpr int enemyAnimSteps = 16;

struct EnemyRecord {
    int x, y;          // truncated posX, posY
    int width, height; // frame size times scale
    double posX, posY;
    double fallSpeed;
    int facing;
    int hurtTimer;
    int airborne;
    int hitLeft, hitTop, hitRight, hitBottom;
    int fromSpawner;
    int scale;
    int shotOffsetX, shotOffsetY;
    int stateTimer;
    double velX;
    double velY;
    int warpSpot;
    int rosterSlot;
    int animTimer;
    int animStep;
    int animFrame[enemyAnimSteps];
    int animTime[enemyAnimSteps]; // the first 0 ends the cycle
    int behaviour;
    int aimMode;
    int spreadCount;
    int burstCount;
    int spreadDivisor;
    int burstIndex;
    int fireDelay;
    int fireTimer;
    int fireInterval;
    int dropChance;
    int dropTable;
    double shotSpeed;
    int shotColour;
    int shotSize;
    int life; // 0 marks a free slot
    int maxLife;
    int contactDamage;
    int shotDamage;
    double speed;
    double riseSpeed;
    int flying;
    int ghost;
    int bossNumber;
    int weakness;
};

extern EnemyRecord enemies[enemyCapacity];
extern int enemyCount;
// Lowest free slot of the enemy pool, or -1 when it is full.
int freeEnemySlot();
extern EnemyRecord areaRoster[rosterSlotCount];
extern int enemyFrames[enemyFrameRows][enemyFramesPerRow];

// The spawner's running counts.
struct SpawnerState {
    int spawnTimer;
    int spawnedCount;
};
extern SpawnerState spawner;

// The life bar of the enemy hit last.
struct EnemyGauge {
    int gaugeLife;
    int gaugeMaxLife;
    int gaugeTimer; // frames the gauge stays visible
};
extern EnemyGauge enemyGauge;

// Fills roster slots 9..13 with the needle traps; once, at start-up.
void initNeedleTraps();

class TextBuffer;
// Fills roster slot (0..8) from the catalogue row of name and colour and
// loads its sheet; a kind the catalogue lacks writes and loads nothing.
void loadEnemyKind(const TextBuffer& name, int colour, int slot);

// What a player shot's hit did to an enemy.
enum EnemyHitOutcome {
    enemyHitPassed = 0,   // the enemy lets the shot pass
    enemyHitNoDamage = 1, // immune to this kind: the shot bounces off
    enemyHitDamaged = 2,  // the enemy took the damage
};
// A player shot of the given kind (0..4) hits the enemy in slot.
int damageEnemy(int slot, int damage, int kind, int magical);
// Removes every enemy and enemy shot and restarts the spawner, so nothing of
// what was there acts again.
void removeAllEnemies();

// Makes the live enemy in pool slot from roster slot (0..13); the caller has
// written x, y, posX and posY.
void initEnemy(int slot, int rosterSlot);
// Reloads roster slots 0..8 for the current areaName; map entry calls it when
// the area changes.
void loadAreaRoster();
// The random spawner; viewLeft is the map x of the screen's left edge.
void updateSpawner(int viewLeft);
// Behaviour, animation, contact damage and drawing of every live enemy.
void updateEnemies();
// One enemy's behaviour step, walls, vertical motion and firing.
void updateEnemy(int slot);

enum EnemyDirection { enemyLeft = 0, enemyRight = 1, enemyUp = 2, enemyDown = 3 };
// 1 when the hit box edge of the enemy in slot touches a blocking tile on
// that side (EnemyDirection); a ghost is never blocked.
int enemyBlocked(int direction, int slot);
// Possibly leaves a pickup where the enemy in slot died.
void spawnDrop(int slot);
// The pickup kind (0..6) that drop table (0..2) gives for a draw of 0..100.
int dropPickupKind(int table, int draw);

// The explosions after a boss falls.
struct BossFinale {
    int bossFinaleBoss;  // boss number of the finale in progress
    int bossFinaleTimer; // frames left, 0 = none
};
extern BossFinale bossFinale;
