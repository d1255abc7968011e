// The new-game state of the hero and the world.
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "enemies/platforms.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/startup.h"
#include "items/pickups.h"
#include "persist/debug_settings.h"
#include "persist/world_flags.h"
#include "player/player.h"
#include "player/player_shots.h"
#include "player/player_state.h"
#include "world/area.h"
#include "world/field.h"
#include "world/map_entry.h"
#include "world/tile_map.h"

namespace {

constexpr int newGameLife = 128;
constexpr int newGameKeys = 5;
constexpr int noActionState = -1;

void resetMap() {
    // The map is replaced whole, but area is cleared field by field, so a field added to area
    // needs its own line here.
    map = TileMap{};
    map.width = 20;
    area.mapNumber = 0;
    area.areaPrefix.assign("");
    area.chipFile.assign("");
    area.mapName.assign("");
    forgetEnteredMap();
    area.bgmFile.assign("");
    area.backgroundFile.assign("");
    area.spawnBlocked = 1;
    assets.backgroundImage = -1;
}

void resetPlayer() {
    player = PlayerState{};
    player.life = player.maxLife = player.shownLife = newGameLife;
    // Magic starts from the same constant as life, so changing newGameLife changes both.
    player.maxMagic = newGameLife;
    player.magic = newGameLife;
    player.speedLevel = player.jumpLevel = player.magicRecoveryLevel = player.defenceLevel = 1;
    player.shieldLevel = 0;
    player.shotLevel[0] = 1;
    player.coins = 0;
    player.keys = newGameKeys;
    player.facing = 1;
    player.passRow = noPassRow;
    playerLatches = PlayerLatches{};
    fieldIcon = FieldIcon{};
    ridingPlatform = noPlatform;
    // Through the setter, so the standing animation is loaded afresh.
    player.actionState = noActionState;
    setActionState(0);
}

// Clears only the active flags and the counts, which have to agree. The other fields of a slot
// keep their old values, so code that fills a slot cannot count on finding them zeroed.
void freePools() {
    for (PlayerShot& shot : playerShots) shot.active = 0;
    playerShotCount = 0;
    for (EnemyShot& shot : enemyShots) shot.shotActive = 0;
    enemyShotCount = 0;
    for (Effect& effect : effects) effect.fxActive = 0;
    effectCount = 0;
    for (Pickup& pickup : pickups) pickup.active = 0;
    pickupCount = 0;
}

} // namespace

// startGame calls this before it reads the debug settings; the other way round, the hero's values
// from those settings would be lost.
void resetWorld() {
    resetMap();
    resetPlayer();
    worldFlags = WorldFlags{};
    fieldEvent = fieldEventNone;
    // With the latches at 0, a button still held across the reset counts as a new press in the
    // next frame.
    input.decideLatch = input.cancelLatch = 0;
    game.quitRequested = 0;
    demoPlay = 0;
    enemyGauge.gaugeTimer = 0;
    freePools();
}
