// Trying again from the map's entrance after a death.
#include "field/retry.h"

#include "field/map_entry.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/scene_links.h"
#include "frame/text_buffer.h"
#include "frame/transition.h"
#include "hero/player_state.h"
#include "world/area.h"

#include <algorithm>
#include <iterator>

namespace {

struct MapEntrance {
    int entry = -1;     // the map entry it belongs to; -1 = none yet
    TextBuffer mapName; // the map entered
    PlayerState hero;   // the hero on her first frame there
};
MapEntrance entrance;

// What the hero keeps from the way since the entrance.
void keepProgress(PlayerState& hero, const PlayerState& now) {
    hero.maxLife = now.maxLife;
    hero.maxMagic = now.maxMagic;
    hero.shotKind = now.shotKind;
    hero.speedLevel = now.speedLevel;
    hero.jumpLevel = now.jumpLevel;
    hero.magicRecoveryLevel = now.magicRecoveryLevel;
    hero.defenceLevel = now.defenceLevel;
    hero.shieldLevel = now.shieldLevel;
    std::copy(std::begin(now.shotLevel), std::end(now.shotLevel), hero.shotLevel);
    hero.coins = now.coins;
    hero.keys = now.keys;
    std::copy(std::begin(now.ownedItem), std::end(now.ownedItem), hero.ownedItem);
    hero.life = std::min(hero.life, hero.maxLife);
    hero.magic = std::min(hero.magic, static_cast<double>(hero.maxMagic));
}

// A fresh start: no hit, shield, shot or latch carried over from the death.
void clearTimers(PlayerState& hero) {
    hero.gameOver = 0;
    hero.invulnerableTimer = 0;
    hero.lifeFlashTimer = 0;
    hero.shieldTimer = 0;
    hero.fireCooldown = 0;
    hero.firePending = 0;
    hero.aimPose = 0;
    hero.aimPoseTimer = 0;
    hero.shownLife = hero.life;
}

} // namespace

void rememberEntrance() {
    if (entrance.entry == mapEntryCount() || player.gameOver == 1) return;
    entrance.entry = mapEntryCount();
    entrance.mapName.assign(area.mapName);
    entrance.hero = player;
}

void retryFromEntrance() {
    // No field frame ran since the start: there is no entrance to go back to.
    if (entrance.entry < 0) {
        showTitle();
        return;
    }
    PlayerState hero = entrance.hero;
    keepProgress(hero, player);
    clearTimers(hero);
    captureWholeScreen(assets.screenShot);
    area.mapName.assign(entrance.mapName);
    enterMap();
    player = hero;
    ridingPlatform = noPlatform;
    emptyShotsAndEffects();
    latchHeroButtons();
    // The new entry is this same entrance.
    entrance.entry = mapEntryCount();
    game.pendingTransition = transitionEnter + 1;
    game.transitionHold = 1;
}
