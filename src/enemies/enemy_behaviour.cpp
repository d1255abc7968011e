// How enemies come and move: the random spawner, the per-frame pass over the
// live pool (band, flash, animation, touch, drawing) and the sixteen
// behaviours with their walls and vertical motion.
#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "frame/game_state.h"
#include "hero/camera.h"
#include "hero/damage.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "world/area.h"
#include "world/tile_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

EnemyRecord enemies[enemyCapacity]{};

// Tests for exactly 0, so code that ends an enemy must set life to 0 and not leave it negative, or
// the slot would stay taken.
int freeEnemySlot() {
    return lowestFreeSlot(enemies, [](const EnemyRecord& e) { return e.life == 0; });
}
int enemyCount = 0;
EnemyRecord areaRoster[rosterSlotCount]{};
int enemyFrames[enemyFrameRows][enemyFramesPerRow]{};
SpawnerState spawner{};
EnemyGauge enemyGauge{};

namespace {

constexpr int fullEnemyPool = 255;
constexpr int oneScreenColumns = 20;
constexpr int spawnSideRange = 100; // random(100) < 51 picks the left side
constexpr int leftSideDraws = 51;
constexpr int heroScreenX = 288;
constexpr int rightEdgeOffset = 639;
constexpr int endColumnsAhead = 9;

// The band around the screen in which enemies act.
constexpr int activeRight = 800;
constexpr int activeLeft = -160;

constexpr int warpRosterSlot = 8;
constexpr int needleTrapRow = 9;
constexpr int appearingUntil = 11;
constexpr int vanishingFrom = 109;
constexpr int vanishingBase = 108;
constexpr int warpFrameTicks = 3;
constexpr int lastWarpFrame = 3;

// The hero's body box against an enemy's hit box.
constexpr int bodyLeft = 20, bodyRight = 44, bodyTop = 8, bodyBottom = 54, crouchDrop = 18;
constexpr int hurtEffectFrames = 16, hurtEffectOffset = 8;

constexpr double jumpStrength = 5.0;
constexpr int jumpWaitRange = 80, jumpWaitMin = 10;
constexpr double startFallSpeed = 1.0;
constexpr double gravity = 0.25;
constexpr double maxFallSpeed = 12.0;
constexpr double ceilingBounceSpeed = -1.0;

constexpr int hoverFrames = 60, dashEnd = 120;
constexpr double wavePhaseStep = 0.025, wavePhaseEnd = 4.0, waveHeight = 2.0;
constexpr double rushRange = 128, rushFactor = 2.5;
constexpr int rushPause = 20;
constexpr double chaseStep = 0.05;
constexpr int warpWait = 120;
constexpr int flightWait = 100, flightEnd = 200;
constexpr double flightShare = 0.01; // a hundredth of the way each frame
constexpr int offMapBottom = 512, offMapTopMargin = -32;

struct Point {
    int x, y;
};
constexpr Point warpSpots[] = {{64, 64},   {64, 256}, {64, 384},  {288, 160},
                               {288, 384}, {512, 64}, {512, 256}, {512, 384}};
// warpSpotTaken looks at these slots alone. The number must stay below the eight warp spots, or
// warp's search for a free spot might not end.
constexpr int warpNeighbourSlots = 5; // the warping enemies are placed first
constexpr Point flightTargets[] = {{32, 32}, {32, 320}, {256, 32}, {256, 320}, {480, 32}, {480, 320}};
constexpr int flightRandomX = 448, flightRandomY = 288, flightRandomMin = 32;
constexpr int diveTargets[] = {32, 80, 128};
constexpr int diveRandomRange = 96, diveRandomMin = 32;

enum Behaviour {
    behaviourFacePlayer = 0,
    behaviourWalk = 1,
    behaviourHop = 2,
    behaviourWalkAndJump = 3,
    behaviourHoverAndDash = 4,
    behaviourWave = 5,
    behaviourRush = 6,
    behaviourChase = 7,
    behaviourChaseAndJump = 8,
    behaviourLeap = 9,
    behaviourLeapAtPlayer = 10,
    behaviourWarp = 11,
    behaviourFlyToTargets = 12,
    behaviourRiseAndSink = 13,
    behaviourSkyDropper = 14,
    behaviourFall = 15,
};

int tileAttr(int x, int y) {
    return tileAttributeAt(x, y);
}

bool blocked(int direction, int slot) {
    return enemyBlocked(direction, slot) == 1;
}

void facePlayer(EnemyRecord& e) {
    double cx = e.width / 2 + e.posX;
    e.facing = player.x + 32 > cx ? 1 : -1;
}

void walk(EnemyRecord& e) {
    e.posX += e.facing * e.speed;
}

// Returns true when a jump started.
bool tryJump(int slot) {
    EnemyRecord& e = enemies[slot];
    if (e.airborne != 0) return false;
    // stateTimer counts frames on the ground, and a fresh draw each frame must fall below it. The
    // earliest jump is on frame 11 (a draw of 0, plus 10); a ceiling overhead holds the jump back
    // while the count goes on.
    ++e.stateTimer;
    if (blocked(enemyUp, slot) || kit::random(jumpWaitRange) + jumpWaitMin >= e.stateTimer) return false;
    e.airborne = 1;
    e.fallSpeed = -jumpStrength - e.riseSpeed;
    e.stateTimer = 0;
    return true;
}

// One axis of the chase: speed changes by a small step toward the hero.
double chaseSpeed(double speedNow, double centre, double target, double limit) {
    // Slowing and turning take time: at a limit of 2.4, going from rest to full speed takes 48
    // frames.
    if (centre >= target) return std::max(speedNow - chaseStep, -limit);
    return std::min(speedNow + chaseStep, limit);
}

void chaseHorizontally(EnemyRecord& e) {
    double cx = e.width / 2 + e.posX;
    e.velX = chaseSpeed(e.velX, cx, player.fineX + 32, e.speed);
    // Facing follows the actual motion, not the hero, because stopAtWalls probes the side that
    // facing names.
    e.facing = e.velX > 0 ? 1 : -1;
    e.posX += e.velX;
}

void hoverAndDash(EnemyRecord& e) {
    ++e.stateTimer;
    if (e.stateTimer < hoverFrames) {
        e.riseSpeed = 0;
        facePlayer(e);
        return;
    }
    // The aim is taken once, on frame 60, and held through frame 120, so the dash does not follow
    // a hero who moves.
    if (e.stateTimer == hoverFrames) {
        double angle = std::atan2(player.y + 32 - (e.y + e.height / 2), player.x + 32 - (e.x + e.width));
        e.velX = std::cos(angle) * e.speed;
        e.velY = std::sin(angle) * e.speed;
    }
    e.posX += e.velX;
    // moveFlyerVertically applies this later in the same update; a walker with this behaviour
    // dashes along the ground, since moveWalkerVertically ignores riseSpeed.
    e.riseSpeed = e.velY;
    e.facing = e.velX > 0 ? 1 : -1;
    if (e.stateTimer >= dashEnd) e.stateTimer = 0;
}

void wave(EnemyRecord& e) {
    walk(e);
    // velX holds the wave's phase here, not a speed. One swing takes 2.0 of phase, or 80 frames at
    // 0.025, and the reset past 4.0 comes after two full swings, where the sine is back at 0 and
    // the path shows no jolt.
    e.riseSpeed = waveHeight * std::sin(e.velX * std::numbers::pi);
    e.velX += wavePhaseStep;
    if (e.velX > wavePhaseEnd) e.velX = 0;
}

void rush(EnemyRecord& e) {
    if (e.stateTimer == 0) {
        walk(e);
        if (e.posX > player.fineX - rushRange && e.posX < player.fineX + rushRange) {
            // Raised once: the timer leaves 0 here and the behaviour later becomes plain walking
            // for good. A speed of 2.2 becomes 5.5 after a 20-frame halt.
            e.speed *= rushFactor;
            e.stateTimer = 1;
        }
        return;
    }
    ++e.stateTimer;
    if (e.stateTimer > rushPause) e.behaviour = behaviourWalk;
}

bool warpSpotTaken(int slot, int spot) {
    for (int i = 0; i < warpNeighbourSlots; ++i)
        if (i != slot && enemies[i].life > 0 && enemies[i].warpSpot == spot) return true;
    return false;
}

void warp(int slot) {
    EnemyRecord& e = enemies[slot];
    ++e.stateTimer;
    if (e.stateTimer < warpWait) {
        facePlayer(e);
        return;
    }
    if (e.stateTimer != warpWait) return;
    do {
        e.warpSpot = kit::random(static_cast<int>(std::size(warpSpots)) - 1);
    } while (warpSpotTaken(slot, e.warpSpot));
    // Zero starts the arrival pictures in currentImage. posX and posY must be set along with x and
    // y, as updateEnemy recomputes x and y from them.
    e.stateTimer = 0;
    e.x = warpSpots[e.warpSpot].x;
    e.y = warpSpots[e.warpSpot].y;
    e.posX = e.x;
    e.posY = e.y;
    facePlayer(e);
}

void flyToTargets(EnemyRecord& e) {
    ++e.stateTimer;
    if (e.stateTimer < flightWait) {
        e.riseSpeed = 0;
        e.velX = 0;
    }
    if (e.stateTimer == flightWait) {
        // The draw may equal the array size; that extra value stands for a random point instead of
        // a listed one.
        int pick = kit::random(static_cast<int>(std::size(flightTargets)));
        Point target{};
        if (pick < static_cast<int>(std::size(flightTargets))) {
            target = flightTargets[pick];
        } else {
            target.x = kit::random(flightRandomX) + flightRandomMin;
            target.y = kit::random(flightRandomY) + flightRandomMin;
        }
        // Each frame covers a hundredth of the distance as it was at the start, so the speed is
        // constant: from x 32 to 480 it is 4.48 pixels a frame. The flight runs from frame 100
        // through 200, with the rise applied by moveFlyerVertically.
        e.velX = (target.x - e.posX) * flightShare;
        e.riseSpeed = (target.y - e.posY) * flightShare;
    }
    if (e.stateTimer >= flightWait) e.posX += e.velX;
    if (e.stateTimer >= flightEnd) e.stateTimer = 0;
    facePlayer(e);
}

void riseAndSink(EnemyRecord& e) {
    ++e.stateTimer;
    if (e.stateTimer < flightWait) e.riseSpeed = 0;
    if (e.stateTimer == flightWait) {
        int pick = kit::random(static_cast<int>(std::size(diveTargets)));
        int targetY = pick < static_cast<int>(std::size(diveTargets))
                          ? diveTargets[pick]
                          : kit::random(diveRandomRange) + diveRandomMin;
        e.riseSpeed = (targetY - e.posY) * flightShare;
    }
    if (e.stateTimer >= flightEnd) e.stateTimer = 0;
    e.facing = -1;
}

// Runs the behaviour; returns the reverse flag.
bool runBehaviour(int slot) {
    EnemyRecord& e = enemies[slot];
    // True asks stopAtWalls to turn the enemy round and moveFlyerVertically to flip its rise at an
    // obstacle. The chasing, dashing, warping and target-flying behaviours return false, as they
    // set their own direction.
    switch (e.behaviour) {
    case behaviourFacePlayer:
        facePlayer(e);
        return true;
    case behaviourWalk:
        walk(e);
        return true;
    case behaviourHop:
        if (!blocked(enemyUp, slot) && e.airborne == 0) {
            e.airborne = 1;
            e.fallSpeed = -jumpStrength - e.riseSpeed;
        }
        facePlayer(e);
        return true;
    case behaviourWalkAndJump:
        tryJump(slot);
        walk(e);
        return true;
    case behaviourHoverAndDash:
        hoverAndDash(e);
        return false;
    case behaviourWave:
        wave(e);
        return true;
    case behaviourRush:
        rush(e);
        return true;
    case behaviourChase:
        chaseHorizontally(e);
        if (e.flying == 1) {
            double cy = e.height / 2 + e.posY;
            e.riseSpeed = chaseSpeed(e.riseSpeed, cy, player.fineY + 32, e.speed);
        }
        return false;
    case behaviourChaseAndJump:
        chaseHorizontally(e);
        tryJump(slot);
        return false;
    case behaviourLeap:
        tryJump(slot);
        if (e.airborne == 1) walk(e);
        return true;
    case behaviourLeapAtPlayer:
        if (tryJump(slot)) facePlayer(e);
        if (e.airborne == 1) walk(e);
        return true;
    case behaviourWarp:
        warp(slot);
        return false;
    case behaviourFlyToTargets:
        flyToTargets(e);
        return false;
    case behaviourRiseAndSink:
        riseAndSink(e);
        return false;
    case behaviourSkyDropper:
        e.posX = player.fineX;
        e.posY = 1.0;
        return true;
    case behaviourFall:
    default:
        return false;
    }
}

void stopAtWalls(int slot, bool reverse) {
    EnemyRecord& e = enemies[slot];
    if (!blocked(e.facing > 0 ? enemyRight : enemyLeft, slot)) return;
    // x still holds the truncated position from the last update here, so this undoes the sideways
    // move. That is why updateEnemy refreshes x after this call and not before.
    e.posX = e.x;
    if (reverse) e.facing = -e.facing;
}

// Pushes the enemy up out of the floor it sank into.
void standOnFloor(EnemyRecord& e) {
    // Leaves the feet one pixel above the tile. With 32-pixel tiles, height and hitBottom 64 and y
    // 70, it subtracts 0 + 1 + 6, giving y 63 and feet at 127, over the tile row at 128. Without
    // that gap the bottom corner probe in enemyBlocked would take the floor for a side wall.
    e.posY -= (e.hitBottom - e.height) + 1 + (e.y % tileSize);
}
// Pushes the enemy down out of the ceiling it rose into.
void dropFromCeiling(EnemyRecord& e) {
    e.posY += tileSize + 1 - e.hitTop - (e.y % tileSize);
}

void moveWalkerVertically(int slot) {
    EnemyRecord& e = enemies[slot];
    // An enemy at rest hangs one pixel over the floor, so it starts a fall each frame and lands
    // again within this call. airborne is thus back at 0 when the next behaviour step checks it.
    // Walking off an edge takes the same path, without the landing.
    if (!blocked(enemyDown, slot) && e.airborne == 0) {
        e.airborne = 1;
        e.fallSpeed = startFallSpeed;
    }
    if (e.airborne != 1) return;
    e.posY += e.fallSpeed;
    // standOnFloor and dropFromCeiling work from y, so it must match the moved posY first.
    e.y = truncateToInt(e.posY);
    if (e.fallSpeed > 0 && blocked(enemyDown, slot)) {
        standOnFloor(e);
        e.airborne = 0;
    }
    if (e.fallSpeed < 0 && blocked(enemyUp, slot)) {
        dropFromCeiling(e);
        e.fallSpeed = ceilingBounceSpeed;
    }
    e.fallSpeed = std::min(e.fallSpeed + gravity, maxFallSpeed);
}

void moveFlyerVertically(int slot, bool reverse) {
    EnemyRecord& e = enemies[slot];
    if (e.airborne != 1) return;
    e.posY += e.riseSpeed;
    e.y = truncateToInt(e.posY);
    bool corrected = false;
    if (e.riseSpeed >= 0 && blocked(enemyDown, slot)) {
        standOnFloor(e);
        corrected = true;
    } else if (e.riseSpeed < 0 && blocked(enemyUp, slot)) {
        dropFromCeiling(e);
        corrected = true;
    }
    // A speed of 2 meeting the floor becomes -2, which gives the up-and-down patrol.
    if (corrected && reverse) e.riseSpeed = -e.riseSpeed;
}

void removeEnemy(EnemyRecord& e) {
    e.life = 0;
    --enemyCount;
    if (e.fromSpawner == 1) --spawner.spawnedCount;
}

void advanceAnimation(EnemyRecord& e) {
    ++e.animTimer;
    if (e.animStep < 0 || e.animStep >= enemyAnimSteps) e.animStep = 0;
    // The test is <=, so a time of 5 holds a picture for 6 frames. With all times 0, as in the
    // needle traps, the step stays at 0.
    if (e.animTimer <= e.animTime[e.animStep]) return;
    e.animTimer = 0;
    ++e.animStep;
    if (e.animStep >= enemyAnimSteps || e.animTime[e.animStep] == 0) e.animStep = 0;
}

void touchPlayer(const EnemyRecord& e) {
    if (game.pendingTransition != 0 || player.invulnerableTimer >= 1) return;
    // Boxes whose edges merely meet do not count. A crouching value of 1 lowers the top of the
    // hero's box from 8 to 26.
    bool overlaps = e.x + e.hitLeft < player.x + bodyRight && player.x + bodyLeft < e.x + e.hitRight &&
                    e.y + e.hitTop < player.y + bodyBottom &&
                    player.y + bodyTop + crouchDrop * player.crouching < e.y + e.hitBottom;
    if (!overlaps) return;
    hurtPlayer(e.contactDamage);
    spawnEffect(effectHurt, hurtEffectFrames, player.x + hurtEffectOffset, player.y + hurtEffectOffset, 1, 0,
                0);
}

int frameImage(int row, int frame) {
    if (row < 0 || row >= enemyFrameRows || frame < 0 || frame >= enemyFramesPerRow) return -1;
    return enemyFrames[row][frame];
}

// The picture of the enemy now, from its row or the warp frames.
int currentImage(const EnemyRecord& e) {
    // Arrival runs backwards: timer 0 to 2 shows frame 3, 9 to 11 shows frame 0. Departure runs
    // forwards: frame 0 at 109 and 110, up to frame 3 at 117 to 119, just before the jump at 120.
    // A warpSpot of -1 skips both.
    if (e.warpSpot >= 0 && e.stateTimer <= appearingUntil)
        return frameImage(warpRosterSlot, lastWarpFrame - e.stateTimer / warpFrameTicks);
    if (e.warpSpot >= 0 && e.stateTimer >= vanishingFrom)
        return frameImage(warpRosterSlot, (e.stateTimer - vanishingBase) / warpFrameTicks);
    return frameImage(e.rosterSlot, e.animFrame[e.animStep]);
}

void drawOnce(const EnemyRecord& e, int sx) {
    if (e.rosterSlot > warpRosterSlot) {
        kit::drawImage(sx, e.y, frameImage(needleTrapRow, 0), true);
        return;
    }
    bool mirrored = e.facing < 1;
    if (e.scale > 1) {
        int image = frameImage(e.rosterSlot, e.animFrame[e.animStep]);
        kit::drawImageRotated(sx + e.width / 2, e.y + e.height / 2, e.scale, 0, image, true, mirrored);
        return;
    }
    int image = currentImage(e);
    if (mirrored)
        kit::drawImageMirrored(sx, e.y, image, true);
    else
        kit::drawImage(sx, e.y, image, true);
}

void drawEnemy(const EnemyRecord& e, int sx, bool flashing) {
    drawOnce(e, sx);
    if (!flashing) return;
    kit::setBlend(kit::Blend::Add, 255);
    drawOnce(e, sx);
    kit::setBlend(kit::Blend::None, 0);
}

// The screen side a new enemy comes from.
bool spawnFromLeft(int width) {
    bool left = false;
    if (player.vx == 0)
        left = kit::random(spawnSideRange) < leftSideDraws;
    else
        left = player.vx < 0;
    // The map's ends override the heading: too near the left end there is no room for an enemy
    // outside the view, and likewise at the right. The right-end test comes last and wins when
    // both hold.
    if (player.x < width + heroScreenX) left = false;
    if (map.width < player.x / tileSize + endColumnsAhead + width / tileSize) left = true;
    return left;
}

// The first roster slot from a random start the map lets the spawner use.
int chooseSpawnSlot() {
    int start = kit::random(spawnSlotCount - 1);
    for (int i = 0; i < spawnSlotCount; ++i) {
        int slot = (start + i) % spawnSlotCount;
        if (spawnSlotAllowed[slot] != 0) return slot;
    }
    return -1;
}

// The y of a new enemy in column, or -1 when there is no room.
int chooseSpawnY(const EnemyRecord& kind, int column) {
    int wt = kind.width / tileSize, ht = kind.height / tileSize;
    int top = mapRows - ht;
    int row = kit::random(top);
    if (kind.ghost == 0) {
        if (top < 1) return -1;
        int tries = 0;
        // Searches upwards, wrapping from row 0 to the lowest, and gives up after top checks. A
        // ghost skips this and may start inside walls.
        while (areaIsFree(column, row, ht, wt) == 0) {
            if (--row < 0) row = top;
            if (++tries >= top) return -1;
        }
    }
    if (kind.flying != 0) return row * tileSize;
    // A walker is set down on the ground: from row 3, with rows 4 and 5 free and 6 not, it starts
    // at row 5.
    int below = row + 1;
    while (below <= top && areaIsFree(column, below, ht, wt) != 0) ++below;
    return (below - 1) * tileSize;
}

} // namespace

int enemyBlocked(int direction, int slot) {
    if (slot < 0 || slot >= enemyCapacity) return 0;
    const EnemyRecord& e = enemies[slot];
    if (e.ghost == 1) return 0;
    int ex = truncateToInt(e.posX), ey = truncateToInt(e.posY);
    int px = ex + e.hitLeft, py = ey + e.hitTop;
    int bw = e.hitRight - e.hitLeft, bh = e.hitBottom - e.hitTop;
    switch (direction) {
    case enemyLeft:
    case enemyRight: {
        int x = direction == enemyLeft ? px : px + bw;
        // Probes at each tile's length along the edge, then at the far corner, which the steps can
        // miss. A box 36 tall with 32-pixel tiles is probed at 0, 32 and 36.
        for (int k = 0; k * tileSize < bh; ++k)
            if (tileAttr(x, py + k * tileSize) > tileOneWayFloor) return 1;
        return tileAttr(x, ey + e.hitBottom) > tileOneWayFloor ? 1 : 0;
    }
    case enemyUp:
        for (int k = 0; k * tileSize < bw; ++k)
            if (tileAttr(px + k * tileSize, py) > tileOneWayFloor) return 1;
        return tileAttr(ex + e.hitRight, py) > tileOneWayFloor ? 1 : 0;
    case enemyDown:
        // One-way floors carry enemies from above.
        for (int k = 0; k * tileSize < bw; ++k)
            if (tileAttr(px + k * tileSize, ey + e.hitBottom) >= tileOneWayFloor) return 1;
        return tileAttr(ex + e.hitRight, ey + e.hitBottom) >= tileOneWayFloor ? 1 : 0;
    default:
        return 0;
    }
}

void updateEnemy(int slot) {
    if (slot < 0 || slot >= enemyCapacity) return;
    EnemyRecord& e = enemies[slot];
    // Order matters: the behaviour moves posX, the wall check may take it back, then the vertical
    // step tests the settled column. enemyFire runs after x and y are refreshed.
    bool reverse = runBehaviour(slot);
    stopAtWalls(slot, reverse);
    if (e.flying == 0)
        moveWalkerVertically(slot);
    else
        moveFlyerVertically(slot, reverse);
    e.x = truncateToInt(e.posX);
    e.y = truncateToInt(e.posY);
    enemyFire(slot);
    if (e.life > 0 && (e.y < offMapTopMargin - e.height || e.y > offMapBottom)) removeEnemy(e);
}

void updateSpawner(int viewLeft) {
    if (enemyCount >= fullEnemyPool || map.width == oneScreenColumns ||
        spawner.spawnedCount >= area.spawnLimit || area.spawnBlocked == 1)
        return;
    ++spawner.spawnTimer;
    // The draw is repeated each frame, so the wait lies between one and four intervals: with 50,
    // from 50 to 200 frames.
    int r = kit::random(3 * area.spawnInterval);
    if (area.spawnInterval + r > spawner.spawnTimer) return;
    int rosterSlot = chooseSpawnSlot();
    // Reset even when no place is found, so a failed try has to wait all over again.
    spawner.spawnTimer = 0;
    if (rosterSlot < 0) return;
    const EnemyRecord& kind = areaRoster[rosterSlot];
    int spawnX = spawnFromLeft(kind.width) ? viewLeft - kind.width + 1 : viewLeft + rightEdgeOffset;
    int y = chooseSpawnY(kind, spawnX / tileSize);
    if (y < 0) return;
    int slot = freeEnemySlot();
    if (slot < 0) return;
    EnemyRecord& e = enemies[slot];
    e.x = spawnX;
    e.y = y;
    e.posX = spawnX;
    e.posY = y;
    // initEnemy keeps this mark, so it is cleared first and set to 1 once the enemy proves alive,
    // in step with spawnedCount.
    e.fromSpawner = 0;
    initEnemy(slot, rosterSlot);
    // An empty roster slot or a beaten boss makes nothing, and counts nothing.
    if (e.life <= 0) return;
    ++spawner.spawnedCount;
    ++enemyCount;
    e.fromSpawner = 1;
}

void updateEnemies() {
    const int live = enemyCount;
    int seen = 0;
    // The walk ends at the last enemy that was alive when it began.
    for (int slot = 0; slot < enemyCapacity && seen < live; ++slot) {
        EnemyRecord& e = enemies[slot];
        if (e.life <= 0) continue;
        ++seen;
        int sx = fieldScreenX(e.x);
        // Outside the band a spawned enemy is removed, while one placed otherwise stays frozen
        // until the view returns.
        if (sx >= activeRight || sx + e.width <= activeLeft) {
            if (e.fromSpawner == 1) removeEnemy(e);
            continue;
        }
        bool boss = e.bossNumber != -1;
        bool flashing = false;
        // A hit stuns an ordinary enemy: it neither moves nor animates until hurtTimer runs out,
        // yet still hurts on touch. A boss acts on while flashing, and its timer is counted down
        // below.
        if (e.hurtTimer < 1 || boss) {
            updateEnemy(slot);
            if (e.life <= 0) continue;
            advanceAnimation(e);
        } else {
            flashing = true;
            --e.hurtTimer;
        }
        if (boss && e.hurtTimer > 0) {
            flashing = true;
            --e.hurtTimer;
        }
        touchPlayer(e);
        drawEnemy(e, sx, flashing);
    }
}
