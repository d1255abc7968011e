/*
 * Builds a tile map from text, stands the hero in a freshly reset world with fixed buttons, and
 * steps him frame by frame. loadMap comes first, because resetHero carries the current map over
 * its world reset; frame then runs input, update and drawing in that order.
 */
#include "support/player_fixture_f.h"

#include "field/reset_world.h"
#include "frame/config.h"
#include "frame/input.h"
#include "game/startup.h"
#include "hero/player_state.h"
#include "player/player.h"
#include "world/tile_map.h"

#include <algorithm>

namespace player_f {

namespace {

// Any character outside the legend, '.' included, is an empty cell.
int tileOf(char c) {
    switch (c) {
    case '#':
        return solidTile;
    case '=':
        return oneWayTile;
    case 'B':
        return breakableTile;
    case '^':
        return spikeTile;
    case 'M':
        return messageTile;
    default:
        return 0;
    }
}

} // namespace

void loadMap(const std::vector<std::string>& rows) {
    // Starting from a blank map keeps tiles of an earlier test out of this one.
    map = TileMap{};
    size_t width = 20;
    for (const std::string& r : rows) width = std::max(width, r.size());
    map.width = static_cast<int>(width);
    map.tileAttr[solidTile] = 13;
    map.tileAttr[oneWayTile] = 10;
    map.tileAttr[breakableTile] = 11;
    map.tileAttr[spikeTile] = 12;
    map.tileAttr[messageTile] = 1;
    // Rows past mapRows are ignored. The text is read by row, but the map is indexed by column
    // first.
    for (size_t row = 0; row < rows.size() && row < static_cast<size_t>(mapRows); ++row)
        for (size_t column = 0; column < rows[row].size(); ++column)
            map.tiles[column][row] = tileOf(rows[row][column]);
}

void resetHero(int x, int y) {
    static TileMap saved;
    // Kept aside so that the map from loadMap is in place after resetWorld, whatever the reset
    // does to it.
    saved = map;
    connectSceneLinks();
    resetWorld();
    map = saved;
    // Decide shares button 0 with jump, and cancel shares button 1 with shot.
    config.buttonFor[actionDecide] = 0;
    config.buttonFor[actionCancel] = 1;
    config.buttonFor[actionJump] = 0;
    config.buttonFor[actionShot] = 1;
    config.buttonFor[actionShotChange] = 2;
    config.buttonFor[actionShield] = 3;
    config.buttonFor[actionUpHold] = 4;
    config.buttonFor[actionDownHold] = 5;
    config.buttonFor[actionMenu] = 6;
    player.x = x;
    player.y = y;
    // Set together with x and y, so both pairs start at the same position.
    player.fineX = x;
    player.fineY = y;
}

void standHeroOn(int x, int row) {
    // Row 13 gives 32 * 13 - 64 = 352, which puts the feet, 64 pixels lower, at the row's top edge
    // of 416.
    resetHero(x, 32 * row - 64);
}

void frame(int bits) {
    applyPadBits(bits);
    updatePlayer();
    drawPlayer();
}

void frames(int count, int bits) {
    for (int i = 0; i < count; ++i) frame(bits);
}

} // namespace player_f
