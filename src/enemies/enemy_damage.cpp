// What the hero's shots do to enemies: damage, death, drops, the block of
// the magical shot and the fall of a boss.
#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "frame/assets.h"
#include "frame/saturating.h"
#include "frame/sound.h"
#include "items/pickups.h"
#include "kit/system.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <iterator>
#include <numbers>

BossFinale bossFinale{};

namespace {

// Weakness values that are not shot kinds: damageEnemy tests -2 first and lets the shot through,
// while -1 accepts whatever kind arrives.
constexpr int shotsPass = -2;
constexpr int everyKindHurts = -1;
constexpr int hurtFlashFrames = 4;
constexpr int gaugeShowFrames = 300;

constexpr double degree = std::numbers::pi / 180.0;
constexpr int fullCircleDegrees = 360;
constexpr int explosionFrames = 24;
constexpr int explosionSizeDivisor = 96;
constexpr int explosionSizeSteps = 6;
constexpr double explosionSizeStep = 0.1;
constexpr double explosionBaseSize = 0.4;

constexpr int emptyTile = 0;
constexpr int magicalBlockTile = 1;

constexpr int finaleFrames = 256;

constexpr int pickupFrames = 1200;
constexpr int pickupHalf = 16;
constexpr int dropRange = 100;

// Pickup kinds by the second draw c (0..100): the last row that holds c wins.
struct DropRow {
    int kind;
    int first, last; // first > last: the kind is not in this table
};
constexpr int dropKinds = 7;
// In each table the ranges cover 0..100 without gap or overlap, so widening one row means
// narrowing a neighbour. The third table shuts out kind 0 with the reversed range 1..0.
constexpr DropRow dropTables[3][dropKinds] = {
    {{0, 0, 58}, {1, 79, 93}, {2, 99, 99}, {3, 59, 68}, {4, 94, 98}, {5, 69, 78}, {6, 100, 100}},
    {{0, 0, 30}, {1, 31, 70}, {2, 96, 98}, {3, 71, 80}, {4, 91, 95}, {5, 81, 90}, {6, 99, 100}},
    {{0, 1, 0}, {1, 0, 50}, {2, 89, 96}, {3, 51, 65}, {4, 81, 88}, {5, 66, 80}, {6, 97, 100}},
};

// The width and height term is an integer division, so it grows in whole steps: a 64x64 enemy
// gives 128 / 96 = 1, and with 0..0.6 at random and the base of 0.4 the size lies between 1.4 and
// 2.0.
void explodeAtCentre(const EnemyRecord& e) {
    double angle = kit::random(fullCircleDegrees) * degree;
    double size = (e.width + e.height) / explosionSizeDivisor +
                  kit::random(explosionSizeSteps) * explosionSizeStep + explosionBaseSize;
    spawnEffect(effectExplosion, explosionFrames, e.x + e.width / 2, e.y + e.height / 2, 1, angle, size);
}

// An empty cell under the feet of an enemy the magical shot killed turns
// into a block; only cells of the map itself.
void leaveMagicalBlock(const EnemyRecord& e) {
    int cx = e.x + e.width / 2, cy = e.y + e.hitBottom;
    // Tested before the division, which rounds towards zero: a point just left of or above the map
    // would otherwise count as column or row 0.
    if (cx < 0 || cy < 0) return;
    int column = cx / tileSize, row = cy / tileSize;
    if (column >= map.width || column >= mapColumnCapacity || row >= mapRows) return;
    if (map.tiles[column][row] == emptyTile) map.tiles[column][row] = magicalBlockTile;
}

// A boss number beyond the flags still gets its finale; only the permanent defeat mark is left
// out.
void bossFalls(int boss) {
    if (boss < bossCount) worldFlags.bossDefeated[boss] = 1;
    bossFinale.bossFinaleTimer = finaleFrames;
    bossFinale.bossFinaleBoss = boss;
    removeAllEnemies();
}

// The record keeps its position, size and drop values after life becomes 0, so the drop and the
// block can still be placed from it. The boss branch comes last because removeAllEnemies zeroes
// the counters; decrementing them afterwards would make them negative.
void killEnemy(int slot, int magical) {
    EnemyRecord& e = enemies[slot];
    enemyGauge.gaugeTimer = 0;
    explodeAtCentre(e);
    // Free means life 0: a kill that overshoots must not keep the slot.
    e.life = 0;
    --enemyCount;
    if (e.fromSpawner == 1) --spawner.spawnedCount;
    playEffect(assets.seBomb);
    spawnDrop(slot);
    bool boss = e.bossNumber >= 0;
    if (magical != 0 && !boss) leaveMagicalBlock(e);
    if (boss) bossFalls(e.bossNumber);
}

} // namespace

void removeAllEnemies() {
    clearEnemyShots();
    for (EnemyRecord& e : enemies) {
        e.life = 0;
        e.fromSpawner = 0;
    }
    for (int& allowed : spawnSlotAllowed) allowed = 0;
    enemyCount = 0;
    spawner.spawnTimer = 0;
    enemyGauge.gaugeTimer = 0;
    spawner.spawnedCount = 0;
}

// An unknown table counts as table 0, and a draw that no row holds gives kind 0.
int dropPickupKind(int table, int draw) {
    if (table < 0 || table >= static_cast<int>(std::size(dropTables))) table = 0;
    int kind = 0;
    for (const DropRow& row : dropTables[table])
        if (draw >= row.first && draw <= row.last) kind = row.kind;
    return kind;
}

int damageEnemy(int slot, int damage, int kind, int magical) {
    if (slot < 0 || slot >= enemyCapacity || enemies[slot].life <= 0) return enemyHitPassed;
    EnemyRecord& e = enemies[slot];
    if (e.weakness == shotsPass) return enemyHitPassed;
    if (e.weakness != everyKindHurts && e.weakness != kind) {
        playEffect(assets.seNoDamage);
        return enemyHitNoDamage;
    }
    // A shot of a level no play reaches may heal: the life stops at the
    // limit of int.
    e.life = subtractSaturated(e.life, damage);
    e.hurtTimer = hurtFlashFrames;
    enemyGauge.gaugeLife = e.life;
    enemyGauge.gaugeMaxLife = e.maxLife;
    enemyGauge.gaugeTimer = gaugeShowFrames;
    playEffect(assets.seHit2);
    if (e.life < 1) killEnemy(slot, magical);
    return enemyHitDamaged;
}

void spawnDrop(int slot) {
    if (slot < 0 || slot >= enemyCapacity || pickupCount > pickupCapacity) return;
    const EnemyRecord& e = enemies[slot];
    // The draw passes when it is not above dropChance: a chance of 30 accepts 0..30, and 100
    // accepts every draw.
    if (kit::random(dropRange) > e.dropChance) return;
    int p = freePickupSlot();
    if (p < 0) return;
    int c = kit::random(dropRange);
    Pickup& pickup = pickups[p];
    pickup.x = e.x + e.width / 2 - pickupHalf;
    pickup.y = e.y + e.height / 2 - pickupHalf;
    pickup.frame = 0;
    pickup.frameTick = 0;
    pickup.life = pickupFrames;
    pickup.active = 1;
    pickup.kind = dropPickupKind(e.dropTable, c);
    ++pickupCount;
}
