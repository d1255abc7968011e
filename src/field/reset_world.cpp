// The new-game state of the hero and the world.
#include "field/reset_world.h"

#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "field/map_entry.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/sound.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "items/pickups.h"
#include "kit/screen.h"
#include "player/demo_play.h"
#include "player/player.h"
#include "player/player_shots.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

namespace {

constexpr int newGameLife = 128;
constexpr int newGameKeys = 5;
constexpr int noActionState = -1;

// Leaves no map entered: the names are empty and the number is 0 until a map is entered by name.
void resetMap() {
    map = TileMap{};
    map.width = 20;
    area.mapNumber = 0;
    area.areaPrefix.assign("");
    area.chipFile.assign("");
    area.mapName.assign("");
    // Without this, a failed first entry of the new game would set mapName back to the previous
    // game's map.
    forgetEnteredMap();
    areaMusic.assign("");
    area.backgroundFile.assign("");
    area.spawnBlocked = 1;
    // A title -> game round would otherwise keep every earlier background.
    kit::deleteImage(assets.backgroundImage);
    // The deleted handle must not stay in the table, or it could be drawn or deleted again.
    assets.backgroundImage = -1;
}

void resetPlayer() {
    // The whole struct is replaced first, so a field not named below starts at its PlayerState
    // default. The assignments have to follow this line to survive.
    player = PlayerState{};
    player.life = player.maxLife = player.shownLife = newGameLife;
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
    // This is an index into the platform pool; an old one would make the next landing count as a
    // ride already under way.
    ridingPlatform = noPlatform;
    // Through the setter, so the standing animation is loaded afresh.
    player.actionState = noActionState;
    setActionState(0);
}

// Only the active marks and counts are cleared. The other fields of each slot keep their old
// contents, so whoever fills a slot has to set them.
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

void resetWorld() {
    resetMap();
    resetPlayer();
    // Opened boxes, used switches and beaten bosses are forgotten here, before a map entry can
    // re-apply them.
    worldFlags = WorldFlags{};
    fieldEvent = fieldEventNone;
    input.decideLatch = input.cancelLatch = 0;
    game.quitRequested = 0;
    demoPlay = 0;
    enemyGauge.gaugeTimer = 0;
    freePools();
}
