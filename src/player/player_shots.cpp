/*
 * Fires the hero's shots and carries them from the muzzle to their removal, using a fixed pool of
 * reusable slots. A request first passes the cooldown and the magic check, then fills free slots
 * with values worked out from the kind's table row, the hero's shot level and owned items. The
 * update walks the live slots, tests each shot against the map border, tiles and enemies, and
 * either frees the slot or draws and moves the shot. The active flags and playerShotCount must
 * change together, because that walk stops after playerShotCount live shots.
 */
#include "player/player_shots.h"
#include "hero/camera.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/sound.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "player/player.h"
#include "world/tile_map.h"

#include <cmath>

PlayerShot playerShots[playerShotCapacity]{};

int freePlayerShotSlot() {
    return lowestFreeSlot(playerShots, [](const PlayerShot& s) { return s.active == 0; });
}
// Equals the number of slots with active set. Too low a count would leave the last live shots
// untested and undrawn.
int playerShotCount = 0;

namespace {

// The values of a shot kind: base plus per-level growth, and what the three
// bonus items add.
struct ShotKindTable {
    double baseCost, costPerLevel;
    int baseDamage, damagePerLevel;
    int baseLife, lifePerLevel;
    double speed;
    int interval;
    int powerBonus; // shot power up: damage
    int rangeBonus; // shot range up: life in frames
};
// Rows are picked by ShotKind, so their order must follow that enum.
constexpr ShotKindTable shotTable[shotKindCount] = {
    {3.0, 0.4, 14, 5, 18, 1, 10, 8, 5, 2}, // normal
    {4.7, 0.5, 8, 3, 16, 2, 8, 9, 3, 4},   // wide
    {3.2, 0.4, 1, 1, 24, 2, 12, 7, 1, 4},  // laser
    {4.4, 0.5, 20, 7, 20, 1, 5, 10, 7, 3}, // break
    {3.8, 0.4, 13, 2, 14, 2, 8, 9, 3, 4},  // magical
};

// Owned item flags that change every kind.
constexpr int shotPowerUp = 7;
constexpr int shotRangeUp = 8;
constexpr int shotSpeedUp = 9;
constexpr int destroyPower = 10;
// The shortest interval in the table is 7 frames, so the cut still leaves at least 5.
constexpr int speedUpIntervalCut = 2;

// 30 degrees as the game holds it, in single precision.
constexpr double wideFanAngle = 0.5235987901687622;
constexpr int wideShotCount = 3;
constexpr int picturesPerKind = 6;
constexpr int largeVariant = 3;
constexpr int largeFromLevel = 3;
constexpr int animFrames = 3;
constexpr int animStepTicks = 4;
constexpr int shotSize = 24;
constexpr int shotHalf = 12;

// Muzzle position relative to the hero's top-left corner.
constexpr int muzzleRightX = 56, muzzleLeftX = -16;
constexpr int muzzleY = 7, muzzleCrouchDrop = 14, muzzleAimDrop = 18;
constexpr int downAimBack = 13, downAimDrop = 9;
constexpr int upAimForward = 8;
constexpr int walkForward = 5, walkDrop = 2;
constexpr int flashRightShift = 10, flashLeftShift = 6, flashRaise = 8;
constexpr int muzzleFlashFrames = 8;

constexpr int poseLevel = 1, poseUp = 2, poseDown = 3;
constexpr int firstPoseFrames = 20, repeatPoseFrames = 17;

// Hit results; above 10 the shot ends (except a laser) with an effect.
constexpr int solidAbove = 10;
// Lies above solidAbove, so a shot that cannot break the block ends on it; the laser ignores tile
// values.
constexpr int breakableBlock = 11;
constexpr int hitDone = 99;
constexpr int hitBounced = 50;
constexpr int bigHitFrames = 12, sparkFrames = 8;
constexpr int bigHitInset = 8, bigHitScatter = 8;
constexpr int bigHitSizeSteps = 6;
constexpr double bigHitSizeStep = 0.1;
constexpr int fullCircleDegrees = 360;
constexpr double degree = 3.14159265358979323846 / 180.0;

bool held(int direction) {
    return (padBits & direction) != 0;
}

// Gives -1 for up, 0 for level and 1 for down. Later tests overrule earlier ones: the hold inputs
// beat the pad, and down beats up. Crouching blocks down from the pad but not from the down hold.
int aimValue() {
    int a = 0;
    if (held(padUp)) a = -1;
    if (held(padDown) && player.crouching == 0) a = 1;
    if (input.upHold == 1) a = -1;
    if (input.downHold == 1) a = 1;
    return a;
}

struct Muzzle {
    int dx, dy;
};

// For a hero standing and facing right, level aim gives (56, 7), up gives (48, -11) and down gives
// (43, 34).
Muzzle muzzleOffset(int a) {
    int f = player.facing;
    Muzzle m{f == 1 ? muzzleRightX : muzzleLeftX,
             muzzleY + muzzleCrouchDrop * player.crouching + muzzleAimDrop * a};
    if (a >= 1) {
        m.dx -= downAimBack * f;
        m.dy += downAimDrop;
    } else {
        // Aiming up has a = -1, so this pulls the muzzle 8 pixels back, against the facing; level
        // aim adds nothing.
        m.dx += upAimForward * a * f;
    }
    if (player.actionState == actionWalk) {
        m.dx += walkForward * f;
        m.dy += walkDrop;
    } else if (player.actionState == actionCrouch) {
        m.dx += f;
    }
    return m;
}

// Writes every field, so nothing of the slot's previous shot survives. With a full pool the shot
// is dropped; firePlayerShot has taken the magic by then.
void makeShot(int kind, const ShotValues& v, Muzzle m, double angle) {
    int slot = freePlayerShotSlot();
    if (slot < 0) return;
    PlayerShot& shot = playerShots[slot];
    shot.x = player.x + m.dx;
    shot.y = player.y + m.dy;
    shot.vx = std::cos(angle) * v.speed;
    shot.vy = std::sin(angle) * v.speed;
    shot.ax = shot.ay = 0;
    shot.angle = angle;
    shot.life = v.life;
    shot.damage = v.damage;
    shot.kindBase = kind * picturesPerKind;
    shot.variant = player.shotLevel[kind] >= largeFromLevel ? largeVariant : 0;
    shot.animFrame = kit::random(animFrames - 1);
    shot.animTick = 0;
    shot.active = 1;
    ++playerShotCount;
}

int poseForAim(int a) {
    return a < 0 ? poseUp : a == 0 ? poseLevel : poseDown;
}

// The picture index adds kind, size and frame: a large break shot on its last frame uses 18 + 3 +
// 2 = 23. Only x is converted for the camera; y is used as it is.
void drawShot(const PlayerShot& shot) {
    int sx = fieldScreenX(truncateToInt(shot.x));
    int sy = truncateToInt(shot.y);
    int image = assets.bulletFrames[shot.kindBase + shot.variant + shot.animFrame];
    if (shot.angle != 0.0) {
        kit::drawImageRotated(sx + shotHalf, sy + shotHalf, 1.0, shot.angle, image, true);
    } else if (shot.vx <= 0) {
        kit::drawImageMirrored(sx, sy, image, true);
    } else {
        kit::drawImage(sx, sy, image, true);
    }
}

// The position takes the old velocity before the acceleration changes it. The picture advances on
// every fifth call, when the tick passes 4.
void moveShot(PlayerShot& shot) {
    shot.x += shot.vx;
    shot.y += shot.vy;
    shot.vx += shot.ax;
    shot.vy += shot.ay;
    --shot.life;
    if (++shot.animTick > animStepTicks) {
        shot.animTick = 0;
        shot.animFrame = (shot.animFrame + 1) % animFrames;
    }
}

// True once the whole picture has left the map. x and y are its top-left corner, so the left and
// top borders allow 24 pixels more.
bool outsideMap(const PlayerShot& shot) {
    return shot.x < -shotSize || shot.x > tileSize * map.width || shot.y < -shotSize ||
           shot.y > tileSize * mapRows;
}

// Removes a breakable block under the shot's centre when the shot can break it.
bool breakBlock(int kind, int cx, int cy) {
    if (tileAttributeAt(cx, cy) != breakableBlock) return false;
    if (kind != shotBreak && player.ownedItem[destroyPower] == 0) return false;
    int column = cx / tileSize, row = cy / tileSize;
    // Guards the write below against indices outside the tile array.
    if (column < 0 || column >= mapColumnCapacity || row < 0 || row >= mapRows) return false;
    map.tiles[column][row] = 0;
    playEffect(assets.seBomb);
    return true;
}

// Tests the live enemies against the shot's centre; returns the wall value
// the first one hit gives, or r unchanged.
int hitEnemies(const PlayerShot& shot, int cx, int cy, int r) {
    int kind = shot.kindBase / picturesPerKind;
    // Counts live enemies met so far, so the scan can stop at enemyCount without walking the
    // remaining empty slots.
    int seen = 0;
    for (int i = 0; i < enemyCapacity && seen < enemyCount; ++i) {
        const EnemyRecord& e = enemies[i];
        if (e.life <= 0) continue;
        ++seen;
        if (!pointInRect(cx, cy, e.x + e.hitLeft, e.x + e.hitRight, e.y + e.hitTop, e.y + e.hitBottom))
            continue;
        // The first enemy under the centre decides the result. Even a passed hit ends the scan,
        // leaving the tile's value in r.
        switch (damageEnemy(i, shot.damage, kind, kind == shotMagical ? 1 : 0)) {
        case enemyHitPassed:
            return r;
        case enemyHitDamaged:
            return hitDone;
        default:
            return hitBounced;
        }
    }
    return r;
}

// hitDone, from a damaged enemy or a broken block, gives the big effect with random offset, angle
// and size; walls and bounces give a spark.
void makeHitEffect(const PlayerShot& shot, int r) {
    int x = truncateToInt(shot.x), y = truncateToInt(shot.y);
    if (r == hitDone) {
        int ex = x + bigHitInset + kit::random(bigHitScatter);
        int ey = y + bigHitInset + kit::random(bigHitScatter);
        double angle = kit::random(fullCircleDegrees) * degree;
        double size = 1.0 + bigHitSizeStep * kit::random(bigHitSizeSteps);
        spawnEffect(effectBigHit, bigHitFrames, ex, ey, 1, angle, size);
    } else {
        spawnEffect(effectSpark, sparkFrames, x, y, 1, 0, 0);
    }
}

} // namespace

// An unknown kind counts as normal. A wide shot at level 3 costs 4.7 + 0.5 x 3 = 6.2, does 8 + 9 =
// 17 damage and lives 16 + 6 = 22 frames. The three items make that 20 damage, 26 frames and an
// interval of 7 instead of 9; the cost stays.
ShotValues shotValues(int kind) {
    if (kind < 0 || kind >= shotKindCount) kind = shotNormal;
    const ShotKindTable& t = shotTable[kind];
    int level = player.shotLevel[kind];
    ShotValues v{};
    // In floating point, so that no level read from a file can overflow.
    v.cost = t.baseCost + t.costPerLevel * level;
    v.damage = truncateToInt(t.baseDamage + static_cast<double>(t.damagePerLevel) * level);
    v.life = truncateToInt(t.baseLife + static_cast<double>(t.lifePerLevel) * level);
    v.interval = t.interval;
    v.speed = t.speed;
    if (player.ownedItem[shotPowerUp] != 0) v.damage += t.powerBonus;
    if (player.ownedItem[shotRangeUp] != 0) v.life += t.rangeBonus;
    if (player.ownedItem[shotSpeedUp] != 0) v.interval -= speedUpIntervalCut;
    return v;
}

void firePlayerShot(int kind) {
    if (kind < 0 || kind >= shotKindCount) kind = shotNormal;
    // Stays set when the cooldown ends the call early; a fired shot or too little magic clears it.
    player.firePending = 1;
    if (player.fireCooldown > 0) return; // the request waits for the cooldown
    int a = aimValue();
    // y grows downward: up while facing right is -45 degrees, level while facing left is 180.
    double angle = std::atan2(static_cast<double>(a), static_cast<double>(player.facing));
    Muzzle m = muzzleOffset(a);
    ShotValues v = shotValues(kind);
    if (player.magic < v.cost) {
        player.firePending = 0;
        return;
    }
    player.magic -= v.cost;
    if (kind == shotWide) {
        // i - 1 runs through -1, 0 and 1, fanning the shots 30 degrees to either side of the aim.
        // The cost was taken once for all three.
        for (int i = 0; i < wideShotCount; ++i) makeShot(kind, v, m, angle + (i - 1) * wideFanAngle);
    } else {
        makeShot(kind, v, m, angle);
    }
    int flashX = player.facing > 0 ? m.dx - flashRightShift : m.dx - flashLeftShift;
    spawnEffect(kind, muzzleFlashFrames, flashX, player.y + m.dy - flashRaise, player.facing, angle, 0);
    player.aimPose = poseForAim(a);
    player.aimPoseTimer = player.aimPoseTimer > 0 ? repeatPoseFrames : firstPoseFrames;
    player.fireCooldown = v.interval;
    player.firePending = 0;
    playEffect(assets.seShot[kind]);
}

int hitTestPlayerShot(int index) {
    if (index < 0 || index >= playerShotCapacity) return 1;
    const PlayerShot& shot = playerShots[index];
    // While a transition is pending, shots fly on untested and end only when their life runs out.
    if (game.pendingTransition > 0) return 0;
    if (outsideMap(shot)) return 1;
    int cx = truncateToInt(shot.x) + shotHalf, cy = truncateToInt(shot.y) + shotHalf;
    int kind = shot.kindBase / picturesPerKind;
    int r = kind == shotLaser ? 0 : tileAttributeAt(cx, cy);
    if (breakBlock(kind, cx, cy)) r = hitDone;
    r = hitEnemies(shot, cx, cy, r);
    if (r <= solidAbove) return 0;
    makeHitEffect(shot, r);
    // The laser pierces: it keeps flying through whatever it hit.
    return kind == shotLaser ? 0 : 1;
}

void updatePlayerShots() {
    // A copy, because playerShotCount itself shrinks inside the loop.
    int remaining = playerShotCount;
    for (int i = 0; i < playerShotCapacity && remaining > 0; ++i) {
        PlayerShot& shot = playerShots[i];
        if (shot.active == 0) continue;
        --remaining;
        // Testing comes before drawing, so an ended shot is not shown again. A life of 18 gives at
        // most 18 moves, 180 pixels at speed 10.
        if (shot.life < 1 || hitTestPlayerShot(i) == 1) {
            shot.active = 0;
            --playerShotCount;
            continue;
        }
        drawShot(shot);
        moveShot(shot);
    }
    updateEnemyShots();
}

// Clearing the flags is enough, since makeShot overwrites the rest.
void clearPlayerShots() {
    for (PlayerShot& shot : playerShots) shot.active = 0;
    playerShotCount = 0;
}
