/*
 * Fills slots in the shared effects pool and, in one pass per call, draws, ages and frees the live
 * ones. spawnEffect writes a slot at frame 0 and raises effectCount; drawEffects then picks a
 * sheet by kind, draws the current frame and frees the slot once its length is reached. Both must
 * keep effectCount equal to the number of active slots, since the drawing pass uses it to know
 * when to stop.
 */
#include "enemies/effects.h"

#include "frame/assets.h"
#include "hero/camera.h"
#include "hero/player_state.h"
#include "kit/screen.h"

#include <iterator>

namespace {

constexpr int shotFlashHalf = 20; // half of the 40x40 muzzle flash
constexpr int shieldGlowMargin = 8;
constexpr int shotChangeX = 4, shotChangeY = 4;
constexpr int fullAddition = 255;

// The frame handle of an effect, or -1 when its frame lies beyond the sheet
// (a caller asked for more frames than the sheet has).
template <int N> int frameOf(const int (&sheet)[N], int frame) {
    return frame >= 0 && frame < N ? sheet[frame] : -1;
}

void drawMuzzleFlash(const Effect& fx) {
    int image = frameOf(assets.shotEffectFrames[fx.fxKind], fx.fxFrame);
    int sx = fieldScreenX(truncateToInt(fx.fxX) + player.x);
    int sy = truncateToInt(fx.fxY);
    // An angle of exactly 0 means an unrotated flash, which facing below 1 mirrors; a different
    // angle ignores facing and turns the picture about its centre, 20 pixels in from the corner.
    if (fx.fxAngle == 0.0) {
        if (fx.fxFacing < 1)
            kit::drawImageMirrored(sx, sy, image, false);
        else
            kit::drawImage(sx, sy, image, false);
        return;
    }
    kit::drawImageRotated(sx + shotFlashHalf, sy + shotFlashHalf, 1.0, fx.fxAngle, image, false);
}

void drawEffect(const Effect& fx) {
    int sx = fieldScreenX(truncateToInt(fx.fxX));
    int sy = truncateToInt(fx.fxY);
    switch (fx.fxKind) {
    case effectShotChange:
        kit::drawImage(shotChangeX, shotChangeY, frameOf(assets.shotChangeFrames, fx.fxFrame), false);
        break;
    case effectShield:
        // Follows the hero each frame; the position stored at spawn is not used.
        kit::drawImage(playerScreenX() - shieldGlowMargin, player.y - shieldGlowMargin,
                       frameOf(assets.shieldEffectFrames, fx.fxFrame), false);
        break;
    case effectSpark:
        kit::drawImage(sx, sy, frameOf(assets.hitFrames1, fx.fxFrame), false);
        break;
    case effectHurt:
        kit::drawImage(sx, sy, frameOf(assets.hitFrames2, fx.fxFrame), false);
        break;
    case effectBigHit:
        kit::drawImageRotated(sx, sy, fx.fxSize, fx.fxAngle, frameOf(assets.hitFrames3, fx.fxFrame), true);
        break;
    case effectExplosion:
        kit::drawImageRotated(sx, sy, fx.fxSize, fx.fxAngle, frameOf(assets.bombFrames, fx.fxFrame), true);
        break;
    default:
        // Kinds outside the muzzle range draw nothing, as they have no row in shotEffectFrames.
        if (fx.fxKind >= 0 && fx.fxKind < shotEffectKindCount) drawMuzzleFlash(fx);
        break;
    }
}

} // namespace

void spawnEffect(int kind, int length, double x, double y, int facing, double angle, double size) {
    int slot = freeEffectSlot();
    if (slot < 0) return;
    effects[slot] = Effect{x, y, kind, 0, length, facing, angle, size, 1};
    ++effectCount;
}

void drawEffects() {
    if (effectCount <= 0) return;
    kit::setBlend(kit::Blend::Add, fullAddition);
    // The walk ends at the last effect that was live when it began.
    const int live = effectCount;
    int seen = 0;
    for (int i = 0; i < static_cast<int>(std::size(effects)) && seen < live; ++i) {
        Effect& fx = effects[i];
        if (fx.fxActive == 0) continue;
        ++seen;
        drawEffect(fx);
        // A length of 3 shows frames 0, 1 and 2, then frees the slot; a length of 0 or 1 still
        // shows one frame.
        if (++fx.fxFrame >= fx.fxLength) {
            fx.fxActive = 0;
            --effectCount;
        }
    }
    kit::setBlend(kit::Blend::None, 0);
}
