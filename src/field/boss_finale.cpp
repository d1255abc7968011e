// The explosions after a boss falls, the white flash while its room changes
// and the boss's last words.
#include "field/boss_finale.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "events/scripts.h"
#include "field/area_events.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "player/status.h"

#include <numbers>

namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr int fullCircleDegrees = 360;
constexpr int explosionFrames = 24;
constexpr int explosionSizeSteps = 6;
constexpr double explosionSizeStep = 0.1;

constexpr int finaleBlastEvery = 6;
constexpr double finaleBaseSize = 5.5;
constexpr int finaleScatterX = 360;
constexpr int finaleScatterY = 480;
constexpr int enterTransition = 1;

// The x offset is the difference of two draws over the same range, so blasts crowd around the hero
// and thin out to either side. The y is a single draw and ignores where the hero stands. Size
// starts at 5.5 and grows in steps of 0.1.
void finaleBlast() {
    double angle = kit::random(fullCircleDegrees) * degree;
    double size = kit::random(explosionSizeSteps) * explosionSizeStep + finaleBaseSize;
    int x = player.x - kit::random(finaleScatterX);
    x += kit::random(finaleScatterX);
    int y = kit::random(finaleScatterY);
    spawnEffect(effectExplosion, explosionFrames, x, y, 1, angle, size);
    playEffect(assets.seBomb);
}

// The screen flashes white while the boss's room changes, then the boss
// speaks.
void finishFinale() {
    enemyGauge.gaugeTimer = 0;
    captureWholeScreen(assets.screenShot);
    kit::setBlend(kit::Blend::None, 0);
    kit::clearScreen();
    kit::drawBox(0, 0, kit::screenWidth, kit::screenHeight, kit::rgb(255, 255, 255), true);
    // bossEvent does nothing unless bossDefeated is already set for this boss, so the flag has to
    // be stored before the timer runs out.
    bossEvent(bossFinale.bossFinaleBoss);
    drawStatus();
    captureWholeScreen(assets.transitionShot);
    runTransition(enterTransition);
    captureWholeScreen(assets.screenShot);
    game.pendingTransition = enterTransition + 1;
    // While this hold is nonzero fieldEventDue answers false, so a pending field event cannot
    // start over the transition.
    game.transitionHold = 1;
    showMessageScript(scriptBoss, bossFinale.bossFinaleBoss);
    // Cleared last, because both bossEvent and showMessageScript above need the number.
    bossFinale.bossFinaleBoss = 0;
}

} // namespace

void runBossFinale() {
    if (bossFinale.bossFinaleTimer <= 0) return;
    // The timer is tested before it is lowered: a start value of 12 gives blasts at 12 and 6, and
    // the call that takes it from 1 to 0 finishes the finale.
    if (bossFinale.bossFinaleTimer % finaleBlastEvery == 0) finaleBlast();
    if (--bossFinale.bossFinaleTimer == 0) finishFinale();
}
