// Tiled interchange: maps read from and written to Tiled's TMX files, so
// level designers can edit a map in Tiled and compile it with mapc.
#pragma once

#include "mapdata.h"

#include <optional>
#include <string>

namespace world {

// Reads a TMX map (CSV tile layer, object layer, map properties, tileset
// with each tile's attribute); on a refusal returns nothing and fills error
// with "file:line: message".
std::optional<MapData> readTiledMap(const std::string& path, MapError& error);

// The TMX text of a map. chipSheetImage is the path the tileset's picture is
// given (relative to where the TMX file will lie), so Tiled can draw the
// tiles; mapc reads the chip file from the map properties, not from it.
std::string writeTiledMap(const MapData& map, const std::string& chipSheetImage);

} // namespace world
