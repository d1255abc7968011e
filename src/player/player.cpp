/*
 * Runs the hero in two halves: updatePlayer turns input into movement, action state, shots, shield
 * and magic, and drawPlayer shows the result and counts down the animation, blink and shield
 * timers. Movement works on the fine position; the probes truncate it and ask the tile map, and
 * their answers push it back out of walls, ceilings and floors before x and y are taken from it.
 * Probes are not all plain queries: the feet probe records passed floors and deals spike damage,
 * and the icon probe keeps track of the icon being touched.
 */
#include "player/player.h"

#include "enemies/effects.h"
#include "frame/assets.h"
#include "frame/input.h"
#include "frame/saturating.h"
#include "frame/scene_links.h"
#include "frame/sound.h"
#include "hero/camera.h"
#include "hero/damage.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "player/demo_play.h"
#include "player/game_over.h"
#include "player/player_shots.h"
#include "world/tile_map.h"

namespace {

// Movement, in pixels and pixels per frame.
constexpr double walkStep = 0.5;       // added per frame while a direction is held
constexpr double baseWalkSpeed = 2.25; // plus 0.25 per speed level
constexpr double walkSpeedPerLevel = 0.25;
constexpr double gravity = 0.8;
constexpr double maxFallSpeed = 12.0;
constexpr double baseJumpSpeed = 9.0;  // plus one per jump level
constexpr double startFallSpeed = 0.8; // walking off an edge or dropping through a floor
constexpr double cutRiseSpeed = -0.8;  // gravity brings it to 0 in the same frame

// Tile attributes as the hero sees them.
constexpr int solidAbove = 10; // above this: solid
constexpr int oneWayFloor = 10;
constexpr int spikeFloor = 12;
constexpr int lastFieldIcon = 6;

// Probe points relative to the sprite's top-left corner.
constexpr int leftWallX = 16, rightWallX = 48;
constexpr int wallRows[] = {8, 32, 56};
constexpr int headLeftX = 18, headRightX = 44;
constexpr int feetY = 64;
constexpr int iconX = 32, iconY = 16;
constexpr int aboveMapY = -48; // above this nothing can be passed sideways
constexpr int snapInset = 16;  // a wall snap leaves the sprite 16 pixels into a column

// Damage.
constexpr int spikeDamage = 8;
constexpr int spikeInvulnerableFrames = 40;
constexpr int lifeFlashFrames = 24;
constexpr int hurtEffectFrames = 16;
constexpr int hurtEffectDrop = 32; // the spike spark shows at the hero's middle

// Shield and magic.
constexpr int shieldBaseCost = 44, shieldCostPerLevel = 4;
constexpr int shieldBaseFrames = 20, shieldFramesPerLevel = 5;
constexpr int shieldEffectFrames = 24;
constexpr double baseMagicRecovery = 0.08, magicRecoveryPerLevel = 0.03;
constexpr int shotChangeEffectFrames = 16;

// Leaving the map vertically.
constexpr int leaveTopY = -64;
constexpr int leaveBottomY = 480;

// Drawing.
constexpr int blinkPeriod = 3;
constexpr int poseSwapEarly = 3, poseSwapLate = 17; // the second pose sheet shows in between
constexpr int shieldGlowMargin = 8;
constexpr int shieldFrameSteps[] = {4, 8}; // shieldFrame limits of pictures 0 and 1
constexpr int iconGrowFrames = 8;
constexpr int iconGrowStep = 4;
constexpr int iconLeft = 16, iconRight = 48, iconRaise = 32;
constexpr int fullAddition = 255;
constexpr int crouchTransitionPicture = 15;
constexpr int crouchTransitionFrames = 2;

// The field event requested by holding up on each field icon 1..6.
constexpr int fieldEventOfIcon[] = {fieldEventNone,     fieldEventMessage,     fieldEventShop,
                                    fieldEventRecovery, fieldEventReturnPoint, fieldEventMapMove,
                                    fieldEventHome};

struct AnimationStep {
    int picture;
    int frames;
};
constexpr AnimationStep standAnimation[] = {{0, 8}, {1, 8}, {2, 8}, {1, 5}};
constexpr AnimationStep walkAnimation[] = {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}};
// The 999 holds the last picture for the whole rise: at jump level 2 the hero starts at -11, which
// gravity uses up in about 14 frames.
constexpr AnimationStep riseAnimation[] = {{9, 2}, {10, 2}, {11, 999}};
constexpr AnimationStep fallAnimation[] = {{12, 3}, {13, 3}, {14, 999}};
constexpr AnimationStep crouchAnimation[] = {{15, 2}, {16, 8}, {17, 8}, {18, 8}, {17, 5}};

bool held(int direction) {
    return (padBits & direction) != 0;
}

// Works on whole pixels, so a snap by this amount keeps the fraction of the fine position. For a
// negative position the result is zero or negative, as C++ division rounds toward zero.
int trunc32Remainder(double fine) {
    return truncateToInt(fine) % tileSize;
}

int probeX() {
    return truncateToInt(player.fineX);
}
int probeY() {
    return truncateToInt(player.fineY);
}

bool solidAt(int x, int y) {
    return tileAttributeAt(x, y) > solidAbove;
}

int probeWall(int wallX) {
    int px = probeX(), py = probeY();
    if (py < aboveMapY) return 1;
    for (int row : wallRows)
        if (solidAt(px + wallX, py + row)) return 1;
    return 0;
}

// Only lowers life and never starts the game over itself: updatePlayer tests for life at 0 near
// the end of the frame.
void hurtBySpikes() {
    player.life = subtractSaturated(player.life, assistedLoss(spikeDamage));
    player.lifeFlashTimer = lifeFlashFrames;
    player.invulnerableTimer = spikeInvulnerableFrames;
    playEffect(assets.seHit1);
    if (player.life < 0) player.life = 0;
    spawnEffect(effectHurt, hurtEffectFrames, player.x, player.y + hurtEffectDrop, 1, 0, 0);
}

// Returns 1 when either foot is carried. updatePlayer calls it at least once per live frame and
// moveVertically may call it again; the invulnerability set by the first spike hit keeps the
// second call from hurting twice.
int testFeet() {
    int px = probeX(), py = probeY();
    int a = tileAttributeAt(px + headLeftX, py + feetY);
    int b = tileAttributeAt(px + headRightX, py + feetY);
    int feetRow = (py + feetY) / tileSize;
    // A one-way floor met while rising is remembered as being passed.
    if (player.vy < 0 && a <= oneWayFloor && b <= oneWayFloor) player.passRow = feetRow;
    // A one-way floor has attribute 10, so against 9 it carries the hero. While the feet are still
    // in the row being passed the limit is 10 and only higher attributes carry him; once they
    // reach another row, passRow is forgotten and one-way floors hold again.
    int threshold = oneWayFloor - 1;
    if (player.passRow == feetRow)
        threshold = oneWayFloor;
    else
        player.passRow = noPassRow;
    int grounded = (a > threshold || b > threshold) ? 1 : 0;
    if ((a == spikeFloor || b == spikeFloor) && player.invulnerableTimer < 1) {
        // Astride spikes and solid ground the solid foot carries the hero.
        bool bothOnSpikes = a == spikeFloor && b == spikeFloor;
        // With the feet on 12 and 0 the free foot gives no support and the spikes hurt; with 12
        // and 11 the solid tile spares him. A one-way floor under the other foot spares him too,
        // unless it is being passed.
        bool otherFootFree = (a == spikeFloor ? b : a) <= threshold;
        if (bothOnSpikes || otherFootFree) hurtBySpikes();
    }
    return grounded;
}

int testFieldIcon() {
    int a = tileAttributeAt(probeX() + iconX, probeY() + iconY);
    if (a > 0 && a <= lastFieldIcon) {
        // Growth and sound start only when the kind changes, so resting on an icon doesn't repeat
        // them. Leaving sets the kind to 0, which lets the same icon start again on return.
        if (a != fieldIcon.fieldIconKind) {
            fieldIcon.fieldIconKind = a;
            fieldIcon.fieldIconGrow = 0;
            playEffect(assets.seFieldIcon);
        }
        return 1;
    }
    fieldIcon.fieldIconKind = 0;
    return 0;
}

double walkSpeedLimit() {
    return baseWalkSpeed + walkSpeedPerLevel * player.speedLevel;
}

// The latch is set even when the button goes down in mid-air, so a button held through the landing
// doesn't jump again; it must be released first.
void updateJump() {
    if (input.jump == 0) {
        playerLatches.jumpLatch = 0;
        return;
    }
    if (player.airborne == 0 && playerLatches.jumpLatch == 0) {
        player.airborne = 1;
        if (held(padDown) && probePlayer(probeDropFloor) == 1) {
            player.vy = startFallSpeed;
            // Marks the floor underfoot as being passed. Without this testFeet would still count
            // it as ground and the hero would land on it at once.
            player.passRow = (player.y + feetY) / tileSize;
        } else {
            // Up is negative: jump level 2 gives -11 pixels per frame.
            player.vy = -(baseJumpSpeed + player.jumpLevel);
            playEffect(assets.seJump1);
        }
    }
    playerLatches.jumpLatch = 1;
}

// Returns whether a direction was held.
bool updateWalk(bool moving) {
    // With both directions held the two steps cancel out below the speed limit, and the hero faces
    // right because that test comes last.
    if (held(padLeft)) {
        player.vx -= walkStep;
        if (player.vx < -walkSpeedLimit()) player.vx = -walkSpeedLimit();
        player.facing = -1;
        moving = true;
    }
    if (held(padRight)) {
        player.vx += walkStep;
        if (player.vx > walkSpeedLimit()) player.vx = walkSpeedLimit();
        player.facing = 1;
        moving = true;
    }
    return moving;
}

bool updateCrouchAndFriction(bool moving) {
    // A hero on a moving platform may count as airborne, so riding is accepted as standing here,
    // as it is in chooseActionState.
    bool crouch = held(padDown) && !moving && (ridingPlatform != noPlatform || player.airborne == 0);
    if (!moving) {
        // Speeds below one step go straight to 0; otherwise the hero would swing around it for
        // ever. From 0.75 he slows to 0.25, then stops.
        if (player.vx > -walkStep && player.vx < walkStep)
            player.vx = 0;
        else
            player.vx += player.vx > 0 ? -walkStep : walkStep;
    }
    return crouch;
}

void moveHorizontally() {
    player.fineX += player.vx;
    // Each snap leaves the sprite 16 pixels into its column: against a left wall a remainder of 12
    // adds 4, against a right wall a remainder of 20 takes off 4. The right probe already sees the
    // position corrected by the left one.
    if (probePlayer(probeLeft) == 1) player.fineX += snapInset - trunc32Remainder(player.fineX);
    if (probePlayer(probeRight) == 1) player.fineX -= trunc32Remainder(player.fineX) - snapInset;
}

void moveVertically() {
    if (player.airborne != 1) return;
    player.fineY += player.vy;
    // The direction of travel picks the probe, so a rising hero can't land and a falling one can't
    // hit his head. A ceiling pushes him down to the next row's top.
    if (player.vy < 0 && probePlayer(probeHead) == 1) {
        player.vy = cutRiseSpeed;
        player.fineY += tileSize - trunc32Remainder(player.fineY);
    } else if (player.vy > 0 && probePlayer(probeFeet) == 1) {
        // Lifts the sprite to the top of its row. vy is left as it is: a jump or a step off an
        // edge sets a new one.
        player.fineY -= trunc32Remainder(player.fineY);
        player.airborne = 0;
        player.noJumpCut = 0;
        playEffect(assets.seJump2);
    }
}

void applyGravity() {
    // Runs after moveVertically, so a hero who has just landed gains no more falling speed, and a
    // new jump moves at its full speed in its first frame.
    if (player.airborne != 1) return;
    player.vy += gravity;
    if (player.vy > maxFallSpeed) player.vy = maxFallSpeed;
}

void chooseActionState(bool crouch, bool moving) {
    int state = actionStand;
    if (player.airborne == 1 && ridingPlatform == noPlatform)
        state = player.vy < 0 ? actionRise : actionFall;
    else if (crouch)
        state = actionCrouch;
    else if (moving)
        state = actionWalk;
    setActionState(state);
}

void changeShotKind() {
    if (input.shotChange == 0) {
        playerLatches.shotChangeLatch = 0;
        return;
    }
    if (playerLatches.shotChangeLatch != 0) return;
    int kind = shotNormal;
    // Later tests win, so up and down together choose the magical shot. Without a direction, or
    // when the chosen kind is at level 0, the normal shot is taken.
    if (held(padLeft)) kind = shotWide;
    if (held(padRight)) kind = shotLaser;
    if (held(padUp)) kind = shotBreak;
    if (held(padDown)) kind = shotMagical;
    if (player.shotLevel[kind] == 0) kind = shotNormal;
    playerLatches.shotChangeLatch = 1;
    if (kind == player.shotKind) return;
    player.shotKind = kind;
    spawnEffect(effectShotChange, shotChangeEffectFrames, 0, 0, 1, 0, 0);
    playEffect(assets.seChange);
}

void updateFire() {
    if (player.fireCooldown > 0) --player.fireCooldown;
    if (input.shot == 0 && player.firePending == 0) {
        playerLatches.fireLatch = 0;
        return;
    }
    // A press calls firePlayerShot once, until the button is released. A pending shot gets past
    // both the released button and the latch.
    if (playerLatches.fireLatch == 0 || player.firePending == 1) {
        firePlayerShot(player.shotKind);
        playerLatches.fireLatch = 1;
    }
}

void updateShield() {
    if (input.shield == 0 || player.shieldLevel <= 0) {
        player.shieldLatch = 0;
        return;
    }
    // Until all three hold the latch stays open, so a held button raises the
    // shield the moment it can.
    if (player.shieldLatch != 0 || player.magic < shieldCost() || player.shieldTimer > 0) return;
    // Shield level 2 gives 2 * (20 + 10) = 60 frames. The arithmetic is done in double because a
    // level from a file may be too large for int.
    player.shieldTimer = truncateToInt(
        2.0 * (shieldBaseFrames + static_cast<double>(shieldFramesPerLevel) * player.shieldLevel));
    player.shieldFrame = 0;
    // Holding the button on after the shield has run out doesn't raise another; it has to be
    // released first.
    player.shieldLatch = 1;
    spawnEffect(effectShield, shieldEffectFrames, player.x, player.y, 1, 0, 0);
    player.magic -= shieldCost();
    playEffect(assets.seShield);
}

void recoverMagic() {
    // At recovery level 2 this adds 0.08 + 0.06 = 0.14 per frame.
    player.magic += baseMagicRecovery + magicRecoveryPerLevel * player.magicRecoveryLevel;
    if (player.magic > player.maxMagic) player.magic = player.maxMagic;
}

// Writes the steps from index first on, so a transition picture already stored at 0 survives. One
// entry is kept back for the closing step of duration 0, by which stepAnimation knows where the
// list ends.
template <int N> void loadAnimation(const AnimationStep (&steps)[N], int first) {
    int step = first;
    for (const AnimationStep& s : steps) {
        if (step >= playerAnimSteps - 1) break;
        player.animFrame[step] = s.picture;
        player.animDuration[step] = s.frames;
        ++step;
    }
    player.animFrame[step] = 0;
    player.animDuration[step] = 0;
}

void stepAnimation() {
    // A step of duration 8 entered from another step is shown for nine draws: the one that enters
    // it and eight more.
    if (++player.animCounter <= player.animDuration[player.animStep]) return;
    player.animCounter = 0;
    ++player.animStep;
    // The bound is tested before the array is read. A loop start of 1 leaves out step 0, which
    // then holds a picture meant to be shown once.
    if (player.animStep >= playerAnimSteps || player.animDuration[player.animStep] == 0)
        player.animStep = player.animLoopStart == 1 ? 1 : 0;
}

int heroPicture() {
    int n = player.animFrame[player.animStep];
    if (n < 0 || n >= playerFrameCount) n = 0;
    if (player.aimPose < 1 || player.aimPose > 3) return assets.playerFrames[n];
    // Poses 1 to 3 own the sheet pairs 0/1, 2/3 and 4/5. Pose 2 with the timer at 10 uses sheet 3.
    int sheet = 2 * (player.aimPose - 1);
    if (player.aimPoseTimer >= poseSwapEarly && player.aimPoseTimer <= poseSwapLate) ++sheet;
    return assets.playerShotFrames[sheet][n];
}

void drawShield(int sx) {
    if (player.shieldTimer <= 0) return;
    // Frames 0 to 3 show picture 0, frames 4 to 7 picture 1, and later ones picture 2.
    int k = 2;
    if (player.shieldFrame < shieldFrameSteps[0])
        k = 0;
    else if (player.shieldFrame < shieldFrameSteps[1])
        k = 1;
    kit::setBlend(kit::Blend::Add, fullAddition);
    kit::drawImage(sx - shieldGlowMargin, player.y - shieldGlowMargin, assets.shieldFrames[k], true);
    // Blending stays set until changed, so it is put back here or everything drawn next would be
    // additive too.
    kit::setBlend(kit::Blend::None, 0);
    // The shield's time runs here, by frames drawn; updateShield only starts it.
    --player.shieldTimer;
    ++player.shieldFrame;
}

void drawFieldIcon(int sx) {
    if (probePlayer(probeFieldIcon) != 1) return;
    // The probe has just returned 1, so the kind is between 1 and 6 and the index can't be
    // negative.
    int image = assets.fieldIconFrames[fieldIcon.fieldIconKind - 1];
    if (fieldIcon.fieldIconGrow < iconGrowFrames) {
        // The lower edge stays at the hero's top while the upper one climbs from 4 to 32 pixels
        // above it, where the unstretched picture takes over.
        int top = player.y - iconGrowStep * fieldIcon.fieldIconGrow - iconGrowStep;
        kit::drawImageStretched(sx + iconLeft, top, sx + iconRight, player.y, image, true);
        ++fieldIcon.fieldIconGrow;
    } else {
        kit::drawImage(sx + iconLeft, player.y - iconRaise, image, true);
    }
    if (held(padUp) && !held(padLeft) && !held(padRight))
        fieldEvent = fieldEventOfIcon[fieldIcon.fieldIconKind];
}

} // namespace

// In floating point, so that no level read from a file can overflow it.
double shieldCost() {
    // Level 2 costs 44 + 8 = 52 magic.
    return shieldBaseCost + static_cast<double>(shieldCostPerLevel) * player.shieldLevel;
}

int probePlayer(int side) {
    switch (side) {
    case probeLeft:
        return probeWall(leftWallX);
    case probeRight:
        return probeWall(rightWallX);
    case probeHead: {
        int px = probeX(), py = probeY();
        return solidAt(px + headLeftX, py) || solidAt(px + headRightX, py) ? 1 : 0;
    }
    case probeFeet:
        return testFeet();
    case probeDropFloor: {
        int px = probeX(), py = probeY();
        // Both feet must be free of solid ground: with one on 10 and the other on 11 the answer is
        // 0, and updateJump makes an ordinary jump instead.
        return tileAttributeAt(px + headLeftX, py + feetY) <= oneWayFloor &&
                       tileAttributeAt(px + headRightX, py + feetY) <= oneWayFloor
                   ? 1
                   : 0;
    }
    case probeFieldIcon:
        return testFieldIcon();
    default:
        return 0;
    }
}

void setActionState(int state) {
    // Called every frame with the wanted state; without this return the animation would restart
    // each time and never leave its first step.
    if (state == player.actionState) return;
    int first = 0;
    // Looks at the old state, so this must come before actionState is overwritten.
    if (player.actionState == actionCrouch) {
        // Leaving the crouch shows the rising picture once before the new loop.
        player.animLoopStart = 1;
        player.animFrame[0] = crouchTransitionPicture;
        player.animDuration[0] = crouchTransitionFrames;
        first = 1;
    } else {
        player.animLoopStart = 0;
    }
    player.actionState = state;
    player.animCounter = 0;
    player.animStep = 0;
    player.crouching = 0;
    switch (state) {
    case actionStand:
        loadAnimation(standAnimation, first);
        break;
    case actionWalk:
        loadAnimation(walkAnimation, first);
        break;
    case actionRise:
        loadAnimation(riseAnimation, first);
        break;
    case actionFall:
        loadAnimation(fallAnimation, first);
        break;
    case actionCrouch:
        // The crouch has its own transition picture at step 0, so it loads from 0 and then loops
        // from step 1 through pictures 16, 17, 18 and 17.
        loadAnimation(crouchAnimation, 0);
        player.animLoopStart = 1;
        player.crouching = 1;
        break;
    default:
        loadAnimation(standAnimation, first);
        break;
    }
}

// The order matters: jump and walk set the speeds, the moves apply them, and only then are x, y
// and the action state derived, so that shots and shield start from the new position.
void updatePlayer() {
    if (player.gameOver == 1) return;
    bool moving = false;
    if (demoPlay == 1) {
        demoInput();
        moving = true;
    }
    updateJump();
    // Letting go of jump early ends the rise, which makes short hops possible. noJumpCut exempts a
    // rise from this until the next landing.
    if (player.vy < 0 && input.jump == 0 && player.noJumpCut == 0) player.vy = cutRiseSpeed;
    // The probe stands first so that it runs in the air as well; with the tests swapped, a rising
    // hero's passed floors would go unrecorded here.
    if (probePlayer(probeFeet) == 0 && player.airborne == 0) {
        player.airborne = 1;
        player.vy = startFallSpeed;
    }
    moving = updateWalk(moving);
    bool crouch = updateCrouchAndFriction(moving);
    // Sideways first, so that the head and feet probes use a column already clear of walls.
    moveHorizontally();
    moveVertically();
    applyGravity();
    player.x = truncateToInt(player.fineX);
    player.y = truncateToInt(player.fineY);
    chooseActionState(crouch, moving);
    changeShotKind();
    updateFire();
    updateShield();
    recoverMagic();
    if (player.life <= 0) {
        startGameOver();
        // A hero who dies while outside the map must not be moved on to the next one as well.
        return;
    }
    if (player.y < leaveTopY || player.y > leaveBottomY) stepLinkedMapVertically(0);
}

void drawPlayer() {
    if (player.gameOver == 1) {
        drawGameOver();
        return;
    }
    int sx = playerScreenX();
    stepAnimation();
    if (player.aimPoseTimer > 0 && --player.aimPoseTimer == 0) player.aimPose = 0;
    if (player.invulnerableTimer > 0) --player.invulnerableTimer;
    // While invulnerable the hero shows on every third frame: a spike hit sets 40, so he is
    // visible at 39, hidden at 38 and 37, and visible again at 36.
    bool visible = player.invulnerableTimer < 1 || player.invulnerableTimer % blinkPeriod == 0;
    if (visible) {
        int image = heroPicture();
        if (player.facing <= 0)
            kit::drawImageMirrored(sx, player.y, image, true);
        else
            kit::drawImage(sx, player.y, image, true);
    }
    // Shield and icon are drawn outside the blink test, so they stay steady while the hero
    // flickers.
    drawShield(sx);
    drawFieldIcon(sx);
}
