// Enemy volleys: when and where they leave, how they fly, what stops them
// and what they do to the hero.
#include "enemies/enemy_shots.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/sound.h"
#include "hero/camera.h"
#include "hero/damage.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "world/tile_map.h"

#include <cmath>
#include <numbers>

EnemyShot enemyShots[enemyShotCapacity]{};
int enemyShotCount = 0;
Effect effects[effectCapacity]{};

// Finding a slot does not reserve it: the caller has to set shotActive before asking again, or it
// gets the same slot twice.
int freeEnemyShotSlot() {
    return lowestFreeSlot(enemyShots, [](const EnemyShot& s) { return s.shotActive == 0; });
}

int freeEffectSlot() {
    return lowestFreeSlot(effects, [](const Effect& e) { return e.fxActive == 0; });
}
int effectCount = 0;

namespace {

enum AimMode { aimAhead = 0, aimAtPlayer = 1, aimScattered = 2, aimAnywhere = 3, aimDropEnemy = 4 };

constexpr int shotHalf = 12; // shots are 24x24
constexpr int shotStartLife = 255;
constexpr int randomShotColour = 4;
constexpr int lastShotColour = 3;
constexpr int burstGap = 8;
constexpr int framesPerShotRow = 12;
constexpr int shotFramePictures = 3;
constexpr int shotFrameTicks = 4;

constexpr int scatterRange = 128, scatterShift = 32;
constexpr int anywhereHeight = 480, anywhereWidth = 640;

constexpr int dropRosterSlot = 8;
constexpr int dropRange = 640, dropShift = 288;
constexpr int dropY = -159;
constexpr int dropSpeedSteps = 60;
constexpr double dropSpeedStep = 0.1, dropBaseSpeed = 2.0;

constexpr int offMapMargin = -16;
constexpr int mapBottom = 480;
constexpr int shieldReachSquared = 1800;
constexpr int sparkFrames = 8;
constexpr int hurtFrames = 16, hurtShift = 8;
constexpr int heroHitLeft = 20, heroHitRight = 44, heroHitTop = 8, heroHitBottom = 56, crouchDrop = 18;

// The size classes of these columns fly through walls.
bool passesWalls(int sizeColumn) {
    // The column is the size class times 3, so these are classes 1 and 3.
    return sizeColumn == 3 || sizeColumn == 9;
}

// Drops the enemy of roster slot 8 from the sky somewhere around the hero.
void dropEnemyFromSky(EnemyRecord& shooter) {
    // Reset before the search for a slot, so a full enemy pool costs the shooter a whole fireDelay
    // instead of a new try each frame.
    shooter.fireTimer = 0;
    int slot = freeEnemySlot();
    if (slot < 0) return;
    EnemyRecord& e = enemies[slot];
    e.x = player.x + kit::random(dropRange) - dropShift;
    e.y = dropY;
    e.posX = e.x;
    e.posY = e.y;
    e.fromSpawner = 0;
    initEnemy(slot, dropRosterSlot);
    // An empty roster slot makes nothing and must not be counted.
    if (e.life <= 0) return;
    // Set after initEnemy so that the random 2.0 to 8.0 is the value that stays.
    e.riseSpeed = kit::random(dropSpeedSteps) * dropSpeedStep + dropBaseSpeed;
    ++enemyCount;
    // The count and the fromSpawner mark belong together: killEnemy lowers spawnedCount only for
    // enemies whose mark is 1.
    ++spawner.spawnedCount;
    e.fromSpawner = 1;
}

// Left edge of the shot relative to the enemy. Facing left, a whole shot width is taken off so
// that both sides mirror: with width 64, scale 2 and offset 10, facing right gives 20 + 32 = 52,
// and facing left gives -20 + 32 - 24 = -12, whose right edge is at 12.
int originX(const EnemyRecord& e) {
    int ox = 0;
    if (e.shotOffsetX == 0)
        ox = e.facing > 0 ? e.hitRight - 2 * e.scale : e.hitLeft + 2 * e.scale;
    else
        ox = e.scale * e.facing * e.shotOffsetX + e.width / 2;
    if (e.facing == -1) ox -= 2 * shotHalf;
    return ox;
}

// Without an offset the shot is centred on the hit box: top 8 and bottom 56 give 24 - 12 + 8 = 20,
// and the picture spans 20..44. A given offset is the height of the shot's centre, scaled from the
// enemy's top edge.
int originY(const EnemyRecord& e) {
    if (e.shotOffsetY == 0) return (e.hitBottom - e.hitTop) / 2 - shotHalf + e.hitTop;
    return e.shotOffsetY * e.scale - shotHalf;
}

double aimAngle(const EnemyRecord& e, int ox, int oy) {
    switch (e.aimMode) {
    case aimAtPlayer:
        return std::atan2(player.y + 32 - (e.y + oy), player.x + 32 - (e.x + ox));
    case aimScattered: {
        // The draw minus the shift is -32..96, which is 64 pixels either way around the point 32
        // pixels into the hero's sprite that aimAtPlayer uses.
        int dy = kit::random(scatterRange) - scatterShift + player.y - e.y - oy;
        int dx = kit::random(scatterRange) - scatterShift + player.x - e.x - ox;
        return std::atan2(dy, dx);
    }
    case aimAnywhere: {
        int dy = kit::random(anywhereHeight) - anywhereHeight / 2;
        int dx = kit::random(anywhereWidth) - anywhereWidth / 2;
        return std::atan2(dy, dx);
    }
    case aimAhead:
    default:
        // Facing 1 gives angle 0 and facing -1 gives pi. Aim modes without a case of their own
        // also fire straight ahead.
        return std::atan2(0.0, e.facing);
    }
}

// Bursts are burstCount volleys 8 frames apart, then a pause of fireInterval.
void scheduleNextVolley(EnemyRecord& e) {
    if (e.burstCount < 2) {
        e.fireDelay = e.fireInterval;
    } else if (e.burstIndex < e.burstCount - 1) {
        // With burstCount 3 and fireInterval 60 the delays after successive volleys are 8, 8 and
        // 60.
        e.fireDelay = burstGap;
        ++e.burstIndex;
    } else {
        e.fireDelay = e.fireInterval;
        e.burstIndex = 0;
    }
}

void drawShot(const EnemyShot& shot) {
    // Each colour row holds four size classes of three pictures: row 2, column 3 and frame 1 give
    // 2 * 12 + 3 + 1 = 28.
    int picture = shot.shotRow * framesPerShotRow + shot.sizeColumn + shot.shotFrame;
    if (picture < 0 || picture >= static_cast<int>(std::size(assets.bullet2Frames))) return;
    int image = assets.bullet2Frames[picture];
    int sx = fieldScreenX(truncateToInt(shot.shotX));
    if (shot.sizeColumn == 0)
        kit::drawImage(sx, truncateToInt(shot.shotY), image, true);
    else
        kit::drawImageRotated(sx + shotHalf, shot.shotY + shotHalf, 1.0, shot.shotAngle, image, true);
}

void moveShot(EnemyShot& shot) {
    shot.shotX += shot.shotDX;
    shot.shotY += shot.shotDY;
    shot.shotDX += shot.shotAX;
    shot.shotDY += shot.shotAY;
    --shot.shotLife;
    // The timer has to exceed 4, so a picture stays for five moves and the cycle of three takes
    // fifteen.
    if (++shot.shotFrameTimer > shotFrameTicks) {
        shot.shotFrameTimer = 0;
        if (++shot.shotFrame >= shotFramePictures) shot.shotFrame = 0;
    }
}

} // namespace

void clearEnemyShots() {
    for (EnemyShot& shot : enemyShots) shot.shotActive = 0;
    enemyShotCount = 0;
}

void enemyFire(int slot) {
    if (slot < 0 || slot >= enemyCapacity) return;
    EnemyRecord& e = enemies[slot];
    if (e.burstCount == 0) return;
    // The timer is cleared only once a volley is complete or a drop was tried, so an enemy that
    // found the shot pool full is still due on its next call.
    if (++e.fireTimer < e.fireDelay) return;
    int ox = originX(e), oy = originY(e);
    if (e.aimMode == aimDropEnemy) {
        dropEnemyFromSky(e);
        return;
    }
    double a = aimAngle(e, ox, oy);
    int n = 1;
    double step = 0;
    if (e.spreadCount > 1) {
        // A fan without a divisor has all its shots on one line.
        step = e.spreadDivisor != 0 ? static_cast<float>(std::numbers::pi / e.spreadDivisor) : 0.0f;
        // Turns back to the first shot of the fan. Three shots with divisor 6 are 30 degrees apart
        // and leave at -30, 0 and +30 degrees from the aimed angle.
        a -= ((e.spreadCount - 1) / 2) * step;
        n = e.spreadCount;
    }
    // Drawn once before the loop, so a whole volley shares one colour.
    int row = e.shotColour == randomShotColour ? kit::random(lastShotColour) : e.shotColour;
    for (int i = 0; i < n; ++i) {
        int s = freeEnemyShotSlot();
        // A full pool cuts the volley short; the enemy tries again next frame.
        if (s < 0) return;
        EnemyShot& shot = enemyShots[s];
        // Clears what the slot's last shot left behind, including its acceleration; these shots
        // therefore fly straight at constant speed.
        shot = EnemyShot{};
        shot.shotActive = 1;
        shot.shotX = e.x + ox;
        shot.shotY = e.y + oy;
        shot.shotDX = std::cos(a) * e.shotSpeed;
        shot.shotDY = std::sin(a) * e.shotSpeed;
        shot.shotLife = shotStartLife;
        shot.shotPower = e.shotDamage;
        shot.sizeColumn = e.shotSize * 3;
        shot.shotRow = row;
        shot.shotAngle = a;
        ++enemyShotCount;
        a += step;
    }
    scheduleNextVolley(e);
    playEffect(assets.seEnemyShot);
    e.fireTimer = 0;
}

int enemyShotHits(int slot) {
    if (slot < 0 || slot >= enemyShotCapacity) return 1;
    const EnemyShot& shot = enemyShots[slot];
    // While the screen changes, shots neither hit nor leave.
    if (game.pendingTransition != 0) return 0;
    if (shot.shotX < offMapMargin || shot.shotX > map.width * tileSize || shot.shotY < offMapMargin ||
        shot.shotY > mapBottom)
        return 1;
    int bx = truncateToInt(shot.shotX), by = truncateToInt(shot.shotY);
    int cx = bx + shotHalf, cy = by + shotHalf;
    int t = passesWalls(shot.sizeColumn) ? 0 : tileAttributeAt(cx, cy);
    long long dx = player.x + 32 - cx, dy = player.y + 32 - cy;
    // The shield is tested before the hero's body, so a shot it stops does no harm. Its reach is
    // about 42 pixels from the hero's middle, and a shot in column 6 needs shield level 3; a
    // weaker shield lets the shot go on to the tests below.
    if (player.shieldTimer >= 1 && dx * dx + dy * dy < shieldReachSquared &&
        shot.sizeColumn / 3 + 1 <= player.shieldLevel) {
        playEffect(assets.seNoDamage);
        spawnEffect(effectSpark, sparkFrames, bx, by, 1, 0, 0);
        return 1;
    }
    // Crouching lowers the top of the hit box from 8 to 26 pixels. An invulnerable hero does not
    // use up the shot, which flies on unless a wall stops it.
    if (player.invulnerableTimer < 1 &&
        pointInRect(cx, cy, player.x + heroHitLeft, player.x + heroHitRight,
                    player.y + heroHitTop + crouchDrop * player.crouching, player.y + heroHitBottom) == 1) {
        hurtPlayer(shot.shotPower);
        spawnEffect(effectHurt, hurtFrames, bx - hurtShift, by - hurtShift, 1, 0, 0);
        return 1;
    }
    if (t < firstSolidAttribute) return 0;
    spawnEffect(effectSpark, sparkFrames, bx, by, 1, 0, 0);
    return 1;
}

void updateEnemyShots() {
    // Copied because enemyShotCount falls as shots vanish; comparing seen with the falling count
    // would end the walk before the last shots.
    const int live = enemyShotCount;
    int seen = 0;
    // The walk ends at the last shot that was live when it began.
    for (int i = 0; i < enemyShotCapacity && seen < live; ++i) {
        EnemyShot& shot = enemyShots[i];
        if (shot.shotActive == 0) continue;
        ++seen;
        // Life is tested first, so an expired shot vanishes without a spark or a hit. A surviving
        // shot is drawn where it was tested and moved only afterwards.
        if (shot.shotLife < 1 || enemyShotHits(i) == 1) {
            shot.shotActive = 0;
            --enemyShotCount;
            continue;
        }
        drawShot(shot);
        moveShot(shot);
    }
}
