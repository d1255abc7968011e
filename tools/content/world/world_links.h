// How the world's maps lead into each other: move scripts, the stacking of an
// area's maps, and the places the game's code puts the hero.
#pragma once

#include "hero_sandbox.h"
#include "mapdata.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace world {

// A map move icon and where its script sends the hero.
struct MoveLink {
    std::string from;
    int column = 0, row = 0; // the icon's cell
    std::string to;          // the destination map ("-" resolved to `from`)
    int toColumn = 0, toRow = 0;
};

// A place the game itself puts the hero.
struct FixedPlace {
    const char* what;
    const char* map;
    int x, y;
};
const std::vector<FixedPlace>& fixedPlaces();
// Where the return point, the return crystal and home lead.
extern const char* const kSurfaceMap;

struct World {
    std::map<std::string, MapData> maps;
    std::vector<MoveLink> moves;

    const MapData* find(const std::string& name) const {
        auto it = maps.find(name);
        return it == maps.end() ? nullptr : &it->second;
    }
    // The map stacked above (-1) or below (+1), or "" when there is none.
    std::string neighbour(const std::string& name, int step) const;
};

std::string twoDigits(int value);
std::string moveScriptPath(const std::string& map, int column, int row);
// The cells of a map that hold an icon of this attribute as built or once one
// of its switch or boss events has written one there.
std::set<std::pair<int, int>> iconCells(const std::string& name, const MapData& map, int iconAttr);

// Reads the move script of every map move icon, built in or written by a
// switch or boss event; icons without a readable
// script or with a destination that does not exist are left out (the
// validator reports them on its own).
std::vector<MoveLink> readMoveLinks(const std::string& gameDir, const std::map<std::string, MapData>& maps);
// Whether the link's icon is a map move on the map as it stands now (a door a
// boss leaves behind is none before the fight).
bool linkOpen(const World& world, const MoveLink& link);

// Where the hero is placed when a move script or a fixed place puts him at a cell or pixel.
HeroStart placedAt(int x, int y);

} // namespace world
