// Platforms that shuttle between stoppers or blink on a shared cycle, and
// carry the hero standing on them.
#include "field/platforms.h"

#include "frame/assets.h"
#include "frame/sound.h"
#include "hero/camera.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "player/player.h"
#include "world/tile_map.h"

Platform platforms[platformCapacity]{};
int platformCount = 0;
int platformCycle = 0;

namespace {

constexpr int platformStep = 2;
constexpr int platformWidth = 32;
constexpr int platformFar = 31; // the far edge of the one-tile platform
// The feet line, py + 65, may lie this far below a platform's top and still be caught. For platY
// 200 that is 200 to 216, so a fast fall is not missed between two frames.
constexpr int carryingDepth = 16;
constexpr int riderRoom = 64; // the hero riding on top needs this much air
constexpr int cycleLength = 240;
constexpr int movingChip = 2, blinkingChip = 3;

// The hero's feet: 22 to 42 pixels from its left edge, 65 below its top.
constexpr int feetLeft = 22, feetRight = 42, feetDepth = 65;
constexpr int heroHeight = 64;

// Visible part of the cycle of each blinking kind: [from, to), twice at most.
struct BlinkWindow {
    int from, to, from2, to2;
};
constexpr BlinkWindow blinkWindows[] = {{0, 120, 0, 0}, {60, 180, 0, 0}, {120, 240, 0, 0}, {0, 60, 180, 240}};

// Every attribute above 9 turns a platform, and so does the stopper tile, which is tested by its
// own value.
bool turnsPlatform(int attribute) {
    return attribute > 9 || attribute == tilePlatformStop;
}

// Takes one step, then probes the leading edge. Moving left or right, a blocked step is taken
// back, so platX is unchanged on the turning frame and only platKind flips.
void movePlatform(Platform& p) {
    switch (p.platKind) {
    case platformLeft:
        p.platX -= platformStep;
        if (turnsPlatform(tileAttributeAt(p.platX, p.platY))) {
            p.platX += platformStep;
            p.platKind = platformRight;
        }
        break;
    case platformRight:
        p.platX += platformStep;
        // platX is the left corner, so moving right has to probe 31 pixels further on, at the
        // platform's last column.
        if (turnsPlatform(tileAttributeAt(p.platX + platformFar, p.platY))) {
            p.platX -= platformStep;
            p.platKind = platformLeft;
        }
        break;
    case platformUp:
        // The position stays: the stopper test leaves room for a rider.
        p.platY -= platformStep;
        // Two probes: the platform's own top edge, and a point 64 pixels above it, where only
        // attributes above 9 count. The second turns the platform before a rider's head meets the
        // ceiling.
        if (turnsPlatform(tileAttributeAt(p.platX, p.platY)) ||
            tileAttributeAt(p.platX, p.platY - riderRoom) > 9)
            p.platKind = platformDown;
        break;
    case platformDown:
        p.platY += platformStep;
        if (turnsPlatform(tileAttributeAt(p.platX, p.platY + platformFar))) p.platKind = platformUp;
        break;
    default:
        if (p.platKind >= platformBlinkFirst && p.platKind <= platformBlinkLast) {
            // The kind picks the row: kind 7 reads {0, 60, 180, 240}, so it shows at cycle 30 and
            // 200 but not at 100. An unused second window of {0, 0} is empty and matches nothing.
            const BlinkWindow& w = blinkWindows[p.platKind - platformBlinkFirst];
            bool shown = (platformCycle >= w.from && platformCycle < w.to) ||
                         (platformCycle >= w.from2 && platformCycle < w.to2);
            p.platVisible = shown ? 1 : 0;
        }
        break;
    }
}

bool isMoving(const Platform& p) {
    return p.platKind >= platformLeft && p.platKind <= platformDown;
}

void drawPlatform(const Platform& p) {
    int sx = fieldScreenX(p.platX);
    if (sx <= -platformWidth || sx >= 640) return;
    if (isMoving(p))
        kit::drawImage(sx, p.platY, assets.chipImage[movingChip], true);
    else if (p.platVisible == 1)
        kit::drawImage(sx, p.platY, assets.chipImage[blinkingChip], true);
}

// All four limits are inclusive. For platX 100 the hero's px may run from 58 (58 + 42 = 100) to
// 110 (110 + 22 = 132).
bool underHeroFeet(const Platform& p, int px, int py) {
    return px + feetLeft <= p.platX + platformWidth && p.platX <= px + feetRight &&
           py + feetDepth <= p.platY + carryingDepth && p.platY <= py + feetDepth;
}

void pushHero(const Platform& p) {
    switch (p.platKind) {
    case platformLeft:
        player.fineX -= platformStep;
        break;
    case platformRight:
        player.fineX += platformStep;
        break;
    case platformUp:
        player.fineY -= platformStep;
        break;
    case platformDown:
        player.fineY += platformStep;
        break;
    default:
        break;
    }
}

// Returns the platform that now carries the hero, or noPlatform.
int carryHero(int count) {
    if (probePlayer(probeFeet) != 0) return noPlatform;
    // A hero rising through the air is not caught, so he can jump up through a platform and land
    // on it while falling.
    if (!(player.vy > 0 || player.airborne == 0)) return noPlatform;
    int wasRiding = ridingPlatform;
    int px = truncateToInt(player.fineX), py = truncateToInt(player.fineY);
    for (int i = 0; i < count; ++i) {
        const Platform& p = platforms[i];
        if (!underHeroFeet(p, px, py)) continue;
        bool visible = p.platVisible == 1;
        if (visible) {
            // This puts the feet line at platY + 1, inside the catching range, so the next frame
            // finds him again.
            player.fineY = p.platY - heroHeight;
            player.vy = 0;
            player.airborne = 0;
            // Only landing makes the sound; ridingPlatform still holds the last frame's result
            // here.
            if (wasRiding == noPlatform) playEffect(assets.seJump2);
        }
        // The push runs ahead by the step the platform takes next frame. Rising from platY 200,
        // the hero goes to 136, then 134, which fits the platform's next top of 198.
        pushHero(p);
        if (visible) return i;
    }
    return noPlatform;
}

} // namespace

void addPlatform(int kind, int column, int row) {
    if (platformCount < 0 || platformCount >= platformCapacity) return;
    platforms[platformCount] = Platform{column * tileSize, row * tileSize, kind, 1};
    ++platformCount;
}

void updatePlatforms() {
    int count = platformCount < platformCapacity ? platformCount : platformCapacity;
    if (count <= 0) {
        // No platform on this map can carry the hero.
        ridingPlatform = noPlatform;
        return;
    }
    // Movement and blinking come before carryHero, so the hero is set on this frame's positions
    // and a platform that has just vanished drops him.
    for (int i = 0; i < count; ++i) {
        movePlatform(platforms[i]);
        drawPlatform(platforms[i]);
    }
    // Advanced once after the loop, so all blinking platforms see the same value in a frame. It
    // stands still on a map without platforms.
    if (++platformCycle >= cycleLength) platformCycle = 0;
    ridingPlatform = carryHero(count);
}
