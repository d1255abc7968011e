// The map switches the hero walks into.
#include "field/area_events.h"

#include "enemies/enemies.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/transition.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "player/status.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

namespace {

// Pixels from the hero's left edge to the probed column, by walking direction: right, left,
// standing.
constexpr int lookAhead = 48, lookBehind = 16, lookMiddle = 32;
// Pixels below the hero's top: near his head, at his middle and near his feet.
constexpr int switchRows[] = {8, 32, 56};
constexpr int solidAbove = 10;
constexpr int flashTransition = 1;

// The switch the hero's front touches, or -1.
int touchedSwitch() {
    // With x 100 and 32-pixel tiles, walking right probes column 148 / 32 = 4 and walking left 116
    // / 32 = 3. The first matching switch in index order wins.
    int d = player.vx > 0 ? lookAhead : player.vx < 0 ? lookBehind : lookMiddle;
    int column = (player.x + d) / tileSize;
    for (int i = 0; i < mapSwitchCount; ++i) {
        const MapSwitch& s = mapSwitches[i];
        if (s.present != 1 || s.column != column) continue;
        for (int row : switchRows)
            if (s.row == (player.y + row) / tileSize) return i;
    }
    return -1;
}

void rememberSwitch(int number) {
    int row = mapFlagRow();
    // Maps whose flag row is 0 or out of range are not recorded, which also keeps the write inside
    // the array.
    if (row < 1 || row >= mapFlagRows) return;
    worldFlags.mapSwitchUsed[row][number] = 1;
}

} // namespace

void touchSwitches() {
    int number = touchedSwitch();
    if (number < 0) return;
    MapSwitch& s = mapSwitches[number];
    // A switch covered by such a tile stays present, so it can still be used once the cell has
    // changed.
    if (tileAttributeAtCell(s.column, s.row) > solidAbove) return;
    // Cleared before the event, so touchedSwitch skips it from now on and it fires once.
    s.present = 0;
    enemyGauge.gaugeTimer = 0;
    // The screen flashes white while the switch changes the map.
    captureWholeScreen(assets.screenShot);
    kit::clearScreen();
    kit::drawBox(0, 0, kit::screenWidth, kit::screenHeight, kit::rgb(255, 255, 255), true);
    switchEvent(number);
    drawStatus();
    captureWholeScreen(assets.transitionShot);
    runTransition(flashTransition);
    rememberSwitch(number);
    // The first transition ran here, from the old view to white. This shot is the starting picture
    // of the second, which is only requested below.
    captureWholeScreen(assets.screenShot);
    game.pendingTransition = flashTransition + 1;
    game.transitionHold = 1;
}
