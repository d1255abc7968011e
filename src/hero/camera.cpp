// The field camera that follows the hero.
#include "hero/camera.h"

#include "hero/player_state.h"
#include "world/tile_map.h"

namespace {

constexpr int screenColumns = 20;
constexpr int screenPixels = 640;
constexpr int heroLeadColumns = 10;
constexpr int rightEndColumns = 11; // the camera stops when this many columns are left

} // namespace

FieldView fieldViewFor(int playerX) {
    // In 64 bits, so a hero far off the map cannot overflow the sum.
    long long v = (long long)playerX + tileSize;
    long long column = v / tileSize - heroLeadColumns;
    if (column < 0) return FieldView{0, 0};
    if (column >= map.width - screenColumns) return FieldView{map.width - screenColumns, 0};
    return FieldView{int(column), int(v % tileSize)};
}

int fieldScreenX(int mapX) {
    int w = map.width;
    if (w == screenColumns) return mapX;
    if (player.x > tileSize * (w - rightEndColumns)) return mapX + screenPixels - tileSize * w;
    if (player.x < heroScreenX) return mapX;
    return mapX + heroScreenX - player.x;
}

int playerScreenX() {
    return fieldScreenX(player.x);
}
